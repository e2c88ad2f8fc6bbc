// Invariants by BDD reachability against the explicit machine: verdicts of random invariants over
// states, inputs and next values under every strategy, shortest counterexamples, the cached
// layers, the fast answer from a given set of reachable states, the verdict lines, and the
// options a check switches.

#include "tests/core/fsm/fsm_fixtures.h"
#include "tests/core/mc/invar_env.h"

#include <cstring>
#include <random>

namespace {

using fsm_test::ExplicitModel;
using fsm_test::Fixture;

// The name only labels failures; the two numbers go to the option setters as they are.
struct Strategy {
    const char* name;
    int strategy;
    int fb_heuristic;
};

// Tests pick entries by position, such as strategies[0] for forward and strategies[2] for zigzag,
// so the order matters. The last two share a strategy and differ in the heuristic.
const Strategy strategies[] = {
    {"forward", 0, 0}, {"backward", 1, 0}, {"zigzag", 2, 0}, {"smallest", 2, 1}};

// Supplies random formulas and a check of one formula against both machines, with helpers that
// turn explicit sets into formulas and cached BDD layers back into explicit sets.
class InvarTest : public InvarEnv {
public:
    // Sets both options each time, so no heuristic remains from the strategy used before.
    void use(const Strategy& s) {
        set_check_invar_strategy(opts, s.strategy);
        set_check_invar_fb_heuristic(opts, s.fb_heuristic);
    }
    // An atom over a variable of the list: the variable (or its next value) equal to one of the
    // values the machine gives it.
    node_ptr atom_over(std::mt19937& rng, const std::vector<node_ptr>& vars,
                       const std::vector<std::map<node_ptr, bdd_enc_test::Value>>& values,
                       bool next) {
        // Both lists must be non-empty, or size() - 1 would wrap.
        node_ptr var = vars[std::uniform_int_distribution<size_t>(0, vars.size() - 1)(rng)];
        // Taking the value from a real assignment keeps it within the range of the variable,
        // though that state may be unreachable.
        const auto& chosen =
            values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng)];
        return find(EQUAL, next ? find(NEXT, var) : var, value_node(chosen.at(var)));
    }
    // A random formula; kind 0 over states, 1 with inputs, 2 with next values.
    node_ptr random_invariant(std::mt19937& rng, const ExplicitModel& m, int kind, int depth) {
        // At depth 0 only atoms can be drawn, which ends the recursion; a negation or binary
        // operator passes on depth - 1.
        int choice = std::uniform_int_distribution<int>(0, depth <= 0 ? 1 : 4)(rng);
        if (choice <= 1) {
            // Kind 1 takes an input only on one side of a coin toss, and falls back to states when
            // the model has no inputs. A formula of kind 1 or 2 can therefore turn out to speak of
            // current states alone.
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
        // Asks the formula itself, not the kind it was drawn with, whether inputs or next values
        // occur. The answer picks how the explicit side measures the shortest violation.
        bool transitions = Wff_Rewrite_is_rewriting_needed(st, p, nullptr);
        int shortest = shortest_violation(m, p, transitions);
        // Each call gets its own BDD machine, so layers cached under one strategy cannot decide
        // the check under the next.
        Prop_ptr prop = invariant(p, sexp, bdd_fsm(sexp));
        size_t traces_before = registered.size();
        Mc_CheckInvar(env, handle(prop));
        std::string out = take_output();
        // Status 2 stands for an invariant that holds and 3 for a violated one, as the explicit
        // distance of -1 or more shows.
        ASSERT_EQ((int)Prop_get_status(prop), shortest < 0 ? 2 : 3) << where << out;
        if (shortest >= 0) {
            // Must be fatal: the lines below read registered.back(), which would otherwise be an
            // older trace or nothing at all.
            ASSERT_EQ(registered.size(), traces_before + 1) << where;
            // The property stores the id of its trace, which counts from 1 and so equals the
            // number of traces registered so far.
            ASSERT_EQ(Prop_get_trace(prop), (int)registered.size()) << where;
            EXPECT_EQ(mc_test::fake(registered.back())->description, "AG alpha Counterexample");
            EXPECT_TRUE(is_shortest_counterexample(m, p, transitions, registered.back())) << where;
            EXPECT_NE(out.find("  is false\n-- as demonstrated by the following execution "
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
        // A disjunction with one conjunction of variable = value per state. The empty set gives
        // false, so its negation is an invariant that holds everywhere.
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
        // A count of zero or less, as a machine without cached layers may report, gives an empty
        // list.
        for (int k = 0; k < count; ++k) {
            result.push_back(states_of(m, layers[k]));
        }
        return result;
    }
};

class InvarModelTest : public InvarTest, public ::testing::WithParamInterface<Fixture> {};

// The rounds cycle through the three kinds, six formulas of each. One formula goes through all
// strategies before the next is drawn, so a strategy that disagrees shows up against the others,
// and the fixed seed repeats the sequence on each run.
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
            // An ASSERT inside the helper leaves only the helper; this wrapper stops the test as
            // well.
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
    // Layers are cumulative, so taking away the one before leaves just the newest states. With a
    // single layer, the initial states themselves are the bad ones.
    if (layers.size() > 1) {
        for (int s : layers[layers.size() - 2]) {
            last.erase(s);
        }
    }
    // The bad states lie in the deepest layer, which forces the search through all the layers. It
    // stops at the bug, before an image step could show that nothing new follows, hence the
    // incomplete cache.
    Mc_CheckInvar(env, handle(invariant(find(NOT, states_formula(m, last)), sexp, fsm)));
    bool complete = true;
    EXPECT_EQ(cached_layers(m, fsm, &complete), layers);
    EXPECT_FALSE(complete);

    // A true invariant whose bad states are the unreachable ones completes the layers.
    fsm_test::StateSet unreachable = m.all_legal();
    for (int s : layers.back()) {
        unreachable.erase(s);
    }
    // If all legal states are reachable there is no such invariant to check. The flag complete
    // then stays false, and the rounds below expect less of the log.
    if (!unreachable.empty()) {
        Prop_ptr prop = invariant(find(NOT, states_formula(m, unreachable)), sexp, fsm);
        Mc_CheckInvar(env, handle(prop));
        EXPECT_EQ((int)Prop_get_status(prop), 2);
        EXPECT_EQ(cached_layers(m, fsm, &complete), layers);
        EXPECT_TRUE(complete);
        // The diameter counts layers, not steps: a machine with only its initial layer has
        // diameter 1.
        EXPECT_EQ(BddFsm_get_diameter(fsm), (int)layers.size());
    }

    // Later invariants are decided from the cache without an image step when it is complete.
    std::mt19937 rng(9);
    // The log lines searched for below are read at this verbosity; it is set back to 0 at the end.
    set_verbose_level(opts, 2);
    // The rounds share one machine with the checks above, so each starts from the layers cached so
    // far.
    for (int round = 0; round < 6; ++round) {
        node_ptr p = random_invariant(rng, m, 0, 2);
        Prop_ptr prop = invariant(p, sexp, fsm);
        std::string log = logged([&] { Mc_CheckInvar(env, handle(prop)); });
        int shortest = shortest_violation(m, p, false);
        EXPECT_EQ((int)Prop_get_status(prop), shortest < 0 ? 2 : 3) << shown(p);
        if (complete) {
            // Steps are logged as "Performed forward step" or "Performed backward step", so the
            // lack of the word shows that the cache alone gave the verdict.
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
                         fsm_test::fixture_name);

// x steps around 0..7 by the step.
std::string cycle(int step) {
    // From 0, a step of 1 visits all eight values, while a step of 2 visits only 0, 2, 4 and 6.
    return "MODULE main\nVAR x : 0..7;\nASSIGN init(x) := 0; next(x) := (x + " +
           std::to_string(step) + ") mod 8;\n";
}
const std::string counter = cycle(1);

TEST_F(InvarTest, TheDiameterIsThatOfReachability) {
    // s0 -> s1 -> s1; s2 is never reached.
    ASSERT_NO_FATAL_FAILURE(load_with_be("MODULE main\n"
                                         "VAR s : {s0, s1, s2};\n"
                                         "ASSIGN init(s) := s0; next(s) := s1;\n"));
    SexpFsm_ptr sexp = scalar_fsm();
    BddFsm_ptr checked = bdd_fsm(sexp);
    use(strategies[0]);
    // s2 is a legal value that no run reaches, so the invariant holds and the search has to run to
    // its fixpoint.
    Prop_ptr prop = invariant(flat("s != s2"), sexp, checked);
    Mc_CheckInvar(env, handle(prop));
    EXPECT_EQ((int)Prop_get_status(prop), 2);
    bdd_ptr* layers;
    int count;
    EXPECT_TRUE(BddFsm_get_cached_reachable_states(checked, &layers, &count));
    // The layers are {s0} and {s0, s1}. The next image adds nothing and is not counted.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(BddFsm_get_diameter(checked), 2);
    // A machine that no check has touched must report the same number, so the diameter does not
    // depend on who computed the layers.
    EXPECT_EQ(BddFsm_get_diameter(bdd_fsm(sexp)), 2);
}

TEST_F(InvarTest, BugsInTheInitialOrCachedStates) {
    ASSERT_NO_FATAL_FAILURE(load_with_be(counter));
    ExplicitModel m = explicit_model();
    SexpFsm_ptr sexp = scalar_fsm();
    use(strategies[2]);
    // In an initial state: a one-state counterexample and one cached layer.
    BddFsm_ptr fresh = bdd_fsm(sexp);
    BddFsm_ptr cached = bdd_fsm(sexp);
    // Four steps beyond the initial states give five cached layers, up to {0, 1, 2, 3, 4}. The bad
    // value 3 used below is thus in the cache already, but not in its first layer.
    BddFsm_expand_cached_reachable_states(cached, 4, -1);
    set_verbose_level(opts, 2);
    Prop_ptr initial = invariant(flat("x != 0"), sexp, fresh);
    std::string log = logged([&] { Mc_CheckInvar(env, handle(initial)); });
    EXPECT_EQ((int)Prop_get_status(initial), 3);
    EXPECT_NE(log.find("No cached information found.\nSize of initial forward frontier states: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Bug found in initial state or in cached states\nBug found in initial "
                       "state, terminating analysis.\n"),
              std::string::npos)
        << log;
    // The initial state 0 is itself bad, so the trace has one state and no transition.
    EXPECT_EQ(mc_test::fake(registered.back())->steps.size(), 1u);
    bdd_ptr* layers;
    int count;
    // The search ended at the first layer, which stays cached but is not known to be complete.
    EXPECT_FALSE(BddFsm_get_cached_reachable_states(fresh, &layers, &count));
    EXPECT_EQ(count, 1);

    // In the cached layers: found by bisection.
    Prop_ptr later = invariant(flat("x != 3"), sexp, cached);
    log = logged([&] { Mc_CheckInvar(env, handle(later)); });
    EXPECT_EQ((int)Prop_get_status(later), 3);
    EXPECT_NE(log.find("Cached information found\nSize of current forward frontier states: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Cached diameter: 5\n"), std::string::npos) << log;
    // Layer 2 is {0, 1, 2} and layer 3 is {0, 1, 2, 3}, so the bisection must end between them.
    // The text is matched character for character.
    EXPECT_NE(log.find("The bug is not in the initial state.\nStarting the binary search to fin "
                       "the shortest counterexample.\nFound that state 2 is safe and state 3 is "
                       "buggy.\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(is_shortest_counterexample(m, flat("x != 3"), false, registered.back()));
    set_verbose_level(opts, 0);
}

TEST_F(InvarTest, SearchesStepAsTheirHeuristicsSay) {
    ASSERT_NO_FATAL_FAILURE(load_with_be(counter));
    SexpFsm_ptr sexp = scalar_fsm();
    // Zigzag: forward on even turns, backward on odd ones.
    use(strategies[2]);
    // The value 5 lies five steps from 0. Two forward and two backward steps cover only four, so
    // the two sides cannot have met before the four turns checked here are over.
    Prop_ptr prop = invariant(flat("x != 5"), sexp, bdd_fsm(sexp));
    set_verbose_level(opts, 2);
    std::string log = logged([&] { Mc_CheckInvar(env, handle(prop)); });
    size_t at = 0;
    for (int turn = 0; turn < 4; ++turn) {
        std::string expected = "Begin of turn " + std::to_string(turn) + ".\nPerformed " +
                               (turn % 2 == 0 ? "forward" : "backward") + " step.\n";
        // Searching from the previous match makes the order of the turns part of the check, not
        // just their presence.
        at = log.find(expected, at);
        ASSERT_NE(at, std::string::npos) << expected << log;
    }
    set_verbose_level(opts, 0);
}

TEST_F(InvarTest, BackwardSearchesStopAtTheBadFixpoint) {
    // The bad set grows to its fixpoint, and the forward list, [R0], goes nowhere.
    ASSERT_NO_FATAL_FAILURE(load_with_be(cycle(2)));
    SexpFsm_ptr sexp = scalar_fsm();
    BddFsm_ptr fsm = bdd_fsm(sexp);
    use(strategies[1]);
    set_verbose_level(opts, 2);
    // The value 3 is odd and the run stays on even values, so the invariant holds. Going backward,
    // the bad set grows from {3} by 1, 7 and 5 and then closes on itself, which gives the four
    // layers of the bug diameter in the log.
    Prop_ptr prop = invariant(flat("x != 3"), sexp, fsm);
    std::string log = logged([&] { Mc_CheckInvar(env, handle(prop)); });
    EXPECT_EQ((int)Prop_get_status(prop), 2);
    EXPECT_EQ(log.find("Performed forward step"), std::string::npos) << log;
    EXPECT_NE(log.find("New bug diameter: 4.\n"), std::string::npos) << log;
    bdd_ptr* layers;
    int count;
    EXPECT_FALSE(BddFsm_get_cached_reachable_states(fsm, &layers, &count));
    // A backward search leaves no forward layers behind in the machine.
    EXPECT_LT(count, 1);
    set_verbose_level(opts, 0);
}

TEST_F(InvarTest, AGivenSetOfReachableStatesDecidesWithoutLayers) {
    // From 2 the only move leaves the invariant: 2 has no legal successor.
    ASSERT_NO_FATAL_FAILURE(load_with_be("MODULE main\n"
                                         "VAR x : 0..3;\n"
                                         "ASSIGN init(x) := 0; next(x) := (x + 1) mod 4;\n"
                                         "INVAR x < 3\n"));
    ExplicitModel m = explicit_model();
    SexpFsm_ptr sexp = scalar_fsm();
    BddFsm_ptr fsm = bdd_fsm(sexp);
    // Hands over the set {0, 1, 2} without the layers that lead to it. The two assertions below
    // pin down this state: a reachable set is present, but it was not computed by the machine.
    BddFsm_set_reachable_states(fsm, states_bdd(m, m.reachable()));
    ASSERT_TRUE(BddFsm_has_cached_reachable_states(fsm));
    ASSERT_FALSE(BddFsm_reachable_states_computed(fsm));
    struct Case {
        const char* formula;
        int status;
    };
    // A transition into a state the invariant excludes is no transition of the machine.
    const Case cases[] = {{"x < 3", 2}, {"x != 2", 3}, {"next(x) != 3", 2}, {"next(x) != 2", 3}};
    for (const Case& c : cases) {
        Prop_ptr prop = invariant(flat(c.formula), sexp, fsm);
        Mc_CheckInvar(env, handle(prop));
        EXPECT_EQ((int)Prop_get_status(prop), c.status) << c.formula;
        std::string out = take_output();
        // A violated invariant still gets its verdict, but without layers no trace can be built,
        // so a note takes its place.
        std::string expected = "-- invariant " + shown(flat(c.formula)) +
                               (c.status == 2 ? "  is true\n"
                                              : "  is false\n-- Cannot build counter-example. "
                                                "Layers informations are not available\n");
        EXPECT_EQ(out, expected);
    }
    EXPECT_TRUE(registered.empty());
    // With counterexamples off the note goes too, and only the verdict line remains.
    unset_counter_examples(opts);
    Mc_CheckInvar(env, handle(invariant(flat("x != 2"), sexp, fsm)));
    EXPECT_EQ(take_output(), "-- invariant x != 2  is false\n");
    set_counter_examples(opts);
}

TEST_F(InvarTest, VerdictLines) {
    ASSERT_NO_FATAL_FAILURE(load_with_be(counter));
    SexpFsm_ptr sexp = scalar_fsm();
    // x first leaves the range at 4, four steps from 0, so the trace printed below has five
    // states.
    Prop_ptr prop = invariant(flat("x < 4"), sexp, bdd_fsm(sexp));
    use(strategies[0]);
    Mc_CheckInvar(env, handle(prop));
    EXPECT_EQ(take_output(), "-- invariant x < 4  is false\n"
                             "-- as demonstrated by the following execution sequence\n"
                             "[trace 1, plugin -1: AG alpha Counterexample, 5 states]\n");
    // Undecided without a trace is no verdict.
    Prop_set_status(prop, (Prop_Status)1);
    Prop_set_trace(prop, 0);
    EXPECT_NE(error_of([&] { print_result(env, handle(prop)); }).find("Unknown property state!"),
              std::string::npos);
    // Drops whatever was printed before the error, so the next comparison starts from empty
    // output.
    take_output();
    // An induction that fails, with its trace, and without counterexamples.
    Prop_set_trace(prop, 1);
    print_result(env, handle(prop));
    EXPECT_EQ(take_output(), "-- invariant x < 4 -- cannot prove the invariant x < 4  is true or "
                             "false : the induction fails\n"
                             "-- as demonstrated by the following execution sequence\n"
                             "[trace 1, plugin -1: AG alpha Counterexample, 5 states]\n");
    unset_counter_examples(opts);
    print_result(env, handle(prop));
    EXPECT_EQ(take_output(), "-- invariant x < 4 -- cannot prove the invariant x < 4  is true or "
                             "false : the induction fails\n");
    // A violated invariant with counterexamples off prints its verdict alone, even though the
    // property still has a trace.
    Prop_set_status(prop, (Prop_Status)3);
    print_result(env, handle(prop));
    EXPECT_EQ(take_output(), "-- invariant x < 4  is false\n");
    set_counter_examples(opts);
}

TEST_F(InvarTest, SilentChecksKeepTheirCounterexampleOrBuildNone) {
    ASSERT_NO_FATAL_FAILURE(load_with_be(counter));
    ExplicitModel m = explicit_model();
    SexpFsm_ptr sexp = scalar_fsm();
    use(strategies[0]);
    Trace_ptr trace = nullptr;
    Prop_ptr kept = invariant(flat("x < 6"), sexp, bdd_fsm(sexp));
    // The trace comes back through the pointer instead of being registered or printed, so it
    // belongs to the caller.
    Mc_CheckInvarSilently(env, handle(kept), &trace);
    EXPECT_EQ((int)Prop_get_status(kept), 3);
    EXPECT_EQ(take_output(), "");
    ASSERT_NE(trace, nullptr);
    EXPECT_TRUE(registered.empty());
    EXPECT_TRUE(is_shortest_counterexample(m, flat("x < 6"), false, trace));
    // TearDown frees registered traces only, so this one has to be destroyed here.
    destroy_trace(trace);

    Prop_ptr bare = invariant(flat("x < 6"), sexp, bdd_fsm(sexp));
    // With a null trace pointer the check still sets the status but builds no counterexample. The
    // option read below must be on again afterwards.
    Mc_CheckInvarSilently(env, handle(bare), nullptr);
    EXPECT_EQ((int)Prop_get_status(bare), 3);
    EXPECT_TRUE(registered.empty());
    EXPECT_TRUE(opt_counter_examples(opts));

    // An error inside the check leaves counterexamples on as they were.
    Prop_ptr broken = invariant(find(EQUAL, name("nowhere"), num(1)), sexp, bdd_fsm(sexp));
    EXPECT_NE(error_of([&] { Mc_CheckInvarSilently(env, handle(broken), nullptr); }), "no error");
    EXPECT_TRUE(opt_counter_examples(opts));
}

TEST_F(InvarTest, TheOptionsOfACheckAreSetAndRestored) {
    ASSERT_NO_FATAL_FAILURE(load_with_be(counter));
    SexpFsm_ptr sexp = scalar_fsm();
    // The options structure reads bmc_length, so the option has to be registered before the first
    // init.
    register_bmc_options("classic", 10);
    McCheckInvarOpts before;
    McCheckInvarOpts_init(&before, env);
    EXPECT_TRUE(McCheckInvarOpts_is_valid(&before));
    EXPECT_EQ(before.strategy, 0);
    EXPECT_EQ(before.bmc_length, 10);
    McCheckInvarOpts invalid;
    McCheckInvarOpts_init_invalid(&invalid);
    EXPECT_FALSE(McCheckInvarOpts_is_valid(&invalid));
    EXPECT_EQ(invalid.bmc_length, -1);

    // The first four values come back in verified_with and the fifth as bmc_length; each differs
    // from the value recorded in before.
    McCheckInvarOpts wanted = {1, 1, 1, 7, 20};
    int length_seen = 0;
    // verified_with does not record the length, so the hook reads it while the verification is
    // under way.
    verify_action = [&] { length_seen = OptsHandler_get_int_option_value(opts, "bmc_length"); };
    Prop_ptr prop = invariant(flat("x < 6"), sexp, bdd_fsm(sexp));
    // The result tells whether the check ran, not what it found: it is 0 here although the
    // invariant is violated.
    EXPECT_EQ(Mc_check_invar(env, handle(prop), &wanted), 0);
    EXPECT_TRUE((verified_with == VerifiedWith{1, 1, 1, 7}));
    EXPECT_EQ(length_seen, 20);
    EXPECT_EQ((int)Prop_get_status(prop), 3);
    take_output();
    McCheckInvarOpts after;
    McCheckInvarOpts_init(&after, env);
    // Compares the whole structure at once, so any option left changed by the check fails here.
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);

    // An error during verification: 1, and the options back.
    verify_action = [&] { ErrorMgr_rpterr(errors, "failed on purpose"); };
    EXPECT_EQ(Mc_check_invar(env, handle(invariant(flat("x < 6"), sexp, bdd_fsm(sexp))), &wanted),
              1);
    McCheckInvarOpts_init(&after, env);
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
    // Takes the message of the deliberate error away from the collected errors.
    take_errors();

    // Without a property: every invariant of the database, in cone order when asked.
    static std::vector<std::string> calls;
    calls.clear();
    // Replaces the database entries for this test only: TearDown puts back the whole table saved
    // in SetUp. Nothing is verified here, only the call and its kind are noted.
    EntryPoints_prop_trace().PropDb_verify_all_type = [](PropDb_ptr, int kind) {
        calls.push_back("all " + std::to_string(kind));
    };
    EntryPoints_prop_trace().PropDb_ordered_verify_all_type = [](PropDb_ptr, FlatHierarchy_ptr,
                                                                 int kind) {
        calls.push_back("ordered " + std::to_string(kind));
    };
    // Otherwise the hook that raises the error would still be set for later verifications.
    verify_action = nullptr;
    unset_use_coi_size_sorting(opts);
    EXPECT_EQ(Mc_check_invar(env, nullptr, &wanted), 0);
    set_use_coi_size_sorting(opts);
    EXPECT_EQ(Mc_check_invar(env, nullptr, &wanted), 0);
    unset_use_coi_size_sorting(opts);
    // The sorting option alone selects the entry point, and both receive the same kind. Each call
    // made exactly one entry, in the order of the two runs.
    EXPECT_EQ(calls, (std::vector<std::string>{"all 105", "ordered 105"}));
}

} // namespace
