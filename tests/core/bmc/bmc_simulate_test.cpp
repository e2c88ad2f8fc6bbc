// SAT simulation on the BE machine, judged by the explicit machine and replayed by the BDD and
// SAT executors: picking states (under constraints, from labels), k steps at once and step by
// step in deterministic and random mode with and without time shift, deadlocks, feasibility of
// next-state constraints against the successor check, and the interactive choice on scripted
// input.

#include "core/bmc/bmc_simulate.h"
#include "core/bmc/bmc_utils.h"
#include "core/trace/exec/BDDTraceExecutor.h"
#include "core/trace/exec/SATTraceExecutor.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "tests/core/bmc/bmc_env.h"
#include "tests/support/captured_file.h"

#include <cstring>

namespace bmc_simulate_test {

// Drives SAT simulation on small models and judges the traces it leaves. A test loads a model
// through the class, picks an initial state and simulates onward from it; the picked trace becomes
// the current simulation trace of the environment, which later calls read and extend, so their
// order matters. States are judged by the explicit machine where one is built, and whole traces by
// a BDD and a SAT executor. Messages are compared as drained text, so the streams are emptied
// before a call whose text is checked.
const char* const counter_model =
    "MODULE main\nVAR b : boolean; x : 0..3;\nIVAR i : boolean;\n"
    "ASSIGN init(x) := 0;\n  next(x) := case i : (x + 1) mod 4; TRUE : x; esac;\n"
    "  next(b) := case x = 3 : !b; TRUE : i; esac;\n";

// x counts up to 2 and then has no successor.
const char* const dead_end_model = "MODULE main\nVAR x : 0..3;\nASSIGN init(x) := 0;\n"
                                   "TRANS x < 2 & next(x) = x + 1\n";

// Holds the two trace executors of the loaded model and the scripted input. The executors are
// built on that model's machines and encodings, so each load replaces them.
class BmcSimulateTest : public BmcEnv {
protected:
    // The executors go first, before the base class takes down the environment whose machines and
    // encodings they were built with.
    void TearDown() override {
        for (auto e : executors) {
            BaseTraceExecutor_destroy(e);
        }
        BmcEnv::TearDown();
    }

public:
    // Without the explicit machine for models too large to enumerate.
    void load(const char* model, bool with_explicit = true) {
        // A second load in one test must not leave executors of the previous model behind. The
        // list is cleared before loading, so if a load fails and returns early, TearDown finds it
        // empty and destroys nothing twice.
        for (auto e : executors) {
            BaseTraceExecutor_destroy(e);
        }
        executors.clear();
        if (with_explicit) {
            ASSERT_NO_FATAL_FAILURE(load_bmc_model(model));
        } else {
            // This branch does not build m, so states_of and the direct uses of m are not
            // available after it; expect_replays still works. The BMC options are initialised here
            // by hand.
            ASSERT_NO_FATAL_FAILURE(load_library_model(model));
            Bmc_init_opt(env);
        }
        executors.push_back(
            BASE_TRACE_EXECUTOR(BDDCompleteTraceExecutor_create(model_fsm, bdd_enc)));
        executors.push_back(
            BASE_TRACE_EXECUTOR(SATCompleteTraceExecutor_create(be_fsm(), be_enc, bdd_enc)));
        // Starts each load without a current trace, which is the state that
        // OperationsWithoutATraceFail depends on.
        bmc_simulate_set_curr_sim_trace(env, nullptr, -1);
    }
    // The text may speak about the next state as well as the current one, as in "x < 3 & next(x) <
    // 3".
    be_ptr constraint(const char* text) {
        return Bmc_Utils_next_costraint_from_string(be_enc, bdd_enc, text, nullptr);
    }
    // Both executors accept the trace.
    void expect_replays(Trace_ptr trace, const std::string& where) {
        for (auto e : executors) {
            // No execution can report a negative count such as this, so a match with the trace
            // length also shows that the executor wrote its result.
            int steps = -7;
            EXPECT_TRUE(CompleteTraceExecutor_execute(COMPLETE_TRACE_EXECUTOR(e), trace, &steps))
                << where;
            EXPECT_EQ(Trace_get_length(trace), steps) << where;
        }
        // Drops whatever the executors printed, along with any text still pending from before. A
        // caller that wants to check its own output must take it before this call.
        take_output();
        take_errors();
    }
    // The explicit states of the trace's steps.
    std::vector<int> states_of(Trace_ptr trace) {
        // The result has one entry more than the trace length: four transitions give five states.
        // Callers check that an entry is not negative before using it as an index into m.states.
        std::vector<int> result;
        for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
             step = TraceIter_get_next(step)) {
            result.push_back(state_at(m, trace, step));
        }
        return result;
    }
    // Scripted input for the prompts.
    void script(const std::string& text) {
        // Kept in a member because the prompts read the file after this method has returned. It is
        // rewound because writing leaves the position at the end, where a reader would see end of
        // input at once.
        input = std::make_unique<test_support::CapturedFile>();
        std::fputs(text.c_str(), input->get());
        std::rewind(input->get());
        StreamMgr_set_input_stream(streams, input->get());
    }
    // Detaches the stream manager from the scripted file, which goes away with the test object.
    void end_script() { StreamMgr_set_input_stream(streams, stdin); }

    std::vector<BaseTraceExecutor_ptr> executors;
    std::unique_ptr<test_support::CapturedFile> input;
};

// Picks under a satisfiable constraint in deterministic and random mode, then under an impossible
// one, and finally from a label inside an existing trace.
TEST_F(BmcSimulateTest, PickedStatesAreInitialAndConstraintsAreMet) {
    ASSERT_NO_FATAL_FAILURE(load(counter_model));
    for (int mode : {0, 1}) {
        EXPECT_EQ(
            0, Bmc_Simulate_bmc_pick_state(env, nullptr, constraint("b"), 0, mode, false, false));
        Trace_ptr trace = bmc_simulate_get_curr_sim_trace(env);
        ASSERT_NE(nullptr, trace);
        // A picked trace is registered last in the trace manager and becomes its current trace, so
        // all three ways of asking must name the same one.
        EXPECT_EQ(TraceMgr_get_size(mgr()) - 1, bmc_simulate_get_curr_sim_trace_index(env));
        EXPECT_EQ(bmc_simulate_get_curr_sim_trace_index(env),
                  TraceMgr_get_current_trace_number(mgr()));
        EXPECT_STREQ("BMC Simulation", Trace_get_desc(trace));
        EXPECT_EQ(TRACE_TYPE_SIMULATION, Trace_get_type(trace));
        int s = states_of(trace)[0];
        ASSERT_GE(s, 0);
        EXPECT_TRUE(m.initial[(size_t)s]);
        EXPECT_TRUE(eval(expanded("b"), m.states[(size_t)s]).b);
        expect_replays(trace, "picked");
    }
    take_errors();
    // The model starts with x = 0, so x = 2 contradicts the initial states. The failed pick also
    // gives up the trace picked before: there is no current trace afterwards and its index is -1.
    EXPECT_EQ(1,
              Bmc_Simulate_bmc_pick_state(env, nullptr, constraint("x = 2"), 0, 0, false, false));
    EXPECT_EQ("No trace: constraint and initial state are inconsistent\n", take_errors());
    EXPECT_EQ(nullptr, bmc_simulate_get_curr_sim_trace(env));
    EXPECT_EQ(-1, bmc_simulate_get_curr_sim_trace_index(env));
    // From a label: the labelled trace up to the labelled state.
    ASSERT_EQ(0, Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, 0, 0, false, false));
    // Simulation needs a current trace, which the failed pick above took away; hence the new pick
    // before these three steps.
    ASSERT_EQ(0,
              Bmc_Simulate(env, be_fsm(), bdd_enc, Be_Truth(be_mgr()), false, 3, false, false, 0));
    int from = bmc_simulate_get_curr_sim_trace_index(env);
    EXPECT_EQ(0, Bmc_Simulate_bmc_pick_state(env, TraceLabel_create(nodes, from, 2), nullptr, 0, 0,
                                             false, false));
    Trace_ptr copy = bmc_simulate_get_curr_sim_trace(env);
    // The source has three transitions and the label names position 2, so the new trace has two.
    // It gets an index of its own, so the source is not cut short in place.
    EXPECT_EQ(2, Trace_get_length(copy));
    EXPECT_NE(from, bmc_simulate_get_curr_sim_trace_index(env));
}

// k steps at once and step by step, deterministic and random, with and without time shift:
// every step meets the constraint and the trace replays.
TEST_F(BmcSimulateTest, SimulatedTracesMeetTheirConstraintsAndReplay) {
    ASSERT_NO_FATAL_FAILURE(load(counter_model));
    node_ptr c = expanded("x < 3");
    for (int mode : {0, 1}) {
        for (bool shift : {false, true}) {
            for (bool stepwise : {false, true}) {
                std::string where = "mode " + std::to_string(mode) + (shift ? " shift" : "") +
                                    (stepwise ? " stepwise" : " at once");
                // A new pick for each combination: without it the steps would be added to the
                // trace of the previous one and the length would be 8 instead of 4.
                ASSERT_EQ(0,
                          Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, 0, 0, false, false));
                // Step by step without shift the constraint binds the next state too, so that no
                // step ends where the next cannot start.
                be_ptr be = constraint(stepwise && !shift ? "x < 3 & next(x) < 3" : "x < 3");
                // The two calls report differently: step-wise simulation returns the number of
                // iterations, 4 here, while simulation at once returns 0 for success.
                if (stepwise) {
                    EXPECT_EQ(4, Bmc_StepWiseSimulation(env, be_fsm(), bdd_enc, mgr(), 4, be, shift,
                                                        false, false, mode, false))
                        << where;
                } else {
                    EXPECT_EQ(
                        0, Bmc_Simulate(env, be_fsm(), bdd_enc, be, shift, 4, false, false, mode))
                        << where;
                }
                Trace_ptr trace = bmc_simulate_get_curr_sim_trace(env);
                EXPECT_EQ(4, Trace_get_length(trace)) << where;
                std::vector<int> states = states_of(trace);
                // With the time shift the constraint applies to the states that the steps lead to,
                // so the start state is exempt and the check begins at index 1.
                for (size_t t = shift ? 1 : 0; t < states.size(); ++t) {
                    ASSERT_GE(states[t], 0);
                    EXPECT_TRUE(eval(c, m.states[(size_t)states[t]]).b) << where << " step " << t;
                }
                expect_replays(trace, where);
            }
        }
    }
}

// The model has the single run x = 0, 1, 2, so at most two transitions are possible. The test
// moves along that run and expects a different report from each kind of simulation.
TEST_F(BmcSimulateTest, DeadlocksAreReported) {
    ASSERT_NO_FATAL_FAILURE(load(dead_end_model));
    ASSERT_EQ(0, Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, 0, 0, false, false));
    take_output();
    // All five steps are solved as one problem, so none is taken when the run is too short: the
    // trace keeps length 0, although two steps would have been possible. The call still returns 0
    // and reports on the output stream.
    EXPECT_EQ(0,
              Bmc_Simulate(env, be_fsm(), bdd_enc, Be_Truth(be_mgr()), false, 5, false, false, 0));
    EXPECT_EQ("The model deadlocks before requested length 5!\n", take_output());
    EXPECT_EQ(0, Trace_get_length(bmc_simulate_get_curr_sim_trace(env)));
    // One step from x = 1 leads to x = 2, which has no successor.
    ASSERT_EQ(0,
              Bmc_Simulate(env, be_fsm(), bdd_enc, Be_Truth(be_mgr()), false, 1, false, false, 0));
    take_output();
    take_errors();
    // Starting from x = 1, iteration 0 reaches x = 2 and iteration 1 finds no successor. The
    // result 2 counts the failed iteration too, while the step made before it stays in the trace:
    // one earlier transition plus this one gives length 2.
    EXPECT_EQ(2, Bmc_StepWiseSimulation(env, be_fsm(), bdd_enc, mgr(), 3, Be_Truth(be_mgr()), false,
                                        true, false, 0, false));
    EXPECT_EQ("The model reached a deadlock state: iteration 1.\n", take_errors());
    EXPECT_EQ("", take_output());
    EXPECT_EQ(2, Trace_get_length(bmc_simulate_get_curr_sim_trace(env)));
    // A request for zero steps is refused with -1. It writes no error text, since the comparison
    // at the end of the test would show it.
    EXPECT_EQ(-1, Bmc_StepWiseSimulation(env, be_fsm(), bdd_enc, mgr(), 0, Be_Truth(be_mgr()),
                                         false, true, false, 0, false));
    // A constraint that no step meets adds the hint.
    ASSERT_EQ(0, Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, 0, 0, false, false));
    // From x = 0 the only step leads to x = 1, so the shifted constraint x = 3 fails at iteration
    // 0 and the result is 1. The hint appears here and not above, where the constraint was plain
    // truth.
    EXPECT_EQ(1, Bmc_StepWiseSimulation(env, be_fsm(), bdd_enc, mgr(), 2, constraint("x = 3"), true,
                                        false, false, 0, false));
    EXPECT_EQ("The model reached a deadlock state: iteration 0.\n"
              "This might be due to the constraints that are too strong.\n",
              take_errors());
}

// After a load nothing has been picked, so the three operations fail with the same message,
// step-wise simulation with -1 and the other two with 1.
TEST_F(BmcSimulateTest, OperationsWithoutATraceFail) {
    ASSERT_NO_FATAL_FAILURE(load(counter_model));
    take_errors();
    EXPECT_EQ(1,
              Bmc_Simulate(env, be_fsm(), bdd_enc, Be_Truth(be_mgr()), false, 2, false, false, 0));
    EXPECT_EQ(-1, Bmc_StepWiseSimulation(env, be_fsm(), bdd_enc, mgr(), 2, Be_Truth(be_mgr()),
                                         false, false, false, 0, false));
    Olist_ptr texts = Olist_create();
    Olist_ptr bes = Olist_create();
    Olist_ptr exprs_list = Olist_create();
    // The three lists are empty: the missing trace is reported before constraints play a part.
    EXPECT_EQ(
        1, Bmc_Simulate_bmc_simulate_check_feasible_constraints(env, texts, bes, exprs_list, true));
    std::string line = "No simulation trace: pick a state first.\n";
    EXPECT_EQ(line + line + line, take_errors());
    Olist_destroy(texts);
    Olist_destroy(bes);
    Olist_destroy(exprs_list);
}

// From each state of a run, each next-state constraint is feasible exactly when some successor
// meets it.
TEST_F(BmcSimulateTest, FeasibilityEqualsTheSuccessorCheck) {
    // The expected string has one digit for each constraint, computed by trying all inputs and
    // successors of the current state in the explicit machine.
    ASSERT_NO_FATAL_FAILURE(load(counter_model));
    // From x = 0 with b false the digits are 111100: i decides whether x stays or moves to 1, and
    // next(b) equals i. A jump from 0 to 3 is never possible, and the last constraint needs b to
    // be true now. At x = 3 next(b) is !b instead, so the fourth one then depends on b.
    const std::vector<const char*> texts = {"next(x) = x", "next(x) = x + 1",     "next(x) = 0",
                                            "next(b) & i", "next(x) = 3 & x = 0", "b & !next(b)"};
    ASSERT_EQ(0, Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, 0, 1, false, false));
    for (int round = 0; round < 5; ++round) {
        Trace_ptr trace = bmc_simulate_get_curr_sim_trace(env);
        // Constraints are judged from the last state of the trace, which the simulation at the end
        // of each round moves on.
        int s = state_at(m, trace, Trace_last_iter(trace));
        ASSERT_GE(s, 0);
        Olist_ptr list = Olist_create();
        Olist_ptr bes = Olist_create();
        Olist_ptr parsed = Olist_create();
        for (const char* text : texts) {
            char* copy = (char*)MMalloc(std::strlen(text) + 1);
            std::strcpy(copy, text);
            Olist_append(list, copy);
        }
        take_output();
        ASSERT_EQ(
            0, Bmc_Simulate_bmc_simulate_check_feasible_constraints(env, list, bes, parsed, false));
        std::string expected;
        // The call fills parsed with the expressions it read from the texts. Evaluating those in
        // list order keeps the expected digits aligned with the printed ones.
        for (Oiter it = Olist_first(parsed); !Oiter_is_end(it); it = Oiter_next(it)) {
            node_ptr f = Compile_FlattenSexpExpandDefine(st, (node_ptr)Oiter_element(it), nullptr);
            bool feasible = false;
            for (int i = 0; i < m.input_count(); ++i) {
                for (int t : m.successors(s, i)) {
                    // One valuation holds the current state, the input and the successor together.
                    // Successor values are stored under the NEXT node of their variable, the form
                    // in which f refers to them, so current and next values of x do not collide.
                    std::map<node_ptr, bdd_enc_test::Value> values = m.states[(size_t)s];
                    values.insert(m.inputs[(size_t)i].begin(), m.inputs[(size_t)i].end());
                    for (const auto& entry : m.states[(size_t)t]) {
                        values[find(NEXT, entry.first)] = entry.second;
                    }
                    // One input and successor that meet the constraint are enough, so a later
                    // failure must not reset the result.
                    feasible = feasible || eval(f, values).b;
                }
            }
            expected += feasible ? "1" : "0";
        }
        EXPECT_EQ(expected + "\n", take_output()) << "round " << round;
        Olist_destroy(list);
        Olist_destroy(bes);
        Olist_destroy(parsed);
        // One random step moves to the state of the next round, so the constraints are tried from
        // up to five different states.
        ASSERT_EQ(
            0, Bmc_Simulate(env, be_fsm(), bdd_enc, Be_Truth(be_mgr()), false, 1, false, false, 1));
    }
    // The human-readable table, and a list without constraints.
    Olist_ptr list = Olist_create();
    Olist_ptr bes = Olist_create();
    Olist_ptr parsed = Olist_create();
    // Eleven characters and the terminator.
    char* text = (char*)MMalloc(12);
    std::strcpy(text, "next(x) = x");
    Olist_append(list, text);
    take_output();
    ASSERT_EQ(0,
              Bmc_Simulate_bmc_simulate_check_feasible_constraints(env, list, bes, parsed, true));
    // The row shows 1 whatever state the random steps have reached, because x can keep its value
    // from each state when i is false.
    EXPECT_EQ("#num\ttruth\tconstraint\n0\t1\tnext(x) = x\n\n", take_output());
    Olist_destroy(bes);
    Olist_destroy(parsed);
    // The result lists are made anew so that they do not carry the earlier entry. The list of
    // texts is passed again without being refilled, and the bare newline expected below stands for
    // a table with no rows.
    bes = Olist_create();
    parsed = Olist_create();
    for (bool human : {true, false}) {
        ASSERT_EQ(
            0, Bmc_Simulate_bmc_simulate_check_feasible_constraints(env, list, bes, parsed, human));
        EXPECT_EQ("\n", take_output());
    }
    // A text that is no next expression.
    char* bad = (char*)MMalloc(8);
    std::strcpy(bad, "x + + 1");
    Olist_append(list, bad);
    take_errors();
    // A text that cannot be parsed makes the call return 1, and the message quotes it so that the
    // user can tell which constraint was meant.
    EXPECT_EQ(1,
              Bmc_Simulate_bmc_simulate_check_feasible_constraints(env, list, bes, parsed, true));
    EXPECT_NE(std::string::npos,
              take_errors().find("In constraint: x + + 1\n"
                                 "Parsing error: expected a next expression.\n"));
    Olist_destroy(list);
    Olist_destroy(bes);
    Olist_destroy(parsed);
}

// The interactive choice reads the stream manager's input: a valid answer after an invalid one,
// the end of input (candidate 0), Return with a single candidate; in step-wise simulation the
// chosen next state extends the trace.
TEST_F(BmcSimulateTest, InteractiveChoiceOnScriptedInput) {
    // Mode 2 asks on the prompt. Each script line answers one question, so the number of lines has
    // to match the number of choices made.
    ASSERT_NO_FATAL_FAILURE(load(counter_model));
    set_shown_states_level(opts, 10);
    // Two initial states (b free): a wrong answer, then 1.
    script("7\n1\n");
    take_output();
    ASSERT_EQ(0, Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, 0, 2, true, false));
    std::string out = take_output();
    EXPECT_NE(std::string::npos, out.find("\n***************  AVAILABLE STATES  *************\n"))
        << out;
    EXPECT_NE(std::string::npos,
              out.find("\n================= State =================\n1) ------"));
    // The answer 7 lies outside 0 to 1, so the prompt appears twice before the second line, 1, is
    // accepted.
    EXPECT_NE(std::string::npos,
              out.find("\nChoose a state from the above (0-1): Choose a state from the above "
                       "(0-1): \nChosen state is: 1\n"))
        << out;
    Trace_ptr trace = bmc_simulate_get_curr_sim_trace(env);
    expect_replays(trace, "chosen initial state");
    // Closed input: candidate 0.
    script("");
    ASSERT_EQ(0, Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, 0, 2, true, false));
    EXPECT_NE(std::string::npos, take_output().find("\nChosen state is: 0\n"));
    // Step-wise, interactive: from x = 0 the next states (b, x) are reachable through inputs.
    script("1\n0\n");
    // Continues from the state picked on closed input. From x = 0 there are two successors, b true
    // with x = 1 through i, and b false with x = 0 through !i. x is at most 1 after the first
    // step, so the second step also has two candidates, and both script lines are used.
    EXPECT_EQ(2, Bmc_StepWiseSimulation(env, be_fsm(), bdd_enc, mgr(), 2, Be_Truth(be_mgr()), false,
                                        false, false, 2, true));
    out = take_output();
    EXPECT_NE(std::string::npos, out.find("\nThis state is reachable through:\n")) << out;
    trace = bmc_simulate_get_curr_sim_trace(env);
    EXPECT_EQ(2, Trace_get_length(trace));
    expect_replays(trace, "chosen steps");
    // One state shown: Return is asked for.
    set_shown_states_level(opts, 1);
    // The model still has two initial states, but the limit of 1 leaves one on offer. An empty
    // line is then the expected answer, not a number.
    script("\n");
    ASSERT_EQ(0, Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, 0, 2, true, false));
    EXPECT_NE(std::string::npos,
              take_output().find("\nThere's only one available state. Press Return to Proceed."
                                 "\nChosen state is: 0\n"));
    end_script();
}

// Changes only: the second candidate lists only what differs from the first.
TEST_F(BmcSimulateTest, ChangesOnlyListing) {
    ASSERT_NO_FATAL_FAILURE(load(counter_model));
    set_shown_states_level(opts, 10);
    script("0\n");
    take_output();
    // Compared with the interactive test the first flag is false, which switches from listing all
    // variables to listing changes.
    ASSERT_EQ(0, Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, 0, 2, false, false));
    std::string out = take_output();
    // Cuts the output at the heading of candidate 1, because candidate 0 is listed in full and
    // would contain x. Both initial states have x = 0 and differ in b, so b must appear in the
    // rest and x must not.
    size_t second = out.find("1) -------------------------\n");
    ASSERT_NE(std::string::npos, second) << out;
    std::string rest = out.substr(second);
    EXPECT_NE(std::string::npos, rest.find("   b = ")) << out;
    EXPECT_EQ(std::string::npos, rest.find("   x = ")) << out;
    end_script();
}

// Forty free Boolean variables: picking and simulating stay clean.
TEST_F(BmcSimulateTest, ManyFreeVariables) {
    // The model has 2 to the power of 40 states, far too many to enumerate, so it is loaded
    // without the explicit machine and the executors alone judge the result.
    std::string model = "MODULE main\nVAR ";
    for (int i = 0; i < 40; ++i) {
        model += "v" + std::to_string(i) + " : boolean; ";
    }
    model += "\n";
    ASSERT_NO_FATAL_FAILURE(load(model.c_str(), false));
    ASSERT_EQ(0, Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, 0, 1, false, false));
    EXPECT_EQ(0,
              Bmc_Simulate(env, be_fsm(), bdd_enc, Be_Truth(be_mgr()), false, 3, false, false, 1));
    // Extends the three steps made at once by two single ones, so the replay covers five
    // transitions produced by both kinds of simulation.
    EXPECT_EQ(2, Bmc_StepWiseSimulation(env, be_fsm(), bdd_enc, mgr(), 2, Be_Truth(be_mgr()), false,
                                        false, false, 1, false));
    expect_replays(bmc_simulate_get_curr_sim_trace(env), "forty variables");
}

} // namespace bmc_simulate_test
