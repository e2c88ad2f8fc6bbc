// The example models that the README and the language reference (docs/checker.md) show: each
// states its verdict, which the explicit-state explorer confirms and both programs give, at
// their default settings, with a path that replays. The errors the reference shows for bool data
// are the ones the programs print.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/src/driver/checker_runs.h"
#include "tests/support/explorer/bip_explorer.h"
#include "tests/support/run_program.h"

namespace {

using namespace tarnwick::explorer;

const std::string examples_dir = TARNWICK_TEST_DATA "/../../examples";

struct ExampleProgram {
    std::string path;
    std::string name;
    bool kernel;
};

const std::vector<ExampleProgram> example_programs = {{ORVANTH4BIP_PATH, "orvanth4bip", true},
                                                      {TARNWICK2_PATH, "tarnwick2", false}};

TEST(Examples, EveryExampleHasItsStatedVerdict) {
    const std::vector<std::string> files = model_files(examples_dir);
    ASSERT_GE(files.size(), 5u);
    std::vector<checker_runs::Run> runs;
    for (const std::string& file : files) {
        for (const ExampleProgram& program : example_programs) {
            runs.push_back({program.path, program.name, {"--verbosity_level=-2", file}, ""});
        }
    }
    const auto outcomes = checker_runs::run_all(runs, checker_runs::parallel_jobs(), 120);
    for (std::size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(files[f]);
        const std::optional<Verdict> stated = stated_verdict(files[f]);
        ASSERT_TRUE(stated.has_value()) << "no \"// verdict:\" line";
        const Model model = Model::from_file(files[f]);
        const Result explored = explore(model);
        EXPECT_TRUE(explored.complete);
        EXPECT_EQ(explored.verdict, *stated);
        for (std::size_t p = 0; p < example_programs.size(); ++p) {
            const std::size_t i = f * example_programs.size() + p;
            SCOPED_TRACE(checker_runs::command_line(runs[i]));
            EXPECT_EQ(checker_runs::defect(outcomes[i], *stated, model,
                                           checker_runs::connector_ports(model),
                                           example_programs[p].kernel, true),
                      "");
        }
    }
}

// The switch of examples/flag.bip with a bool flag: an int value is a type error, and a Boolean
// literal a model error (a bool compared with itself is the one use that passes).
TEST(Examples, BoolDataTakeNoValue) {
    const std::string flag = test_support::read_text_file(examples_dir + "/flag.bip");
    ASSERT_FALSE(flag.empty());
    const std::string as_bool =
        std::regex_replace(flag, std::regex("data int lit"), "data bool lit");
    std::string literals = std::regex_replace(as_bool, std::regex("lit = 0;"), "lit = false;");
    literals = std::regex_replace(literals, std::regex("lit = 1;"), "lit = true;");
    literals = std::regex_replace(literals, std::regex("lit == 0"), "lit == false");
    literals = std::regex_replace(literals, std::regex("lit == 1"), "lit == true");
    literals = std::regex_replace(literals, std::regex("lit != 0 && lit != 1"), "lit != lit");
    const struct {
        std::string text;
        std::string error; // the first line of standard error
    } cases[] = {
        {as_bool, "flag.bip:9: error: type mismatch in assignment (an int value is assigned to a "
                  "bool variable)."},
        {literals, "Main: Model error: flag.bip:10: cannot translate \"false\": a Boolean literal "
                   "has no value in the logic"},
    };
    char name[] = "/tmp/tarnwick_examples_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    for (const auto& c : cases) {
        std::ofstream(std::string(name) + "/flag.bip") << c.text;
        for (const ExampleProgram& program : example_programs) {
            SCOPED_TRACE(program.name + ": " + c.error);
            const test_support::ProgramOutcome outcome = test_support::run_program(
                program.path, program.name, {"--verbosity_level=-2", "flag.bip"}, name);
            EXPECT_EQ(outcome.status, 255);
            EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), c.error);
        }
    }
    std::filesystem::remove_all(name);
}

} // namespace
