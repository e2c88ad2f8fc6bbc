// The front of floating point. Its solvers are not built yet: it holds no
// atom, and the theory manager refuses floating-point atoms.
#ifndef ZENTROV_THEORY_FP_FPSOLVERINTERFACE_H
#define ZENTROV_THEORY_FP_FPSOLVERINTERFACE_H

#include "zentrov/dpll/theorywithoutsolver.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/utils/configuration.h"

#include <vector>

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
    void set_fp_bv_combination(FpBvCombination* combination) override {
        fp_bv_combination_ = combination;
    }
    // It has no bits of its own to link or to read.
    void fp_bv_comb_notify_tell(const Term* t) override;
    void fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) override;

protected:
    Configuration::Theory::Fp* config_;
    DpllSolver* dpll_;
    FpBvCombination* fp_bv_combination_;
};

} // namespace zent

#endif
