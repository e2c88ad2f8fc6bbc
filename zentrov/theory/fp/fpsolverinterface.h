// The front of floating point. Its solvers are not built yet: it holds no
// atom, and the theory manager refuses floating-point atoms.
#ifndef ZENTROV_THEORY_FP_FPSOLVERINTERFACE_H
#define ZENTROV_THEORY_FP_FPSOLVERINTERFACE_H

#include "zentrov/dpll/theorywithoutsolver.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/utils/configuration.h"

namespace zent {

class DpllSolver;

class FPSolverInterface : public TheoryWithoutSolver, public FpBvCombListener {
public:
    FPSolverInterface(Configuration::Theory::Fp* config, TermManager* term_manager,
                      DpllSolver* dpll)
        : TheoryWithoutSolver(term_manager), config_(config), dpll_(dpll),
          fp_bv_combination_(nullptr) {}
    ~FPSolverInterface() override;

    const char* get_name() const override { return "fp"; }
    // Not owned.
    void set_fp_bv_combination(FpBvCombination* combination) { fp_bv_combination_ = combination; }

protected:
    Configuration::Theory::Fp* config_;
    DpllSolver* dpll_;
    FpBvCombination* fp_bv_combination_;
};

} // namespace zent

#endif
