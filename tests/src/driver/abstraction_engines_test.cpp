// Models on which one abstraction engine gave up where the others decide: every engine of both
// programs gives the explorer's verdict on each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/driver/checker_runs.h"
#include "tests/support/explorer/bip_explorer.h"

namespace {

using namespace tarnwick::explorer;

struct EngineProgram {
    std::string path;
    std::string name;
    bool kernel;
};

const std::vector<EngineProgram> engine_programs = {{ORVANTH4BIP_PATH, "orvanth4bip", true},
                                                    {TARNWICK2_PATH, "tarnwick2", false}};

const std::vector<std::string> engine_names = {"AllSmt", "Cartesian", "SimpleStructural",
                                               "LowLevelStructural", "Hybrid"};

// A guard over one integer that holds in the reals and never in the integers (x < x / 3.0 and
// x >= -0.2): the hybrid engine's constraint checker is given the path's formula, which the
// solver folds to false.
TEST(AbstractionEngines, EveryEngineDecidesWhatTheOthersDecide) {
    const std::vector<std::string> fixtures = {TARNWICK_TEST_DATA
                                               "/src/driver/hybrid_giveup_int_real.bip"};
    std::vector<checker_runs::Run> runs;
    std::vector<std::size_t> fixture_of;
    std::vector<bool> kernel_of;
    for (std::size_t f = 0; f < fixtures.size(); ++f) {
        for (const EngineProgram& program : engine_programs) {
            for (const std::string& engine : engine_names) {
                runs.push_back(
                    {program.path,
                     program.name,
                     {"--abstraction_type=" + engine, "--verbosity_level=-2", fixtures[f]},
                     ""});
                fixture_of.push_back(f);
                kernel_of.push_back(program.kernel);
            }
        }
    }
    std::vector<Model> models;
    std::vector<Verdict> expected;
    std::vector<checker_runs::ConnectorPorts> connectors;
    for (const std::string& fixture : fixtures) {
        models.push_back(Model::from_file(fixture));
        const Result explored = explore(models.back());
        ASSERT_TRUE(explored.complete) << fixture;
        expected.push_back(explored.verdict);
        connectors.push_back(checker_runs::connector_ports(models.back()));
    }
    const auto outcomes = checker_runs::run_all(runs, checker_runs::parallel_jobs(), 300);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(checker_runs::command_line(runs[i]));
        const std::size_t f = fixture_of[i];
        EXPECT_EQ(checker_runs::defect(outcomes[i], expected[f], models[f], connectors[f],
                                       kernel_of[i], true),
                  "");
    }
}

} // namespace
