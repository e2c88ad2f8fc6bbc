#include "zentrov/theory/arr/arrsolverinterface.h"

namespace zent {

arr::ArrSolverBase::~ArrSolverBase() = default;

ArrSolverInterface::~ArrSolverInterface() = default;

} // namespace zent
