// What both bit-vector engines remember of the atoms told to them.
#ifndef ZENTROV_THEORY_BV_ATOMTRACKER_H
#define ZENTROV_THEORY_BV_ATOMTRACKER_H

#include "zentrov/terms/term.h"
#include "zentrov/theory/bv/wordclausifierinterface.h"
#include "zentrov/utils/hashmap.h"

#include <vector>

namespace zent {
namespace bv {

// The atoms whose bit-blasting the engine started (only their walks are
// undone when they are retracted), the last atom told, and interface mode:
// on with the first bit-vector interface term, off again when the atom last
// told before it is retracted.
//
// Undoing a walk forgets the bits of every term given bits after it, so a
// walk is undone only once every walk started after it is retracted too. An
// atom can be retracted out of that order: told first as a propagated
// equality, then given a variable of the main engine after a push, and
// retracted at the pop while atoms told after it stay. Its bits stay then,
// and the atoms above keep the bits their circuits were built over.
class AtomTracker {
public:
    void told(const Term* atom) { last_told_ = atom; }
    void started(const Term* atom) {
        live_roots_.insert(atom);
        roots_.push_back(atom);
    }
    // An atom cached as part of another's walk keeps it.
    void retract(const Term* atom, WordClausifierInterface& clausifier) {
        if (live_roots_.erase(atom)) {
            // A root whose bits went with a pop holds none of the others'.
            while (!roots_.empty() && roots_.back() != atom &&
                   (live_roots_.find(roots_.back()) == live_roots_.end() ||
                    !clausifier.is_cached(roots_.back()))) {
                roots_.pop_back();
            }
            if (!roots_.empty() && roots_.back() == atom) {
                roots_.pop_back();
                if (clausifier.is_cached(atom)) {
                    clausifier.retract_upto(atom);
                }
            }
        }
        last_told_ = nullptr;
        if (atom == interface_anchor_) {
            interface_anchor_ = nullptr;
            has_interface_terms_ = false;
        }
    }
    void interface_term_notified() {
        if (!has_interface_terms_) {
            has_interface_terms_ = true;
            interface_anchor_ = last_told_;
        }
    }
    bool has_interface_terms() const { return has_interface_terms_; }

private:
    hsh::HashSet<const Term*> live_roots_;
    std::vector<const Term*> roots_; // in the order started, retracted ones among them

    const Term* last_told_ = nullptr;
    const Term* interface_anchor_ = nullptr;
    bool has_interface_terms_ = false;
};

} // namespace bv
} // namespace zent

#endif
