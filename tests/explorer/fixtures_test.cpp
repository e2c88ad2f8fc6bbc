/*
 * Runs the explorer over the fixture models and runs the bip_explore program as a separate
 * process. The first tests hold the result of explore against the verdict that stated_verdict
 * reads from each model file, and replay the path found. The last one compares the program's
 * complete output and exit status, which run_tool collects through a pipe.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "tests/support/explorer/bip_explorer.h"

namespace {

using namespace tarnwick::explorer;

const std::string fixture_models_dir = TARNWICK_TEST_DATA "/src/models";

// Every fixture states its verdict; the explorer agrees, enumerates the whole state space and
// replays its own path to a target.
TEST(Fixtures, AgreeWithTheirStatedVerdicts) {
    const std::vector<std::string> files = model_files(fixture_models_dir);
    // With an empty list the loop below would pass without checking a model.
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::optional<Verdict> stated = stated_verdict(file);
        // Must stop the test here, because the optional is dereferenced below.
        ASSERT_TRUE(stated.has_value());
        const Model model = Model::from_file(file);
        const Result result = explore(model);
        EXPECT_EQ(result.verdict, *stated);
        // A target can be found by an enumeration that was cut short, so the verdict alone does
        // not show that the state space was covered.
        EXPECT_TRUE(result.complete);
        if (result.verdict == Verdict::Reachable) {
            EXPECT_TRUE(replay(model, result.path).ok());
        }
    }
}

TEST(Fixtures, StatedVerdictIsReadFromTheCommentLine) {
    EXPECT_EQ(stated_verdict(fixture_models_dir + "/handshake_safe.bip"), Verdict::Unreachable);
    EXPECT_EQ(stated_verdict(fixture_models_dir + "/handshake_unsafe.bip"), Verdict::Reachable);
    // A readable model without a stated verdict gives an empty optional, while a missing file
    // raises an error.
    EXPECT_EQ(stated_verdict(TARNWICK_TEST_DATA "/src/cfa/sync.bip"), std::nullopt);
    EXPECT_THROW(stated_verdict(fixture_models_dir + "/missing.bip"), ExplorerError);
}

struct ToolRun {
    std::string out;
    // Exit code of the program, or -1 if it could not be started or did not exit normally.
    int status;
};

// Runs bip_explore with its standard error joined to its standard output.
ToolRun run_tool(const std::string& arguments) {
    // The shell splits the arguments at spaces, so several can be passed in one string. The
    // redirection is needed because popen in read mode delivers standard output only.
    const std::string command = std::string(BIP_EXPLORE_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    ToolRun run{"", -1};
    // EXPECT_NE records the failure but does not return, so the null pipe has to be kept from
    // fread here.
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 512> buffer;
    std::size_t size = 0;
    // Reads to the end of the output before pclose, so that the tool can finish writing.
    while ((size = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.out.append(buffer.data(), size);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, from which the exit code must be extracted.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(BipExplore, PrintsVerdictStatesAndPath) {
    // Passing the state limit is an answer and exits with 0, and the limit 3 shows 4 states
    // because the one beyond it is counted. Wrong usage and unreadable models exit with 255.
    const std::vector<std::pair<std::string, ToolRun>> cases = {
        {fixture_models_dir + "/internal_alone.bip",
         {"reachable\n"
          "states: 3\n"
          "path:\n"
          "  1. internal w: a0 -> a1\n"
          "  2. meet (w.p: a1 -> a2, e.q: b0 -> b1)\n",
          0}},
        {fixture_models_dir + "/handshake_safe.bip", {"unreachable\nstates: 9\n", 0}},
        {"--state_limit=3 " + fixture_models_dir + "/handshake_safe.bip",
         {"state limit exceeded\nstates: 4 (state limit exceeded)\n", 0}},
        {"", {"bip_explore: usage: bip_explore [--state_limit=N] MODEL.bip\n", 255}},
        {"--state_limit=x m.bip",
         {"bip_explore: bad state limit \"x\"\nusage: bip_explore [--state_limit=N] MODEL.bip\n",
          255}},
        {fixture_models_dir + "/missing.bip",
         {"bip_explore: " + fixture_models_dir + "/missing.bip: cannot be read or parsed\n", 255}},
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments);
        const ToolRun run = run_tool(arguments);
        EXPECT_EQ(run.out, expected.out);
        EXPECT_EQ(run.status, expected.status);
    }
}

} // namespace
