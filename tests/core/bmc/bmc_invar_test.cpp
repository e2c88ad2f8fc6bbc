// Invariant checking by induction and by temporal induction against the explicit machine: on
// small models with inputs, INVAR and a constant variable, classic induction proves exactly the
// inductive invariants (base and step checked over every state), temporal induction with a bound
// above the number of states decides every invariant with a shortest counterexample that replays,
// and a small bound never contradicts the explorer; the commands' texts, the extra step and a
// missing solver.

#include "core/bmc/bmc_invar.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/trace/Trace.h"
#include "tests/core/bmc/bmc_invar_env.h"
#include "tests/support/test_scale.h"

namespace {

using bmc_test::invar_fixtures;
using bmc_test::InvarFixture;
using bmc_test::TraceOwner;

class BmcInvarTest : public bmc_test::BmcInvarEnv {};

TEST_F(BmcInvarTest, AlgorithmsAgreeWithTheExplicitMachine) {
    int inductive_seen = 0, true_not_inductive_seen = 0, false_seen = 0, false_initially_seen = 0;
    std::size_t invariant_index = 0;
    for (const InvarFixture& fixture : invar_fixtures) {
        ASSERT_NO_FATAL_FAILURE(load_bmc_model(fixture.model));
        NodeList_ptr symbols = SexpFsm_get_symbols_list(SEXP_FSM(bool_fsm()));
        for (const char* text : fixture.invariants) {
            std::string where = std::string(fixture.name) + ": " + text;
            node_ptr f = ltl_text(text);
            node_ptr p = bexp(f);
            int shortest = shortest_violation(f);
            bool is_inductive = inductive(f);
            ASSERT_FALSE(is_inductive && shortest >= 0) << where;
            inductive_seen += is_inductive;
            true_not_inductive_seen += !is_inductive && shortest < 0;
            false_seen += shortest > 0;
            false_initially_seen += shortest == 0;

            TraceOwner step;
            int classic = Bmc_induction_algorithm(env, be_fsm(), p, &step.trace, symbols);
            EXPECT_EQ(is_inductive ? 0 : 2, classic) << where;
            if (classic == 2) {
                ASSERT_NE(nullptr, step.trace) << where;
                EXPECT_STREQ("BMC Failed Induction", Trace_get_desc(step.trace));
                EXPECT_EQ(1, Trace_get_length(step.trace)) << where;
                int s0 = state_at(m, step.trace, Trace_first_iter(step.trace));
                ASSERT_GE(s0, 0) << where;
                if (!(m.initial[(size_t)s0] && !holds_in(f, s0))) {
                    // The failing step: a transition out of f.
                    mc_test::ReadPath read = replay(m, step.trace, where);
                    ASSERT_EQ(2u, read.states.size()) << where;
                    EXPECT_TRUE(holds_in(f, read.states[0])) << where;
                    EXPECT_FALSE(holds_in(f, read.states[1])) << where;
                }
            }

            // One setting of the extra step an invariant, taking turns; both on request.
            ++invariant_index;
            for (bool extra : {false, true}) {
                if (!test_support::sampled(invariant_index + (extra ? 1 : 0), 2)) {
                    continue;
                }
                std::string run = where + (extra ? " (extra step)" : "");
                TraceOwner counterexample;
                int result = Bmc_een_sorensson_algorithm_without_dump(env, be_fsm(), bool_fsm(), p,
                                                                      m.state_count() + 1, extra,
                                                                      &counterexample.trace);
                EXPECT_EQ(shortest < 0 ? 0 : 1, result) << run;
                if (result == 1) {
                    ASSERT_NE(nullptr, counterexample.trace) << run;
                    EXPECT_STREQ("BMC Counterexample", Trace_get_desc(counterexample.trace));
                    EXPECT_EQ(shortest, Trace_get_length(counterexample.trace)) << run;
                    mc_test::ReadPath read = replay(m, counterexample.trace, run);
                    ASSERT_FALSE(read.states.empty()) << run;
                    EXPECT_TRUE(m.initial[(size_t)read.states.front()]) << run;
                    EXPECT_FALSE(holds_in(f, read.states.back())) << run;
                }
                // A small bound decides less, never wrongly.
                TraceOwner small;
                int bounded = Bmc_een_sorensson_algorithm_without_dump(env, be_fsm(), bool_fsm(), p,
                                                                       1, extra, &small.trace);
                if (bounded == 0) {
                    EXPECT_LT(shortest, 0) << run;
                } else if (bounded == 1) {
                    EXPECT_TRUE(shortest == 0 || shortest == 1) << run;
                } else {
                    EXPECT_EQ(2, bounded) << run;
                    EXPECT_TRUE(shortest < 0 || shortest > 1) << run;
                }
            }
        }
    }
    EXPECT_GT(inductive_seen, 0);
    EXPECT_GT(true_not_inductive_seen, 0);
    EXPECT_GT(false_seen, 0);
    EXPECT_GT(false_initially_seen, 0);
}

const char* const kCountDown = "MODULE main\nVAR x : 0..3;\nASSIGN init(x) := 0;\n"
                               "  next(x) := case x = 0 : 0; TRUE : (x + 1) mod 4; esac;\n";

// x != 3 holds (x stays 0) but is not inductive (2 leads to 3): the induction fails with the
// failing step; temporal induction proves it at bound 3, or at bound 1 with the extra step, whose
// line bound 0 prints twice.
TEST_F(BmcInvarTest, CommandsPrintTheirVerdicts) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kCountDown));
    node_ptr f = ltl_text("x != 3");
    Prop_ptr classic = property(f, 105);
    std::string out =
        output_of([&] { EXPECT_EQ(0, Bmc_GenSolveInvar(env, classic, true, 0, nullptr)); });
    EXPECT_EQ(0u, out.find("-- cannot prove the invariant x != 3  is true or false : the "
                           "induction fails\n-- as demonstrated by the following execution "
                           "sequence\n"))
        << out;
    EXPECT_EQ(Prop_Unchecked, Prop_get_status(classic));
    Trace_ptr trace = trace_of(classic);
    ASSERT_NE(nullptr, trace);
    EXPECT_STREQ("BMC Failed Induction", Trace_get_desc(trace));
    EXPECT_EQ(1, Trace_get_length(trace));

    Prop_ptr plain = property(f, 105);
    EXPECT_EQ("-- no proof or counterexample found with bound 0\n"
              "-- no proof or counterexample found with bound 1\n"
              "-- no proof or counterexample found with bound 2\n"
              "-- invariant x != 3   is true\n",
              output_of([&] {
                  EXPECT_EQ(0, Bmc_GenSolveInvar_EenSorensson(env, plain, 10, 0, nullptr, false));
              }));
    EXPECT_EQ(Prop_True, Prop_get_status(plain));
    // A checked property is left alone.
    EXPECT_EQ(
        "", output_of([&] { Bmc_GenSolveInvar_EenSorensson(env, plain, 10, 0, nullptr, false); }));

    Prop_ptr extra = property(f, 105);
    EXPECT_EQ("-- no proof or counterexample found with bound 0\n"
              "-- no proof or counterexample found with bound 0\n"
              "-- no proof or counterexample found with bound 1\n"
              "-- invariant x != 3   is true\n",
              output_of([&] { Bmc_GenSolveInvar_EenSorensson(env, extra, 10, 0, nullptr, true); }));

    // Bound 0: the base holds, the step does not.
    Prop_ptr short_bound = property(f, 105);
    EXPECT_EQ(
        "-- no proof or counterexample found with bound 0\n"
        "-- cannot prove the invariant x != 3  is true or false.\n",
        output_of([&] { Bmc_GenSolveInvar_EenSorensson(env, short_bound, 0, 0, nullptr, false); }));
    EXPECT_EQ(Prop_Unchecked, Prop_get_status(short_bound));
    // A negative bound decides nothing.
    TraceOwner none;
    EXPECT_EQ(2, Bmc_een_sorensson_algorithm_without_dump(env, be_fsm(), bool_fsm(), bexp(f), -1,
                                                          false, &none.trace));

    // Inductive: proved by the classic command.
    Prop_ptr inductive_prop = property(ltl_text("x != 3 | x != 2"), 105);
    EXPECT_EQ("-- invariant (x != 3 | x != 2)   is true\n",
              output_of([&] { Bmc_GenSolveInvar(env, inductive_prop, true, 0, nullptr); }));
    EXPECT_EQ(Prop_True, Prop_get_status(inductive_prop));
}

// Violated in the initial state: the classic command cannot prove it, temporal induction finds
// it at bound 0 with a one-state trace.
TEST_F(BmcInvarTest, AViolationInTheInitialState) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kCountDown));
    Prop_ptr classic = property(ltl_text("x = 1"), 105);
    std::string out = output_of([&] { Bmc_GenSolveInvar(env, classic, true, 0, nullptr); });
    EXPECT_EQ(0u, out.find("-- cannot prove the invariant x = 1  is true or false : the induction "
                           "fails\n"))
        << out;
    EXPECT_EQ(Prop_Unchecked, Prop_get_status(classic));
    Prop_ptr temporal = property(ltl_text("x = 1"), 105);
    out = output_of([&] { Bmc_GenSolveInvar_EenSorensson(env, temporal, 5, 0, nullptr, false); });
    EXPECT_EQ(0u, out.find("-- invariant x = 1   is false\n-- as demonstrated by the following "
                           "execution sequence\n"))
        << out;
    EXPECT_EQ(Prop_False, Prop_get_status(temporal));
    ASSERT_NE(nullptr, trace_of(temporal));
    EXPECT_EQ(0, Trace_get_length(trace_of(temporal)));
}

// Without the solver every algorithm answers 3 after the message, and the commands leave the
// property unchecked.
TEST_F(BmcInvarTest, AMissingSolverIsAnError) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kCountDown));
    OptsHandler_unregister_option(opts, "sat_solver");
    ASSERT_TRUE(OptsHandler_register_generic_option(opts, "sat_solver", "NoSuchSolver", true));
    node_ptr f = ltl_text("x != 3");
    const std::string message = "Non-incremental sat solver 'NoSuchSolver' is not available.\n";
    TraceOwner trace;
    take_errors();
    EXPECT_EQ(3, Bmc_induction_algorithm(env, be_fsm(), bexp(f), &trace.trace, nullptr));
    EXPECT_EQ(message, take_errors());
    EXPECT_EQ(3, Bmc_een_sorensson_algorithm_without_dump(env, be_fsm(), bool_fsm(), bexp(f), 3,
                                                          true, &trace.trace));
    EXPECT_EQ(message, take_errors());
    EXPECT_EQ(nullptr, trace.trace);
    Prop_ptr prop = property(f, 105);
    EXPECT_EQ("", output_of([&] { EXPECT_EQ(1, Bmc_GenSolveInvar(env, prop, true, 0, nullptr)); }));
    EXPECT_EQ("", output_of([&] {
                  EXPECT_EQ(1, Bmc_GenSolveInvar_EenSorensson(env, prop, 3, 0, nullptr, false));
              }));
    EXPECT_EQ(message + message, take_errors());
    EXPECT_EQ(Prop_Unchecked, Prop_get_status(prop));
}

} // namespace
