// The kernel analysis under the lazy abstraction engine, with every reduction and both ways of
// running an interaction's threads, against the verdicts the fixtures state (which the
// explicit-state explorer checks).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "src/analysis/undecided_answers.h"
#include "tests/expression_api/api_env.h"
#include "tests/src/bip_kernel_new/kernel_run.h"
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
        testing::KernelRun run(*api, text, setting.por, setting.sleep);
        EXPECT_FALSE(run.built.cfas.empty());
        run.engine->set_interaction_execution(setting.execution);
        run.engine->set_time_limit(60);
        return run.reach(*api).status;
    }
};

TEST_F(KernelEngineOracle, VerdictsOfTheFixtures) {
    // Each reduction alone and together; the concurrent execution with both.
    const Setting settings[] = {
        {true, false, 0},
        {false, true, 0},
        {true, true, 0},
        {true, true, 1},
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
            } else if (nonlinear) {
                EXPECT_NE(status, ConcCEGARWithKernelResult::NOT_SAFE) << what;
            } else {
                EXPECT_EQ(status, ConcCEGARWithKernelResult::SAFE) << what;
            }
        }
    }
}

} // namespace
} // namespace kernel_engine_oracle_test
} // namespace tarnwick
