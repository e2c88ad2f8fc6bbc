// Interpolants of conflicts seen through equalities: one side's positive
// equalities are closed under congruence, side-local constants are replaced
// by representatives both sides share, and the rewritten literals form the
// interpolant when all of them are shared.
#ifndef ZENTROV_PROOF_EQSUBSTINTERPOLATOR_H
#define ZENTROV_PROOF_EQSUBSTINTERPOLATOR_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/theorylit.h"

#include <vector>

namespace zent {

class TermManager;

namespace itp {

class TheoryAtomClassifier;

class EqSubstInterpolator {
public:
    EqSubstInterpolator(TermManager* mgr, TheoryAtomClassifier* classifier)
        : mgr_(mgr), classifier_(classifier) {}
    ~EqSubstInterpolator() = default;

    // Null when neither side gives one.
    const Term* get_interpolant(const std::vector<TheoryLit>& a, const std::vector<TheoryLit>& b);
    // What the literals imply over shared terms, or null.
    const Term* inline_equalities(const std::vector<TheoryLit>& literals);
    bool check_good(const Term* t, const std::vector<TheoryLit>& literals) const;
    // An uninterpreted constant or a term if-then-else.
    bool as_constant(const Term* t) const;

private:
    TermManager* mgr_;
    TheoryAtomClassifier* classifier_;
};

} // namespace itp
} // namespace zent

#endif
