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
#include "tests/src/bip_conc_analysis/growth_models.h"
#include "tests/src/bip_kernel_new/kernel_run.h"
#include "tests/support/explorer/bip_explorer.h"
#include "tests/support/test_scale.h"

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
    // Two settings a fixture, taking turns through the table; every setting on request.
    const std::size_t per_fixture = test_support::sample_size<std::size_t>(2, 4);
    std::size_t k = 0;
    for (const std::string& path : explorer::model_files(models_dir)) {
        const std::optional<explorer::Verdict> stated = explorer::stated_verdict(path);
        if (!stated.has_value() || path.find("_4.bip") != std::string::npos) {
            continue;
        }
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        const bool nonlinear = path.find("nonlinear") != std::string::npos;
        for (std::size_t j = 0; j < per_fixture; ++j, ++k) {
            const Setting& s = settings[k % 4];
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

// Models whose target is one interaction away while another component cycles on its own: a
// reduction that follows the cycle and closes it by coverage never takes that interaction unless
// the cycle proviso holds however the cycle is closed.
const std::string t0_type = "  atom type T0()\n"
                            "    data int x0\n"
                            "    export port Sync p0()\n"
                            "    export port Sync p1()\n"
                            "    export port Sync p2()\n"
                            "    place L0, L1\n"
                            "    initial to L0 do { x0 = -1; }\n"
                            "    on p0 from L0 to L1\n"
                            "    on p1 from L1 to L0\n"
                            "    on p2 from L0 to L1 provided (x0 == -1)\n"
                            "  end\n";

// A cycle between B and C entered from A by two ways: under breadth-first search each way is
// closed by a node of the other branch.
const std::string x_type = "  atom type X()\n"
                           "    data int v\n"
                           "    export port Sync a()\n"
                           "    export port Sync b()\n"
                           "    export port Sync c()\n"
                           "    export port Sync d()\n"
                           "    place A, B, C\n"
                           "    initial to A do { v = 0; }\n"
                           "    on a from A to B do { v = 1 - v; }\n"
                           "    on b from A to C\n"
                           "    on c from B to C do { v = 1 - v; }\n"
                           "    on d from C to B\n"
                           "  end\n";

std::string ignoring_model(const std::string& components, const std::string& connectors) {
    return "package Q\n"
           "  port type Sync()\n" +
           t0_type + x_type +
           "  connector type Solo(Sync p)\n"
           "    define p\n"
           "  end\n"
           "  connector type Pair(Sync p, Sync q)\n"
           "    define p q\n"
           "  end\n"
           "  compound type Top()\n" +
           components + connectors +
           "  end\n"
           "end\n"
           "BIPTARGET (c0.L1)\n";
}

TEST_F(KernelEngineOracle, CyclesLeftByTheReductionNeverHideTheTarget) {
    const std::string three = "    component T0 c0()\n"
                              "    component T0 c1()\n"
                              "    component T0 c2()\n";
    const std::string crossing = "    component T0 c0()\n"
                                 "    component X c1()\n"
                                 "    component T0 c2()\n";
    // The target's own closure (k5 with c2's and c0's other steps) is larger than the cycle's.
    const std::string target_side = "    connector Pair k5(c2.p0, c0.p2)\n"
                                    "    connector Solo k8(c2.p2)\n"
                                    "    connector Solo k9(c0.p0)\n";
    const std::string models[] = {
        // Two interactions of one component with the same effect: a sibling closes the cycle.
        ignoring_model(three, "    connector Solo k1(c1.p0)\n"
                              "    connector Solo k2(c1.p1)\n"
                              "    connector Pair k5(c2.p0, c0.p2)\n"
                              "    connector Solo k6(c1.p2)\n"),
        // The cycle closed on an ancestor.
        ignoring_model(three, "    connector Solo k1(c1.p0)\n"
                              "    connector Solo k2(c1.p1)\n" +
                                  target_side),
        // Two components.
        ignoring_model("    component T0 c0()\n"
                       "    component T0 c1()\n",
                       "    connector Solo k1(c1.p0)\n"
                       "    connector Solo k2(c1.p1)\n"
                       "    connector Solo k6(c1.p2)\n"
                       "    connector Solo k9(c0.p2)\n"),
        // Cousins close the cycle, with data.
        ignoring_model(crossing, "    connector Solo ka(c1.a)\n"
                                 "    connector Solo kb(c1.b)\n"
                                 "    connector Solo kc(c1.c)\n"
                                 "    connector Solo kd(c1.d)\n" +
                                     target_side),
    };
    std::size_t run = 0;
    for (const std::string& text : models) {
        const explorer::Result explored = explorer::explore(explorer::Model::from_text(text));
        ASSERT_EQ(explored.verdict, explorer::Verdict::Reachable) << text;
        for (const bool sleep : {false, true}) {
            for (const std::int32_t strategy : {0, 1}) {
                for (const std::int32_t execution : {0, 1}) {
                    reset_undecided_answers();
                    testing::KernelRun kernel_run(*api, text, true, sleep);
                    kernel_run.engine->set_interaction_execution(execution);
                    kernel_run.engine->set_node_expansion_strategy(strategy);
                    kernel_run.engine->set_refinement_heuristics(
                        static_cast<std::int32_t>(run++ % 3));
                    kernel_run.engine->set_time_limit(60);
                    EXPECT_EQ(kernel_run.reach(*api).status, ConcCEGARWithKernelResult::NOT_SAFE)
                        << text << "sleep " << sleep << " order " << strategy << " execution "
                        << execution;
                }
            }
        }
    }
}

// Independent components with the target on the last: the tree takes the target's interaction
// first and grows by one node a component, as the interaction engine's does.
TEST_F(KernelEngineOracle, IndependentComponentsGrowTheTreeByOneNodeEach) {
    std::uint64_t sizes[2] = {0, 0};
    for (const int n : {6, 12}) {
        testing::KernelRun run(*api, testing::independent_components(n), false, false);
        const ConcCEGARWithKernelResult& result = run.reach(*api);
        EXPECT_EQ(result.status, ConcCEGARWithKernelResult::NOT_SAFE) << n;
        sizes[n / 12] = result.art->size();
    }
    EXPECT_EQ(sizes[1] - sizes[0], 6u);
}

// The philosophers with their deadlock monitor under partial-order reduction: each target
// closure goes through the philosopher whose enablers close smallest.
TEST_F(KernelEngineOracle, TheMonitoredPhilosophersStaySmallUnderReduction) {
    testing::KernelRun run(*api, testing::philosophers_with_monitor(6), true, false);
    const ConcCEGARWithKernelResult& result = run.reach(*api);
    EXPECT_EQ(result.status, ConcCEGARWithKernelResult::SAFE);
    EXPECT_LE(result.art->size(), 2500u);
}

// Three components whose initialisations decide whether their one interaction can fire.
std::string initialised_model(int y0) {
    return "package I\n"
           "  port type Sync()\n"
           "  atom type A()\n"
           "    data int x\n"
           "    export port Sync go()\n"
           "    place L0, L1\n"
           "    initial to L0 do { x = 2; }\n"
           "    on go from L0 to L1 provided (x == 2)\n"
           "  end\n"
           "  atom type B()\n"
           "    data int y\n"
           "    export port Sync go()\n"
           "    place M0, M1\n"
           "    initial to M0 do { y = " +
           std::to_string(y0) +
           "; y = y + 1; }\n"
           "    on go from M0 to M1 provided (y == 4)\n"
           "  end\n"
           "  connector type Three(Sync p, Sync q, Sync r)\n"
           "    define p q r\n"
           "  end\n"
           "  compound type Top()\n"
           "    component A c0()\n"
           "    component B c1()\n"
           "    component B c2()\n"
           "    connector Three k(c0.go, c1.go, c2.go)\n"
           "  end\n"
           "end\n"
           "BIPTARGET (c0.L1)\n";
}

// Before the first interaction every thread initialises: the engine takes all the
// initialisations in one step and all the wait steps in the next, whichever way it runs the
// threads of an interaction, and the verdict is the explorer's.
TEST_F(KernelEngineOracle, InitialisationsAreOneStepOfEveryThread) {
    for (const int y0 : {3, 5}) {
        const std::string text = initialised_model(y0);
        const explorer::Result explored = explorer::explore(explorer::Model::from_text(text));
        const std::int32_t expected = explored.verdict == explorer::Verdict::Reachable
                                          ? ConcCEGARWithKernelResult::NOT_SAFE
                                          : ConcCEGARWithKernelResult::SAFE;
        EXPECT_EQ(expected,
                  y0 == 3 ? ConcCEGARWithKernelResult::NOT_SAFE : ConcCEGARWithKernelResult::SAFE);
        for (const std::int32_t execution : {0, 1}) {
            for (const std::int32_t heuristics : {0, 1, 2}) {
                const std::string what = "y0 " + std::to_string(y0) + " execution " +
                                         std::to_string(execution) + " heuristics " +
                                         std::to_string(heuristics);
                reset_undecided_answers();
                testing::KernelRun run(*api, text, false, false);
                run.engine->set_interaction_execution(execution);
                run.engine->set_refinement_heuristics(heuristics);
                run.engine->set_time_limit(60);
                const ConcCEGARWithKernelResult& result = run.reach(*api);
                EXPECT_EQ(result.status, expected) << what;

                const ARTWithKernel::ARTNode* node = result.art->root();
                for (const bool waits : {false, true}) {
                    ASSERT_EQ(node->children().size(), 1u) << what;
                    node = node->children().begin()->second;
                    const Label& label = *node->label();
                    ASSERT_NE(label.edges, nullptr) << what;
                    ASSERT_EQ(label.edges->size(), 3u) << what;
                    for (const CFAEdge* edge : *label.edges) {
                        EXPECT_EQ(edge->wait(), waits) << what;
                        EXPECT_EQ(edge->internal(), !waits) << what;
                    }
                }
                const auto& reached =
                    dynamic_cast<const ConcPredAbsStateWithKernel&>(*node->state());
                EXPECT_FALSE(reached.kernel_state()->exists_runnable_threads()) << what;
            }
        }
    }
}

} // namespace
} // namespace kernel_engine_oracle_test
} // namespace tarnwick
