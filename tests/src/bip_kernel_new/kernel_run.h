// Whole searches of the first program's engine, wired as its start-up wires them: the model with
// its automata transformed, the analysis, the kernel, the counterexample builder, the refiner and
// the engine, in the order their destruction needs.
#ifndef TARNWICK_TESTS_SRC_BIP_KERNEL_NEW_KERNEL_RUN_H
#define TARNWICK_TESTS_SRC_BIP_KERNEL_NEW_KERNEL_RUN_H

#include <memory>
#include <string>

#include "expression_api/environment.h"
#include "expression_api/expression_builder.h"
#include "src/analysis/pred_abs_precision.h"
#include "src/analysis/pred_abs_state.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_analysis.h"
#include "src/bip_conc_analysis/lazy_abs_with_kernel.h"
#include "src/bip_conc_analysis/pred_abs_refiner_with_kernel.h"
#include "src/bip_kernel_new/bip_kernel_new.h"
#include "src/cfa/cfa_transformer.h"
#include "src/cfa/interference.h"
#include "src/cfa/program_model.h"
#include "src/symexec/transition_builder.h"
#include "tests/src/cfa/cfa_helpers.h"

namespace tarnwick::testing {

class KernelRun {
public:
    KernelRun(brannoc::Environment& env, const std::string& text, bool por, bool sleep)
        : built(build_model(text)) {
        CFATransformer().transform_cfa(built.cfas);
        interference = build_interference(*built.interactions);
        builder = std::make_unique<TransitionBuilder>(env, *built.scope);
        analysis = std::make_unique<ConcPredAbsWithKernelAnalysis>(*builder);
        kernel = std::make_unique<BIPKernelNew>(built.interactions.get(), interference.get(), por,
                                                sleep);
        cex_builder = std::make_unique<CExWithKernelBuilder>(*builder, 3);
        refiner = std::make_unique<PredAbsRefinerWithKernel>(*builder, 0, 1, 1);
        engine = std::make_unique<ConcLazyAbsWithKernel>(*cex_builder, *refiner, *kernel);
        engine->set_por_enabled(por);
    }
    KernelRun(const KernelRun&) = delete;
    KernelRun& operator=(const KernelRun&) = delete;
    ~KernelRun() {
        if (result != nullptr) {
            delete result->cex;
            delete result->art;
        }
    }

    // Every component at its entry and runnable, its region and the global one true; every
    // component gets a precision.
    ConcPredAbsStateWithKernel* initial_state(brannoc::Environment& env) {
        const auto& eb = brannoc::ExpressionBuilder::get_instance();
        auto* initial = new ConcPredAbsStateWithKernel;
        auto* kernel_state = new BIPKernelStateNew;
        for (const auto& cfa : built.cfas) {
            const Symbol& component = *Symbol::symbol(cfa->name());
            analysis->conc_precision().add_thread_precision(component, new PredAbsPrecision());
            initial->add_thread_state(component,
                                      new PredAbsState(cfa->entry(), eb.bdd_expression_true(env)));
            kernel_state->update_thread_state(component, new BIPThreadState(1));
        }
        initial->set_kernel_state(kernel_state);
        initial->set_global_state(new AbstractDataState(eb.bdd_expression_true(env)));
        return initial;
    }

    // One search from the entries; the result stays until the run goes.
    ConcCEGARWithKernelResult& reach(brannoc::Environment& env) {
        result.reset(engine->reach(*analysis, initial_state(env)));
        return *result;
    }

    BuiltModel built;
    std::unique_ptr<BIPInterferenceRelation> interference;
    std::unique_ptr<TransitionBuilder> builder;
    std::unique_ptr<ConcPredAbsWithKernelAnalysis> analysis;
    std::unique_ptr<BIPKernelNew> kernel;
    std::unique_ptr<CExWithKernelBuilder> cex_builder;
    std::unique_ptr<PredAbsRefinerWithKernel> refiner;
    std::unique_ptr<ConcLazyAbsWithKernel> engine;
    std::unique_ptr<ConcCEGARWithKernelResult> result;
};

} // namespace tarnwick::testing

#endif
