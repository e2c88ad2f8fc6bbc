// The steps that turn a type-checked model into its program model, in the order the drivers
// take them, and the CFA drawing that `--dump_cfa` writes.
#ifndef TARNWICK_CFA_PROGRAM_MODEL_H
#define TARNWICK_CFA_PROGRAM_MODEL_H

#include <iosfwd>
#include <memory>
#include <vector>

#include "src/cfa/cfa.h"
#include "src/cfa/interaction.h"
#include "src/cfa/interference.h"

namespace tarnwick {

class ASTTranslationUnit;
class Scope;

// One automaton per atomic component instance, in building order; empty when the model has
// no atom type with an instance.
std::vector<std::unique_ptr<CFA>> build_cfa(const ASTTranslationUnit& unit, Scope& scope);
std::unique_ptr<InteractionModel> extract_interactions(const ASTTranslationUnit& unit);
std::unique_ptr<BIPInterferenceRelation> build_interference(const InteractionModel& model);

// The automata of the drawing: those of the interactions that have one, in model order, then
// the component automata.
std::vector<const CFA*> cfa_dump_order(const InteractionModel& model,
                                       const std::vector<std::unique_ptr<CFA>>& components);
// One digraph per automaton, in the given order.
void write_cfa_dot(std::ostream& out, const std::vector<const CFA*>& automata);

} // namespace tarnwick

#endif
