#include "zentrov/theory/fp/fpsolverinterface.h"

namespace zent {

FPSolverInterface::~FPSolverInterface() = default;

void FPSolverInterface::fp_bv_comb_notify_tell(const Term*) {}

void FPSolverInterface::fp_bv_comb_get_bits_value(const Term*, std::vector<lbool>& out) {
    out.clear();
}

} // namespace zent
