/*
 * Sets up the first abstract state and the precision of a run, prints statistics and regions, and
 * takes the run's objects down. create_init_state registers each component under one symbol in
 * both the abstract state and the kernel state. The printing functions only read what they are
 * given, so they belong before quit_gracefully, which empties the MainComponents it receives:
 * analysis objects first, then the expression library, then the front end and the options.
 */
#include "src/orvanth4bip/program.h"

#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"
#include "expression_api/manager.h"
#include "src/analysis/abstract_state.h"
#include "src/analysis/pred_abs_precision.h"
#include "src/analysis/pred_abs_state.h"
#include "src/bip_conc_analysis/art_with_kernel.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_analysis.h"
#include "src/bip_conc_analysis/lazy_abs_with_kernel.h"
#include "src/bip_conc_analysis/pred_abs_refiner_with_kernel.h"
#include "src/bip_kernel_new/bip_kernel_new.h"
#include "src/bip_kernel_new/bip_kernel_state_new.h"
#include "src/bip_type_system/symbol.h"
#include "src/driver/precision_steps.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/sw_options.h"

#include <ostream>
#include <utility>

// The header only forward-declares the classes held by unique_ptr; both definitions sit here
// because destroying the members needs the complete types.
MainComponents::MainComponents() = default;
// Destroys what is left in reverse order of declaration and does not call Manager::quit, so
// quit_gracefully has to come first.
MainComponents::~MainComponents() = default;

tarnwick::ConcPredAbsStateWithKernel* create_init_state(std::vector<const tarnwick::CFA*> cfas,
                                                        brannoc::Environment& environment) {
    brannoc::ExpressionBuilder& builder = brannoc::ExpressionBuilder::get_instance();
    auto* state = new tarnwick::ConcPredAbsStateWithKernel();
    auto* kernel_state = new tarnwick::BIPKernelStateNew();
    for (const tarnwick::CFA* cfa : cfas) {
        // A null automaton is skipped, so a list without usable entries still gives a state with a
        // global region and a kernel state, but no threads.
        if (cfa == nullptr) {
            continue;
        }
        const tarnwick::Symbol& component = *tarnwick::Symbol::symbol(cfa->name());
        state->add_thread_state(
            component,
            new tarnwick::PredAbsState(cfa->entry(), builder.bdd_expression_true(environment)));
        kernel_state->update_thread_state(
            component, new tarnwick::BIPThreadState(tarnwick::BIPThreadState::RUNNABLE));
    }
    state->set_global_state(
        new tarnwick::AbstractDataState(builder.bdd_expression_true(environment)));
    state->set_kernel_state(kernel_state);
    return state;
}

void init_precision(tarnwick::ConcPredAbsWithKernelAnalysis& analysis,
                    const tarnwick::ConcPredAbsStateWithKernel& state) {
    add_component_precisions(analysis, state);
}

void dump_precision(const std::string& file,
                    const tarnwick::ConcPredAbsWithKernelAnalysis& analysis) {
    dump_analysis_precision(file, analysis);
}

// A null result, engine or analysis drops its blocks. The engine is tested twice because the
// analysis block is printed between its blocks; without an engine the transition builder is not
// looked at.
void print_stat(std::ostream& out, const tarnwick::ConcCEGARWithKernelResult* result,
                const tarnwick::ConcLazyCEGARWithKernel* engine,
                const tarnwick::ConcProgramAnalysis* analysis,
                const tarnwick::TransitionBuilder* transition_builder) {
    if (result != nullptr) {
        out << "Analysis result: " << std::endl << "---------------  " << std::endl << *result;
        out << "\n\n" << std::flush;
    }
    if (engine != nullptr) {
        // The kernel is reached through the derived class; an engine of another class makes this
        // reference cast throw std::bad_cast.
        const auto& kernel_engine = dynamic_cast<const tarnwick::ConcLazyAbsWithKernel&>(*engine);
        print_stat_block(out, "CEGAR algorithm: ", "---------------  ",
                         {&engine->stat(), &kernel_engine.kernel().stat()});
    }
    if (analysis != nullptr) {
        print_stat_block(out, "Program analysis: ", "----------------  ", {analysis->stat()});
    }
    if (engine != nullptr) {
        print_stat_block(out, "Counter-example analysis: ", "------------------------  ",
                         {&engine->cex_builder().stat()});
        print_stat_block(out, "Refinement: ", "----------  ", {&engine->refiner().stat()});
        std::vector<const vostrel::Stat*> transitions;
        if (transition_builder != nullptr) {
            transitions.push_back(&transition_builder->stat());
        }
        print_stat_block(out, "Transition building: ", "-----------------------------------  ",
                         transitions);
    }
}

// The state must not be null, and a thread state that is not a PredAbsState ends the printing with
// std::bad_cast.
void print_state(const tarnwick::ConcPredAbsStateWithKernel* state, std::ostream& out) {
    for (const auto& [component, thread] : state->thread_states()) {
        const auto& component_state = dynamic_cast<const tarnwick::PredAbsState&>(*thread);
        out << "abstract state of " << component->name() << "\n";
        component_state.region()->print(out);
    }
    out << "global abstract state: \n";
    state->global_region()->print(out);
    out << "\n";
}

void quit_gracefully(MainComponents& components) {
    if (components.result != nullptr) {
        // The counterexample and the tree are reached through the result, so both are dealt with
        // before the result itself is reset.
        delete components.result->cex;
        // The tree and the kernel's reduction caches grow with the search: they go with the
        // process.
        keep_until_exit(components.result->art);
        components.result.reset();
    }
    components.cex_builder.reset();
    components.refiner.reset();
    components.lazy_abstraction.reset();
    components.analysis.reset();
    components.transition_builder.reset();
    // The flag keeps quit from running when the manager was never started, or again on a second
    // call. The environment belongs to the library, so its pointer is only cleared.
    if (components.manager_initialized) {
        brannoc::Manager::quit();
        components.manager_initialized = false;
        components.environment = nullptr;
    }
    keep_until_exit(std::move(components.kernel));
    components.front_end.clear();
    vostrel::Options::release_options();
}
