// LTL checking under justice and compassion conditions that read input variables (conditions on
// a state and the input of the transition leaving it), against an explicit search for fair
// cycles over the model's transitions: the verdicts, and counterexamples that replay as fair
// lassos falsifying the property.

#include "core/ltl/ltl.h"
#include "core/mc/mc_names.h"
#include "tests/core/mc/mc_env.h"

#include <functional>
#include <random>
#include <set>

namespace ltl_fairness_inputs {

using fsm_test::ExplicitModel;

// A transition of the explicit model.
struct Edge {
    // Edges with equal ends but different inputs are kept apart, since a fairness condition may
    // hold under one input and not under the other.
    int from;
    int input;
    int to;
};

// A condition on state-input pairs, tabulated.
typedef std::vector<std::vector<bool>> PairSet;

// The tables are indexed by state, then input, with the numbers of one explicit model, so they are
// valid for that model only. In a compassion pair the first table is p and the second q.
struct Fairness {
    std::vector<PairSet> justice;
    std::vector<std::pair<PairSet, PairSet>> compassion;
};

// Whether the edges hold a cycle on which every justice condition and every compassion pair
// holds: a strongly connected part meets each justice condition and, per compassion pair, meets
// q or avoids p; a part that meets p and not q is searched again without its p transitions.
bool fair_cycle(const std::vector<Edge>& edges, const Fairness& fairness) {
    // The nodes come from the edges alone. A state without any edge cannot lie on a cycle and is
    // not needed.
    std::set<int> nodes;
    for (const Edge& e : edges) {
        nodes.insert(e.from);
        nodes.insert(e.to);
    }
    // Tarjan's components over the edges.
    std::map<int, int> index, low, component;
    std::vector<int> stack;
    std::set<int> on_stack;
    int counter = 0;
    int components = 0;
    // Gives v the next discovery index and lowers low[v] to the smallest index on the stack it can
    // get back to. A visited target that is off the stack belongs to a finished component and is
    // ignored. For edges 0-1, 1-0 and 1-2, node 2 becomes component 0 by itself, then low[1] = 0
    // puts 1 and 0 together into component 1.
    std::function<void(int)> visit = [&](int v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        on_stack.insert(v);
        for (const Edge& e : edges) {
            if (e.from != v) {
                continue;
            }
            if (index.count(e.to) == 0) {
                visit(e.to);
                low[v] = std::min(low[v], low[e.to]);
            } else if (on_stack.count(e.to) != 0) {
                low[v] = std::min(low[v], index[e.to]);
            }
        }
        // Nothing below v on the stack can be reached from v, so v and all that was pushed after
        // it form one component.
        if (low[v] == index[v]) {
            while (true) {
                int w = stack.back();
                stack.pop_back();
                on_stack.erase(w);
                component[w] = components;
                if (w == v) {
                    break;
                }
            }
            ++components;
        }
    };
    for (int v : nodes) {
        if (index.count(v) == 0) {
            visit(v);
        }
    }
    // Keeps the edges that stay within a component; edges between components lie on no cycle. A
    // component made of a single node without a self-loop gets no edges and is skipped below.
    std::vector<std::vector<Edge>> inside((size_t)components);
    for (const Edge& e : edges) {
        if (component[e.from] == component[e.to]) {
            inside[(size_t)component[e.from]].push_back(e);
        }
    }
    auto meets = [](const std::vector<Edge>& part, const PairSet& set) {
        for (const Edge& e : part) {
            if (set[(size_t)e.from][(size_t)e.input]) {
                return true;
            }
        }
        return false;
    };
    for (const std::vector<Edge>& part : inside) {
        if (part.empty()) {
            continue;
        }
        // Testing the part as a whole is enough: in a strongly connected part one closed walk can
        // take every edge, so conditions met on different edges are all met by that walk.
        bool just = true;
        for (const PairSet& p : fairness.justice) {
            just = just && meets(part, p);
        }
        if (!just) {
            continue;
        }
        // The first failing pair suffices, because the recursive call tests the whole fairness
        // again on what is left.
        const PairSet* broken = nullptr;
        for (const auto& pair : fairness.compassion) {
            if (meets(part, pair.first) && !meets(part, pair.second)) {
                broken = &pair.first;
                break;
            }
        }
        if (broken == nullptr) {
            return true;
        }
        // The part has no q edge, so a fair cycle inside it must avoid p. At least one edge meets
        // p and is dropped, so every recursive call gets fewer edges and the search ends. What is
        // left may fall apart or lose a justice condition, which is why it is split into
        // components and tested afresh.
        std::vector<Edge> rest;
        for (const Edge& e : part) {
            if (!(*broken)[(size_t)e.from][(size_t)e.input]) {
                rest.push_back(e);
            }
        }
        if (fair_cycle(rest, fairness)) {
            return true;
        }
    }
    return false;
}

// Whether a path that runs around the loop forever is fair.
bool fair_loop(const std::vector<Edge>& loop, const Fairness& fairness) {
    // Here the loop is given and each of its edges is taken infinitely often, so unlike in
    // fair_cycle there is no smaller cycle to look for.
    auto meets = [&](const PairSet& set) {
        for (const Edge& e : loop) {
            if (set[(size_t)e.from][(size_t)e.input]) {
                return true;
            }
        }
        return false;
    };
    for (const PairSet& p : fairness.justice) {
        if (!meets(p)) {
            return false;
        }
    }
    for (const auto& pair : fairness.compassion) {
        if (meets(pair.first) && !meets(pair.second)) {
            return false;
        }
    }
    return true;
}

// Random machines over s : 0..3 and a frozen k with inputs i (steering) and j (free), and
// fairness conditions mixing states and inputs.
const char* const kConditions[] = {"i",         "!i",        "j",          "i & j",
                                   "s = 1 & i", "s = 2 | j", "s = 0",      "s = 3",
                                   "!j & s != 1", "s = 2 & !i", "i xor j",  "s != 0 & j",
                                   "k & i",     "!k | j"};

class LtlFairnessInputsTest : public McEnv {
public:
    // Writes a random machine and its fairness conditions; the conditions alone are also passed
    // back through fairness_text, which must not be null.
    std::string random_model(std::mt19937& rng, std::string* fairness_text) {
        std::uniform_int_distribution<int> state(0, 3);
        std::string text = "MODULE main\nVAR s : 0..3;\nFROZENVAR k : boolean;\n"
                           "IVAR i : boolean; j : boolean;\n"
                           "ASSIGN init(s) := " +
                           std::to_string(state(rng)) + ";\nTRANS next(s) = case\n";
        // The first matching case wins, so the second line for a state applies when i is false.
        // Every state thus has a successor under every input, and j influences fairness conditions
        // only, never the step.
        for (int s = 0; s < 4; ++s) {
            text += "  s = " + std::to_string(s) + " & i : " + std::to_string(state(rng)) +
                    ";\n  s = " + std::to_string(s) + " : " + std::to_string(state(rng)) + ";\n";
        }
        text += "esac\n";
        std::uniform_int_distribution<int> condition(0, (int)(sizeof kConditions /
                                                              sizeof kConditions[0]) - 1);
        std::string fairness;
        if (std::bernoulli_distribution(0.4)(rng)) {
            fairness += std::string("JUSTICE ") + kConditions[condition(rng)] + "\n";
        }
        int pairs = std::uniform_int_distribution<int>(1, 2)(rng);
        for (int k = 0; k < pairs; ++k) {
            fairness += std::string("COMPASSION (") + kConditions[condition(rng)] + ", " +
                        kConditions[condition(rng)] + ")\n";
        }
        *fairness_text = fairness;
        return text + fairness;
    }

    PairSet tabulate(const ExplicitModel& m, node_ptr condition) {
        // Conditions are expanded to expressions over variables, since the explicit model gives
        // values to those.
        node_ptr expr = expanded_expr(condition);
        PairSet set((size_t)m.state_count(), std::vector<bool>((size_t)m.input_count()));
        for (int s = 0; s < m.state_count(); ++s) {
            for (int i = 0; i < m.input_count(); ++i) {
                // A condition may read both the state and the input, so the two assignments are
                // merged before evaluation. For "s = 1 & i" the table is true just in the rows
                // with s = 1 and, within them, the columns where i is true.
                std::map<node_ptr, bdd_enc_test::Value> values = m.states[(size_t)s];
                values.insert(m.inputs[(size_t)i].begin(), m.inputs[(size_t)i].end());
                set[(size_t)s][(size_t)i] = eval(expr, values).b;
            }
        }
        return set;
    }

    // Reads the conditions from the flat hierarchy, so its justice list has to be in place when
    // this is called. An element of the compassion list is itself a pair, with p in its car and q
    // in its cdr.
    Fairness fairness_of(const ExplicitModel& m) {
        Fairness result;
        for (node_ptr list = FlatHierarchy_get_justice(hierarchy); list != nullptr;
             list = cdr(list)) {
            result.justice.push_back(tabulate(m, car(list)));
        }
        for (node_ptr list = FlatHierarchy_get_compassion(hierarchy); list != nullptr;
             list = cdr(list)) {
            result.compassion.emplace_back(tabulate(m, car(car(list))),
                                           tabulate(m, cdr(car(list))));
        }
        return result;
    }

    // The transitions between the allowed states whose source is reached from the start states
    // through allowed states.
    static std::vector<Edge> edges_from(const ExplicitModel& m, const std::set<int>& start,
                                        const std::vector<bool>& allowed) {
        std::set<int> reached;
        std::vector<int> work;
        for (int s : start) {
            // A start state that is not allowed is dropped. The insertion succeeds once per state,
            // so each state is expanded once and none of its transitions is recorded twice.
            if (allowed[(size_t)s] && reached.insert(s).second) {
                work.push_back(s);
            }
        }
        std::vector<Edge> edges;
        while (!work.empty()) {
            int s = work.back();
            work.pop_back();
            for (int i = 0; i < m.input_count(); ++i) {
                for (int t : m.successors(s, i)) {
                    if (!allowed[(size_t)t]) {
                        continue;
                    }
                    // The edge is recorded even if its target was reached before, because it is
                    // such edges that close cycles.
                    edges.push_back(Edge{s, i, t});
                    if (reached.insert(t).second) {
                        work.push_back(t);
                    }
                }
            }
        }
        return edges;
    }
};

// One property form with two separate judgements: refuted searches the whole model for a violating
// fair path, while false_on judges a single lasso and leaves its fairness to fair_loop.
struct Shape {
    const char* pattern; // with "%" for the atom
    // Whether a fair path falsifies the property, from the explicit model.
    std::function<bool(const ExplicitModel&, const Fairness&, const std::vector<bool>&)> refuted;
    // Whether the lasso (states s_0 .. s_{n-1}, s_{n-1} followed by s_loop) falsifies it.
    std::function<bool(const std::vector<int>&, int, const std::vector<bool>&)> false_on;
};

std::set<int> initial_of(const ExplicitModel& m) {
    std::set<int> result;
    for (int s = 0; s < m.state_count(); ++s) {
        if (m.initial[(size_t)s]) {
            result.insert(s);
        }
    }
    return result;
}

std::vector<bool> negated(const std::vector<bool>& a) {
    std::vector<bool> result;
    for (bool b : a) {
        result.push_back(!b);
    }
    return result;
}

const Shape kShapes[] = {
    {"G %",
     [](const ExplicitModel& m, const Fairness& fair, const std::vector<bool>& a) {
         // A reachable state without a from which a fair path leaves.
         std::vector<bool> all((size_t)m.state_count(), true);
         // Collects the reachable states where the atom fails; any fair cycle reachable from one
         // of them gives a violating path, whether or not the atom holds on the cycle.
         std::set<int> bad;
         for (const Edge& e : LtlFairnessInputsTest::edges_from(m, initial_of(m), all)) {
             for (int s : {e.from, e.to}) {
                 if (!a[(size_t)s]) {
                     bad.insert(s);
                 }
             }
         }
         // Initial states are added on their own, because one without transitions would not appear
         // in the edges.
         for (int s : initial_of(m)) {
             if (!a[(size_t)s]) {
                 bad.insert(s);
             }
         }
         return fair_cycle(LtlFairnessInputsTest::edges_from(m, bad, all), fair);
     },
     [](const std::vector<int>& w, int, const std::vector<bool>& a) {
         // A failure anywhere counts, in the part before the loop as well, so the loop position is
         // not used.
         for (int s : w) {
             if (!a[(size_t)s]) {
                 return true;
             }
         }
         return false;
     }},
    {"F %",
     [](const ExplicitModel& m, const Fairness& fair, const std::vector<bool>& a) {
         // The atom must be false from the first state on, so the search itself is limited to
         // states without it. An initial state where the atom holds fulfils F at once and is
         // dropped as a start.
         return fair_cycle(LtlFairnessInputsTest::edges_from(m, initial_of(m), negated(a)), fair);
     },
     [](const std::vector<int>& w, int, const std::vector<bool>& a) {
         for (int s : w) {
             if (a[(size_t)s]) {
                 return false;
             }
         }
         return true;
     }},
    {"G F %",
     [](const ExplicitModel& m, const Fairness& fair, const std::vector<bool>& a) {
         std::vector<bool> all((size_t)m.state_count(), true);
         // A violating path may pass through the atom before it enters its cycle, so reachability
         // is computed over all states and only afterwards are the edges limited to states without
         // the atom. Limiting the search itself, as for F, would miss such paths.
         std::vector<Edge> reachable = LtlFairnessInputsTest::edges_from(m, initial_of(m), all);
         std::vector<Edge> avoiding;
         for (const Edge& e : reachable) {
             if (!a[(size_t)e.from] && !a[(size_t)e.to]) {
                 avoiding.push_back(e);
             }
         }
         return fair_cycle(avoiding, fair);
     },
     [](const std::vector<int>& w, int loop, const std::vector<bool>& a) {
         // Only the loop matters: the atom may hold in the states before it, as these occur
         // finitely often.
         for (size_t k = (size_t)loop; k < w.size(); ++k) {
             if (a[(size_t)w[k]]) {
                 return false;
             }
         }
         return true;
     }},
    {"F G %",
     [](const ExplicitModel& m, const Fairness& fair, const std::vector<bool>& a) {
         std::vector<bool> all((size_t)m.state_count(), true);
         // F G fails when the atom is false infinitely often, which is the same as one more
         // justice condition, true on the edges leaving a state without the atom. The copy keeps
         // the caller's conditions unchanged for the next property.
         Fairness more = fair;
         PairSet leaving((size_t)m.state_count(), std::vector<bool>((size_t)m.input_count()));
         for (int s = 0; s < m.state_count(); ++s) {
             for (int i = 0; i < m.input_count(); ++i) {
                 leaving[(size_t)s][(size_t)i] = !a[(size_t)s];
             }
         }
         more.justice.push_back(leaving);
         return fair_cycle(LtlFairnessInputsTest::edges_from(m, initial_of(m), all), more);
     },
     [](const std::vector<int>& w, int loop, const std::vector<bool>& a) {
         // A single loop position without the atom is enough, since it recurs forever.
         for (size_t k = (size_t)loop; k < w.size(); ++k) {
             if (!a[(size_t)w[k]]) {
                 return true;
             }
         }
         return false;
     }},
};

// Each of the 24 rounds tests the four property forms on one random model, 96 properties in all,
// and takes the expected verdict from the explicit search.
TEST_F(LtlFairnessInputsTest, VerdictsAndLassosEqualTheExplicitSearch) {
    std::mt19937 rng(2026);
    const char* atoms[] = {"s = 0", "s = 1", "s != 2", "s < 2", "s = 3"};
    int refuted = 0;
    int proved = 0;
    for (int round = 0; round < 24; ++round) {
        std::string fairness_text;
        std::string model = random_model(rng, &fairness_text);
        ASSERT_NO_FATAL_FAILURE(reload(model));
        // The explicit machine without its justice sets, which it takes for sets of states.
        node_ptr justice = FlatHierarchy_get_justice(hierarchy);
        FlatHierarchy_set_justice(hierarchy, nullptr);
        ExplicitModel m = explicit_model();
        // The list has to be put back before fairness_of reads it and before the model is checked;
        // otherwise both would work without the justice conditions.
        FlatHierarchy_set_justice(hierarchy, justice);
        // The frozen variable keeps its value.
        node_ptr k = expanded("k");
        // The TRANS text does not mention k, so transitions that change it are removed here,
        // before any search over the model's edges. Otherwise the search could find fair cycles
        // that switch k on the way.
        for (int s = 0; s < m.state_count(); ++s) {
            for (std::vector<int>& targets : m.raw[(size_t)s]) {
                std::vector<int> kept;
                for (int t : targets) {
                    if (m.states[(size_t)t].at(k).b == m.states[(size_t)s].at(k).b) {
                        kept.push_back(t);
                    }
                }
                targets = kept;
            }
        }
        Fairness fairness = fairness_of(m);
        for (int k = 0; k < 4; ++k) {
            // The four values of k pick all four forms in every round, and round only shifts the
            // order: round 5 takes the forms 1, 2, 3, 0.
            const Shape& shape = kShapes[(round + k) % 4];
            std::string atom_text = atoms[std::uniform_int_distribution<int>(0, 4)(rng)];
            std::string formula = shape.pattern;
            // The brackets keep the atom a single operand: "G F %" with "s < 2" becomes "G F (s <
            // 2)".
            formula.replace(formula.find('%'), 1, "(" + atom_text + ")");
            std::string where = model + formula;
            std::vector<bool> a;
            node_ptr atom_expr = expanded(atom_text);
            // Tabulates the atom by state number, the form in which both judgements of a shape
            // expect it.
            for (int s = 0; s < m.state_count(); ++s) {
                a.push_back(eval(atom_expr, m.states[(size_t)s]).b);
            }
            bool expected_false = shape.refuted(m, fairness, a);
            // Forward Emerson-Lei, for justice alone, as well.
            for (bool forward : {false, true}) {
                if (forward && !fairness.compassion.empty()) {
                    continue;
                }
                set_oreg_justice_emptiness_bdd_algorithm(
                    opts, forward ? BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_FWD
                                  : BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_BWD);
                Prop_ptr prop = property(parse_ltl(formula), 103);
                take_output();
                std::string error = error_of([&] { Ltl_CheckLtlSpec(env, prop); });
                // The option is set back before the first ASSERT, because a failing one leaves the
                // test and this class has no TearDown of its own to do it.
                set_oreg_justice_emptiness_bdd_algorithm(
                    opts, BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_BWD);
                ASSERT_EQ("no error", error) << where;
                take_output();
                ASSERT_EQ(expected_false ? 3 : 2, (int)Prop_get_status(prop)) << where;
                if (!expected_false) {
                    ++proved;
                    continue;
                }
                ++refuted;
                Trace_ptr trace = trace_of(prop);
                ASSERT_NE(nullptr, trace) << where;
                mc_test::ReadPath path = replay(m, trace, where);
                ASSERT_GE(path.states.size(), 2u) << where;
                // The state number is used as an index next, so a negative one has to stop the
                // test here.
                ASSERT_GE(path.states.front(), 0) << where;
                EXPECT_TRUE(m.initial[(size_t)path.states.front()]) << where;
                // Some loop of the trace (its last state repeats an earlier one) is fair under the
                // trace's own inputs and falsifies the property.
                std::vector<int> w(path.states.begin(), path.states.end() - 1);
                bool shown_false = false;
                for (size_t loop = 0; loop < w.size(); ++loop) {
                    if (path.states[loop] != path.states.back()) {
                        continue;
                    }
                    std::vector<Edge> cycle;
                    // The input of a step is stored with the state the step leads to. For states 0
                    // 1 2 1 and loop 1 the cycle consists of 1 to 2 under inputs[2] and 2 to 1
                    // under inputs[3].
                    for (size_t k2 = loop; k2 + 1 < path.states.size(); ++k2) {
                        cycle.push_back(
                            Edge{path.states[k2], path.inputs[k2 + 1], path.states[k2 + 1]});
                    }
                    // Fairness and violation must be shown by the same loop; a fair loop that
                    // satisfies the property and an unfair one that violates it do not add up to a
                    // counterexample.
                    shown_false = shown_false ||
                                  (fair_loop(cycle, fairness) && shape.false_on(w, (int)loop, a));
                }
                EXPECT_TRUE(shown_false) << where << (forward ? " (EL_fwd)" : "")
                                         << "\nno fair loop of the trace falsifies it";
            }
        }
    }
    // Both verdicts must occur often enough among the random properties, or one side of the
    // comparison would go almost untested.
    EXPECT_GT(refuted, 10);
    EXPECT_GT(proved, 10);
}

} // namespace ltl_fairness_inputs
