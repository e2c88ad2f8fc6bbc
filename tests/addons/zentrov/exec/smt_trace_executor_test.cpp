// The SMT executors on small models, judged by the explicit machine and by the BDD executors:
// counterexamples of the BDD and the bounded checker replay; broken runs are rejected with the
// count of the steps before the break; partial traces are completed exactly when some run fits
// them, and every completion replays on the complete SMT and BDD executors.

#include "addons/src/addons/zentrov/bmc/zent_bmc_utils.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "addons/src/addons/zentrov/exec/SMTTraceExecutor.h"
#include "addons/src/addons/zentrov/zentrov.h"
#include "core/bmc/bmc_bmc.h"
#include "core/ltl/ltl.h"
#include "core/trace/exec/BDDTraceExecutor.h"
#include "tests/core/trace/exec/exec_models.h"

#include <random>

namespace smt_exec_test {

using exec_test::Model;
using exec_test::models;

// Each load() gives the test one encoder and four executors for the current model: a BDD one as an
// outside judge and three SMT ones that share enc. The members are rebuilt from scratch by every
// load(), so a test may loop over models, but pointers to executors taken before a load() are dead
// after it.
class SmtExecTest : public exec_test::ExecModelEnv {
protected:
    // The executors were made from the base environment's machine and BDD encoder, so they have to
    // go before the base class releases those.
    void TearDown() override {
        drop_executors();
        ExecModelEnv::TearDown();
    }

public:
    void load(const Model& model) {
        drop_executors();
        // Traces listed in unregistered belong to the fixture, not to a trace manager. They are
        // destroyed while their own model is still loaded, and the list is then cleared so that
        // none is destroyed twice.
        for (Trace_ptr trace : unregistered) {
            Trace_destroy(trace);
        }
        unregistered.clear();
        // The macro returns from load() when the model fails to load, which leaves the executors
        // null. That is why callers wrap load() in the same macro: a fatal failure in a helper
        // does not stop the test by itself.
        ASSERT_NO_FATAL_FAILURE(load_bmc_model(model.text));
        // Must come before the three SMT executors, which take it as an argument and keep working
        // on it in run() calls later on.
        enc = zent_bmc_new_encoder(bdd_enc);
        bdd_complete = COMPLETE_TRACE_EXECUTOR(BDDCompleteTraceExecutor_create(model_fsm, bdd_enc));
        smt_complete = COMPLETE_TRACE_EXECUTOR(SMTCompleteTraceExecutor_create(sexp_fsm(), enc));
        // The last argument chooses whether the executor restarts at a complete state: false for
        // the one the tests call "smt", true for "smt_r".
        smt_partial =
            PARTIAL_TRACE_EXECUTOR(SMTPartialTraceExecutor_create(sexp_fsm(), enc, false));
        smt_restart = PARTIAL_TRACE_EXECUTOR(SMTPartialTraceExecutor_create(sexp_fsm(), enc, true));
        // Verbosity 1 makes the executors announce their steps. The tests search the output for
        // lines such as "-- executing step 3 ... failed!", so with 0 here those checks would find
        // nothing.
        for (auto e : {BASE_TRACE_EXECUTOR(bdd_complete), BASE_TRACE_EXECUTOR(smt_complete),
                       BASE_TRACE_EXECUTOR(smt_partial), BASE_TRACE_EXECUTOR(smt_restart)}) {
            BaseTraceExecutor_set_verbosity(e, 1);
        }
    }
    // Works on a fixture that has loaded nothing and may be called twice in a row, because null
    // pointers are skipped and all members are reset. Both load() and TearDown() rely on this.
    void drop_executors() {
        for (auto e : {BASE_TRACE_EXECUTOR(bdd_complete), BASE_TRACE_EXECUTOR(smt_complete),
                       BASE_TRACE_EXECUTOR(smt_partial), BASE_TRACE_EXECUTOR(smt_restart)}) {
            if (e != nullptr) {
                BaseTraceExecutor_destroy(e);
            }
        }
        // The loop above ran over copies of the pointers, so the members have to be cleared here;
        // otherwise the next call would destroy the same executors again.
        bdd_complete = smt_complete = nullptr;
        smt_partial = smt_restart = nullptr;
        // The encoder goes last, since three of the executors destroyed above were built on it.
        if (enc != nullptr) {
            ZentEnc_destroy(enc);
            enc = nullptr;
        }
    }

    // Compared literally with the executor's output, spelling included, so a change to the wording
    // on either side has to be made on both. For steps = 2 the text ends in "succesfully(2 steps
    // performed).".
    static std::string completed_text(int steps) {
        return "-- Trace execution completed succesfully(" + std::to_string(steps) +
               " steps performed).\n";
    }
    // steps may be -1, which stands for a trace whose first state was already refused; 0 means
    // that the start was fine and the first step broke.
    static std::string failed_text(int steps) {
        return "-- Trace execution failed!(" + std::to_string(steps) + " steps performed).\n";
    }

    ZentEnc_ptr enc = nullptr;
    CompleteTraceExecutor_ptr bdd_complete = nullptr;
    CompleteTraceExecutor_ptr smt_complete = nullptr;
    PartialTraceExecutor_ptr smt_partial = nullptr;
    PartialTraceExecutor_ptr smt_restart = nullptr;
};

// Counterexamples of the BDD and the bounded checker for G !goal replay with "smt".
TEST_F(SmtExecTest, CounterexamplesOfBothCheckersReplay) {
    // Has to be on before the checks run, or the failed properties would have no counterexample
    // for trace_of() to return.
    set_counter_examples(opts);
    int replayed = 0;
    for (const Model& model : models) {
        ASSERT_NO_FATAL_FAILURE(load(model));
        for (const char* goal : model.goals) {
            // G !(goal) is false exactly when the goal can be reached, so its counterexample is a
            // path to the goal. The parentheses keep the negation over the whole goal: for a goal
            // "a | b", "!a | b" would be another property.
            node_ptr f = ltl_text(std::string("G !(") + goal + ")");
            // Two separate properties for one formula, so that each checker leaves its own result
            // and trace and neither sees the property as already decided.
            Prop_ptr by_bdd = property(f, 103);
            Prop_ptr by_bmc = property(f, 103);
            EXPECT_EQ("no error", error_of([&] { Ltl_CheckLtlSpec(env, by_bdd); }));
            EXPECT_EQ("no error", error_of([&] {
                          // The bounded check goes up to length 6. The trace is required below, so
                          // a goal added to the models must be reachable within that bound.
                          Bmc_GenSolveLtl(env, by_bmc, 6, BMC_ALL_LOOPBACKS, true, true, 0,
                                          nullptr);
                      }));
            for (Prop_ptr prop : {by_bdd, by_bmc}) {
                Trace_ptr trace = trace_of(prop);
                ASSERT_NE(nullptr, trace) << model.name << ": " << goal;
                // Throws away what the checkers printed, so that out holds the text of this replay
                // alone.
                take_output();
                Verdict v = run(smt_complete, trace);
                std::string out = take_output();
                EXPECT_TRUE(v.accepted) << model.name << ": " << goal << "\n" << out;
                // The length of a trace counts its transitions, not its states: a path over four
                // states has length 3 and is replayed in 3 steps.
                EXPECT_EQ(Trace_get_length(trace), v.steps);
                // Searching for "ok" and the summary as one string also shows that the last step
                // succeeded and that nothing was printed between the two.
                EXPECT_NE(std::string::npos, out.find("ok\n" + completed_text(v.steps))) << out;
                ++replayed;
            }
        }
    }
    // Keeps the test from passing with nothing replayed. Each goal gives two traces, so this needs
    // at least eight goals over all models.
    EXPECT_GE(replayed, 16);
}

// Random sequences of states and inputs, half of them disturbed: "smt" accepts exactly the runs
// and fails at the first impossible step k with k - 1 steps performed.
TEST_F(SmtExecTest, TracesAreAcceptedExactlyWhenTheyAreRuns) {
    // The fixed seed makes the sequence of draws the same in each run, so the counts demanded at
    // the end are stable for a given set of models.
    std::mt19937 rng(2026);
    int accepted = 0;
    int broken = 0;
    for (const Model& model : models) {
        ASSERT_NO_FATAL_FAILURE(load(model));
        for (int n = 0; n < 16; ++n) {
            std::vector<int> states;
            std::vector<int> inputs;
            // The number of steps runs through 1 to 4, for example 3 for n = 6. Traces without any
            // step have their own test below.
            random_run(rng, 1 + n % 4, states, inputs);
            // The drawn state may equal the old one or still fit the run, so an odd n does not
            // mean a broken trace. What is expected comes from valid_prefix() and not from n.
            if (n % 2 == 1) {
                size_t at = rng() % states.size();
                states[at] = (int)(rng() % (unsigned)m.state_count());
            }
            // The number of steps the machine can follow, or -1 when the first state is not
            // initial. With four states and an impossible last move it is 2, while a whole run
            // needs 4 - 1 = 3.
            int expected = valid_prefix(states, inputs);
            bool run_of_machine = expected == (int)states.size() - 1;
            Trace_ptr trace = trace_of_path(states, inputs);
            take_output();
            take_errors();
            Verdict v = run(smt_complete, trace);
            std::string out = take_output();
            std::string errors_text = take_errors();
            EXPECT_EQ(run_of_machine, v.accepted) << model.name << " trace " << n << "\n" << out;
            EXPECT_EQ(expected, v.steps) << model.name << " trace " << n;
            if (run_of_machine) {
                ++accepted;
                EXPECT_NE(std::string::npos, out.find(completed_text(expected))) << out;
            } else if (expected >= 0) {
                ++broken;
                // The step that fails is the one after the valid prefix: for expected = 2 the
                // output has to read "-- executing step 3 ... failed!" followed by the summary
                // with 2 steps performed.
                std::string announce =
                    "-- executing step " + std::to_string(expected + 1) + " ... failed!\n";
                EXPECT_NE(std::string::npos, out.find(announce + failed_text(expected))) << out;
            } else {
                // A bad start is found before any step is tried. No step line is printed, so the
                // whole output can be compared and not just searched.
                EXPECT_EQ("Error: starting state is not initial state\n", errors_text);
                EXPECT_EQ(failed_text(-1), out);
            }
        }
    }
    // Both kinds of trace have to turn up often enough, or the equivalence above would be tested
    // in one direction only.
    EXPECT_GT(accepted, 12);
    EXPECT_GT(broken, 5);
}

// Values removed from runs (and from disturbed runs that no run may fit): "smt" and "smt_r"
// complete exactly the traces the explorer can complete ("smt_r" never a single state); each
// completion keeps the given values and replays with the complete "smt" and "bdd".
TEST_F(SmtExecTest, PartialTracesAreCompletedExactlyWhenARunFits) {
    std::mt19937 rng(7);
    int completed_count = 0;
    int refused_count = 0;
    int restarts = 0;
    for (const Model& model : models) {
        ASSERT_NO_FATAL_FAILURE(load(model));
        for (int n = 0; n < 16; ++n) {
            std::vector<int> states;
            std::vector<int> inputs;
            // Here n % 4 is the number of steps, so every fourth trace is a single state, the case
            // in which the two partial executors differ.
            random_run(rng, n % 4, states, inputs);
            if (n % 3 == 2) {
                size_t at = rng() % states.size();
                states[at] = (int)(rng() % (unsigned)m.state_count());
            }
            // Every fourth trace keeps whole states, so that the restarting executor restarts.
            bool whole = n % 4 == 3;
            // The callback is asked whether a value stays in the trace. A whole trace answers yes
            // without drawing from rng; otherwise about one value in three is left out. As n % 4
            // == 3 also sets the length, the whole traces have three steps.
            Trace_ptr partial =
                trace_of_path(states, inputs, [&] { return whole || rng() % 3 != 0; });
            Trace_freeze(partial);
            // Worked out once by the explicit search, without any solver, so it can judge both
            // executors.
            bool fits_a_run = completable(partial);
            for (PartialTraceExecutor_ptr executor : {smt_partial, smt_restart}) {
                // A number no executor reports. If the call did not write the step count, the
                // comparison with the trace length would fail.
                int steps = -7;
                take_output();
                Trace_ptr result =
                    PartialTraceExecutor_execute(executor, partial, model_symbols(), &steps);
                std::string out = take_output();
                take_errors();
                bool restart = executor == smt_restart;
                // The restarting executor refuses a trace of one state even if that state is a
                // fine start, so a refusal is expected there in spite of fits_a_run.
                bool expected = fits_a_run && !(restart && states.size() == 1);
                std::string where = std::string(model.name) + " trace " + std::to_string(n) +
                                    (restart ? " smt_r" : " smt");
                EXPECT_EQ(expected, result != nullptr) << where << "\n" << out;
                // A refusal is fully checked here. The rest of the body reads the completed trace
                // and must not be reached with null.
                if (result == nullptr) {
                    EXPECT_NE(std::string::npos, out.find("-- Trace could not be completed.\n"))
                        << where;
                    ++refused_count;
                    continue;
                }
                keep_trace(result);
                ++completed_count;
                // The two executors spell the word differently, so the expected text depends on
                // which one ran.
                EXPECT_NE(std::string::npos,
                          out.find(restart ? "-- Trace was succesfully completed.\n"
                                           : "-- Trace was successfully completed.\n"))
                    << where;
                EXPECT_EQ(TRACE_TYPE_EXECUTION, Trace_get_type(result));
                EXPECT_STREQ("SMT Execution", Trace_get_desc(result));
                EXPECT_EQ(Trace_get_length(partial), Trace_get_length(result)) << where;
                EXPECT_EQ(Trace_get_length(partial), steps) << where;
                EXPECT_TRUE(keeps_values(partial, result)) << where;
                // The replay shows that the values filled in make a real run. The BDD executor
                // matters most here, since it does not share the SMT encoding that produced them.
                for (CompleteTraceExecutor_ptr check : {smt_complete, bdd_complete}) {
                    EXPECT_TRUE(run(check, result).accepted) << where << "\n" << take_output();
                }
                // With whole states given, each state found is complete and the restart has to be
                // announced. Traces with holes may or may not restart, so nothing is demanded of
                // them.
                if (whole && restart && states.size() > 1) {
                    EXPECT_NE(std::string::npos,
                              out.find("ok\n-- complete state found, performing restart.\n"))
                        << where;
                    ++restarts;
                }
                take_output();
                take_errors();
            }
        }
    }
    // Completions, refusals and restarts all have to occur, so that a change of the models or the
    // seed cannot quietly empty one of the branches.
    EXPECT_GT(completed_count, 30);
    EXPECT_GT(refused_count, 5);
    EXPECT_GT(restarts, 2);
}

// One initial state without transitions, and a first state that is not initial.
TEST_F(SmtExecTest, SingleStatesAndBadStarts) {
    ASSERT_NO_FATAL_FAILURE(load(models[0]));
    int initial = 0;
    // This search and the next have no upper bound. They need a first model that has both an
    // initial and a non-initial state.
    while (!m.initial[(size_t)initial]) {
        ++initial;
    }
    int non_initial = 0;
    while (m.initial[(size_t)non_initial]) {
        ++non_initial;
    }
    // There is one input per state, the input of the step into it. No step leads into the first
    // state, so its 0 is a mere filler.
    Trace_ptr single = trace_of_path({initial}, {0});
    take_output();
    take_errors();
    Verdict v = run(smt_complete, single);
    EXPECT_TRUE(v.accepted);
    // Zero steps with acceptance: a lone initial state is a run. The refused start further down
    // gives -1 instead.
    EXPECT_EQ(0, v.steps);
    EXPECT_EQ("Warning: trace has no transitions.\n", take_errors());
    EXPECT_EQ(completed_text(0), take_output());

    int steps = -7;
    Trace_ptr one = PartialTraceExecutor_execute(smt_partial, single, model_symbols(), &steps);
    ASSERT_NE(nullptr, one);
    keep_trace(one);
    EXPECT_EQ(0, steps);
    EXPECT_EQ(0, Trace_get_length(one));
    EXPECT_TRUE(keeps_values(single, one));
    EXPECT_EQ("Warning: trace has no transitions.\n", take_errors());
    EXPECT_EQ("-- Trace was successfully completed.\n", take_output());
    // The same trace that smt_partial has just completed is refused here, but the start itself was
    // in order, so the step count is 0 and not -1.
    EXPECT_EQ(nullptr, PartialTraceExecutor_execute(smt_restart, single, model_symbols(), &steps));
    EXPECT_EQ(0, steps);
    EXPECT_EQ("Warning: trace has no transitions.\n", take_errors());
    EXPECT_EQ("-- Trace could not be completed.\n", take_output());

    Trace_ptr bad = trace_of_path({non_initial, initial}, {0, 0});
    v = run(smt_complete, bad);
    EXPECT_FALSE(v.accepted);
    EXPECT_EQ(-1, v.steps);
    EXPECT_EQ("Error: starting state is not initial state\n", take_errors());
    EXPECT_EQ(failed_text(-1), take_output());
    for (PartialTraceExecutor_ptr executor : {smt_partial, smt_restart}) {
        // Reset for each executor, so that the -1 below must have been written by this call.
        steps = -7;
        EXPECT_EQ(nullptr, PartialTraceExecutor_execute(executor, bad, model_symbols(), &steps));
        EXPECT_EQ(-1, steps);
        EXPECT_EQ("Error: starting state is not initial state\n", take_errors());
        EXPECT_EQ("-- Trace could not be completed.\n", take_output());
    }

    // Without verbosity the steps are not announced.
    BaseTraceExecutor_set_verbosity(BASE_TRACE_EXECUTOR(smt_complete), 0);
    std::mt19937 rng(3);
    std::vector<int> states;
    std::vector<int> inputs;
    random_run(rng, 2, states, inputs);
    v = run(smt_complete, trace_of_path(states, inputs));
    EXPECT_TRUE(v.accepted);
    // Compared as a whole: the two steps leave no line of their own, just the summary, which does
    // not depend on the verbosity.
    EXPECT_EQ(completed_text(2), take_output());

    // A partial trace is refused by the complete executor.
    Trace_ptr holes = trace_of_path(states, inputs, [] { return false; });
    // Missing values raise an error instead of giving a negative verdict, so the call is wrapped
    // in error_of() and no Verdict is read.
    EXPECT_NE(std::string::npos, error_of([&] { run(smt_complete, holes); })
                                     .find("This executor does not support partial traces."));
}

// The go command's record registers the three executors with their descriptions.
TEST_F(SmtExecTest, RegisteredUnderTheirNames) {
    ASSERT_NO_FATAL_FAILURE(load(models[0]));
    // Registration is handed nothing but env, so the options and the encoding have to be in place
    // there first. The fixture's own enc plays no part in this test.
    Zentrov_init_opt(env);
    Zent_init_zent_encoding(env);
    // The entry is filled in and then called through the record, so the test takes the indirect
    // route and not a direct call.
    EntryPoints_zentrov().Zentrov_register_executors = Zentrov_register_executors;
    EntryPoints_zentrov().Zentrov_register_executors(env);
    EXPECT_STREQ("SMT complete trace execution",
                 TraceMgr_get_complete_trace_executor_desc(mgr(), "smt"));
    EXPECT_STREQ("SMT partial trace execution (no restart)",
                 TraceMgr_get_partial_trace_executor_desc(mgr(), "smt"));
    EXPECT_STREQ("SMT partial trace execution (restart)",
                 TraceMgr_get_partial_trace_executor_desc(mgr(), "smt_r"));
    std::mt19937 rng(5);
    std::vector<int> states;
    std::vector<int> inputs;
    random_run(rng, 3, states, inputs);
    Trace_ptr trace = trace_of_path(states, inputs);
    // The step count is optional: null is passed where just the verdict matters.
    EXPECT_TRUE(CompleteTraceExecutor_execute(
        TraceMgr_get_complete_trace_executor(mgr(), "smt"), trace, nullptr));
    take_output();
    // The manager's executors go before the encoder they use.
    TracePkg_init(env);
    Zent_quit_encodings(env);
}

} // namespace smt_exec_test
