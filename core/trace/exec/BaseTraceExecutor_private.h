#ifndef CORE_TRACE_EXEC_BASETRACEEXECUTOR_PRIVATE_H
#define CORE_TRACE_EXEC_BASETRACEEXECUTOR_PRIVATE_H

// The records of the executor bases and the checks their derived classes share.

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

#endif
