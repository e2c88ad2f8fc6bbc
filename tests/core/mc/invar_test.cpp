// Invariants by BDD reachability against the explicit machine: verdicts of random invariants over
// states, inputs and next values under every strategy, shortest counterexamples, the cached
// layers, the fast answer from a given set of reachable states, the verdict lines, and the
// options a check switches.

#include "tests/core/fsm/fsm_fixtures.h"
#include "tests/core/mc/mc_env.h"

#include <random>

namespace {

using fsm_test::ExplicitModel;
using fsm_test::Fixture;
using mc_test::FakeProp;

struct Strategy {
    const char* name;
    int strategy;
    int fb_heuristic;
};

const Strategy strategies[] = {
    {"forward", 0, 0}, {"backward", 1, 0}, {"zigzag", 2, 0}, {"smallest", 2, 1}};

class InvarTest : public McEnv {
public:
    void use(const Strategy& s) {
        set_check_invar_strategy(opts, s.strategy);
        set_check_invar_fb_heuristic(opts, s.fb_heuristic);
    }
    // An atom over a variable of the list: the variable (or its next value) equal to one of the
    // values the machine gives it.
    node_ptr atom_over(std::mt19937& rng, const std::vector<node_ptr>& vars,
                       const std::vector<std::map<node_ptr, bdd_enc_test::Value>>& values,
                       bool next) {
        node_ptr var = vars[std::uniform_int_distribution<size_t>(0, vars.size() - 1)(rng)];
        const auto& chosen =
            values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng)];
        return find(EQUAL, next ? find(NEXT, var) : var, value_node(chosen.at(var)));
    }
    // A random formula; kind 0 over states, 1 with inputs, 2 with next values.
    node_ptr random_invariant(std::mt19937& rng, const ExplicitModel& m, int kind, int depth) {
        int choice = std::uniform_int_distribution<int>(0, depth <= 0 ? 1 : 4)(rng);
        if (choice <= 1) {
            if (kind == 1 && !m.input_vars.empty() && std::bernoulli_distribution(0.5)(rng)) {
                return atom_over(rng, m.input_vars, m.inputs, false);
            }
            bool next = kind == 2 && std::bernoulli_distribution(0.5)(rng);
            return atom_over(rng, m.state_vars, m.states, next);
        }
        if (choice == 2) {
            return find(NOT, random_invariant(rng, m, kind, depth - 1));
        }
        const int ops[] = {AND, OR, IMPLIES};
        return find(ops[std::uniform_int_distribution<int>(0, 2)(rng)],
                    random_invariant(rng, m, kind, depth - 1),
                    random_invariant(rng, m, kind, depth - 1));
    }
    // Checks the invariant on a fresh machine and compares with the explicit machine.
    void check_against(const ExplicitModel& m, SexpFsm_ptr sexp, node_ptr p,
                       const std::string& where) {
        bool transitions = Wff_Rewrite_is_rewriting_needed(st, p, nullptr);
        int shortest = shortest_violation(m, p, transitions);
        FakeProp* prop = invariant(p, sexp, bdd_fsm(sexp));
        size_t traces_before = registered.size();
        Mc_CheckInvar(env, handle(prop));
        std::string out = take_output();
        ASSERT_EQ(prop->status, shortest < 0 ? 2 : 3) << where << out;
        if (shortest >= 0) {
            ASSERT_EQ(registered.size(), traces_before + 1) << where;
            ASSERT_EQ(prop->trace, (int)registered.size()) << where;
            EXPECT_EQ(mc_test::fake(registered.back())->description, "AG alpha Counterexample");
            EXPECT_TRUE(is_shortest_counterexample(m, p, transitions, registered.back())) << where;
            EXPECT_NE(out.find(" is false\n-- as demonstrated by the following execution "
                               "sequence\n"),
                      std::string::npos)
                << out;
        } else {
            EXPECT_EQ(registered.size(), traces_before);
            EXPECT_NE(out.find(" is true\n"), std::string::npos) << out;
        }
    }
    // The states of the set as a formula.
    node_ptr states_formula(const ExplicitModel& m, const fsm_test::StateSet& set) {
        node_ptr result = ExprMgr_false(exprs);
        for (int s : set) {
            node_ptr state = ExprMgr_true(exprs);
            for (const auto& entry : m.states[(size_t)s]) {
                state = find(AND, state, find(EQUAL, entry.first, value_node(entry.second)));
            }
            result = find(OR, result, state);
        }
        return result;
    }
    // The layers cached in the machine as explicit sets.
    std::vector<fsm_test::StateSet> cached_layers(const ExplicitModel& m, BddFsm_ptr fsm,
                                                  bool* complete) {
        bdd_ptr* layers;
        int count;
        *complete = BddFsm_get_cached_reachable_states(fsm, &layers, &count);
        std::vector<fsm_test::StateSet> result;
        for (int k = 0; k < count; ++k) {
            result.push_back(states_of(m, layers[k]));
        }
        return result;
    }
};

class InvarModelTest : public InvarTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(InvarModelTest, EveryStrategyGivesTheExplicitVerdict) {
    ASSERT_NO_FATAL_FAILURE(load_with_be(GetParam().model));
    ExplicitModel m = explicit_model();
    SexpFsm_ptr sexp = scalar_fsm();
    std::mt19937 rng(5);
    for (int round = 0; round < 18; ++round) {
        int kind = round % 3;
        node_ptr p = random_invariant(rng, m, kind, 2);
        for (const Strategy& s : strategies) {
            use(s);
            std::string where = std::string(s.name) + " " + shown(p);
            ASSERT_NO_FATAL_FAILURE(check_against(m, sexp, p, where));
        }
    }
}

TEST_P(InvarModelTest, ForwardLayersAreTheBreadthFirstLayers) {
    ASSERT_NO_FATAL_FAILURE(load_with_be(GetParam().model));
    ExplicitModel m = explicit_model();
    std::vector<fsm_test::StateSet> layers = m.layers();
    SexpFsm_ptr sexp = scalar_fsm();
    BddFsm_ptr fsm = bdd_fsm(sexp);
    use(strategies[0]);
    // Violated only by the states reached last: every layer is computed, but not known complete.
    fsm_test::StateSet last = layers.back();
    if (layers.size() > 1) {
        for (int s : layers[layers.size() - 2]) {
            last.erase(s);
        }
    }
    Mc_CheckInvar(env, handle(invariant(find(NOT, states_formula(m, last)), sexp, fsm)));
    bool complete = true;
    EXPECT_EQ(cached_layers(m, fsm, &complete), layers);
    EXPECT_FALSE(complete);

    // A true invariant whose bad states are the unreachable ones completes the layers.
    fsm_test::StateSet unreachable = m.all_legal();
    for (int s : layers.back()) {
        unreachable.erase(s);
    }
    if (!unreachable.empty()) {
        FakeProp* prop = invariant(find(NOT, states_formula(m, unreachable)), sexp, fsm);
        Mc_CheckInvar(env, handle(prop));
        EXPECT_EQ(prop->status, 2);
        EXPECT_EQ(cached_layers(m, fsm, &complete), layers);
        EXPECT_TRUE(complete);
        EXPECT_EQ(BddFsm_get_diameter(fsm), (int)layers.size());
    }

    // Later invariants are decided from the cache without an image step when it is complete.
    std::mt19937 rng(9);
    set_verbose_level(opts, 2);
    for (int round = 0; round < 6; ++round) {
        node_ptr p = random_invariant(rng, m, 0, 2);
        FakeProp* prop = invariant(p, sexp, fsm);
        std::string log = logged([&] { Mc_CheckInvar(env, handle(prop)); });
        int shortest = shortest_violation(m, p, false);
        EXPECT_EQ(prop->status, shortest < 0 ? 2 : 3) << shown(p);
        if (complete) {
            EXPECT_EQ(log.find("Performed"), std::string::npos) << log;
        }
        if (shortest < 0 && complete) {
            EXPECT_NE(log.find("Cached analysis is complete, and there is no intersection with "
                               "buggy states.\n"),
                      std::string::npos)
                << log;
        } else if (shortest >= 0) {
            EXPECT_TRUE(is_shortest_counterexample(m, p, false, registered.back())) << shown(p);
        }
    }
    set_verbose_level(opts, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, InvarModelTest, ::testing::ValuesIn(fsm_test::fixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum((unsigned char)c) ? c : '_';
                             }
                             return name;
                         });

} // namespace
