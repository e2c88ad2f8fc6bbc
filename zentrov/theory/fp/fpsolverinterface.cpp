#include "zentrov/theory/fp/fpsolverinterface.h"

namespace zent {

FPSolverInterface::~FPSolverInterface() = default;

} // namespace zent
