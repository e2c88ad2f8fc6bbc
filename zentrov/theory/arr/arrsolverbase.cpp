#include "zentrov/theory/arr/arrsolverbase.h"

namespace zent {
namespace arr {

ArrSolverBase::~ArrSolverBase() = default;

} // namespace arr
} // namespace zent
