/*
 * Gives constant answers for a theory that owns no atoms; the calls neither read nor change state.
 */
#include "zentrov/dpll/theorywithoutsolver.h"

namespace zent {

TheoryWithoutSolver::~TheoryWithoutSolver() = default;

void TheoryWithoutSolver::retract_atom(const Term*) {}

void TheoryWithoutSolver::build_abstract_model() {}

bool TheoryWithoutSolver::equal_in_model(const Term*, const Term*) {
    return false;
}

bool TheoryWithoutSolver::is_alien(const Term*) {
    return true;
}

} // namespace zent
