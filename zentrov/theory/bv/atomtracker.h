// What both bit-vector engines remember of the atoms told to them.
#ifndef ZENTROV_THEORY_BV_ATOMTRACKER_H
#define ZENTROV_THEORY_BV_ATOMTRACKER_H

#include "zentrov/terms/term.h"
#include "zentrov/theory/bv/wordclausifierinterface.h"
#include "zentrov/utils/hashmap.h"

namespace zent {
namespace bv {

// The atoms whose bit-blasting the engine started (only their walks are
// undone when they are retracted), the last atom told, and interface mode:
// on with the first bit-vector interface term, off again when the atom last
// told before it is retracted.
class AtomTracker {
public:
    void told(const Term* atom) { last_told_ = atom; }
    void started(const Term* atom) { roots_.insert(atom); }
    // An atom cached as part of another's walk keeps it.
    void retract(const Term* atom, WordClausifierInterface& clausifier) {
        if (roots_.erase(atom) && clausifier.is_cached(atom)) {
            clausifier.retract_upto(atom);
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
    hsh::HashSet<const Term*> roots_;
    const Term* last_told_ = nullptr;
    const Term* interface_anchor_ = nullptr;
    bool has_interface_terms_ = false;
};

} // namespace bv
} // namespace zent

#endif
