#ifndef CORE_TRACE_EXEC_BASETRACEEXECUTOR_H
#define CORE_TRACE_EXEC_BASETRACEEXECUTOR_H

// Trace executors replay a trace on a model. A complete executor checks that a fully assigned
// trace is a run of the model; a partial executor completes a partially assigned one into a new
// trace. The engines derive their executors from these bases and register them by name with
// the trace manager, which owns them.

#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/handles.h"
#include "core/utils/object.h"

#include <cstdio>

typedef struct BaseTraceExecutor_TAG* BaseTraceExecutor_ptr;

#define BASE_TRACE_EXECUTOR(x) ((BaseTraceExecutor_ptr)(x))
#define COMPLETE_TRACE_EXECUTOR(x) ((CompleteTraceExecutor_ptr)(x))
#define PARTIAL_TRACE_EXECUTOR(x) ((PartialTraceExecutor_ptr)(x))

// Through the finalize slot.
void BaseTraceExecutor_destroy(BaseTraceExecutor_ptr self);
int BaseTraceExecutor_get_verbosity(BaseTraceExecutor_ptr self);
void BaseTraceExecutor_set_verbosity(BaseTraceExecutor_ptr self, int verbosity);
// The executor's streams, or else the stream manager's.
FILE* BaseTraceExecutor_get_output_stream(BaseTraceExecutor_ptr self);
void BaseTraceExecutor_set_output_stream(BaseTraceExecutor_ptr self, FILE* out);
FILE* BaseTraceExecutor_get_error_stream(BaseTraceExecutor_ptr self);
void BaseTraceExecutor_set_error_stream(BaseTraceExecutor_ptr self, FILE* err);

// A complete executor without a model, for derived classes to build on.
CompleteTraceExecutor_ptr CompleteTraceExecutor_create(BrannocEnv_ptr env);
void CompleteTraceExecutor_destroy(CompleteTraceExecutor_ptr self);
// True when the trace is a run of the model; the number of steps executed goes to n_steps when
// given.
bool CompleteTraceExecutor_execute(const CompleteTraceExecutor_ptr self, const Trace_ptr trace,
                                   int* n_steps);
// A new complete trace over the language, or null.
Trace_ptr PartialTraceExecutor_execute(const PartialTraceExecutor_ptr self, const Trace_ptr trace,
                                       const NodeList_ptr language, int* n_steps);

// Runs the executor on the trace when it is complete over the variables of the environment's
// scalar machine; 0 on success, 1 on failure.
int Trace_execute_trace(BrannocEnv_ptr env, const Trace_ptr trace,
                        const CompleteTraceExecutor_ptr executor);
// Completes the trace with the executor and registers the result; 0 on success, 1 on failure.
int Trace_execute_partial_trace(BrannocEnv_ptr env, const Trace_ptr trace,
                                const PartialTraceExecutor_ptr executor,
                                const NodeList_ptr language);

#endif
