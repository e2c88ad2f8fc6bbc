// The kernel analysis under the lazy abstraction engine, with every reduction and both ways of
// running an interaction's threads, against the verdicts the fixtures state (which the
// explicit-state explorer checks).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "expression_api/expression_builder.h"
#include "src/analysis/pred_abs_precision.h"
#include "src/analysis/pred_abs_state.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_analysis.h"
#include "src/bip_conc_analysis/lazy_abs_with_kernel.h"
#include "src/bip_conc_analysis/pred_abs_refiner_with_kernel.h"
#include "src/bip_kernel_new/bip_kernel_new.h"
#include "src/cfa/cfa_transformer.h"
#include "src/cfa/interference.h"
#include "src/symexec/transition_builder.h"
#include "tests/expression_api/api_env.h"
#include "tests/src/cfa/cfa_helpers.h"
#include "tests/support/explorer/bip_explorer.h"

namespace tarnwick {
namespace kernel_engine_oracle_test {
namespace {

const std::string models_dir = TARNWICK_TEST_DATA "/src/models";

struct Setting {
    bool por, sleep;
    std::int32_t execution;
};

class KernelEngineOracle : public ApiEnv {
protected:
    // The engine's status for the model under the setting.
    std::int32_t verdict(const std::string& text, const Setting& setting) {
        testing::BuiltModel built = testing::build_model(text);
        EXPECT_FALSE(built.cfas.empty());
        CFATransformer().transform_cfa(built.cfas);
        BIPInterferenceBuilder interference_builder(*built.interactions);
        interference_builder.build_interferences();
        std::unique_ptr<BIPInterferenceRelation> interference =
            interference_builder.take_relation();
        const auto& eb = brannoc::ExpressionBuilder::get_instance();

        TransitionBuilder builder(*api, *built.scope);
        ConcPredAbsWithKernelAnalysis analysis(builder);
        auto* initial = new ConcPredAbsStateWithKernel;
        auto* kernel_state = new BIPKernelStateNew;
        for (const auto& cfa : built.cfas) {
            const Symbol& component = *Symbol::symbol(cfa->name());
            analysis.conc_precision().add_thread_precision(component, new PredAbsPrecision());
            initial->add_thread_state(component,
                                      new PredAbsState(cfa->entry(), eb.bdd_expression_true(*api)));
            kernel_state->update_thread_state(component, new BIPThreadState(1));
        }
        initial->set_kernel_state(kernel_state);
        initial->set_global_state(new AbstractDataState(eb.bdd_expression_true(*api)));

        BIPKernelNew kernel(built.interactions.get(), interference.get(), setting.por,
                            setting.sleep);
        kernel.set_analysis(&analysis);
        CExWithKernelBuilder cex_builder(builder, 3);
        PredAbsRefinerWithKernel refiner(builder, 0, 1, 1);
        ConcLazyAbsWithKernel engine(cex_builder, refiner, kernel);
        engine.set_interaction_execution(setting.execution);
        engine.set_por_enabled(setting.por);
        engine.set_time_limit(60);
        std::unique_ptr<ConcCEGARWithKernelResult> result(engine.reach(analysis, initial));
        const std::int32_t status = result->status;
        delete result->cex;
        delete result->art;
        return status;
    }
};

TEST_F(KernelEngineOracle, VerdictsOfTheFixtures) {
    const Setting settings[] = {
        {false, false, 0}, {true, false, 0},  {false, true, 0},
        {true, true, 0},   {false, false, 1}, {true, true, 1},
    };
    for (const std::string& path : explorer::model_files(models_dir)) {
        const std::optional<explorer::Verdict> stated = explorer::stated_verdict(path);
        if (!stated.has_value() || path.find("_4.bip") != std::string::npos) {
            continue;
        }
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        const bool nonlinear = path.find("nonlinear") != std::string::npos;
        for (const Setting& s : settings) {
            reset_undecided_answers();
            const std::int32_t status = verdict(text.str(), s);
            const std::string what = path + " por " + std::to_string(s.por) + " sleep " +
                                     std::to_string(s.sleep) + " execution " +
                                     std::to_string(s.execution);
            if (*stated == explorer::Verdict::Reachable) {
                if (nonlinear) {
                    EXPECT_NE(status, ConcCEGARWithKernelResult::SAFE) << what;
                } else {
                    EXPECT_EQ(status, ConcCEGARWithKernelResult::NOT_SAFE) << what;
                }
            } else {
                EXPECT_EQ(status, ConcCEGARWithKernelResult::SAFE) << what;
            }
        }
    }
}

} // namespace
} // namespace kernel_engine_oracle_test
} // namespace tarnwick
