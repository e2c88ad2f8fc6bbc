// BDD simulation judged by the explicit machine and replayed by the BDD and SAT executors:
// picking states, deterministic and random walks with constraints, deadlocks, the numbering of
// transition sets, constraints read from text, and the interactive choice on scripted input,
// its end of input and an interrupt while it waits.

#include "core/simulate/SimulateState.h"
#include "core/simulate/SimulateTransSet.h"
#include "core/simulate/simulate.h"
#include "core/simulate/simulate_pkg.h"
#include "core/trace/exec/BDDTraceExecutor.h"
#include "core/trace/exec/SATTraceExecutor.h"
#include "core/utils/stream_mgr.h"
#include "tests/core/bmc/bmc_env.h"
#include "tests/support/captured_file.h"

#include <csignal>
#include <sys/time.h>

namespace simulate_test {

// While i is true x counts modulo 4, otherwise it stays. b flips where x = 3 and copies i
// elsewhere. b has no initial value, so there are two initial states, both with x = 0.
const char* const counter_model =
    "MODULE main\nVAR b : boolean; x : 0..3;\nIVAR i : boolean;\n"
    "ASSIGN init(x) := 0;\n  next(x) := case i : (x + 1) mod 4; TRUE : x; esac;\n"
    "  next(b) := case x = 3 : !b; TRUE : i; esac;\n";

// Ten initial states, each with one next state.
const char* const ten_model = "MODULE main\nVAR x : 0..9;\nASSIGN next(x) := x;\n";

// From s = 0 the next state s = 1 is reached through two inputs, s = 2 through one.
const char* const inputs_model = "MODULE main\nVAR s : 0..2;\nIVAR a : 0..2;\n"
                                 "INIT s = 0\n"
                                 "TRANS s = 0 -> (next(s) = 1 & a < 2 | next(s) = 2 & a = 2)\n"
                                 "TRANS s != 0 -> next(s) = s\n";

// The walk goes 0, 1, 2 and stops there: the transition relation demands x < 2, so 2 has no
// successor.
const char* const dead_end_model = "MODULE main\nVAR x : 0..3;\nASSIGN init(x) := 0;\n"
                                   "TRANS x < 2 & next(x) = x + 1\n";

// Moves on by one character after each hit, so overlapping occurrences count: aa is found twice in
// aaa.
size_t count_of(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// Holds the two executors, one working on BDDs and one on SAT, that replay each finished walk,
// plus the scripted input file. Both executors belong to the currently loaded model and change
// with it.
class SimulateTest : public BmcEnv {
protected:
    void TearDown() override {
        for (auto e : executors) {
            BaseTraceExecutor_destroy(e);
        }
        // The scripted file is a member and closes only when the fixture is destroyed, so the
        // stream manager is pointed back at stdin first.
        StreamMgr_set_input_stream(streams, stdin);
        BmcEnv::TearDown();
    }

public:
    // Without the explicit machine for models too large to enumerate.
    void load(const char* model, bool with_explicit = true) {
        // A test may load a second model. The executors refer to the machine and encodings of the
        // earlier one, so they go before anything is replaced, and the simulation package is
        // closed as well.
        for (auto e : executors) {
            BaseTraceExecutor_destroy(e);
        }
        executors.clear();
        Simulate_Pkg_quit(env);
        if (with_explicit) {
            ASSERT_NO_FATAL_FAILURE(load_bmc_model(model));
        } else {
            ASSERT_NO_FATAL_FAILURE(load_library_model(model));
            // The SAT executor created below needs the Boolean machine and encoding, so bounded
            // model checking is set up here by hand on the path without an explicit machine.
            Bmc_init_opt(env);
        }
        executors.push_back(
            BASE_TRACE_EXECUTOR(BDDCompleteTraceExecutor_create(model_fsm, bdd_enc)));
        executors.push_back(
            BASE_TRACE_EXECUTOR(SATCompleteTraceExecutor_create(be_fsm(), be_enc, bdd_enc)));
    }
    // Returns null when the text is refused, with the reason on the error stream; otherwise the
    // caller owns the BDD and must free it. The flags admit next() and input variables.
    bdd_ptr constraint(const char* text, bool nexts = false, bool inputs = false) {
        return simulate_get_constraints_from_string(env, text, bdd_enc, nexts, inputs);
    }
    Trace_ptr current() {
        return TraceMgr_get_trace_at_index(mgr(), TraceMgr_get_current_trace_number(mgr()));
    }
    // Replays the trace from its first state in both executors. Each must accept it and report as
    // many steps as the trace is long.
    void expect_replays(Trace_ptr trace, const std::string& where) {
        for (auto e : executors) {
            // An impossible count, so an executor that never writes the number fails the
            // comparison.
            int steps = -7;
            EXPECT_TRUE(CompleteTraceExecutor_execute(COMPLETE_TRACE_EXECUTOR(e), trace, &steps))
                << where;
            EXPECT_EQ(Trace_get_length(trace), steps) << where;
        }
        // Discards what the replays printed, so that a later exact comparison sees only the text
        // of the call it tests.
        take_output();
        take_errors();
    }
    // Each line of the text answers one prompt, and running out of text acts as the end of input.
    void script(const std::string& text) {
        input = std::make_unique<test_support::CapturedFile>();
        std::fputs(text.c_str(), input->get());
        // Writing left the position at the end of the file; without the rewind the first prompt
        // would find nothing to read.
        std::rewind(input->get());
        StreamMgr_set_input_stream(streams, input->get());
    }
    // Reads the simulation state from the environment on each call, so it reflects the latest pick
    // or walk.
    TraceLabel sim_label() {
        return SimulateState_get_trace_label(
            (SimulateState_ptr)BrannocEnv_get_value(env, ENV_SIMULATE_STATE));
    }

    std::vector<BaseTraceExecutor_ptr> executors;
    std::unique_ptr<test_support::CapturedFile> input;
};

TEST_F(SimulateTest, WalksMeetTheirConstraintsAndReplay) {
    ASSERT_NO_FATAL_FAILURE(load(counter_model));
    node_ptr c = expanded("x < 3");
    // Mode 0 is the deterministic walk and 1 the random one; mode 2, used further down, asks the
    // user.
    for (int mode : {0, 1}) {
        for (bool shift : {false, true}) {
            std::string where = "mode " + std::to_string(mode) + (shift ? " shift" : "");
            ASSERT_EQ(0, Simulate_pick_state(env, nullptr, mode, false, false, nullptr));
            // With shift the text describes the state being entered, so x < 3 is enough. Without
            // it the constraint is read over a whole transition, and the state entered has to be
            // named with next().
            bdd_ptr cb = constraint(shift ? "x < 3" : "x < 3 & next(x) < 3", true, false);
            ASSERT_NE(nullptr, cb);
            // Drops the text of the pick, because the output of the walk is compared as a whole.
            take_output();
            EXPECT_EQ(0, Simulate_simulate(env, shift, mode, 5, false, false, false, cb));
            bdd_free(dd, cb);
            std::string out = take_output();
            // Trace numbers count from 0 inside the program but from 1 in printed text, so trace 0
            // is announced as 1.1.
            int number = TraceMgr_get_current_trace_number(mgr());
            EXPECT_EQ("********  Simulation Starting From State " + std::to_string(number + 1) +
                          ".1   ********\n",
                      out);
            Trace_ptr trace = current();
            EXPECT_EQ(5, Trace_get_length(trace)) << where;
            EXPECT_STREQ("Simulation Trace", Trace_get_desc(trace));
            int t = 0;
            for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
                 step = TraceIter_get_next(step), ++t) {
                // Finds the step among the enumerated states of the explicit machine; a negative
                // index means the walk left the states the model has.
                int s = state_at(m, trace, step);
                ASSERT_GE(s, 0);
                // Step 0 was picked before the constraint came into play, so only the states
                // entered by the walk are checked.
                if (t > 0) {
                    EXPECT_TRUE(eval(c, m.states[(size_t)s]).b) << where << " step " << t;
                }
            }
            expect_replays(trace, where);
            EXPECT_EQ(number, TraceLabel_get_trace(sim_label()));
            // Label states count from 0 as well: after five steps the last state is number 5, the
            // sixth in the trace.
            EXPECT_EQ(5, TraceLabel_get_state(sim_label()));
        }
    }
}

TEST_F(SimulateTest, PickingReportsEmptySetsAndLabels) {
    ASSERT_NO_FATAL_FAILURE(load(counter_model));
    // The model starts with x = 0, so this constraint leaves no initial state to pick.
    bdd_ptr none = constraint("x = 2");
    take_errors();
    EXPECT_EQ(1, Simulate_pick_state(env, nullptr, 0, false, false, none));
    EXPECT_EQ("The set of initial states is EMPTY. No state can be chosen.\n"
              "No trace: constraint and initial state are inconsistent\n",
              take_errors());
    bdd_free(dd, none);
    ASSERT_EQ(0, Simulate_pick_state(env, nullptr, 0, false, false, nullptr));
    ASSERT_EQ(0, Simulate_simulate(env, false, 0, 3, false, false, false, nullptr));
    int number = TraceMgr_get_current_trace_number(mgr());
    // A label names a state of the trace; the copy is registered and becomes current.
    int trace_no = -7;
    // Text labels count from 1, so with number 0 the text 1.2 names the second state of trace 0.
    std::string text = std::to_string(number + 1) + ".2";
    EXPECT_NE(nullptr, Simulate_get_new_trace_no_from_label(env, mgr(), text.c_str(), &trace_no));
    // The same figure with another meaning: here it is the zero-based index of the newly
    // registered copy, not the printed number of the source trace.
    EXPECT_EQ(number + 1, trace_no);
    // The copy ends at the named state, so naming the second state leaves a trace of one step.
    EXPECT_EQ(1, Trace_get_length(current()));
    EXPECT_EQ(nullptr, Simulate_get_new_trace_no_from_label(env, mgr(), "99.1", &trace_no));
    // A label that names no trace overwrites the number with -1, so the value from the earlier
    // success cannot linger.
    EXPECT_EQ(-1, trace_no);
    EXPECT_EQ("Label \"99.1\" is invalid\n", take_errors());
    take_output();
    // Built directly, a label counts from 0: state 2 here is the third state, printed as .3. Going
    // to it makes a new trace that ends there and becomes the current one.
    EXPECT_EQ(0, Simulate_goto_state(env, TraceLabel_create(nodes, number, 2)));
    std::string out = take_output();
    EXPECT_EQ(0u, out.find("The current state for new trace is:\n-> State " +
                           std::to_string(TraceMgr_get_size(mgr())) + ".3 <-\n"))
        << out;
    EXPECT_EQ(0, Simulate_print_current_state(env, true));
    EXPECT_EQ("Current state is " + std::to_string(TraceMgr_get_size(mgr())) + ".3\n",
              take_output());
    // Walks on from the state just reached. The replay starts at the beginning, so it also covers
    // the copied part of the trace.
    ASSERT_EQ(0, Simulate_simulate(env, false, 1, 2, false, false, false, nullptr));
    expect_replays(current(), "after goto");
}

TEST_F(SimulateTest, DeadlocksStopTheWalk) {
    ASSERT_NO_FATAL_FAILURE(load(dead_end_model));
    ASSERT_EQ(0, Simulate_pick_state(env, nullptr, 0, false, false, nullptr));
    // Five steps are asked for but only 0 to 1 and 1 to 2 exist. The call still returns 0 and
    // keeps the two steps it could take.
    ASSERT_EQ(0, Simulate_simulate(env, false, 0, 5, false, false, false, nullptr));
    take_errors();
    EXPECT_EQ(2, Trace_get_length(current()));
    EXPECT_EQ(2, TraceLabel_get_state(sim_label()));
    // Started in the dead end, the walk stops at its first step. It still returns 0, and neither
    // the trace nor the label changes.
    ASSERT_EQ(0, Simulate_simulate(env, false, 0, 5, false, false, false, nullptr));
    EXPECT_EQ("No future state exists: trace not built.\nSimulation stopped at step 1.\n",
              take_errors());
    EXPECT_EQ(2, Trace_get_length(current()));
    EXPECT_EQ(2, TraceLabel_get_state(sim_label()));
}

TEST_F(SimulateTest, OperationsWithoutAStateFail) {
    ASSERT_NO_FATAL_FAILURE(load(counter_model));
    take_errors();
    // The model is loaded but no state is picked. All three entry points refuse with the same
    // line, so the error text is that line three times over.
    EXPECT_EQ(1, Simulate_simulate(env, false, 0, 2, false, false, false, nullptr));
    EXPECT_EQ(1, Simulate_print_current_state(env, false));
    EXPECT_EQ(nullptr, Simulate_MultipleSteps(env, model_fsm, nullptr, false, 0, 2, false));
    std::string line = "No simulation trace: pick a state first.\n";
    EXPECT_EQ(line + line + line, take_errors());
}

TEST_F(SimulateTest, ConstraintsFromText) {
    ASSERT_NO_FATAL_FAILURE(load(counter_model));
    // Reading a constraint from text must leave the configured input file as it was; the check at
    // the end of each case confirms it after successes and failures alike.
    set_input_file(opts, "model.smv");
    struct Case {
        const char* text;
        bool nexts;
        bool inputs;
        const char* error; // null: a constraint
    };
    // The same text appears with and without its flag, so a refusal comes from the flag and not
    // from the expression. A syntax error gives the same message as a forbidden next().
    const Case cases[] = {
        {"x = 1", false, false, nullptr},
        {"x = 1 & i", false, false, "Parsing error: constraints cannot contain input variables.\n"},
        {"x = 1 & i", false, true, nullptr},
        {"next(x) = 1", false, false,
         "Parsing error: constraints must be \"simple expressions\".\n"},
        {"next(x) = 1", true, false, nullptr},
        {"x = = 1", false, false, "Parsing error: constraints must be \"simple expressions\".\n"},
    };
    for (const Case& c : cases) {
        take_errors();
        bdd_ptr f = constraint(c.text, c.nexts, c.inputs);
        std::string errors = take_errors();
        // On an accepted text the collected errors serve only as the failure message. A refused
        // one must give null and contain the expected line, among whatever else was printed.
        if (c.error == nullptr) {
            EXPECT_NE(nullptr, f) << c.text << ": " << errors;
        } else {
            EXPECT_EQ(nullptr, f) << c.text;
            EXPECT_NE(std::string::npos, errors.find(c.error)) << c.text << ": " << errors;
        }
        if (f != nullptr) {
            bdd_free(dd, f);
        }
        EXPECT_STREQ("model.smv", get_input_file(opts)) << c.text;
    }
}

// Two inputs to the first next state and one to the second: numbers 0, 1 and 2.
TEST_F(SimulateTest, TransitionSetNumbering) {
    ASSERT_NO_FATAL_FAILURE(load(inputs_model));
    bdd_ptr from = constraint("s = 0");
    // From s = 0 the machine reaches s = 1 and s = 2, whichever input it takes.
    bdd_ptr image = BddFsm_get_forward_image(model_fsm, from);
    // Three values need two bits, which have four patterns. The mask leaves one pattern for each
    // value, so the count below is exactly 2.
    bdd_ptr next = BddEnc_apply_state_frozen_vars_mask_bdd(bdd_enc, image);
    bdd_free(dd, image);
    EXPECT_EQ(2.0, BddEnc_count_states_of_bdd(bdd_enc, next));
    // The last argument is the number of next states, which must agree with the BDD passed before
    // it; the empty set further down passes 0.
    SimulateTransSet_ptr set = SimulateTransSet_create(model_fsm, bdd_enc, from, next, 2);
    EXPECT_EQ(2, SimulateTransSet_get_next_state_num(set));
    take_output();
    // Printing returns the highest number shown rather than the count. Three transitions are
    // numbered 0 to 2, so one is added here; for an empty set it returns -1.
    EXPECT_EQ(3, SimulateTransSet_print(set, false, StreamMgr_get_output_ostream(streams)) + 1);
    std::string out = take_output();
    EXPECT_EQ(0u, out.find("\n***************  AVAILABLE STATES  *************\n")) << out;
    for (const char* line : {"0) ----", "1) ----", "2) ----", "This state is reachable through:"}) {
        EXPECT_NE(std::string::npos, out.find(line)) << out;
    }
    bdd_ptr s1 = constraint("s = 1");
    bdd_ptr s2 = constraint("s = 2");
    // The expected states get the same mask as the candidates. Equal functions in one BDD manager
    // are the same node, so plain pointer comparison then works.
    for (bdd_ptr* f : {&s1, &s2}) {
        bdd_ptr masked = BddEnc_apply_state_frozen_vars_mask_bdd(bdd_enc, *f);
        bdd_free(dd, *f);
        *f = masked;
    }
    // The inputs of one state take consecutive numbers.
    std::vector<bdd_ptr> states;
    for (int index = 0; index < 3; ++index) {
        bdd_ptr state = nullptr;
        bdd_ptr input = nullptr;
        // Hands out references to both BDDs, which the test frees at once. The vector keeps the
        // state pointers only to compare them with s1 and s2, which hold references of their own.
        SimulateTransSet_get_state_input_at(set, index, &state, &input);
        EXPECT_NE(nullptr, input) << index;
        states.push_back(state);
        bdd_free(dd, state);
        if (input != nullptr) {
            bdd_free(dd, input);
        }
    }
    // State 1 owns two of the three numbers and they are consecutive, so the order is s1, s1, s2
    // or s2, s1, s1. The middle number is state 1 in both, and the next line accepts either order.
    EXPECT_EQ(s1, states[1]);
    EXPECT_TRUE(states[0] == s2 ? states[2] == s1 : states[0] == s1 && states[2] == s2);
    SimulateTransSet_destroy(set);
    set = SimulateTransSet_create(model_fsm, bdd_enc, from, bdd_false(dd), 0);
    EXPECT_EQ(-1, SimulateTransSet_print(set, false, StreamMgr_get_output_ostream(streams)));
    EXPECT_EQ("\n*******  THERE ARE NO AVAILABLE STATES  *******\n", take_output());
    SimulateTransSet_destroy(set);
    for (bdd_ptr f : {from, next, s1, s2}) {
        bdd_free(dd, f);
    }
}

// With shown_states at 3, ten candidates are announced once and the "> " prompt narrows them;
// an input constraint is refused; the choice then reads a number.
TEST_F(SimulateTest, InteractiveChoiceOnScriptedInput) {
    ASSERT_NO_FATAL_FAILURE(load(ten_model));
    set_shown_states_level(opts, 3);
    // The first line matches no state and the second does not parse, so both are asked again. The
    // third keeps the values 0, 1 and 7, which fits the limit of 3. The last line picks number 2.
    script("x > 9\nx = = 1\nx < 2 | x = 7\n2\n");
    take_output();
    take_errors();
    ASSERT_EQ(0, Simulate_pick_state(env, nullptr, 2, true, false, nullptr));
    std::string out = take_output();
    std::string errors = take_errors();
    EXPECT_EQ(0u, out.find("Too many (1e+01) future states to visualize. Please specify further "
                           "constraints: \n> > > "))
        << out;
    // The announcement appears once although the prompt returned twice.
    EXPECT_EQ(1u, count_of(out, "Too many"));
    EXPECT_NE(std::string::npos,
              errors.find("Entered constraints are equivalent to the empty set. Try again.\n"))
        << errors;
    EXPECT_NE(std::string::npos, errors.find("Try again\n")) << errors;
    EXPECT_NE(std::string::npos, out.find("\nChoose a state from the above (0-2): ")) << out;
    EXPECT_NE(std::string::npos, out.find("\nChosen state is: 2\n")) << out;
    int s = state_at(m, current(), Trace_first_iter(current()));
    // Which of the values 0, 1 and 7 carries number 2 is left open, so only membership in the
    // narrowed set is checked.
    EXPECT_TRUE(eval(expanded("x < 2 | x = 7"), m.states[(size_t)s]).b);
    // Input variables are refused at the prompt.
    ASSERT_NO_FATAL_FAILURE(load(inputs_model));
    ASSERT_EQ(0, Simulate_pick_state(env, nullptr, 0, false, false, nullptr));
    // Two next states exceed a limit of 1 and bring up the constraint prompt.
    set_shown_states_level(opts, 1);
    // The input constraint is refused, s = 2 leaves a single candidate with a single input, and
    // the empty line is the Return that confirms it.
    script("a = 1\ns = 2\n\n");
    take_errors();
    ASSERT_EQ(0, Simulate_simulate(env, false, 2, 1, true, false, false, nullptr));
    EXPECT_NE(std::string::npos,
              take_errors().find("Parsing error: constraints cannot contain input variables.\n"));
    out = take_output();
    EXPECT_NE(std::string::npos,
              out.find("\nThere's only one available state. Press Return to Proceed."
                       "\nChosen state is: 0\n"))
        << out;
    s = state_at(m, current(), Trace_last_iter(current()));
    EXPECT_TRUE(eval(expanded("s = 2"), m.states[(size_t)s]).b);
    expect_replays(current(), "interactive");
}

// The end of input ends every prompt: the constraint prompt as an interrupt (no state), the
// choice with candidate 0.
TEST_F(SimulateTest, ClosedInputEndsThePrompts) {
    ASSERT_NO_FATAL_FAILURE(load(ten_model));
    set_shown_states_level(opts, 3);
    // Ten states exceed the limit of 3, so the constraint prompt is the first to read and meets
    // the end of input. The pick fails and returns 1.
    script("");
    take_errors();
    EXPECT_EQ(1, Simulate_pick_state(env, nullptr, 2, true, false, nullptr));
    EXPECT_EQ("Chosen state is the EMPTY set. No state has been chosen.\n"
              "No trace: initial state is inconsistent\n",
              take_errors());
    // With a limit of 10 all the states fit and the constraint prompt is skipped, so the end of
    // input is met at the numbered choice instead.
    set_shown_states_level(opts, 10);
    script("");
    take_output();
    ASSERT_EQ(0, Simulate_pick_state(env, nullptr, 2, true, false, nullptr));
    EXPECT_NE(std::string::npos, take_output().find("\nChosen state is: 0\n"));
}

// Runs on the timer's SIGALRM and turns it into SIGINT, so the interrupt arrives while the test
// itself is blocked in the read.
void send_interrupt(int) {
    raise(SIGINT);
}

int previous_calls = 0;
void previous_handler(int) {
    ++previous_calls;
}

// An interrupt while the choice waits ends it without a state; the previous handler is back.
TEST_F(SimulateTest, InterruptEndsTheChoice) {
    ASSERT_NO_FATAL_FAILURE(load(ten_model));
    set_shown_states_level(opts, 10);
    // Installed before the choice starts, so there is a known handler for it to put back; the one
    // in force before the test is saved for the end.
    struct sigaction mine = {};
    mine.sa_handler = previous_handler;
    sigemptyset(&mine.sa_mask);
    struct sigaction saved = {};
    ASSERT_EQ(0, sigaction(SIGINT, &mine, &saved));
    // A pipe that never delivers: the read waits until the interrupt.
    int fds[2];
    // The test keeps the write end open. Closing it would give the reader an end of input, and the
    // choice would finish with candidate 0 instead of waiting.
    ASSERT_EQ(0, pipe(fds));
    // The stream takes over the read descriptor, so fclose closes it later; the write end needs
    // its own close.
    FILE* reader = fdopen(fds[0], "r");
    StreamMgr_set_input_stream(streams, reader);
    struct sigaction alarm_action = {};
    alarm_action.sa_handler = send_interrupt;
    sigemptyset(&alarm_action.sa_mask);
    struct sigaction saved_alarm = {};
    sigaction(SIGALRM, &alarm_action, &saved_alarm);
    struct itimerval timer = {};
    // Fires once after 0.2 seconds. The interval stays zero from the initialiser, so the timer
    // does not repeat.
    timer.it_value.tv_usec = 200000;
    setitimer(ITIMER_REAL, &timer, nullptr);
    take_errors();
    EXPECT_EQ(1, Simulate_pick_state(env, nullptr, 2, true, false, nullptr));
    EXPECT_EQ("Chosen state is the EMPTY set. No state has been chosen.\n"
              "No trace: initial state is inconsistent\n",
              take_errors());
    sigaction(SIGALRM, &saved_alarm, nullptr);
    // The stream manager must let go of the pipe's reader before it is closed.
    StreamMgr_set_input_stream(streams, stdin);
    std::fclose(reader);
    close(fds[1]);
    // raise returns only after the handler has run, so the counter can be read on the next line.
    // Exactly 1 means that the old handler is back and that the interrupt during the choice did
    // not reach it.
    raise(SIGINT);
    EXPECT_EQ(1, previous_calls);
    sigaction(SIGINT, &saved, nullptr);
}

// Forty free Boolean variables: deterministic and random walks, and an interactive choice whose
// count no int holds, ended by the end of input.
TEST_F(SimulateTest, ManyFreeVariables) {
    // Forty free Booleans give 2 to the power 40 states, about 1.1e12. That is too many to
    // enumerate, so the model is loaded without the explicit machine.
    std::string model = "MODULE main\nVAR ";
    for (int i = 0; i < 40; ++i) {
        model += "v" + std::to_string(i) + " : boolean; ";
    }
    model += "\n";
    ASSERT_NO_FATAL_FAILURE(load(model.c_str(), false));
    for (int mode : {0, 1}) {
        ASSERT_EQ(0, Simulate_pick_state(env, nullptr, mode, false, false, nullptr));
        ASSERT_EQ(0, Simulate_simulate(env, false, mode, 3, false, false, false, nullptr));
        expect_replays(current(), "forty variables");
    }
    // With so many candidates the constraint prompt comes first and finds the end of input, so no
    // state is chosen. The walk still returns 0 and only reports that it found no future state.
    script("");
    take_errors();
    ASSERT_EQ(0, Simulate_simulate(env, false, 2, 1, false, false, false, nullptr));
    EXPECT_NE(std::string::npos, take_errors().find("Can't find a future state."));
}

} // namespace simulate_test

namespace simulate_test {

// A next state reached through more inputs than an int counts is refused with a library error,
// and the interrupt handler in place before the choice is back.
TEST_F(SimulateTest, InputsBeyondAnIntAreRefused) {
    // s never changes, so there is one next state, reached through each combination of 32 Boolean
    // inputs. That makes 4294967296 combinations, above the 2147483647 that a 32-bit int can hold.
    std::string model = "MODULE main\nVAR s : boolean;\nIVAR ";
    for (int i = 0; i < 32; ++i) {
        model += "i" + std::to_string(i) + " : boolean; ";
    }
    model += "\nASSIGN init(s) := FALSE; next(s) := s;\n";
    ASSERT_NO_FATAL_FAILURE(load(model.c_str(), false));
    ASSERT_EQ(0, Simulate_pick_state(env, nullptr, 0, false, false, nullptr));
    struct sigaction before = {};
    // A null new action only reads the current handler without changing it.
    sigaction(SIGINT, nullptr, &before);
    script("0\n");
    // The error leaves the simulation call part way through; error_of catches it and hands back
    // its text.
    std::string errors =
        error_of([&] { Simulate_simulate(env, false, 2, 1, false, false, false, nullptr); });
    EXPECT_NE(std::string::npos, errors.find("Too many inputs to be enumerated")) << errors;
    struct sigaction after = {};
    sigaction(SIGINT, nullptr, &after);
    // The choice installs its own interrupt handler, so the old one has to be restored on the way
    // out through an error as well as on a normal return.
    EXPECT_EQ(before.sa_handler, after.sa_handler);
}

} // namespace simulate_test
