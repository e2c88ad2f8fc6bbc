/*
 * Builds the starting state and precision of an analysis run, prints its outcome and statistics,
 * and tears the run down. A MainComponents object holds what the run shares: print_stat takes such
 * parts as plain pointers that may be null, and quit_gracefully empties the object. Printing has
 * to come before quitting, because quitting deletes the result and hands the engine away.
 */
#include "src/tarnwick2/program.h"

#include "expression_api/expression_builder.h"
#include "expression_api/manager.h"
#include "src/analysis/abstract_state.h"
#include "src/analysis/pred_abs_precision.h"
#include "src/analysis/pred_abs_state.h"
#include "src/bip_conc_analysis/cex.h"
#include "src/bip_conc_analysis/cex_builder.h"
#include "src/bip_conc_analysis/conc_lazy_abs.h"
#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/bip_conc_analysis/conc_pred_abs_state.h"
#include "src/bip_conc_analysis/pred_abs_refiner.h"
#include "src/bip_type_system/symbol.h"
#include "src/driver/precision_steps.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/sw_options.h"

#include <ostream>
#include <utility>

// Defined here rather than in the header, which only forward-declares the component types:
// destroying a unique_ptr needs the complete type.
MainComponents::MainComponents() = default;
MainComponents::~MainComponents() = default;

tarnwick::ConcPredAbsState* create_init_state(std::vector<const tarnwick::CFA*> cfas,
                                              brannoc::Environment& environment) {
    brannoc::ExpressionBuilder& builder = brannoc::ExpressionBuilder::get_instance();
    auto* state = new tarnwick::ConcPredAbsState();
    for (const tarnwick::CFA* cfa : cfas) {
        // A null entry adds no thread state. An empty list therefore still gives a state, one with
        // a global region and no components.
        if (cfa == nullptr) {
            continue;
        }
        // Each automaton's name must already have a symbol, since the result of the lookup is
        // dereferenced at once.
        const tarnwick::Symbol& component = *tarnwick::Symbol::symbol(cfa->name());
        state->add_thread_state(
            component,
            new tarnwick::PredAbsState(cfa->entry(), builder.bdd_expression_true(environment)));
    }
    state->set_global_state(
        new tarnwick::AbstractDataState(builder.bdd_expression_true(environment)));
    // No pointer to the state is kept here, so the caller takes it over.
    return state;
}

void init_precision(tarnwick::ConcPredAbsAnalysis& analysis,
                    const tarnwick::ConcPredAbsState& initial_state) {
    add_component_precisions(analysis, initial_state);
}

void dump_precision(const std::string& file, const tarnwick::ConcPredAbsAnalysis& analysis) {
    dump_analysis_precision(file, analysis);
}

// Each block depends only on its own pointer, so a run that stopped before building everything can
// still print what it has.
void print_stat(std::ostream& out, const tarnwick::ConcCEGARResult* result,
                const tarnwick::ConcLazyAbs* engine,
                const tarnwick::ConcPredAbsAnalysis* analysis) {
    if (result != nullptr) {
        out << "Analysis result: " << std::endl << "---------------  " << std::endl << *result;
        out << "\n\n" << std::flush;
    }
    if (engine != nullptr) {
        print_stat_block(out, "CEGAR algorithm: ", "---------------  ", {&engine->stat()});
    }
    if (analysis != nullptr) {
        print_stat_block(out, "Program analysis: ", "----------------  ", {analysis->stat()});
    }
    if (engine != nullptr) {
        // The counterexample builder, the refiner and the transition builder are reached through
        // the engine, so the one null test covers all three blocks.
        const tarnwick::CExBuilder& cex_builder = engine->cex_builder();
        print_stat_block(out, "Counter-example analysis: ", "------------------------  ",
                         {&cex_builder.stat()});
        print_stat_block(out, "Refinement: ", "----------  ", {&engine->refiner().stat()});
        print_stat_block(out, "Transition building: ", "-----------------------------------  ",
                         {&cex_builder.transition_builder().stat()});
    }
}

void quit_gracefully(MainComponents& components) {
    if (components.result != nullptr) {
        // Deleting a null pointer has no effect, so a result without a counterexample needs no
        // test. This must precede the reset below, which drops the pointer.
        delete components.result->cex;
        // The tree and the engine's reduction caches grow with the search: they go with the
        // process.
        keep_until_exit(components.result->art);
        components.result.reset();
    }
    components.cex_builder.reset();
    components.refiner.reset();
    keep_until_exit(std::move(components.engine));
    components.analysis.reset();
    components.transition_builder.reset();
    // Clearing the flag keeps a second call from shutting the library down twice. The environment
    // belongs to the library, so its pointer is dropped together with it.
    if (components.library_started) {
        brannoc::Manager::quit();
        components.library_started = false;
        components.environment = nullptr;
    }
    components.front_end.clear();
    // Comes last because reading an option after this would create a new registry holding the
    // defaults.
    vostrel::Options::release_options();
}
