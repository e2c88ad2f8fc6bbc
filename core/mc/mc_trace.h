#ifndef CORE_MC_MC_TRACE_H
#define CORE_MC_MC_TRACE_H

// Traces from paths of BDDs: a list of CONS cells whose cars are BDDs in time order, state,
// input, state, ..., state, each determining one assignment. The first step of the trace holds
// the first state; each later step the input that led into it and the state reached. Values are
// the constant leaves of the variables' ADDs, and word constants for words. Option
// "keep_single_value_vars" also writes variables whose bits the assignment does not mention.

#include "core/trace/Trace.h"
#include "core/utils/handles.h"

// A new trace owned by the caller (over its own copy of the symbol table), null for a null path.
Trace_ptr Mc_create_trace_from_bdd_state_input_list(BddEnc_ptr enc, NodeList_ptr symbols,
                                                    const char* description, TraceType type,
                                                    node_ptr path);
// Writes the path into the trace from its first step on; returns the trace.
Trace_ptr Mc_fill_trace_from_bdd_state_input_list(BddEnc_ptr enc, Trace_ptr trace, node_ptr path);
// One state over the trace's state and frozen variables, or one input over its inputs.
void Mc_trace_step_put_state_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc,
                                      bdd_ptr state);
void Mc_trace_step_put_input_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc,
                                      bdd_ptr input);

#endif
