#ifndef TARNWICK_ANALYSIS_UNDECIDED_ANSWERS_H
#define TARNWICK_ANALYSIS_UNDECIDED_ANSWERS_H

#include <cstdint>

namespace brannoc {
class Environment;
class Expression;
} // namespace brannoc

namespace tarnwick {

// Process-wide count of the solver answers that were neither sat nor unsat. An analysis that
// met one cannot claim a proof.
void note_undecided_answer();
std::uint64_t undecided_answers();
void reset_undecided_answers();

// True only when the solver proves the expression unsatisfiable; an undecided answer is noted
// and answers false.
bool proved_unsatisfiable(brannoc::Environment& env, const brannoc::Expression& expression);
// True only when premise and not conclusion is proved unsatisfiable; an undecided answer is
// noted and answers false.
bool proved_entailment(brannoc::Environment& env, const brannoc::Expression& premise,
                       const brannoc::Expression& conclusion);

} // namespace tarnwick

#endif
