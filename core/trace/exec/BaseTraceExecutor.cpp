/*
 * Supplies the behaviour that trace executors inherit and the two entry points that run one on a
 * trace. An engine sets up its record through the init functions here, which install a finalizer
 * and a placeholder execute slot for the engine to replace. A run passes from Trace_execute_trace
 * or Trace_execute_partial_trace through that slot into the engine, which can announce its steps
 * with the shared helpers and hand its count to the matching finish function. There the count and
 * the loopbacks decide whether the run is accepted.
 */
#include "core/trace/exec/BaseTraceExecutor_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/opt/opt.h"
#include "core/trace/Trace_private.h"
#include "core/trace/eval/trace_eval.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

namespace {

BrannocEnv_ptr environment(const BaseTraceExecutor_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

StreamMgr_ptr streams_of(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

// The text is passed as an argument of "%s", so a percent sign in it is printed as it stands.
void log_above(BrannocEnv_ptr env, int level, const char* text) {
    Logger_vlog((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER),
                (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER), level, "%s", text);
}

// The finalizers deinitialise first and free last, since the deinit still works on the object. A
// derived record has the base as its first member and so the same address, which lets a class that
// owns nothing more keep the inherited finalizer.
void trace_executor_finalize(Object_ptr object, void* arg) {
    (void)arg;
    trace_executor_deinit(BASE_TRACE_EXECUTOR(object));
    MMfree(object);
}

void complete_trace_executor_finalize(Object_ptr object, void* arg) {
    (void)arg;
    complete_trace_executor_deinit(COMPLETE_TRACE_EXECUTOR(object));
    MMfree(object);
}

void partial_trace_executor_finalize(Object_ptr object, void* arg) {
    (void)arg;
    partial_trace_executor_deinit(PARTIAL_TRACE_EXECUTOR(object));
    MMfree(object);
}

// Fills the execute slot until a derived class sets its own function, so that running a bare base
// ends in the unreachable-code error and not in a jump through an unset pointer.
bool complete_trace_executor_execute(const CompleteTraceExecutor_ptr self, const Trace_ptr trace,
                                     int* n_steps) {
    (void)self;
    (void)trace;
    (void)n_steps;
    error_unreachable_code();
}

Trace_ptr partial_trace_executor_execute(const PartialTraceExecutor_ptr self, const Trace_ptr trace,
                                         const NodeList_ptr language, int* n_steps) {
    (void)self;
    (void)trace;
    (void)language;
    (void)n_steps;
    error_unreachable_code();
}

void report_inconsistent_loopback(BaseTraceExecutor_ptr self, int step) {
    std::fprintf(BaseTraceExecutor_get_error_stream(self),
                 "*** Error ***\nInconsistent loopback information found at step %d.\n", step);
}

} // namespace

// Bases.

void trace_executor_init(BaseTraceExecutor_ptr self, BrannocEnv_ptr env) {
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = trace_executor_finalize;
    self->verbosity = 0;
    // Null means that no stream was chosen, and the getters then fall back to the stream manager.
    self->output_stream = nullptr;
    self->error_stream = nullptr;
}

// Frees no memory and closes no stream; a FILE given to the executor has to be closed by whoever
// set it.
void trace_executor_deinit(BaseTraceExecutor_ptr self) {
    env_object_deinit(ENV_OBJECT(self));
}

void complete_trace_executor_init(CompleteTraceExecutor_ptr self, BrannocEnv_ptr env) {
    // The base init writes the finalize slot too, so it has to run first. In the other order
    // destruction would go through the base finalizer and skip complete_trace_executor_deinit.
    trace_executor_init(BASE_TRACE_EXECUTOR(self), env);
    OBJECT(self)->finalize = complete_trace_executor_finalize;
    self->execute = complete_trace_executor_execute;
}

void complete_trace_executor_deinit(CompleteTraceExecutor_ptr self) {
    trace_executor_deinit(BASE_TRACE_EXECUTOR(self));
}

void partial_trace_executor_init(PartialTraceExecutor_ptr self, BrannocEnv_ptr env) {
    trace_executor_init(BASE_TRACE_EXECUTOR(self), env);
    OBJECT(self)->finalize = partial_trace_executor_finalize;
    self->execute = partial_trace_executor_execute;
}

void partial_trace_executor_deinit(PartialTraceExecutor_ptr self) {
    trace_executor_deinit(BASE_TRACE_EXECUTOR(self));
}

void BaseTraceExecutor_destroy(BaseTraceExecutor_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

int BaseTraceExecutor_get_verbosity(BaseTraceExecutor_ptr self) {
    return self->verbosity;
}

void BaseTraceExecutor_set_verbosity(BaseTraceExecutor_ptr self, int verbosity) {
    self->verbosity = verbosity;
}

// The fallback is asked for at each call and not stored in the executor, so later messages follow
// the stream the manager gives at that moment.
FILE* BaseTraceExecutor_get_output_stream(BaseTraceExecutor_ptr self) {
    return self->output_stream != nullptr
               ? self->output_stream
               : StreamMgr_get_output_stream(streams_of(environment(self)));
}

// Null brings back the stream manager's stream. A stream set earlier is dropped without being
// closed.
void BaseTraceExecutor_set_output_stream(BaseTraceExecutor_ptr self, FILE* out) {
    self->output_stream = out;
}

FILE* BaseTraceExecutor_get_error_stream(BaseTraceExecutor_ptr self) {
    return self->error_stream != nullptr
               ? self->error_stream
               : StreamMgr_get_error_stream(streams_of(environment(self)));
}

void BaseTraceExecutor_set_error_stream(BaseTraceExecutor_ptr self, FILE* err) {
    self->error_stream = err;
}

// Allocates the base record alone. A class with fields of its own has to allocate its larger
// record itself, call complete_trace_executor_init on it and then replace the execute slot, as the
// SAT executor does.
CompleteTraceExecutor_ptr CompleteTraceExecutor_create(BrannocEnv_ptr env) {
    auto self = (CompleteTraceExecutor_ptr)MMalloc(sizeof(CompleteTraceExecutor));
    complete_trace_executor_init(self, env);
    return self;
}

void CompleteTraceExecutor_destroy(CompleteTraceExecutor_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

bool CompleteTraceExecutor_execute(const CompleteTraceExecutor_ptr self, const Trace_ptr trace,
                                   int* n_steps) {
    return self->execute(self, trace, n_steps);
}

Trace_ptr PartialTraceExecutor_execute(const PartialTraceExecutor_ptr self, const Trace_ptr trace,
                                       const NodeList_ptr language, int* n_steps) {
    return self->execute(self, trace, language, n_steps);
}

// Shared checks.

bool trace_executor_check_defines(const BaseTraceExecutor_ptr self, Trace_ptr trace) {
    // A failing step does not end the walk, so one call reports all inconsistent steps, numbered
    // from 1. The messages are headed as warnings, yet a single collected failure makes the result
    // false.
    BrannocEnv_ptr env = environment(self);
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    log_above(env, 4, "checking defines...\n");
    FILE* err = BaseTraceExecutor_get_error_stream(self);
    NodeList_ptr failures = NodeList_create();
    int number = 1;
    for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
         step = TraceIter_get_next(step), ++number) {
        // A fresh list for each step keeps a failure from being printed again under a later step.
        NodeList_ptr found = NodeList_create();
        if (!trace_step_check_defines(trace, step, found)) {
            std::fprintf(err,
                         "*** Warning ***\nInconsistencies detected while analyzing the trace "
                         "(step %d)\n\n",
                         number);
            for (ListIter_ptr it = NodeList_get_first_iter(found); !ListIter_is_end(it);
                 it = ListIter_get_next(it)) {
                node_ptr failure = NodeList_get_elem_at(found, it);
                std::fprintf(err, "%s\n", ErrorMgr_failure_get_msg(errors, failure));
                NodeList_append(failures, failure);
            }
        }
        NodeList_destroy(found);
    }
    bool result = NodeList_is_empty(failures);
    NodeList_destroy(failures);
    return result;
}

bool complete_trace_executor_check_loopbacks(const CompleteTraceExecutor_ptr self,
                                             const Trace_ptr trace) {
    log_above(environment(BASE_TRACE_EXECUTOR(self)), 4, "now checking loopbacks...\n");
    int number = 1;
    for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
         step = TraceIter_get_next(step), ++number) {
        // A loopback mark claims that the run can continue from the last state as it did from this
        // step, which needs equal states. With states A, B, C, B a mark on step 2 passes, while a
        // mark on step 1 is reported and ends the check.
        if (Trace_step_is_loopback(trace, step) && !trace_step_is_last_state(trace, step)) {
            report_inconsistent_loopback(BASE_TRACE_EXECUTOR(self), number);
            return false;
        }
    }
    return true;
}

bool partial_trace_executor_check_loopbacks(const PartialTraceExecutor_ptr self,
                                            const Trace_ptr partial, const Trace_ptr complete) {
    log_above(environment(BASE_TRACE_EXECUTOR(self)), 4, "now checking loopbacks...\n");
    int number = 1;
    // Both traces are walked in lockstep, but only the partial one is tested for its end, so the
    // complete one must have at least as many steps. The finish function compares the lengths
    // before it calls this.
    TraceIter companion = Trace_first_iter(complete);
    for (TraceIter step = Trace_first_iter(partial); !TraceIter_is_end(step);
         step = TraceIter_get_next(step), companion = TraceIter_get_next(companion), ++number) {
        // The mark comes from the partial trace, but the states are compared in the complete one,
        // where variables left open in the partial trace have been filled in.
        if (Trace_step_is_loopback(partial, step) &&
            !trace_step_is_last_state(complete, companion)) {
            report_inconsistent_loopback(BASE_TRACE_EXECUTOR(self), number);
            return false;
        }
    }
    return true;
}

bool partial_trace_executor_is_complete_state(const PartialTraceExecutor_ptr self,
                                              const Trace_ptr trace, const TraceIter step) {
    (void)self;
    // Input variables do not count here. One unassigned variable settles the answer, and a trace
    // with no frozen or state variables is complete at each step.
    TraceSymbolsIter iter = Trace_symbols_iter(trace, TRACE_FILTER_SF_VARS);
    node_ptr symbol;
    while (Trace_symbols_iter_fetch(&iter, &symbol)) {
        if (!Trace_symbol_is_assigned(trace, step, symbol)) {
            return false;
        }
    }
    return true;
}

void trace_executor_announce_step(BaseTraceExecutor_ptr self, int step) {
    if (BaseTraceExecutor_get_verbosity(self) > 0) {
        FILE* out = BaseTraceExecutor_get_output_stream(self);
        std::fprintf(out, "-- executing step %d ... ", step);
        // The line is still open, waiting for trace_executor_step_outcome; without the flush it
        // might not show while a long step is being solved.
        std::fflush(out);
    }
}

// The text has to bring its own newline. The verbosity test matches that of the announcement, so
// both halves of a line appear or neither does.
void trace_executor_step_outcome(BaseTraceExecutor_ptr self, const char* text) {
    if (BaseTraceExecutor_get_verbosity(self) > 0) {
        std::fputs(text, BaseTraceExecutor_get_output_stream(self));
    }
}

bool complete_trace_executor_finish(const CompleteTraceExecutor_ptr self, const Trace_ptr trace,
                                    int count, int* n_steps) {
    bool success = false;
    FILE* out = BaseTraceExecutor_get_output_stream(BASE_TRACE_EXECUTOR(self));
    // An engine that stops early passes a smaller count, and the SAT one passes -1 when the start
    // is not initial. For a trace of length 3, a count of 3 goes on to the loopbacks, while 2 or
    // -1 prints the failure line. A bad loopback gets its message from the check itself.
    if (count != Trace_get_length(trace)) {
        std::fprintf(out, "Trace execution failed!\n");
    } else if (complete_trace_executor_check_loopbacks(self, trace)) {
        std::fprintf(out, "Trace %d execution completed successfully.\n%d steps performed.\n",
                     Trace_get_id(trace), count);
        success = true;
    }
    // Stored on failure as well, so the caller can see how far the run came.
    if (n_steps != nullptr) {
        *n_steps = count;
    }
    return success;
}

Trace_ptr partial_trace_executor_finish(const PartialTraceExecutor_ptr self, const Trace_ptr partial,
                                        Trace_ptr completed, int count, int* n_steps) {
    // Takes over the completed trace: a rejected one is destroyed here, so the caller may use only
    // the returned pointer. The order of the tests matters, because the loopback check relies on
    // equal lengths. Null stands for an engine that found no completion and gets the same closing
    // message.
    if (completed != nullptr && (count != Trace_get_length(partial) ||
                                 Trace_get_length(completed) != Trace_get_length(partial) ||
                                 !partial_trace_executor_check_loopbacks(self, partial, completed))) {
        Trace_destroy(completed);
        completed = nullptr;
    }
    std::fprintf(BaseTraceExecutor_get_output_stream(BASE_TRACE_EXECUTOR(self)),
                 completed != nullptr ? "-- Trace was successfully completed.\n"
                                      : "-- Trace could not be completed.\n");
    if (n_steps != nullptr) {
        *n_steps = count;
    }
    return completed;
}

// Running.

int Trace_execute_trace(BrannocEnv_ptr env, const Trace_ptr trace,
                        const CompleteTraceExecutor_ptr executor) {
    auto fsm = (SexpFsm_ptr)BrannocEnv_get_value(env, ENV_SEXP_FSM);
    NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
    bool complete = Trace_is_complete(trace, vars, true);
    // Released before the completeness result is acted on, so the early return does not leak the
    // list.
    NodeList_destroy(vars);
    if (!complete) {
        StreamMgr_print_error(streams_of(env), "Error: cannot execute incomplete trace.\n");
        return 1;
    }
    Logger_vlog((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER),
                (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER), 1,
                "Executing trace of length %d\n", Trace_get_length(trace));
    // The executor's true becomes status 0, and the caller gets no step count.
    return CompleteTraceExecutor_execute(executor, trace, nullptr) ? 0 : 1;
}

int Trace_execute_partial_trace(BrannocEnv_ptr env, const Trace_ptr trace,
                                const PartialTraceExecutor_ptr executor,
                                const NodeList_ptr language) {
    Logger_vlog((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER),
                (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER), 1,
                "Executing trace of length %d\n", Trace_get_length(trace));
    // No completeness test comes first, as open variables are what this executor fills. On null
    // nothing is registered.
    Trace_ptr completed = PartialTraceExecutor_execute(executor, trace, language, nullptr);
    if (completed == nullptr) {
        return 1;
    }
    auto mgr = (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR);
    // From here on the completed trace is left to the manager. Its index is shown to the user
    // counted from 1, so index 0 is printed as 1.
    int index = TraceMgr_register_trace(mgr, completed);
    StreamMgr_print_output(streams_of(env), "-- New complete trace is stored at %d index.\n",
                           index + 1);
    return 0;
}
