// The incremental invariant procedures against the explicit machine: ZigZag, forward Dual,
// backward Dual (on input-free models) and Falsification say "is true" only of invariants that
// hold in every reachable state and "is false" only with a trace that replays from an initial
// state to a violation; with a bound above the number of states ZigZag and forward Dual decide
// every invariant and Falsification finds every violation. Their texts, the refused step, the
// backward Dual with inputs and a missing solver.

#include "core/bmc/bmc_inc.h"
#include "core/bmc/bmc_invar.h"
#include "tests/core/bmc/bmc_invar_env.h"
#include "tests/support/test_scale.h"

namespace {

using bmc_test::invar_fixtures;
using bmc_test::InvarFixture;

// The two FALSIFICATION values run the same procedure with steps 1 and 3. A step of 1 asks about
// one bound at a time, while 3 asks about several bounds in one window, which weakens what can be
// expected of the trace.
enum class Procedure { ZIGZAG, DUAL_FORWARD, DUAL_BACKWARD, FALSIFICATION_1, FALSIFICATION_3 };

const struct {
    Procedure procedure;
    const char* name;
    // False for Falsification, which only searches for violations: a Prop_True from it fails the
    // test, and an invariant that holds must stay unchecked at every bound.
    bool proves;
} procedures[] = {
    {Procedure::ZIGZAG, "zigzag", true},
    {Procedure::DUAL_FORWARD, "dual forward", true},
    {Procedure::DUAL_BACKWARD, "dual backward", true},
    {Procedure::FALSIFICATION_1, "falsification step 1", false},
    {Procedure::FALSIFICATION_3, "falsification step 3", false},
};

class BmcIncTest : public bmc_test::BmcInvarEnv {
public:
    // Passes on the procedure's own result, which the tests expect to be 0 after a normal run,
    // whatever the verdict, and 1 after a refusal or a missing solver. The verdict itself is read
    // from the property's status. The closing -1 matches neither value, so an enumerator without a
    // case would fail the comparison.
    int run(Procedure procedure, Prop_ptr prop, int max_k) {
        switch (procedure) {
        case Procedure::ZIGZAG:
            return Bmc_GenSolveInvarZigzag(env, prop, max_k);
        case Procedure::DUAL_FORWARD:
            return Bmc_GenSolveInvarDual(env, prop, max_k, BMC_DUAL_FORWARD);
        case Procedure::DUAL_BACKWARD:
            return Bmc_GenSolveInvarDual(env, prop, max_k, BMC_DUAL_BACKWARD);
        case Procedure::FALSIFICATION_1:
            return Bmc_GenSolveInvarFalsification(env, prop, max_k, 1);
        case Procedure::FALSIFICATION_3:
            return Bmc_GenSolveInvarFalsification(env, prop, max_k, 3);
        }
        return -1;
    }
};

// For each fixture, invariant and procedure, the verdict is compared with the breadth-first search
// of shortest_violation. A true verdict needs a search that found nothing, a false one needs a
// trace that replays to a violation, and an open one is accepted at the small bound or from
// Falsification on an invariant that holds.
TEST_F(BmcIncTest, VerdictsAgreeWithTheExplicitMachine) {
    int proved = 0, refuted = 0;
    std::size_t case_index = 0;
    for (const InvarFixture& fixture : invar_fixtures) {
        ASSERT_NO_FATAL_FAILURE(load_bmc_model(fixture.model));
        const bool has_inputs = m.input_count() > 0;
        for (const char* text : fixture.invariants) {
            node_ptr f = ltl_text(text);
            // Negative when no reachable state violates f, 0 when an initial state does, otherwise
            // the number of steps to the nearest violation.
            const int shortest = shortest_violation(f);
            for (const auto& entry : procedures) {
                // Backward Dual refuses a model with inputs and returns 1, which would fail the
                // expectation of 0 below; the refusal has its own test.
                if (entry.procedure == Procedure::DUAL_BACKWARD && has_inputs) {
                    continue;
                }
                // One bound a procedure, taking turns; both on request.
                ++case_index;
                // Bound 1 may leave the verdict open. The other bound exceeds every path without a
                // repeated state: with 8 states such a path has at most 7 steps, and the bound is
                // 9.
                for (int max_k : {1, m.state_count() + 1}) {
                    if (!test_support::sampled(case_index + (max_k == 1 ? 0 : 1), 2)) {
                        continue;
                    }
                    std::string where = std::string(fixture.name) + ": " + text + " by " +
                                        entry.name + " up to " + std::to_string(max_k);
                    // Each run gets a fresh property, because a procedure leaves an already
                    // checked one alone and the status of an earlier run would be taken for its
                    // verdict.
                    Prop_ptr prop = property(f, 105);
                    // Drops text still waiting from earlier work, so that the search for the
                    // verdict line sees this run only.
                    take_output();
                    EXPECT_EQ(0, run(entry.procedure, prop, max_k)) << where;
                    std::string out = take_output();
                    Prop_Status status = Prop_get_status(prop);
                    if (status == Prop_True) {
                        ++proved;
                        EXPECT_TRUE(entry.proves) << where;
                        EXPECT_LT(shortest, 0) << where;
                        EXPECT_NE(std::string::npos, out.find("   is true\n")) << where << out;
                    } else if (status == Prop_False) {
                        ++refuted;
                        EXPECT_GE(shortest, 0) << where;
                        EXPECT_NE(std::string::npos,
                                  out.find("   is false\n-- as demonstrated by the following "
                                           "execution sequence\n"))
                            << where << out;
                        Trace_ptr trace = trace_of(prop);
                        ASSERT_NE(nullptr, trace) << where;
                        EXPECT_STREQ("BMC Counterexample", Trace_get_desc(trace));
                        mc_test::ReadPath read = replay(m, trace, where);
                        ASSERT_FALSE(read.states.empty()) << where;
                        EXPECT_TRUE(m.initial[(size_t)read.states.front()]) << where;
                        bool violated = false;
                        for (int s : read.states) {
                            // The test for s >= 0 comes first because holds_in uses s as an index,
                            // and a negative one cast to size_t would read far outside the states.
                            violated = violated || (s >= 0 && !holds_in(f, s));
                        }
                        EXPECT_TRUE(violated) << where;
                        // With step 3 the first window covers bounds 0 to 2 together, so the trace
                        // may run past the violation or miss the shortest path. For that procedure
                        // a violation somewhere on the trace is enough.
                        if (entry.procedure != Procedure::FALSIFICATION_3) {
                            // One bound at a time: the violation is at the end of a shortest path.
                            EXPECT_EQ(shortest, Trace_get_length(trace)) << where;
                            EXPECT_FALSE(holds_in(f, read.states.back())) << where;
                        }
                    } else {
                        EXPECT_EQ(Prop_Unchecked, status) << where;
                        if (max_k > m.state_count()) {
                            // A bound above the number of states decides everything but
                            // Falsification's holding invariants.
                            EXPECT_TRUE(!entry.proves && shortest < 0) << where;
                        }
                    }
                }
            }
        }
    }
    // Open verdicts are accepted at bound 1, so a procedure that rarely decided anything could
    // pass the checks above. These minimum counts, scaled with the sampling, make sure both kinds
    // of verdict were really exercised.
    EXPECT_GT(proved, test_support::sample_size(10, 20));
    EXPECT_GT(refuted, test_support::sample_size(10, 20));
}

const char* const kSteps = "MODULE main\nVAR x : 0..3;\nASSIGN init(x) := 0;\n"
                           "  next(x) := case x = 0 : 0; TRUE : (x + 1) mod 4; esac;\n";

// x != 3 holds (x stays 0) but is not inductive; x < 4 holds in every state.
TEST_F(BmcIncTest, TextsOfTheProcedures) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kSteps));
    unset_counter_examples(opts);
    // Valid: the step alone proves it at bound 0, with no base check.
    Prop_ptr valid = property(ltl_text("x < 4 | x = 0"), 105);
    EXPECT_EQ("-- invariant (x < 4 | x = 0)   is true\n",
              output_of([&] { Bmc_GenSolveInvarZigzag(env, valid, 5); }));
    // Inductive: one inconclusive line for bound 0, proved at 1.
    Prop_ptr inductive = property(ltl_text("x = 0"), 105);
    // At bound 0 the step only asks for a state that violates the invariant, and x = 1 is one. At
    // bound 1 the state before it must satisfy x = 0, whose only successor is 0 again, so no such
    // path is left.
    EXPECT_EQ("-- no proof or counterexample found with bound 0\n"
              "-- invariant x = 0   is true\n",
              output_of([&] { Bmc_GenSolveInvarZigzag(env, inductive, 5); }));
    Prop_ptr not_inductive = property(ltl_text("x != 3"), 105);
    // The step looks for distinct states satisfying x != 3 that lead to x = 3. Bound 0 finds 3
    // itself, bound 1 finds 2, 3 and bound 2 finds 1, 2, 3. Bound 3 would need a predecessor of 1,
    // but 0 leads only to itself, so the proof closes there.
    EXPECT_EQ("-- no proof or counterexample found with bound 0\n"
              "-- no proof or counterexample found with bound 1\n"
              "-- no proof or counterexample found with bound 2\n"
              "-- invariant x != 3   is true\n",
              output_of([&] { Bmc_GenSolveInvarDual(env, not_inductive, 5, BMC_DUAL_FORWARD); }));

    // Falsification in windows 0..1, 2..3 and 4..4, with the verbose lines.
    set_verbose_level(opts, 1);
    Prop_ptr windows = property(ltl_text("x != 3"), 105);
    std::string log = logged([&] {
        // The last window is cut off at the maximum bound: from 4 a step of 2 would cover 4 and 5,
        // but the bound given is 4.
        EXPECT_EQ("-- no proof or counterexample found with bound between 0 and 1\n"
                  "-- no proof or counterexample found with bound between 2 and 3\n"
                  "-- no proof or counterexample found with bound between 4 and 4\n",
                  output_of([&] { Bmc_GenSolveInvarFalsification(env, windows, 4, 2); }));
    });
    EXPECT_NE(std::string::npos, log.find("\nExtending the base to k in [0:2]\n")) << log;
    EXPECT_NE(std::string::npos, log.find("No counter-example path of length between 4 and 4 "
                                          "found\n"))
        << log;
    EXPECT_EQ(Prop_Unchecked, Prop_get_status(windows));
    Prop_ptr single = property(ltl_text("x != 3"), 105);
    log = logged([&] { output_of([&] { Bmc_GenSolveInvarZigzag(env, single, 0); }); });
    EXPECT_NE(std::string::npos, log.find("No counter-example path of length 0 found\n")) << log;
    set_verbose_level(opts, 0);

    // A negative bound prints nothing and decides nothing.
    Prop_ptr none = property(ltl_text("x = 1"), 105);
    EXPECT_EQ("", output_of([&] {
                  Bmc_GenSolveInvarZigzag(env, none, -1);
                  Bmc_GenSolveInvarDual(env, none, -1, BMC_DUAL_FORWARD);
                  Bmc_GenSolveInvarFalsification(env, none, -1, 1);
              }));
    EXPECT_EQ(Prop_Unchecked, Prop_get_status(none));
    // A checked property is left alone.
    EXPECT_EQ("", output_of([&] { Bmc_GenSolveInvarZigzag(env, valid, 5); }));
    EXPECT_EQ(Prop_True, Prop_get_status(valid));
}

// A step below 1 would never move on: a library error naming it, before any solver.
TEST_F(BmcIncTest, AFalsificationStepBelowOneIsRefused) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kSteps));
    for (int step : {0, -2}) {
        Prop_ptr prop = property(ltl_text("x != 3"), 105);
        std::string error = error_of([&] { Bmc_GenSolveInvarFalsification(env, prop, 4, step); });
        EXPECT_NE(std::string::npos, error.find("Falsification step " + std::to_string(step)))
            << error;
        EXPECT_EQ(Prop_Unchecked, Prop_get_status(prop));
    }
}

TEST_F(BmcIncTest, BackwardDualRefusesInputsAndAMissingSolverIsReported) {
    // The refusal depends on this fixture declaring an input variable, here go, so the first entry
    // of the table has to keep one.
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(invar_fixtures[0].model));
    Prop_ptr prop = property(ltl_text("y != 5"), 105);
    take_errors();
    EXPECT_EQ(1, Bmc_GenSolveInvarDual(env, prop, 3, BMC_DUAL_BACKWARD));
    EXPECT_EQ("Dual algorithm with backward closure strategy\ncan not be used when the model being "
              "checked\ncontains input variables. Use forward strategy\ninstead.\n",
              take_errors());
    EXPECT_EQ(Prop_Unchecked, Prop_get_status(prop));

    // The option is registered again under the same name with a value that no solver answers to,
    // so each procedure fails when it asks for its solver.
    OptsHandler_unregister_option(opts, "sat_solver");
    ASSERT_TRUE(OptsHandler_register_generic_option(opts, "sat_solver", "NoSuchSolver", true));
    const std::string message = "Incremental sat solver 'NoSuchSolver' is not available.\n";
    for (const auto& entry : procedures) {
        if (entry.procedure == Procedure::DUAL_BACKWARD) {
            continue;
        }
        // One property serves the whole loop because a run without a solver leaves it unchecked.
        // Were it decided by one run, the next would skip it and print no error.
        EXPECT_EQ("", output_of([&] { EXPECT_EQ(1, run(entry.procedure, prop, 3)); }));
        EXPECT_EQ(message, take_errors()) << entry.name;
    }
    EXPECT_EQ(Prop_Unchecked, Prop_get_status(prop));
}

// bmc_build_uniqueness: the state at `to` differs from each state from `from` on.
TEST_F(BmcIncTest, UniquenessConstrainsTheLastStateOnly) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kSteps));
    node_ptr vars = Bmc_Utils_get_vars_list_for_uniqueness_fsm(be_enc, SEXP_FSM(bool_fsm()));
    Be_Manager_ptr mgr = be_mgr();
    // An empty range has no pair of states to tell apart, so the constraint is the constant true,
    // both when the ends meet (2, 2) and when they cross (3, 1).
    EXPECT_TRUE(Be_IsTrue(mgr, bmc_build_uniqueness(be_fsm(), vars, 2, 2)));
    EXPECT_TRUE(Be_IsTrue(mgr, bmc_build_uniqueness(be_fsm(), vars, 3, 1)));
        // Builds the claim that times a and b carry the same state: each listed variable is
        // shifted to both times and the two are made equivalent. Starting from truth makes it a
        // plain conjunction over the list.
        auto same = [&](int a, int b) {
        be_ptr all = Be_Truth(mgr);
        for (node_ptr v = vars; v != nullptr; v = cdr(v)) {
            all = Be_And(mgr, all,
                         Be_Iff(mgr, BeEnc_untimed_expr_to_timed(be_enc, (be_ptr)car(v), a),
                                BeEnc_untimed_expr_to_timed(be_enc, (be_ptr)car(v), b)));
        }
        return all;
    };
    // Uniqueness from 0 to 2 sets state 2 apart from both 0 and 1, so equating it with either one
    // is contradictory. Starting from 1 drops the pair 0 and 2, which may then coincide.
    EXPECT_FALSE(satisfiable(Be_And(mgr, bmc_build_uniqueness(be_fsm(), vars, 0, 2), same(0, 2))));
    EXPECT_FALSE(satisfiable(Be_And(mgr, bmc_build_uniqueness(be_fsm(), vars, 0, 2), same(1, 2))));
    EXPECT_TRUE(satisfiable(Be_And(mgr, bmc_build_uniqueness(be_fsm(), vars, 1, 2), same(0, 2))));
    // States 0 and 1 may be equal because neither is the last one. This is satisfiable only since
    // the constraint carries no transitions: in kSteps the only state that repeats at once is x =
    // 0, and it would then be state 2 as well.
    EXPECT_TRUE(satisfiable(Be_And(mgr, bmc_build_uniqueness(be_fsm(), vars, 0, 2), same(0, 1))));
    // The test owns the list of variables and releases it only here, as every constraint above and
    // the lambda walk it.
    free_list(nodes, vars);
}

} // namespace
