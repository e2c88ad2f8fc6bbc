// The executor bases: their streams, the checks derived executors share, and running a trace or
// a partial trace through an executor.

#include "tests/core/trace/trace_env.h"

#include "core/trace/eval/trace_eval.h"
#include "core/trace/exec/BaseTraceExecutor_private.h"
#include "quarl/mm.h"
#include "tests/support/captured_file.h"

#include <string>
#include <vector>

namespace {

// A partial executor that completes a trace by copying it, or fails.
struct CopyingExecutor {
    // The base has to stay the first member, because pointers to this struct and to its base are
    // cast into each other.
    PartialTraceExecutor base;
    bool succeed;
    // Points at a field of the fixture, so a test can still read the language after the executor
    // has passed to the trace manager.
    NodeList_ptr* language_seen;
};

// Stands in for a real completion: it notes the language it was given and reports the trace's
// length as the steps done. The result is a new trace or null, which lets a test drive both
// outcomes of the calling code.
Trace_ptr copying_execute(const PartialTraceExecutor_ptr self, const Trace_ptr trace,
                          const NodeList_ptr language, int* steps) {
    auto copier = (CopyingExecutor*)self;
    *copier->language_seen = language;
    // Callers may pass null when they do not want the count.
    if (steps != nullptr) {
        *steps = Trace_get_length(trace);
    }
    return copier->succeed ? Trace_copy(trace, nullptr, false) : nullptr;
}

// A complete executor that counts its runs.
struct CountingExecutor {
    // First member for the same reason as in CopyingExecutor: the execute function casts the base
    // pointer back.
    CompleteTraceExecutor base;
    int* runs;
};

// Accepts any trace and leaves the step count alone. What matters is whether it was called at all,
// which the fixture sees in runs.
bool counting_execute(const CompleteTraceExecutor_ptr self, const Trace_ptr, int*) {
    ++*((CountingExecutor*)self)->runs;
    return true;
}

// Supplies stub executors, so the shared base code can be tested without a BDD or SAT engine.
// counting() and copying() record what they create, and TearDown() destroys it unless a test has
// given the executor away.
class TraceExecTest : public TraceEnv {
protected:
    void SetUp() override {
        TraceEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_model(trace_test::fixture_model()));
    }
    void TearDown() override {
        // The executors were set up with env, so they are destroyed before the base fixture takes
        // down its environment.
        for (BaseTraceExecutor_ptr executor : executors) {
            BaseTraceExecutor_destroy(executor);
        }
        TraceEnv::TearDown();
    }

public:
    CompleteTraceExecutor_ptr counting() {
        // The memory is sized for the derived struct, while the init function sets up the base
        // part. The execute slot is assigned after that, so that the initialisation cannot
        // overwrite it.
        auto self = (CountingExecutor*)MMalloc(sizeof(CountingExecutor));
        complete_trace_executor_init(COMPLETE_TRACE_EXECUTOR(self), env);
        COMPLETE_TRACE_EXECUTOR(self)->execute = counting_execute;
        self->runs = &runs;
        executors.push_back(BASE_TRACE_EXECUTOR(self));
        return COMPLETE_TRACE_EXECUTOR(self);
    }
    PartialTraceExecutor_ptr copying(bool succeed) {
        // Built in the same order as in counting(): allocate, initialise the base, then set the
        // slot and the extra fields.
        auto self = (CopyingExecutor*)MMalloc(sizeof(CopyingExecutor));
        partial_trace_executor_init(PARTIAL_TRACE_EXECUTOR(self), env);
        PARTIAL_TRACE_EXECUTOR(self)->execute = copying_execute;
        self->succeed = succeed;
        self->language_seen = &language_seen;
        executors.push_back(BASE_TRACE_EXECUTOR(self));
        return PARTIAL_TRACE_EXECUTOR(self);
    }

    // Executors the fixture still owns. One that is handed to the trace manager must be taken out,
    // or it would be destroyed twice.
    std::vector<BaseTraceExecutor_ptr> executors;
    int runs = 0;
    NodeList_ptr language_seen = nullptr;
};

TEST_F(TraceExecTest, StreamsFallBackOnTheStreamManagers) {
    BaseTraceExecutor_ptr executor = BASE_TRACE_EXECUTOR(counting());
    EXPECT_EQ(0, BaseTraceExecutor_get_verbosity(executor));
    EXPECT_EQ(StreamMgr_get_output_stream(streams), BaseTraceExecutor_get_output_stream(executor));
    EXPECT_EQ(StreamMgr_get_error_stream(streams), BaseTraceExecutor_get_error_stream(executor));
    // The streams are set crosswise, stderr for output and stdout for errors, so a getter that
    // mixed up the two or kept the default would be noticed.
    BaseTraceExecutor_set_output_stream(executor, stderr);
    BaseTraceExecutor_set_error_stream(executor, stdout);
    BaseTraceExecutor_set_verbosity(executor, 3);
    EXPECT_EQ(stderr, BaseTraceExecutor_get_output_stream(executor));
    EXPECT_EQ(stdout, BaseTraceExecutor_get_error_stream(executor));
    EXPECT_EQ(3, BaseTraceExecutor_get_verbosity(executor));
}

TEST_F(TraceExecTest, TheDefineCheckReportsEveryInconsistentStep) {
    Trace_ptr trace = full_trace(2);
    // The defines are given their computed values first, so the check starts from a consistent
    // trace.
    Trace_Eval_evaluate_defines(trace);
    BaseTraceExecutor_ptr executor = BASE_TRACE_EXECUTOR(counting());
    take_errors();
    EXPECT_TRUE(trace_executor_check_defines(executor, trace));
    EXPECT_EQ("", take_errors());
    // sd := x + f is 1, 2, 3 on the steps.
    Trace_step_put_value(trace, Trace_ith_iter(trace, 1), qname("sd"), num(7));
    // Steps count from 1. Steps 1 and 3 are now wrong and step 2 is still right, so the check has
    // to go on after the first mismatch without reporting step 2. In the message, "expected" is
    // the value stored in the trace and "calculated" the one worked out again, as 7 and 1 on step
    // 1.
    Trace_step_put_value(trace, Trace_ith_iter(trace, 3), qname("sd"), num(0));
    EXPECT_FALSE(trace_executor_check_defines(executor, trace));
    EXPECT_EQ("*** Warning ***\nInconsistencies detected while analyzing the trace (step 1)\n\n"
              "Value mismatch for symbol sd (state define) calculated: 1, expected: 7\n"
              "*** Warning ***\nInconsistencies detected while analyzing the trace (step 3)\n\n"
              "Value mismatch for symbol sd (state define) calculated: 3, expected: 0\n",
              take_errors());
}

TEST_F(TraceExecTest, LoopbacksMustHaveTheLastState) {
    CompleteTraceExecutor_ptr complete = counting();
    PartialTraceExecutor_ptr partial = copying(true);
    Trace_ptr trace = full_trace(3); // x: 0 1 2 3
    // The four states differ in x and no loopback is marked, so there is nothing to object to.
    EXPECT_TRUE(complete_trace_executor_check_loopbacks(complete, trace));
    Trace_freeze(trace);
    // Step 2 has x = 1 but the last state has x = 3, so the forced mark is inconsistent.
    Trace_step_force_loopback(trace, Trace_ith_iter(trace, 2));
    take_errors();
    EXPECT_FALSE(complete_trace_executor_check_loopbacks(complete, trace));
    EXPECT_EQ("*** Error ***\nInconsistent loopback information found at step 2.\n", take_errors());

    // A partial trace's loopback is checked on its companion step of the completion.
    Trace_ptr partial_trace = new_trace();
    // Three appended steps after the first give four, the same number as full_trace(3), so that
    // the steps can be paired. They carry no values.
    Trace_append_step(partial_trace);
    Trace_append_step(partial_trace);
    Trace_append_step(partial_trace);
    Trace_freeze(partial_trace);
    Trace_step_force_loopback(partial_trace, Trace_ith_iter(partial_trace, 1));
    take_errors();
    Trace_ptr looping = full_trace(3);
    // The last step gets x = 0, the value of step 1, which makes the loopback marked at step 1
    // hold in this completion.
    Trace_step_put_value(looping, Trace_ith_iter(looping, 4), qname("x"), num(0));
    EXPECT_TRUE(partial_trace_executor_check_loopbacks(partial, partial_trace, looping));
    // Here the last state still has x = 3 while step 1 has x = 0. The error names step 1, the mark
    // of the partial trace, and not step 2, which is marked in the completion itself.
    EXPECT_FALSE(partial_trace_executor_check_loopbacks(partial, partial_trace, trace));
    EXPECT_EQ("*** Error ***\nInconsistent loopback information found at step 1.\n", take_errors());

    EXPECT_TRUE(partial_trace_executor_is_complete_state(partial, trace, Trace_first_iter(trace)));
    EXPECT_FALSE(partial_trace_executor_is_complete_state(partial, partial_trace,
                                                          Trace_first_iter(partial_trace)));
}

TEST_F(TraceExecTest, OnlyCompleteTracesAreExecuted) {
    CompleteTraceExecutor_ptr executor = counting();
    Trace_ptr complete = full_trace(2);
    // A copy without the input of step 2.
    Trace_ptr incomplete = keep_trace(Trace_copy(complete, Trace_ith_iter(complete, 1), false));
    TraceIter second = Trace_append_step(incomplete);
    put(incomplete, second,
        {{"x", num(1)},
         {"b", yes()},
         {"w", uword(1, 3)},
         {"e", atom("red")},
         {"__h", no()},
         {"m.v", no()}});
    take_errors();
    // The return value is 1 for a refused trace and 0 for an executed one. The count of runs stays
    // 0, which shows that the executor was not even called.
    EXPECT_EQ(1, Trace_execute_trace(env, incomplete, executor));
    EXPECT_EQ("Trace is missing a value for variable at step 2 : i\n"
              "Error: cannot execute incomplete trace.\n",
              take_errors());
    EXPECT_EQ(0, runs);
    EXPECT_EQ(0, Trace_execute_trace(env, complete, executor));
    EXPECT_EQ(1, runs);
}

TEST_F(TraceExecTest, ACompletedPartialTraceIsRegistered) {
    Trace_ptr trace = full_trace(1);
    take_output();
    // A failed completion returns 1 and must leave the trace manager empty; the successful one
    // below adds a single trace.
    EXPECT_EQ(1, Trace_execute_partial_trace(env, trace, copying(false), model_symbols()));
    EXPECT_EQ(0, TraceMgr_get_size(mgr()));
    EXPECT_EQ(0, Trace_execute_partial_trace(env, trace, copying(true), model_symbols()));
    EXPECT_EQ(1, TraceMgr_get_size(mgr()));
    EXPECT_EQ("-- New complete trace is stored at 1 index.\n", take_output());
    // The package runs registered traces over the machine's symbols.
    TraceMgr_register_partial_trace_executor(mgr(), "copy", "copying", copying(true));
    // The manager owns the registered executor from here on. It was the last one recorded, so
    // removing the final entry keeps TearDown() from destroying it again.
    executors.pop_back();
    // No language is passed in, so the package has to find the machine's symbols itself. The
    // completion of the stored trace becomes the second trace in the manager.
    EXPECT_EQ(0, TracePkg_execute_partial_traces(env, mgr(), nullptr, "copy", 0, 1));
    EXPECT_EQ(model_symbols(), language_seen);
    EXPECT_EQ(2, TraceMgr_get_size(mgr()));
}

TEST_F(TraceExecTest, TheBaseExecuteSlotsAreUnreachable) {
    // A bare base executor has no usable execute function: calling it ends the process, so a
    // derived executor must fill the slot, as counting() does.
    CompleteTraceExecutor_ptr bare = CompleteTraceExecutor_create(env);
    Trace_ptr trace = new_trace();
    EXPECT_LIBRARY_DEATH(*this, CompleteTraceExecutor_execute(bare, trace, nullptr), 4,
                         "reached invalid code");
    // This executor was not recorded in the fixture's list, so the test destroys it itself.
    CompleteTraceExecutor_destroy(bare);
}

} // namespace
