/*
 * Gives a lemma's flags back with the problem-atom bit added only when model generation is on and
 * pure-literal filtering is off; otherwise they pass unchanged.
 */
#include "zentrov/theory/arr/arrsolverbase.h"

#include "zentrov/dpll/theorysolver.h"

namespace zent {
namespace arr {

ArrSolverBase::~ArrSolverBase() = default;

int lemma_flags(const Configuration::Theory::Arr& config, int flags) {
    const bool problem_atoms =
        config.parent->parent->model_generation && !config.parent->pure_literal_filtering;
    return problem_atoms ? flags | TheorySolver::LEMMA_PROBLEM_ATOMS : flags;
}

} // namespace arr
} // namespace zent
