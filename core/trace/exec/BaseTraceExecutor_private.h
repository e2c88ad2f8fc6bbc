#ifndef CORE_TRACE_EXEC_BASETRACEEXECUTOR_PRIVATE_H
#define CORE_TRACE_EXEC_BASETRACEEXECUTOR_PRIVATE_H

// The records of the executor bases and the checks their derived classes share.

#include "core/trace/Trace.h"
#include "core/trace/exec/BaseTraceExecutor.h"
#include "core/utils/object_private.h"

typedef struct BaseTraceExecutor_TAG {
    EnvObject __parent__;

    int verbosity;
    FILE* output_stream;
    FILE* error_stream;
} BaseTraceExecutor;

typedef bool (*CompleteTraceExecutor_execute_fun)(const CompleteTraceExecutor_ptr self,
                                                  const Trace_ptr trace, int* n_steps);

typedef struct CompleteTraceExecutor_TAG {
    BaseTraceExecutor __parent__;

    CompleteTraceExecutor_execute_fun execute;
} CompleteTraceExecutor;

typedef Trace_ptr (*PartialTraceExecutor_execute_fun)(const PartialTraceExecutor_ptr self,
                                                      const Trace_ptr trace,
                                                      const NodeList_ptr language, int* n_steps);

typedef struct PartialTraceExecutor_TAG {
    BaseTraceExecutor __parent__;

    PartialTraceExecutor_execute_fun execute;
} PartialTraceExecutor;

void trace_executor_init(BaseTraceExecutor_ptr self, BrannocEnv_ptr env);
void trace_executor_deinit(BaseTraceExecutor_ptr self);
void complete_trace_executor_init(CompleteTraceExecutor_ptr self, BrannocEnv_ptr env);
void complete_trace_executor_deinit(CompleteTraceExecutor_ptr self);
void partial_trace_executor_init(PartialTraceExecutor_ptr self, BrannocEnv_ptr env);
void partial_trace_executor_deinit(PartialTraceExecutor_ptr self);

// The stored defines of every step agree with the variables; each step that disagrees is
// reported on the error stream.
bool trace_executor_check_defines(const BaseTraceExecutor_ptr self, Trace_ptr trace);
// Every loopback of the trace has the state of the last step.
bool complete_trace_executor_check_loopbacks(const CompleteTraceExecutor_ptr self,
                                             const Trace_ptr trace);
// Every loopback of the partial trace is, in the complete one, a step with its last state.
bool partial_trace_executor_check_loopbacks(const PartialTraceExecutor_ptr self,
                                            const Trace_ptr partial, const Trace_ptr complete);
// Every frozen and state variable has a value at the step.
bool partial_trace_executor_is_complete_state(const PartialTraceExecutor_ptr self,
                                              const Trace_ptr trace, const TraceIter step);

// The step announcement and the step's outcome, shown above verbosity 0.
void trace_executor_announce_step(BaseTraceExecutor_ptr self, int step);
void trace_executor_step_outcome(BaseTraceExecutor_ptr self, const char* text);
// The ending of a complete execution: the count against the trace's length, the loopbacks and
// the success lines; the count goes to n_steps when given.
bool complete_trace_executor_finish(const CompleteTraceExecutor_ptr self, const Trace_ptr trace,
                                    int count, int* n_steps);
// The ending of a partial execution: keeps the completed trace when it has the length of the
// partial one and its loopbacks agree (else destroys it), prints the outcome, stores the count.
Trace_ptr partial_trace_executor_finish(const PartialTraceExecutor_ptr self, const Trace_ptr partial,
                                        Trace_ptr completed, int count, int* n_steps);

// Owns a completed trace, possibly built in pieces, until it is handed on.
struct TraceExecutorHeldTrace {
    Trace_ptr trace = nullptr;
    TraceExecutorHeldTrace() = default;
    TraceExecutorHeldTrace(const TraceExecutorHeldTrace&) = delete;
    TraceExecutorHeldTrace& operator=(const TraceExecutorHeldTrace&) = delete;
    ~TraceExecutorHeldTrace() { drop(); }
    void drop() {
        if (trace != nullptr) {
            Trace_destroy(trace);
            trace = nullptr;
        }
    }
    Trace_ptr take() {
        Trace_ptr t = trace;
        trace = nullptr;
        return t;
    }
    // Appends the piece (or starts with it); the piece's first state merges into the last.
    void append(Trace_ptr piece) {
        if (trace == nullptr) {
            trace = piece;
        } else {
            Trace_concat(trace, &piece);
        }
    }
};

#endif
