#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/analysis/undecided_answers.h"
#include "tests/src/bip_conc_analysis/growth_models.h"
#include "tests/src/bip_conc_analysis/interaction_engine_fixture.h"
#include "tests/support/explorer/bip_explorer.h"

namespace tarnwick::testing {
namespace {

using InteractionEngineRun = InteractionEngineTest;

// Every node of the tree, root first.
std::vector<const ART::ARTNode*> interaction_tree_nodes(const ART& art) {
    std::vector<const ART::ARTNode*> nodes{art.root()};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (const auto& entry : nodes[i]->children()) {
            nodes.push_back(entry.second);
        }
    }
    return nodes;
}

std::size_t interaction_children_named(const ART::ARTNode& node, const std::string& name) {
    std::size_t n = 0;
    for (const auto& entry : node.children()) {
        n += entry.first.interaction->name() == name ? 1 : 0;
    }
    return n;
}

std::string printed_interaction_cex(const CEx& cex) {
    std::ostringstream out;
    out << cex;
    return out.str();
}

const RunSettings interaction_settings[] = {
    {},
    {true, false, false, 1, 1},
    {false, true, false, 0, 0},
    {true, true, true, 2, 1},
};

TEST_F(InteractionEngineRun, VerdictsAgreeWithTheFixturesStatedVerdicts) {
    const std::string directory = std::string(TARNWICK_TEST_DATA) + "/src/models";
    std::size_t k = 0;
    for (const std::string& path : explorer::model_files(directory)) {
        const std::optional<explorer::Verdict> stated = explorer::stated_verdict(path);
        if (!stated) {
            continue;
        }
        const std::string name = path.substr(path.rfind('/') + 1);
        load(model_file(name.substr(0, name.size() - 4)));
        // Two settings a fixture, taking turns through the table.
        for (std::size_t j = 0; j < 2; ++j, ++k) {
            const RunSettings& settings = interaction_settings[k % 4];
            SCOPED_TRACE(name + " por " + std::to_string(settings.por) + " sleep " +
                         std::to_string(settings.sleep_sets) + " heuristics " +
                         std::to_string(settings.heuristics));
            run(settings);
            // A model with non-linear arithmetic may be left undecided.
            if (name.rfind("nonlinear", 0) == 0 && verdict() == "Unknown.") {
                EXPECT_FALSE(result->complete);
                continue;
            }
            EXPECT_EQ(verdict(), *stated == explorer::Verdict::Reachable ? "Not safe." : "Safe.");
            EXPECT_EQ(result->art->size(), result->art->created() - result->art->removed());
        }
    }
}

// Independent components with the target on the last: the error child is explored first and
// the tree grows by one node a component.
TEST_F(InteractionEngineRun, IndependentComponentsGrowTheTreeByOneNodeEach) {
    std::uint64_t sizes[2] = {0, 0};
    for (const int n : {6, 12}) {
        load(independent_components(n));
        EXPECT_EQ(run().status, ConcCEGARResult::NOT_SAFE) << n;
        sizes[n / 12] = result->art->size();
    }
    EXPECT_EQ(sizes[1] - sizes[0], 6u);
}

// The philosophers with their deadlock monitor under partial-order reduction: each target
// closure goes through the philosopher whose enablers close smallest.
TEST_F(InteractionEngineRun, TheMonitoredPhilosophersStaySmallUnderReduction) {
    load(philosophers_with_monitor(6));
    RunSettings settings;
    settings.por = true;
    EXPECT_EQ(run(settings).status, ConcCEGARResult::SAFE);
    EXPECT_LE(result->art->size(), 500u);
}

TEST_F(InteractionEngineRun, InternalEdgesAreStepsOfTheirComponentAlone) {
    // The receiver waits at "got" with two internal edges; only the second reaches the alarm.
    load(model_file("handshake_unsafe"));
    run();
    EXPECT_EQ(verdict(), "Not safe.");
    ASSERT_NE(result->cex, nullptr);
    EXPECT_EQ(printed_interaction_cex(*result->cex).find("Control location 1 : \n"), 0u);
    EXPECT_NE(
        printed_interaction_cex(*result->cex).find("\nInteraction: BIP_Internal_Interaction\n"),
        std::string::npos);
    // The initialisation is one joint step of both components.
    EXPECT_EQ(interaction_children_named(*result->art->root(), "BIP_Internal_Interaction"), 1u);
    EXPECT_EQ(result->art->root()->children().size(), 1u);

    // The worker's internal transition comes before the interaction that needs it.
    load(model_file("internal_alone"));
    run();
    EXPECT_EQ(verdict(), "Not safe.");
}

TEST_F(InteractionEngineRun, EveryEdgeOnAPortIsAChoiceOfItsOwn) {
    // Each component has two edges on its port; the target takes the first of one and the
    // second of the other.
    load(model_file("alternatives"));
    for (const RunSettings& settings : interaction_settings) {
        run(settings);
        EXPECT_EQ(verdict(), "Not safe.");
        // The root's child after the initialisation has one child per pair of edges.
        const ART::ARTNode* start = result->art->root()->children().begin()->second;
        EXPECT_EQ(interaction_children_named(*start, "both"), 4u);
        const auto choices =
            engine->interaction_edge_choices(*interaction("both"), start->state()->conc_location());
        EXPECT_EQ(choices.size(), 4u);
    }
}

TEST_F(InteractionEngineRun, AChoiceOfAnInteractionLeavesItsOtherChoicesAwake) {
    // "step" has two choices at l0; the first leads nowhere, the second on to the target.
    load(model_file("sleep_set_choices"));
    for (const RunSettings& settings : interaction_settings) {
        run(settings);
        EXPECT_EQ(verdict(), "Not safe.");
        // Both choices have a child; the one at l1 took "step" once more.
        const ART::ARTNode* start = result->art->root()->children().begin()->second;
        const std::vector<ART::ARTNode*> choices = start->children_of(interaction("step"));
        EXPECT_EQ(choices.size(), 2u);
        EXPECT_EQ(
            std::count_if(choices.begin(), choices.end(),
                          [](const ART::ARTNode* child) { return !child->children().empty(); }),
            1);
    }
}

TEST_F(InteractionEngineRun, AReducedSetWhoseMembersAllGiveBottomIsCompleted) {
    // Ports allow "first", whose guard never holds; the reduction keeps it alone.
    load(model_file("disabled_guard"));
    for (const RunSettings& settings : interaction_settings) {
        run(settings);
        EXPECT_EQ(verdict(), "Not safe.");
    }
}

TEST_F(InteractionEngineRun, AnInteractionWithoutEdgesAddsNoChild) {
    load(model_file("handshake_safe"));
    model.interactions->add_interaction(std::make_unique<BIPInteraction>("idle"));
    builder = std::make_unique<TransitionBuilder>(*api, *model.scope);
    interference = build_interference(*model.interactions);
    for (const RunSettings& settings : interaction_settings) {
        run(settings);
        EXPECT_EQ(verdict(), "Safe.");
        for (const ART::ARTNode* node : interaction_tree_nodes(*result->art)) {
            EXPECT_EQ(interaction_children_named(*node, "idle"), 0u);
        }
    }
}

TEST_F(InteractionEngineRun, AnUndecidedAnswerNeverEndsSafe) {
    load(model_file("nonlinear"));
    const std::uint64_t before = undecided_answers();
    run();
    EXPECT_NE(verdict(), "Safe.");
    if (verdict() == "Unknown.") {
        EXPECT_FALSE(result->complete);
        EXPECT_GT(undecided_answers(), before);
        std::ostringstream out;
        result->print(out);
        EXPECT_NE(out.str().find("Search completeness : no\n"), std::string::npos);
    }
}

TEST_F(InteractionEngineRun, TwoFailedRefinementsEndUnknown) {
    // A refiner that never learns: the first failure restarts the tree, the second gives up.
    class Useless : public Refiner {
    public:
        bool refine(CEx&, ConcPrecision&) const override { return false; }
        const RefinerStat& stat() const override { return stat_; }
        ItpRefinerStat stat_;
    };
    load(model_file("handshake_safe"));
    prepare_run();
    Useless useless;
    ConcLazyAbs lazy(*cex_builder, useless, *model.interactions, *interference);
    result.reset(lazy.reach(*analysis, initial_state()));
    EXPECT_EQ(verdict(), "Unknown.");
    EXPECT_FALSE(result->complete);
    EXPECT_NE(result->cex, nullptr);
    EXPECT_EQ(lazy.lazy_abs_stat().refinement_count, 2u);
}

} // namespace
} // namespace tarnwick::testing
