// The common ground of the theory fronts whose solvers are not built yet.
#ifndef ZENTROV_DPLL_THEORYWITHOUTSOLVER_H
#define ZENTROV_DPLL_THEORYWITHOUTSOLVER_H

#include "zentrov/dpll/theorysolver.h"

namespace zent {

// A front that holds no atom: it takes none, finds every term alien and has
// an empty model. The theory manager refuses an atom of such a front's
// theory that the front does not take ("theory not supported yet: " and the
// front's name), so that the atom is never decided as a plain Boolean.
class TheoryWithoutSolver : public TheorySolver {
public:
    using TheorySolver::TheorySolver;
    ~TheoryWithoutSolver() override;

    // It took nothing, so there is nothing to retract.
    void retract_atom(const Term* atom) override;
    void build_abstract_model() override;
    bool equal_in_model(const Term* a, const Term* b) override;
    bool is_alien(const Term* t) override;
};

} // namespace zent

#endif
