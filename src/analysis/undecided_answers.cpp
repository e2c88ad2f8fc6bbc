/*
 * Turns three-way solver results into yes-or-no proofs, counting each undecided result on the
 * side. Entailment is reduced to unsatisfiability, so both proofs share that counting.
 */
#include "src/analysis/undecided_answers.h"

#include <memory>

#include "expression_api/constraint.h"
#include "expression_api/expression_builder.h"

namespace tarnwick {

namespace {

std::uint64_t undecided_count = 0;

} // namespace

void note_undecided_answer() {
    ++undecided_count;
}

std::uint64_t undecided_answers() {
    return undecided_count;
}

void reset_undecided_answers() {
    undecided_count = 0;
}

// False means only "not proved". A caller that must tell a refutation from an undecided answer can
// compare undecided_answers() before and after.
bool proved_unsatisfiable(brannoc::Environment& env, const brannoc::Expression& expression) {
    std::unique_ptr<brannoc::SolverResult> result(brannoc::Constraint::solve(env, expression));
    switch (result->result_kind()) {
    case brannoc::SolverResult::UNSATISFIABLE:
        return true;
    case brannoc::SolverResult::SATISFIABLE:
        return false;
    default:
        note_undecided_answer();
        return false;
    }
}

// Premise x > 5 entails x > 3, since x > 5 and not x > 3 has no solution. Swapped, x = 4 is a
// counterexample and the answer is false.
bool proved_entailment(brannoc::Environment& env, const brannoc::Expression& premise,
                       const brannoc::Expression& conclusion) {
    const brannoc::ExpressionBuilder& builder = brannoc::ExpressionBuilder::get_instance();
    std::unique_ptr<brannoc::Expression> negation(builder.expression_not(env, conclusion));
    std::unique_ptr<brannoc::Expression> counterexample(
        builder.expression_and(env, premise, *negation));
    return proved_unsatisfiable(env, *counterexample);
}

} // namespace tarnwick
