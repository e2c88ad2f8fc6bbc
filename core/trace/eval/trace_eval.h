#ifndef CORE_TRACE_EVAL_TRACE_EVAL_H
#define CORE_TRACE_EVAL_TRACE_EVAL_H

// Values of defines computed from the variable values of a trace step with the trace manager's
// evaluator: to fill in the defines a step lacks, or to check those it carries. A define whose
// value cannot be computed (a variable it reads has no value) is left alone.

#include "core/trace/Trace.h"
#include "core/utils/assoc.h"
#include "core/utils/node_list.h"

// A new map (the caller frees it) from the frozen and state variables to their values at the
// step, and, when a step follows, from NEXT of the frozen and state variables and from the input
// variables to their values there.
hash_ptr trace_eval_make_environment(const Trace_ptr trace, const TraceIter step);
// Fills the state defines of the step and the transition defines of the following step that have
// no value.
void trace_step_evaluate_defines(const Trace_ptr trace, const TraceIter step);
// True when every stored define value of the step and of the transition into the next step
// agrees with its computed value; each mismatch appends a FAILURE node to the list.
bool trace_step_check_defines(const Trace_ptr trace, const TraceIter step, NodeList_ptr failures);
// trace_step_evaluate_defines on every step.
void Trace_Eval_evaluate_defines(const Trace_ptr trace);

#endif
