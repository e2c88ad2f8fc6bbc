#include "src/bip_conc_analysis/interaction_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/analysis/abstract_state.h"
#include "src/analysis/conc_program_analysis.h"
#include "src/cfa/syntax_items.h"
#include "tests/src/cfa/cfa_helpers.h"

namespace tarnwick {
namespace {

using testing::build_model;
using testing::BuiltModel;
using testing::node_named;

std::string reduction_fixture_text(const std::string& name) {
    std::ifstream in(std::string(TARNWICK_TEST_DATA) + "/src/models/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A model with its interference relation, a tree, and nodes placed at chosen locations.
class ReductionTest : public ::testing::Test {
protected:
    void load(const std::string& text) {
        model = build_model(text);
        ASSERT_FALSE(model.cfas.empty());
        interference = build_interference(*model.interactions);
        ASSERT_NE(interference, nullptr);
        reduction = std::make_unique<InteractionReduction>(*model.interactions, *interference);
        art = std::make_unique<ART>();
    }
    void TearDown() override {
        for (ART::ARTNode* node : loose) {
            delete node;
        }
        loose.clear();
        art.reset();
        reduction.reset();
        interference.reset();
        model = BuiltModel();
    }

    // Every component at its named place; "" stands for the entry.
    ART::ARTNode& node_at(const std::map<std::string, std::string>& places) {
        ART::ARTNode* node = art->create_node(state_at(places));
        if (art->root() == nullptr) {
            art->set_root(node);
        } else {
            loose.push_back(node);
        }
        return *node;
    }

    ConcAbstractState* state_at(const std::map<std::string, std::string>& places) {
        auto* state = new ConcAbstractState();
        for (const auto& cfa : model.cfas) {
            const auto place = places.find(cfa->name());
            const CFANode* at = place == places.end() || place->second.empty()
                                    ? cfa->entry()
                                    : node_named(*cfa, place->second);
            EXPECT_NE(at, nullptr) << cfa->name();
            state->add_thread_state(*Symbol::symbol(cfa->name()), new AbstractState(at, nullptr));
        }
        return state;
    }

    ReductionCounters counters() {
        return ReductionCounters{computation_count, computation_time, attempts, reductions};
    }

    std::vector<std::string> expand(ART::ARTNode& node,
                                    InteractionReduction::edge_set_t* internal = nullptr) {
        InteractionReduction::interaction_list out;
        InteractionReduction::edge_set_t edges;
        reduction->persistent_set(node, out, internal != nullptr ? *internal : edges, counters(),
                                  nullptr);
        return names(out);
    }

    static std::vector<std::string> names(const InteractionReduction::interaction_list& list) {
        std::vector<std::string> result;
        for (const BIPInteraction* interaction : list) {
            result.push_back(interaction->name());
        }
        return result;
    }

    static std::vector<std::vector<std::string>> candidate_names(const ReducedSets::Location& at) {
        std::vector<std::vector<std::string>> result;
        for (const ReducedSets::members_t& members : at.candidates()) {
            result.emplace_back();
            for (const std::size_t index : members) {
                const ReductionStep& step = at.enabled()[index];
                result.back().push_back(step.interaction != nullptr
                                            ? step.interaction->name()
                                            : "internal " + step.internal_edge->from().name() +
                                                  " -> " + step.internal_edge->to().name());
            }
        }
        return result;
    }

    BIPInteraction* interaction(const std::string& name) const {
        for (const auto& interaction : model.interactions->interactions()) {
            if (interaction->name() == name) {
                return interaction.get();
            }
        }
        ADD_FAILURE() << "no interaction " << name;
        return nullptr;
    }

    BuiltModel model;
    std::unique_ptr<BIPInterferenceRelation> interference;
    std::unique_ptr<InteractionReduction> reduction;
    std::unique_ptr<ART> art;
    // Nodes outside the tree, deleted before it.
    std::vector<ART::ARTNode*> loose;
    std::uint64_t computation_count = 0;
    double computation_time = 0;
    std::uint64_t attempts = 0;
    std::uint64_t reductions = 0;
};

// Components a..d with places l0..l3; `body` gives each atom's transitions, `connectors` the
// compound's connectors over Solo_t(x), Pair_t(x, y); every port is p0, p1 or p2.
std::string atoms_model_text(const std::vector<std::string>& bodies,
                             const std::vector<std::string>& connectors,
                             const std::string& target) {
    std::string text = "package M\n  port type Sync_t()\n";
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        text += "  atom type T" + std::to_string(i) +
                "()\n    export port Sync_t p0()\n    export port Sync_t p1()\n"
                "    export port Sync_t p2()\n    place l0, l1, l2, l3\n    initial to l0\n" +
                bodies[i] + "  end\n";
    }
    text += "  connector type Solo_t(Sync_t x)\n    define x\n  end\n"
            "  connector type Pair_t(Sync_t x, Sync_t y)\n    define x y\n  end\n"
            "  compound type Top()\n";
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        text +=
            "    component T" + std::to_string(i) + " " + std::string(1, char('a' + i)) + "()\n";
    }
    for (const std::string& connector : connectors) {
        text += "    connector " + connector + "\n";
    }
    return text + "  end\nend\nBIPTARGET (" + target + ")\n";
}

TEST_F(ReductionTest, WithoutReductionEveryPossibleInteraction) {
    load(atoms_model_text(
        {"    on p0 from l0 to l1\n", "    on p0 from l0 to l1\n", "    on p0 from l0 to l1\n"},
        {"Solo_t ka(a.p0)", "Solo_t kb(b.p0)", "Solo_t kc(c.p0)"}, "c.l3"));
    InteractionReduction::edge_set_t internal;
    EXPECT_EQ(expand(node_at({{"a", "l0"}, {"b", "l0"}, {"c", "l0"}}), &internal),
              (std::vector<std::string>{"ka", "kb", "kc"}));
    EXPECT_TRUE(internal.empty());
    EXPECT_EQ(attempts, 0u);
    EXPECT_EQ(computation_count, 1u);
    // At the entries only the initialisation edges are possible steps; the cache gives them
    // again.
    for (int visit = 0; visit < 2; ++visit) {
        internal.clear();
        EXPECT_EQ(expand(node_at({}), &internal), std::vector<std::string>{});
        EXPECT_EQ(internal.size(), 3u);
    }
    EXPECT_EQ(computation_count, 2u);
    EXPECT_EQ(attempts, 1u);
}

TEST_F(ReductionTest, PersistentSetOfDisjointInteractions) {
    load(atoms_model_text(
        {"    on p0 from l0 to l1\n", "    on p0 from l0 to l1\n", "    on p0 from l0 to l1\n"},
        {"Solo_t ka(a.p0)", "Solo_t kb(b.p0)", "Solo_t kc(c.p0)"}, "c.l3"));
    reduction->por_enabled = true;
    ART::ARTNode& node = node_at({{"a", "l0"}, {"b", "l0"}, {"c", "l0"}});
    // kc is visible (c has the target); ka alone is a persistent set without it.
    EXPECT_EQ(expand(node), (std::vector<std::string>{"ka"}));
    EXPECT_EQ(attempts, 1u);
    EXPECT_EQ(reductions, 1u);
    EXPECT_FALSE(node.fully_expanded());
    EXPECT_EQ(computation_count, 1u);

    // The same location again comes from the cache: counted, not computed.
    ART::ARTNode& again = node_at({{"a", "l0"}, {"b", "l0"}, {"c", "l0"}});
    EXPECT_EQ(expand(again), (std::vector<std::string>{"ka"}));
    EXPECT_EQ(attempts, 2u);
    EXPECT_EQ(reductions, 2u);
    EXPECT_FALSE(again.fully_expanded());
    EXPECT_EQ(computation_count, 1u);
}

// Both interactions move a component onto its target location: no candidate holds either (a
// persistent set {cp} would let a run on to a2 and miss (a1, b1)). Every path to the target
// takes cp first among a's steps: the target closure {cp} reduces, and its node counts as fully
// expanded.
TEST_F(ReductionTest, VisibleInteractionsAreNeverLeftOut) {
    load(reduction_fixture_text("visibility.bip"));
    ART::ARTNode& node = node_at({{"a", "a0"}, {"b", "b0"}});
    EXPECT_TRUE(reduction->reduced_sets().at(node.state()->conc_location()).candidates().empty());
    reduction->por_enabled = true;
    EXPECT_EQ(expand(node), (std::vector<std::string>{"cp"}));
    EXPECT_EQ(attempts, 1u);
    EXPECT_EQ(reductions, 1u);
    EXPECT_TRUE(node.fully_expanded());
    // At (a1, b0) a is on its target: b's closure {cq} is the target closure, and cp, which takes
    // a off its target, is no candidate.
    ART::ARTNode& next = node_at({{"a", "a1"}, {"b", "b0"}});
    EXPECT_EQ(expand(next), (std::vector<std::string>{"cq"}));
    EXPECT_TRUE(reduction->reduced_sets().at(next.state()->conc_location()).candidates().empty());
}

// One possible interaction: expanded; the first visit counts no attempt, a later one counts an
// attempt without a reduction.
TEST_F(ReductionTest, OnePossibleInteraction) {
    load(atoms_model_text({"    on p0 from l0 to l1\n", "    on p0 from l1 to l2\n"},
                          {"Solo_t ka(a.p0)", "Solo_t kb(b.p0)"}, "b.l3"));
    reduction->por_enabled = true;
    EXPECT_EQ(expand(node_at({{"a", "l0"}, {"b", "l0"}})), (std::vector<std::string>{"ka"}));
    EXPECT_EQ(attempts, 0u);
    EXPECT_EQ(expand(node_at({{"a", "l0"}, {"b", "l0"}})), (std::vector<std::string>{"ka"}));
    EXPECT_EQ(attempts, 1u);
    EXPECT_EQ(reductions, 0u);
}

// kab waits for a at l2, which only a's internal edge reaches, after ka1: the set seeded by kb
// pulls both in through the internal edge. kb's set alone would let ka1, the internal edge and
// then kab (which moves b) run outside it. kc moves the target component without reaching the
// target (no step of c does): its set is a candidate of its own.
TEST_F(ReductionTest, DisabledInteractionPullsInItsEnablersThroughInternalEdges) {
    load(atoms_model_text(
        {"    on p1 from l0 to l1\n    internal from l1 to l2\n    on p0 from l2 to l3\n",
         "    on p0 from l0 to l1\n    on p1 from l0 to l2\n", "    on p0 from l0 to l1\n"},
        {"Solo_t ka1(a.p1)", "Solo_t kb(b.p1)", "Pair_t kab(a.p0, b.p0)", "Solo_t kc(c.p0)"},
        "c.l3"));
    ART::ARTNode& node = node_at({{"a", "l0"}, {"b", "l0"}, {"c", "l0"}});
    std::unique_ptr<ReducedSets::Location> at =
        reduction->reduced_sets().compute(node.state()->conc_location());
    EXPECT_EQ(candidate_names(*at),
              (std::vector<std::vector<std::string>>{{"ka1"}, {"kc"}, {"ka1", "kb"}}));
    // The smallest invisible set wins.
    reduction->por_enabled = true;
    EXPECT_EQ(expand(node), std::vector<std::string>{"ka1"});
}

// An internal step is a step of its component alone: it seeds a set of its own, which holds
// every interaction of its component, and is expanded only when the kept set holds it.
TEST_F(ReductionTest, InternalStepsInterfereWithTheirComponentsInteractions) {
    load(atoms_model_text({"    on p0 from l0 to l1\n    internal from l0 to l2\n",
                           "    on p0 from l0 to l1\n", "    on p0 from l0 to l1\n"},
                          {"Solo_t kb(b.p0)", "Solo_t ka(a.p0)", "Solo_t kc(c.p0)"}, "c.l3"));
    ART::ARTNode& node = node_at({{"a", "l0"}, {"b", "l0"}, {"c", "l0"}});
    EXPECT_EQ(candidate_names(*reduction->reduced_sets().compute(node.state()->conc_location())),
              (std::vector<std::vector<std::string>>{{"kb"}, {"kc"}, {"ka", "internal l0 -> l2"}}));
    reduction->por_enabled = true;
    InteractionReduction::edge_set_t internal;
    EXPECT_EQ(expand(node, &internal), std::vector<std::string>{"kb"});
    EXPECT_TRUE(internal.empty());
    // Without the reduction every internal step is expanded.
    reduction->por_enabled = false;
    internal.clear();
    EXPECT_EQ(expand(node, &internal), (std::vector<std::string>{"kb", "ka", "kc"}));
    EXPECT_EQ(internal.size(), 1u);

    // With the target on a at l3, a's internal step moves a without reaching it: a's set stays a
    // candidate. With the target at l2, the internal step reaches it: a's set is no candidate.
    for (const auto& [target, expected] :
         std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>>{
             {"a.l3", {{"kb"}, {"ka", "internal l0 -> l2"}}}, {"a.l2", {{"kb"}}}}) {
        SCOPED_TRACE(target);
        TearDown();
        load(atoms_model_text(
            {"    on p0 from l0 to l1\n    internal from l0 to l2\n", "    on p0 from l0 to l1\n"},
            {"Solo_t kb(b.p0)", "Solo_t ka(a.p0)"}, target));
        EXPECT_EQ(candidate_names(*reduction->reduced_sets().compute(
                      node_at({{"a", "l0"}, {"b", "l0"}}).state()->conc_location())),
                  expected);
    }
}

// The brute-force oracle below checks the reduced sets of random models.
struct Explorer {
    const BuiltModel& model;

    using state_t = std::vector<const CFANode*>;
    struct Step {
        const BIPInteraction* interaction;
        const CFAEdge* internal;
        std::set<std::string> components;
        std::vector<state_t> successors;
    };

    std::size_t index_of(const std::string& component) const {
        for (std::size_t i = 0; i < model.cfas.size(); ++i) {
            if (model.cfas[i]->name() == component) {
                return i;
            }
        }
        ADD_FAILURE() << component;
        return 0;
    }

    std::vector<Step> steps(const state_t& state) const {
        std::vector<Step> result;
        for (const auto& interaction : model.interactions->interactions()) {
            Step step{interaction.get(), nullptr, {}, {state}};
            for (const auto& pair : interaction->ports()) {
                const std::size_t c = index_of(pair->component_name());
                step.components.insert(pair->component_name());
                std::vector<state_t> next;
                for (const state_t& partial : step.successors) {
                    for (const CFAEdge* edge : state[c]->out_edges()) {
                        if (!edge->internal() && edge->port() != nullptr &&
                            syntax::text_of(edge->port()->name()) == pair->port_name()) {
                            state_t moved = partial;
                            moved[c] = &edge->to();
                            next.push_back(moved);
                        }
                    }
                }
                step.successors = next;
            }
            if (!step.successors.empty()) {
                result.push_back(step);
            }
        }
        for (std::size_t c = 0; c < state.size(); ++c) {
            for (const CFAEdge* edge : state[c]->out_edges()) {
                if (edge->internal()) {
                    state_t moved = state;
                    moved[c] = &edge->to();
                    result.push_back(Step{nullptr, edge, {model.cfas[c]->name()}, {moved}});
                }
            }
        }
        return result;
    }
};

std::string random_body(std::mt19937& random, bool internal) {
    std::string body;
    std::uniform_int_distribution<int> place(0, 3);
    std::uniform_int_distribution<int> port(0, 2);
    const int count = std::uniform_int_distribution<int>(2, 5)(random);
    for (int i = 0; i < count; ++i) {
        const std::string from = "l" + std::to_string(place(random));
        const std::string to = "l" + std::to_string(place(random));
        if (internal && std::uniform_int_distribution<int>(0, 2)(random) == 0) {
            body += "    internal from " + from + " to " + to + "\n";
        } else {
            body +=
                "    on p" + std::to_string(port(random)) + " from " + from + " to " + to + "\n";
        }
    }
    return body;
}

// From every reachable location of random models: every candidate set (the kept one among them)
// is persistent (every path of steps outside it only takes steps independent of all its
// members) and holds no visible step, and the kept set is never empty while something is
// enabled.
TEST_F(ReductionTest, ReducedSetsArePersistentOracle) {
    std::mt19937 random(20261217);
    int reduced_locations = 0;
    for (int round = 0; round < 200; ++round) {
        const int components = std::uniform_int_distribution<int>(2, 4)(random);
        std::vector<std::string> bodies;
        for (int c = 0; c < components; ++c) {
            bodies.push_back(random_body(random, round % 2 == 1));
        }
        std::vector<std::string> connectors;
        const int count = std::uniform_int_distribution<int>(2, 7)(random);
        for (int k = 0; k < count; ++k) {
            const int first = std::uniform_int_distribution<int>(0, components - 1)(random);
            const std::string p1 =
                "p" + std::to_string(std::uniform_int_distribution<int>(0, 2)(random));
            const std::string name = "k" + std::to_string(k);
            if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
                connectors.push_back("Solo_t " + name + "(" + std::string(1, char('a' + first)) +
                                     "." + p1 + ")");
            } else {
                const int second =
                    (first + 1 + std::uniform_int_distribution<int>(0, components - 2)(random)) %
                    components;
                const std::string p2 =
                    "p" + std::to_string(std::uniform_int_distribution<int>(0, 2)(random));
                connectors.push_back("Pair_t " + name + "(" + std::string(1, char('a' + first)) +
                                     "." + p1 + ", " + std::string(1, char('a' + second)) + "." +
                                     p2 + ")");
            }
        }
        const std::string target = std::string(1, char('a' + components - 1)) + ".l3";
        const std::string text = atoms_model_text(bodies, connectors, target);
        TearDown();
        load(text);
        reduction->por_enabled = true;
        Explorer explorer{model};

        // The components start together, as in the engines.
        Explorer::state_t initial;
        for (const auto& cfa : model.cfas) {
            ASSERT_EQ(cfa->entry()->out_degree(), 1u);
            initial.push_back(&(*cfa->entry()->out_edges().begin())->to());
        }
        std::set<Explorer::state_t> seen{initial};
        std::vector<Explorer::state_t> pending{initial};
        while (!pending.empty()) {
            const Explorer::state_t state = pending.back();
            pending.pop_back();
            const std::vector<Explorer::Step> steps = explorer.steps(state);
            for (const Explorer::Step& step : steps) {
                for (const Explorer::state_t& next : step.successors) {
                    if (seen.insert(next).second) {
                        pending.push_back(next);
                    }
                }
            }

            std::map<std::string, std::string> places;
            for (std::size_t c = 0; c < state.size(); ++c) {
                places[model.cfas[c]->name()] =
                    state[c] == model.cfas[c]->entry() ? "" : state[c]->name();
            }
            ART::ARTNode& node = node_at(places);
            InteractionReduction::interaction_list reduced;
            InteractionReduction::edge_set_t internal;
            reduction->persistent_set(node, reduced, internal, counters(), nullptr);
            std::size_t member_steps = 0;
            for (const Explorer::Step& step : steps) {
                member_steps +=
                    (step.interaction != nullptr
                         ? std::count(reduced.begin(), reduced.end(), step.interaction) != 0
                         : internal.count(step.internal) != 0)
                        ? 1
                        : 0;
            }
            ASSERT_EQ(member_steps, reduced.size() + internal.size()) << text;
            if (!steps.empty()) {
                ASSERT_GT(member_steps, 0u) << text;
            }
            reduced_locations += member_steps < steps.size() ? 1 : 0;

            // Every candidate of the location and its target closure (the kept set is one of
            // them): paths of steps outside the set never touch a member's component; no
            // candidate member moves a component onto or off a target location; no path of
            // steps outside the target closure reaches the target.
            const ReducedSets::Location& at =
                reduction->reduced_sets().at(node.state()->conc_location());
            std::vector<std::pair<ReducedSets::members_t, bool>> checked;
            for (const ReducedSets::members_t& candidate : at.candidates()) {
                checked.emplace_back(candidate, false);
            }
            if (const auto target = reduction->reduced_sets().progress_set(at)) {
                ASSERT_FALSE(target->empty()) << text;
                checked.emplace_back(*target, true);
            }
            const auto on_target = [](const CFANode& place) {
                return place.target() || (place.wait_location() && !place.in_edges().empty() &&
                                          (*place.in_edges().begin())->from().target());
            };
            const auto is_target = [&](const Explorer::state_t& at_state) {
                for (const CFANode* place : at_state) {
                    if (place->cfa().has_target() && !on_target(*place)) {
                        return false;
                    }
                }
                return true;
            };
            for (const auto& [candidate, progress] : checked) {
                std::set<const BIPInteraction*> members;
                std::set<const CFAEdge*> internal_members;
                for (const std::size_t index : candidate) {
                    const ReductionStep& step = at.enabled()[index];
                    if (step.interaction != nullptr) {
                        members.insert(step.interaction);
                    } else {
                        internal_members.insert(step.internal_edge);
                    }
                }
                const auto is_member = [&](const Explorer::Step& step) {
                    return step.interaction != nullptr ? members.count(step.interaction) != 0
                                                       : internal_members.count(step.internal) != 0;
                };
                std::set<std::string> member_components;
                for (const Explorer::Step& step : steps) {
                    if (!is_member(step)) {
                        continue;
                    }
                    member_components.insert(step.components.begin(), step.components.end());
                    if (progress) {
                        continue;
                    }
                    for (const Explorer::state_t& next : step.successors) {
                        for (std::size_t c = 0; c < state.size(); ++c) {
                            ASSERT_FALSE(state[c]->cfa().has_target() &&
                                         on_target(*state[c]) != on_target(*next[c]))
                                << text << "\nvisible member of a candidate";
                        }
                    }
                }
                std::set<Explorer::state_t> outside_seen{state};
                std::vector<Explorer::state_t> outside{state};
                while (!outside.empty()) {
                    const Explorer::state_t at_state = outside.back();
                    outside.pop_back();
                    if (progress) {
                        ASSERT_FALSE(is_target(at_state))
                            << text << "\nthe target reached outside the target closure";
                    }
                    for (const Explorer::Step& step : explorer.steps(at_state)) {
                        if (is_member(step)) {
                            continue;
                        }
                        for (const std::string& component : step.components) {
                            ASSERT_EQ(member_components.count(component), 0u)
                                << text << "\nstep outside the set touches " << component;
                        }
                        for (const Explorer::state_t& next : step.successors) {
                            if (outside_seen.insert(next).second) {
                                outside.push_back(next);
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(reduced_locations, 4);
}

TEST_F(ReductionTest, GuidedSearchRanksByPairs) {
    load(atoms_model_text(
        {"    on p0 from l0 to l1\n    on p1 from l0 to l1\n    on p2 from l0 to l1\n",
         "    on p0 from l0 to l1\n    on p1 from l0 to l1\n", "    on p0 from l0 to l1\n"},
        {"Solo_t k1(a.p0)", "Pair_t k2(a.p1, b.p1)", "Solo_t k3(b.p0)", "Pair_t k4(a.p2, c.p0)"},
        "c.l3"));
    reduction->guided_search = true;
    EXPECT_EQ(expand(node_at({})), std::vector<std::string>{});
    EXPECT_EQ(expand(node_at({{"a", "l0"}, {"b", "l0"}, {"c", "l0"}})),
              (std::vector<std::string>{"k2", "k4", "k1", "k3"}));
}

// Sleep sets: the filter counts an attempt and a reduction; a child inherits the sleeping
// interactions independent of its own, and the expanded interaction joins the node's set.
TEST_F(ReductionTest, SleepSetsFilterAndPropagate) {
    load(atoms_model_text(
        {"    on p0 from l0 to l1\n", "    on p0 from l0 to l1\n", "    on p0 from l0 to l1\n"},
        {"Solo_t ka(a.p0)", "Solo_t kb(b.p0)", "Pair_t kab(a.p0, b.p0)", "Solo_t kc(c.p0)"},
        "c.l3"));
    ART::ARTNode& node = node_at({{"a", "l0"}, {"b", "l0"}, {"c", "l0"}});
    node.sleep_set().insert(interaction("kb"));
    InteractionReduction::interaction_list candidates{interaction("ka"), interaction("kb"),
                                                      interaction("kc")};
    InteractionReduction::interaction_list out;
    reduction->filter_sleep_set(node, candidates, out, counters());
    EXPECT_EQ(names(out), (std::vector<std::string>{"ka", "kb", "kc"}));
    EXPECT_EQ(attempts, 0u);

    reduction->sleep_sets_enabled = true;
    out.clear();
    reduction->filter_sleep_set(node, candidates, out, counters());
    EXPECT_EQ(names(out), (std::vector<std::string>{"ka", "kc"}));
    EXPECT_EQ(attempts, 1u);
    EXPECT_EQ(reductions, 1u);
    // What the sleep set holds back was explored from an earlier branch: the node stays as
    // fully expanded as its reduced set.
    EXPECT_TRUE(node.fully_expanded());

    ART::ARTNode* child = node.add_child(interaction("ka"), new ConcAbstractState());
    reduction->propagate_sleep_set(node, *child, *interaction("ka"));
    EXPECT_TRUE(child->sleep_set().contains(interaction("kb")));
    EXPECT_TRUE(node.sleep_set().contains(interaction("ka")));
    ART::ARTNode* second = node.add_child(interaction("kab"), new ConcAbstractState());
    reduction->propagate_sleep_set(node, *second, *interaction("kab"));
    EXPECT_EQ(second->sleep_set().size(), 0u) << "kab shares a component with ka and kb";
    ART::ARTNode* third = node.add_child(interaction("kc"), new ConcAbstractState());
    reduction->propagate_sleep_set(node, *third, *interaction("kc"));
    EXPECT_EQ(third->sleep_set().size(), 3u);
}

// The candidates of a full expansion are the possible interactions without a child; a full
// expansion takes one reduction back, never below 0.
TEST_F(ReductionTest, FullExpansionCandidates) {
    load(atoms_model_text({"    on p0 from l0 to l1\n", "    on p0 from l0 to l1\n"},
                          {"Solo_t ka(a.p0)", "Solo_t kb(b.p0)"}, "b.l3"));
    ART::ARTNode& node = node_at({{"a", "l0"}, {"b", "l0"}});
    node.add_child(interaction("ka"), new ConcAbstractState());
    InteractionReduction::interaction_list out;
    InteractionReduction::edge_set_t internal;
    reduction->fully_expand_candidates(node, out, internal);
    EXPECT_EQ(names(out), std::vector<std::string>{"kb"});
    EXPECT_TRUE(internal.empty());
    node.set_fully_expanded(false);
    reduction->note_full_expansion(node, counters());
    EXPECT_TRUE(node.fully_expanded());
    EXPECT_EQ(reductions, 0u);
    reductions = 3;
    reduction->note_full_expansion(node, counters());
    EXPECT_EQ(reductions, 2u);
}

// Every state covers every other: the walk alone decides.
class CoveringStopOperator : public ConcStopOperator {
public:
    bool should_stop(const ConcAbstractState&, const abstract_states_t&) const override {
        return true;
    }
    bool should_stop(const ConcAbstractState&, const ConcAbstractState&) const override {
        return true;
    }
};

class CoveringAnalysis : public ConcProgramAnalysis {
public:
    CoveringAnalysis()
        : ConcProgramAnalysis(nullptr, nullptr, nullptr, new CoveringStopOperator(), nullptr) {}
    const ConcProgramAnalysisStat* stat() const override { return nullptr; }
};

// root (l0, l0) -ka-> n1 (l1, l0) -kb-> n2 (l0, l0) closes a cycle with the expanded root,
// unless a node on it is fully expanded or a branch leaves it unexplored. Sleep sets do not
// matter: the root then wakes up what its sleep set held back.
TEST_F(ReductionTest, CycleProviso) {
    load(atoms_model_text(
        {"    on p0 from l0 to l1\n    on p1 from l1 to l0\n", "    on p0 from l0 to l1\n"},
        {"Solo_t ka(a.p0)", "Solo_t kb(a.p1)", "Solo_t kc(b.p0)"}, "b.l3"));
    CoveringAnalysis analysis;
    ART::ARTNode& root = node_at({{"a", "l0"}, {"b", "l0"}});
    ART::ARTNode* n1 = root.add_child(interaction("ka"), state_at({{"a", "l1"}, {"b", "l0"}}));
    ART::ARTNode* n2 = n1->add_child(interaction("kb"), state_at({{"a", "l0"}, {"b", "l0"}}));
    root.mark_stamped(ART::ARTNode::EXPANDED);
    n1->mark_stamped(ART::ARTNode::EXPANDED);
    root.set_fully_expanded(false);
    n1->set_fully_expanded(false);
    EXPECT_FALSE(reduction->is_po_reduce_cycle_detected(root, analysis)) << "no parent";
    EXPECT_TRUE(reduction->is_po_reduce_cycle_detected(*n2, analysis));

    root.set_fully_expanded(true);
    EXPECT_FALSE(reduction->is_po_reduce_cycle_detected(*n2, analysis));
    root.set_fully_expanded(false);

    ART::ARTNode* branch = root.add_child(interaction("kc"), state_at({{"a", "l0"}, {"b", "l1"}}));
    EXPECT_FALSE(reduction->is_po_reduce_cycle_detected(*n2, analysis));
    branch->mark_stamped(ART::ARTNode::COVERED);
    EXPECT_TRUE(reduction->is_po_reduce_cycle_detected(*n2, analysis));

    root.sleep_set().insert(interaction("kc"));
    root.record_expansion_sleep_set();
    reduction->sleep_sets_enabled = true;
    EXPECT_EQ(reduction->unguarded_cycle(*n2, analysis), &root);
    EXPECT_EQ(reduction->unguarded_cycle(*n1, analysis), nullptr) << "other place";

    // An ancestor that is not expanded closes no cycle.
    root.unmark();
    EXPECT_FALSE(reduction->is_po_reduce_cycle_detected(*n2, analysis));
}

} // namespace
} // namespace tarnwick
