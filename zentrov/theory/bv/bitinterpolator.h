// Bit-level interpolants of the lazy bit-vector engine's conflicts: the
// conflict is bit-blasted into a private engine with the A literals in one
// group and the B literals in another, sharing only the bits of the
// conflict's variables, and the interpolant is McMillan's over the engine's
// refutation, built as one-bit extractions of those variables.
#ifndef ZENTROV_THEORY_BV_BITINTERPOLATOR_H
#define ZENTROV_THEORY_BV_BITINTERPOLATOR_H

#include "zentrov/proof/proof.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace zent {

class TermManager;

namespace dpll {
namespace proof {
class ClauseHyp;
}
} // namespace dpll

namespace itp {
class AtomClassifier;
class TheoryAtomClassifier;
} // namespace itp

namespace bv {
namespace lazy {

class AtomMap;
class BvProof;

class BitInterpolator {
public:
    // The atom map is not owned.
    BitInterpolator(TermManager* term_manager, AtomMap* atom_map, bool proof_simplification);
    ~BitInterpolator();
    BitInterpolator(const BitInterpolator&) = delete;
    BitInterpolator& operator=(const BitInterpolator&) = delete;

    void set_logger(Logger* logger) { logger_ = logger; }
    // Always a term: false when the A literals alone are contradictory,
    // true when the B literals are. Raises zent::Exception or
    // Interpolator::error.
    const Term* get_interpolant(itp::TheoryAtomClassifier* classifier, const BvProof* proof);
    // McMillan's interpolant of a refutation of the private engine, as a
    // conjunction of one-bit terms equal to 1.
    const Term* get_bit_interpolant(proof::Proof* root);
    // The disjunction of the B-shared bits of an A clause, or the one-bit 0.
    const Term* make_global(const dpll::proof::ClauseHyp* hypothesis);
    // The top-level bvand conjuncts of a one-bit term, each simplified.
    void extract_toplevel_conjuncts(const Term* t, std::vector<const Term*>& out);
    const Term* find_in_cache(const proof::Proof* node) const;

    // The classifier of a request; get_interpolant sets its own.
    void set_atom_classifier(itp::AtomClassifier* classifier) { classifier_ = classifier; }
    // The bit of a variable of the private engine.
    void set_bit(int var, const Term* t, std::size_t index) { bits_[var] = {t, index}; }

private:
    // The one-bit term of bit i of t: an extraction, or for a Boolean t
    // the term 1 when t holds and 0 otherwise.
    const Term* bit_term(const Term* t, std::size_t i) const;

    TermManager* term_manager_;
    itp::AtomClassifier* classifier_;
    bool proof_simplification_;
    hsh::HashMap<int, std::pair<const Term*, std::size_t>> bits_;
    hsh::HashMap<const proof::Proof*, const Term*> cache_;
    Logger* logger_;
};

} // namespace lazy
} // namespace bv
} // namespace zent

#endif
