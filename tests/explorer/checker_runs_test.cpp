/*
 * Checks how printed counterexamples are turned into the explorer's own steps. The first test
 * hands explorer_steps a ready PrintedPath, while the second gets one from sample output through
 * read_counterexample. Both compare the printed form of the steps, so component, port and places
 * are checked together.
 */
#include "tests/support/explorer/checker_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/explorer/bip_explorer.h"

namespace {

using checker_runs::PrintedPath;
using checker_runs::PrintedStep;

// Each step ends with a newline, so a missing, extra or reordered step changes the whole text.
std::string texts(const std::vector<tarnwick::explorer::Step>& steps) {
    std::string text;
    for (const tarnwick::explorer::Step& step : steps) {
        text += to_string(step) + "\n";
    }
    return text;
}

// The first program's paths: an interaction starts with its name and its components' edges
// follow; an internal transition starts with "c.internal(a -> b)", a self-loop too, and the
// edge that then moves c belongs to it.
TEST(CheckerRuns, KernelPathsBecomeExplorerSteps) {
    const checker_runs::ConnectorPorts connectors = {{"k", {"p", "q"}}};
    const std::map<std::string, std::string> start = {{"a", "l0"}, {"b", "m0"}};
    struct Case {
        const char* name;
        std::vector<PrintedStep> steps;
        std::string expected;
    };
    // Places with the prefix I_ occur only between the printed steps and must not show in the
    // result: a passes from l0 through I_l0 to l1 and is reported as l0 -> l1. The self-loop ends
    // where it began, so its two rounds must be told apart by labels, and wait_primitive between
    // them adds no step.
    const std::vector<Case> cases = {
        {"interaction",
         {{"k", {{"a", "I_l0"}, {"b", "I_m0"}}},
          {"p", {{"a", "l1"}, {"b", "I_m0"}}},
          {"q", {{"a", "l1"}, {"b", "m1"}}}},
         "k (a.p: l0 -> l1, b.q: m0 -> m1)\n"},
        {"internal move",
         {{"a.internal(l0 -> l2)", {{"a", "I_l0"}, {"b", "m0"}}},
          {"internal", {{"a", "l2"}, {"b", "m0"}}}},
         "internal a: l0 -> l2\n"},
        {"internal self-loop",
         {{"a.internal(l0 -> l0)", {{"a", "I_l0"}, {"b", "m0"}}},
          {"internal", {{"a", "l0"}, {"b", "m0"}}},
          {"wait_primitive", {{"a", "I_l0"}, {"b", "m0"}}},
          {"a.internal(l0 -> l0)", {{"a", "I_l0"}, {"b", "m0"}}},
          {"internal", {{"a", "l0"}, {"b", "m0"}}}},
         "internal a: l0 -> l0\ninternal a: l0 -> l0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintedPath path;
        path.start = start;
        path.steps = c.steps;
        // With true, one interaction is spread over several printed steps, the label k and then p
        // and q; with false, as in the next test, one printed step is the whole interaction.
        EXPECT_EQ(texts(checker_runs::explorer_steps(path, connectors, true)), c.expected);
    }
}

TEST(CheckerRuns, CounterexamplesAreReadFromTheOutput) {
    const std::string out = "Status : Not safe.\n"
                            "Counter-example path: \n"
                            "Control location 1 : \n"
                            "< [atom: a; loc: Init],  [atom: b; loc: Init]>\n"
                            "Interaction: BIP_Internal_Interaction\n"
                            "< [atom: a; loc: l0],  [atom: b; loc: m0]>\n"
                            "Interaction: k\n"
                            "< [atom: a; loc: l1],  [atom: b; loc: m1]>\n";
    EXPECT_EQ(checker_runs::verdict(out), "Not safe.");
    const PrintedPath path = checker_runs::read_counterexample(out, "Interaction");
    EXPECT_EQ(path.start.at("a"), "Init");
    // The locations before the first interaction become start, so three location lines leave two
    // steps.
    ASSERT_EQ(path.steps.size(), 2u);
    EXPECT_EQ(path.steps[1].label, "k");
    EXPECT_EQ(path.steps[1].locations.at("b"), "m1");
    // The initial interaction from Init yields no explorer step, leaving only k. This output names
    // no ports, so they appear as a star.
    EXPECT_EQ(texts(checker_runs::explorer_steps(path, {{"k", {"p", "q"}}}, false)),
              "k (a.*: l0 -> l1, b.*: m0 -> m1)\n");
}

} // namespace
