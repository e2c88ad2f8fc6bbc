/*
 * Runs the model-building steps, each with a worker object that lives for one call and hands its
 * result to the caller. Interactions are extracted before interference, which is computed from
 * them. The drawing then reads the finished automata without owning them.
 */
#include "src/cfa/program_model.h"

#include "src/cfa/cfa_builder.h"
#include "src/cfa/dot_builder.h"
#include "src/cfa/interaction_extractor.h"
#include "src/frontend/ast_translation_unit.h"

namespace tarnwick {

std::vector<std::unique_ptr<CFA>> build_cfa(const ASTTranslationUnit& unit, Scope& scope) {
    CFABuilder builder(scope);
    unit.accept(builder);
    return builder.cfas();
}

std::unique_ptr<InteractionModel> extract_interactions(const ASTTranslationUnit& unit) {
    InteractionExtractor extractor;
    unit.accept(extractor);
    return extractor.take_model();
}

std::unique_ptr<BIPInterferenceRelation> build_interference(const InteractionModel& model) {
    BIPInterferenceBuilder builder(model);
    builder.build_interferences();
    return builder.take_relation();
}

// The pointers are borrowed, so the model and `components` must outlive the list. Interactions
// without an automaton are skipped, leaving no null entry.
std::vector<const CFA*> cfa_dump_order(const InteractionModel& model,
                                       const std::vector<std::unique_ptr<CFA>>& components) {
    std::vector<const CFA*> automata;
    for (const auto& interaction : model.interactions()) {
        if (interaction != nullptr && interaction->cfa() != nullptr) {
            automata.push_back(interaction->cfa());
        }
    }
    for (const auto& component : components) {
        if (component != nullptr) {
            automata.push_back(component.get());
        }
    }
    return automata;
}

void write_cfa_dot(std::ostream& out, const std::vector<const CFA*>& automata) {
    // One builder serves the whole list, so the digraphs follow each other on `out`. Entries are
    // dereferenced unchecked and must not be null.
    DotBuilder builder(out);
    for (const CFA* cfa : automata) {
        builder.build_dot_cfa(*cfa);
    }
}

} // namespace tarnwick
