// The BDD and SAT executors on small models, judged by the explicit machine: counterexamples of
// both checkers and random runs replay; broken runs are rejected with the count of the steps
// before the break; random traces are accepted exactly when they are runs; partial traces are
// completed exactly when some run fits them, the completion keeping every given value.

#include "core/bmc/bmc_bmc.h"
#include "core/bmc/bmc_trace_executors.h"
#include "core/ltl/ltl.h"
#include "core/trace/exec/BDDTraceExecutor.h"
#include "core/trace/exec/SATTraceExecutor.h"
#include "tests/core/trace/exec/exec_models.h"

#include <random>

namespace model_exec_test {

using exec_test::Model;
using exec_test::models;

// The fixture holds five executors over the model loaded last: a BDD and a SAT one for complete
// traces, and a BDD and two SAT ones for partial traces. They are built from the machine and
// encodings of that model, so load() replaces them together with it. The tests then take runs from
// the explicit machine m and compare its verdict with that of the executors.
class ModelExecTest : public exec_test::ExecModelEnv {
protected:
    void TearDown() override {
        // The executors refer to the machine and encodings of the base fixture, so they go before
        // its own teardown.
        drop_executors();
        ExecModelEnv::TearDown();
    }

public:
    // Swaps the model between iterations of a test. The order matters: executors, then traces,
    // then the model they both refer to. Tests call it inside ASSERT_NO_FATAL_FAILURE, because a
    // failed assertion in here leaves this function but not the test.
    void load(const Model& model) {
        drop_executors();
        // The test's own traces go before the model they are over.
        for (Trace_ptr trace : unregistered) {
            Trace_destroy(trace);
        }
        // The pointers are dangling after the loop, so the list must not be walked again.
        unregistered.clear();
        ASSERT_NO_FATAL_FAILURE(load_bmc_model(model.text));
        bdd_complete = COMPLETE_TRACE_EXECUTOR(BDDCompleteTraceExecutor_create(model_fsm, bdd_enc));
        bdd_partial = PARTIAL_TRACE_EXECUTOR(BDDPartialTraceExecutor_create(model_fsm, bdd_enc));
        sat_complete =
            COMPLETE_TRACE_EXECUTOR(SATCompleteTraceExecutor_create(be_fsm(), be_enc, bdd_enc));
        // The last argument chooses between the two SAT partial executors: false completes the
        // trace without restarts, true restarts at complete states. They are registered as "sat"
        // and "sat_r".
        sat_partial = PARTIAL_TRACE_EXECUTOR(
            SATPartialTraceExecutor_create(be_fsm(), be_enc, bdd_enc, false));
        sat_restart =
            PARTIAL_TRACE_EXECUTOR(SATPartialTraceExecutor_create(be_fsm(), be_enc, bdd_enc, true));
        for (auto e : {BASE_TRACE_EXECUTOR(bdd_complete), BASE_TRACE_EXECUTOR(sat_complete),
                       BASE_TRACE_EXECUTOR(bdd_partial), BASE_TRACE_EXECUTOR(sat_partial),
                       BASE_TRACE_EXECUTOR(sat_restart)}) {
            BaseTraceExecutor_set_verbosity(e, 1);
        }
    }
    // Runs before the first load, between models and at teardown. Null pointers are skipped, and
    // all five are reset afterwards, so a second call in a row destroys nothing twice.
    void drop_executors() {
        for (auto e : {BASE_TRACE_EXECUTOR(bdd_complete), BASE_TRACE_EXECUTOR(sat_complete),
                       BASE_TRACE_EXECUTOR(bdd_partial), BASE_TRACE_EXECUTOR(sat_partial),
                       BASE_TRACE_EXECUTOR(sat_restart)}) {
            if (e != nullptr) {
                BaseTraceExecutor_destroy(e);
            }
        }
        bdd_complete = sat_complete = nullptr;
        bdd_partial = sat_partial = sat_restart = nullptr;
    }

    // The fixture owns these. They are null until load() has built them and again after
    // drop_executors().
    CompleteTraceExecutor_ptr bdd_complete = nullptr;
    CompleteTraceExecutor_ptr sat_complete = nullptr;
    PartialTraceExecutor_ptr bdd_partial = nullptr;
    PartialTraceExecutor_ptr sat_partial = nullptr;
    PartialTraceExecutor_ptr sat_restart = nullptr;
};

// Counterexamples of the BDD and the bounded checker for G !goal replay on both executors.
TEST_F(ModelExecTest, CounterexamplesOfBothCheckersReplay) {
    // The replay below needs the traces that the checkers attach to failed properties, so
    // counterexamples are switched on before either checker runs.
    set_counter_examples(opts);
    int replayed = 0;
    for (const Model& model : models) {
        ASSERT_NO_FATAL_FAILURE(load(model));
        for (const char* goal : model.goals) {
            // The parentheses matter: for b & x = 3 the formula is G !(b & x = 3), whereas without
            // them the negation would cover b alone.
            node_ptr f = ltl_text(std::string("G !(") + goal + ")");
            // Two properties over the same formula, so that each checker leaves its result and
            // trace on its own one.
            Prop_ptr by_bdd = property(f, 103);
            Prop_ptr by_bmc = property(f, 103);
            EXPECT_EQ("no error", error_of([&] { Ltl_CheckLtlSpec(env, by_bdd); }));
            EXPECT_EQ("no error", error_of([&] {
                          // The bound of 6 has to cover a shortest run to the goal. In the
                          // counter, b & x = 3 takes three transitions with i true: x goes 0, 1,
                          // 2, 3, and b takes the value of i on the last one because x was not yet
                          // 3.
                          Bmc_GenSolveLtl(env, by_bmc, 6, BMC_ALL_LOOPBACKS, true, true, 0,
                                          nullptr);
                      }));
            for (Prop_ptr prop : {by_bdd, by_bmc}) {
                Trace_ptr trace = trace_of(prop);
                ASSERT_NE(nullptr, trace) << model.name << ": " << goal;
                for (CompleteTraceExecutor_ptr executor : {bdd_complete, sat_complete}) {
                    // Earlier output is thrown away, so the text searched below comes from this
                    // run alone.
                    take_output();
                    Verdict v = run(executor, trace);
                    std::string out = take_output();
                    EXPECT_TRUE(v.accepted) << model.name << ": " << goal << "\n" << out;
                    // An accepted trace has had all its transitions executed, so the count is the
                    // trace's length, which leaves out the first state.
                    EXPECT_EQ(Trace_get_length(trace), v.steps);
                    EXPECT_NE(std::string::npos,
                              out.find("Trace " + std::to_string(Trace_get_id(trace)) +
                                       " execution completed successfully.\n" +
                                       std::to_string(v.steps) + " steps performed.\n"))
                        << out;
                    ++replayed;
                }
            }
        }
    }
    // Nine goals, two checkers and two executors make 36 replays. The bound fails if the loops
    // quietly cover much less.
    EXPECT_GE(replayed, 30);
}

// A transition that the machine does not take fails at its step with the count of the steps
// before it; a first state that is not initial gives -1 and the starting-state line.
TEST_F(ModelExecTest, BrokenRunsAreRejected) {
    // A fixed seed gives the same sequence of draws on each run of the test.
    std::mt19937 rng(84);
    for (const Model& model : models) {
        ASSERT_NO_FATAL_FAILURE(load(model));
        for (int n = 0; n < 6; ++n) {
            std::vector<int> states;
            std::vector<int> inputs;
            random_run(rng, 4, states, inputs);
            // Random runs may end early at a dead end. Those with fewer than two transitions are
            // left out.
            if (states.size() < 3) {
                continue;
            }
            // The position lies between 1 and the last index, so the first state stays initial and
            // it is a transition that breaks. With five states it is one of 1 to 4.
            size_t at = 1 + rng() % (states.size() - 1);
            std::vector<int> broken = states;
            std::vector<int> bad;
            // Collects the states that the machine cannot move to from the state before the break
            // under the input given there. If each state is a successor, this position cannot be
            // broken and the run is skipped.
            for (int s = 0; s < m.state_count(); ++s) {
                std::vector<int> next = m.successors(states[at - 1], inputs[at]);
                if (std::find(next.begin(), next.end(), s) == next.end()) {
                    bad.push_back(s);
                }
            }
            if (bad.empty()) {
                continue;
            }
            broken[at] = bad[rng() % bad.size()];
            Trace_ptr trace = trace_of_path(broken, inputs);
            // The steps before the break are untouched, so this is at - 1: a run broken at index 3
            // still has 2 good transitions. What follows the break has no influence on the count.
            int expected = valid_prefix(broken, inputs);
            for (CompleteTraceExecutor_ptr executor : {bdd_complete, sat_complete}) {
                take_output();
                Verdict v = run(executor, trace);
                std::string out = take_output();
                EXPECT_FALSE(v.accepted) << model.name;
                EXPECT_EQ(expected, v.steps) << model.name;
                EXPECT_NE(std::string::npos, out.find("failed!\nTrace execution failed!\n")) << out;
            }
        }
        // The search stops at the first state that is not initial. Each model must have one, since
        // the result is used as a state index right below.
        int non_initial = -1;
        for (int s = 0; s < m.state_count() && non_initial < 0; ++s) {
            if (!m.initial[(size_t)s]) {
                non_initial = s;
            }
        }
        // One state is enough here, as the start is judged without any transition. The exact
        // comparison of the error text also shows that the warning about missing transitions is
        // not printed for a bad start.
        Trace_ptr trace = trace_of_path({non_initial}, {0});
        take_errors();
        Verdict bdd = run(bdd_complete, trace);
        // The BDD and SAT messages differ in the final full stop, so each executor's errors are
        // taken separately and compared in full.
        EXPECT_EQ("Error: starting state is not initial state.\n", take_errors());
        Verdict sat = run(sat_complete, trace);
        EXPECT_EQ("Error: starting state is not initial state\n", take_errors());
        EXPECT_FALSE(bdd.accepted);
        EXPECT_FALSE(sat.accepted);
        EXPECT_EQ(-1, bdd.steps);
        EXPECT_EQ(-1, sat.steps);
        // The output was not taken between the two runs, so it holds the failure line of both.
        EXPECT_EQ("Trace execution failed!\nTrace execution failed!\n", take_output());
    }
}

// Random sequences of states and inputs: both executors accept exactly the runs and count the
// transitions before the first that fails.
TEST_F(ModelExecTest, RandomTracesAgreeWithTheTransitionCheck) {
    std::mt19937 rng(2026);
    int accepted = 0;
    for (const Model& model : models) {
        ASSERT_NO_FATAL_FAILURE(load(model));
        for (int n = 0; n < 30; ++n) {
            std::vector<int> states;
            std::vector<int> inputs;
            // The length goes from 1 to 4 transitions with n, and can come out shorter at a dead
            // end.
            random_run(rng, 1 + n % 4, states, inputs);
            // Half of them disturbed at random.
            if (n % 2 == 1) {
                // The new state may equal the old one or still give a run, so a disturbed trace is
                // not assumed to be broken; valid_prefix() decides.
                size_t at = rng() % states.size();
                states[at] = (int)(rng() % (unsigned)m.state_count());
            }
            int expected = valid_prefix(states, inputs);
            // Four states form a run when all 3 transitions hold. A first state that is not
            // initial gives -1, which never matches, because there is at least one state.
            bool run_of_machine = expected == (int)states.size() - 1;
            Trace_ptr trace = trace_of_path(states, inputs);
            for (CompleteTraceExecutor_ptr executor : {bdd_complete, sat_complete}) {
                Verdict v = run(executor, trace);
                EXPECT_EQ(run_of_machine, v.accepted) << model.name << " trace " << n;
                EXPECT_EQ(expected, v.steps) << model.name << " trace " << n;
                accepted += v.accepted ? 1 : 0;
            }
            // Messages are not examined in this test; they are drained so that they do not pile up
            // over the traces.
            take_output();
            take_errors();
        }
    }
    // Half of the 150 traces are undisturbed runs and each goes through two executors, so
    // agreement with the machine gives at least 150 acceptances. The bound keeps the test from
    // passing on rejections alone.
    EXPECT_GT(accepted, 40);
}

// Values removed from runs (and from disturbed runs that no run may fit): every partial executor
// completes exactly the traces that the explorer can complete ("sat_r" never a single state);
// each completion is complete, keeps the given values, has the input's length and replays.
TEST_F(ModelExecTest, PartialTracesAreCompletedExactlyWhenARunFits) {
    std::mt19937 rng(7);
    int completed_count = 0;
    int refused_count = 0;
    for (const Model& model : models) {
        ASSERT_NO_FATAL_FAILURE(load(model));
        for (int n = 0; n < 16; ++n) {
            std::vector<int> states;
            std::vector<int> inputs;
            random_run(rng, n % 4, states, inputs);
            // This holds for n = 2, 5, 8, 11 and 14. The changed state may contradict its
            // neighbours, but dropped values can make the trace completable again.
            if (n % 3 == 2) {
                size_t at = rng() % states.size();
                states[at] = (int)(rng() % (unsigned)m.state_count());
            }
            // Every fourth trace keeps whole states, so that the restarting executor restarts.
            bool whole = n % 4 == 0;
            // Unless the trace is kept whole, each value is dropped with a chance of about one in
            // three, independently of the others.
            Trace_ptr partial =
                trace_of_path(states, inputs, [&] { return whole || rng() % 3 != 0; });
            // Frozen: no step is a loopback unless marked, whatever values are missing.
            Trace_freeze(partial);
            // The verdict is taken from the partial trace itself and not from the states it was
            // built from: with values missing, a different run may fit. All three executors are
            // measured against this one answer.
            bool fits_a_run = completable(partial);
            for (PartialTraceExecutor_ptr executor : {bdd_partial, sat_partial, sat_restart}) {
                int steps = -7;
                take_output();
                Trace_ptr result =
                    PartialTraceExecutor_execute(executor, partial, model_symbols(), &steps);
                std::string out = take_output();
                take_errors();
                // The restarting executor refuses a trace of one state even when that state is
                // initial, so its expected result differs there.
                bool expected = fits_a_run && !(executor == sat_restart && states.size() == 1);
                std::string where = std::string(model.name) + " trace " + std::to_string(n) +
                                    (executor == bdd_partial   ? " bdd"
                                     : executor == sat_partial ? " sat"
                                                               : " sat_r");
                EXPECT_EQ(expected, result != nullptr) << where << "\n" << out;
                // A refusal has no trace to examine, so only its message is checked before moving
                // on to the next executor.
                if (result == nullptr) {
                    EXPECT_NE(std::string::npos, out.find("-- Trace could not be completed.\n"))
                        << where;
                    ++refused_count;
                    continue;
                }
                keep_trace(result);
                ++completed_count;
                EXPECT_NE(std::string::npos, out.find("-- Trace was successfully completed.\n"));
                // This comparison catches surplus steps, which keeps_values() does not look for.
                EXPECT_EQ(Trace_get_length(partial), Trace_get_length(result)) << where;
                EXPECT_EQ(Trace_get_length(partial), steps) << where;
                EXPECT_TRUE(complete_over_vars(result)) << where;
                EXPECT_TRUE(keeps_values(partial, result)) << where;
                // Each completion is replayed by both engines, so a wrong BDD completion must also
                // get past the SAT executor, and the other way round.
                for (CompleteTraceExecutor_ptr check : {bdd_complete, sat_complete}) {
                    EXPECT_TRUE(run(check, result).accepted) << where;
                }
                if (whole && executor == sat_restart && states.size() > 2) {
                    EXPECT_NE(std::string::npos,
                              out.find("-- complete state found, performing restart.\n"))
                        << where;
                }
                take_output();
            }
        }
    }
    // Five models, sixteen traces and three executors make 240 attempts, each counted as completed
    // or refused. The bounds make sure that both outcomes really occur.
    EXPECT_GT(completed_count, 40);
    EXPECT_GT(refused_count, 5);
}

// The messages of the edge cases: one initial state without transitions, a first step that
// contradicts the initial states for the partial executors.
TEST_F(ModelExecTest, SingleStatesAndBadStarts) {
    ASSERT_NO_FATAL_FAILURE(load(models[0]));
    int initial = 0;
    // Ends at the first initial state; the counter has some, namely those with x = 0.
    while (!m.initial[(size_t)initial]) {
        ++initial;
    }
    Trace_ptr single = trace_of_path({initial}, {0});
    for (CompleteTraceExecutor_ptr executor : {bdd_complete, sat_complete}) {
        take_output();
        take_errors();
        Verdict v = run(executor, single);
        EXPECT_TRUE(v.accepted);
        // Zero steps together with acceptance is the normal result for a lone initial state; -1 is
        // kept for a bad start.
        EXPECT_EQ(0, v.steps);
        EXPECT_EQ("Warning: trace has no transitions.\n", take_errors());
        EXPECT_EQ("Trace " + std::to_string(Trace_get_id(single)) +
                      " execution completed successfully.\n0 steps performed.\n",
                  take_output());
    }
    int steps = -7;
    // The restarting executor returns no trace for a single state. The step count is 0 and not -1,
    // since the state itself is a proper start.
    Trace_ptr none = PartialTraceExecutor_execute(sat_restart, single, model_symbols(), &steps);
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(0, steps);
    EXPECT_EQ("-- Trace could not be completed.\n", take_output());
    int non_initial = 0;
    while (m.initial[(size_t)non_initial]) {
        ++non_initial;
    }
    // The second state is initial, so the fault lies in the first one, and the executors must not
    // search for a start further on.
    Trace_ptr bad = trace_of_path({non_initial, initial}, {0, 0});
    for (PartialTraceExecutor_ptr executor : {bdd_partial, sat_partial, sat_restart}) {
        take_errors();
        EXPECT_EQ(nullptr, PartialTraceExecutor_execute(executor, bad, model_symbols(), &steps));
        EXPECT_EQ(-1, steps);
        // Here too the BDD message ends in a full stop, while both SAT executors print it without
        // one.
        EXPECT_EQ(executor == bdd_partial ? "Error: starting state is not initial state.\n"
                                          : "Error: starting state is not initial state\n",
                  take_errors());
        EXPECT_EQ("-- Trace could not be completed.\n", take_output());
    }
}

// The registration functions list the executors with their descriptions.
TEST_F(ModelExecTest, RegisteredUnderTheirNames) {
    ASSERT_NO_FATAL_FAILURE(load(models[0]));
    // These calls register executors of their own with the trace manager, apart from the five that
    // load() has built.
    Trace_register_bdd_executors(env, model_fsm, bdd_enc);
    Bmc_register_trace_executors(env, be_fsm(), be_enc, bdd_enc);
    // Complete and partial executors are looked up separately, so "bdd" and "sat" each name one of
    // either kind, while the restarting variant has a name of its own.
    EXPECT_STREQ("BDD complete trace execution",
                 TraceMgr_get_complete_trace_executor_desc(mgr(), "bdd"));
    EXPECT_STREQ("BDD partial trace execution",
                 TraceMgr_get_partial_trace_executor_desc(mgr(), "bdd"));
    EXPECT_STREQ("SAT complete trace execution",
                 TraceMgr_get_complete_trace_executor_desc(mgr(), "sat"));
    EXPECT_STREQ("SAT partial trace execution (no restart)",
                 TraceMgr_get_partial_trace_executor_desc(mgr(), "sat"));
    EXPECT_STREQ("SAT partial trace execution (restart)",
                 TraceMgr_get_partial_trace_executor_desc(mgr(), "sat_r"));
    // The entry point table must lead to the same function that was called directly above.
    EXPECT_EQ(&Trace_register_bdd_executors, EntryPoints_trace().Trace_register_bdd_executors);
}

} // namespace model_exec_test
