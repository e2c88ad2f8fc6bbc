#include "zentrov/theory/la/lasolverinterface.h"

namespace zent {

LaSolverInterface::~LaSolverInterface() = default;

} // namespace zent
