#include "zentrov/theory/bv/bvsolverinterface.h"

namespace zent {

BVSolverInterface::~BVSolverInterface() = default;

} // namespace zent
