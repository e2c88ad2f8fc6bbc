// The front of the bit-vector theory. Its solvers are not built yet: it
// holds no atom, and the theory manager refuses bit-vector atoms.
#ifndef ZENTROV_THEORY_BV_BVSOLVERINTERFACE_H
#define ZENTROV_THEORY_BV_BVSOLVERINTERFACE_H

#include "zentrov/dpll/theorywithoutsolver.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/utils/configuration.h"

namespace zent {

class DpllSolver;

class BVSolverInterface : public TheoryWithoutSolver, public FpBvCombListener {
public:
    BVSolverInterface(Configuration::Theory::Bv* config, TermManager* term_manager,
                      DpllSolver* dpll)
        : TheoryWithoutSolver(term_manager), config_(config), dpll_(dpll),
          fp_bv_combination_(nullptr) {}
    ~BVSolverInterface() override;

    const char* get_name() const override { return "bv"; }
    // Not owned.
    void set_fp_bv_combination(FpBvCombination* combination) { fp_bv_combination_ = combination; }

protected:
    Configuration::Theory::Bv* config_;
    DpllSolver* dpll_;
    FpBvCombination* fp_bv_combination_;
};

} // namespace zent

#endif
