#ifndef CORE_BMC_BMC_TRACE_H
#define CORE_BMC_BMC_TRACE_H

// Traces from SAT models: the CNF literals of a model become the values of the steps of a trace,
// bits of scalar variables collected and decoded, inputs shown with the state they lead into.

#include "core/enc/be/BeEnc.h"
#include "core/trace/Trace.h"
#include "core/utils/handles.h"
#include "core/utils/slist.h"

// Extends the trace by k steps and fills times 0 .. k from the model; literals after k are
// ignored. Returns the trace.
Trace_ptr Bmc_fill_trace_from_cnf_model(const BeEnc_ptr be_enc, const Slist_ptr cnf_model, int k,
                                        Trace_ptr trace);
// A new trace over the symbols, filled as above.
Trace_ptr Bmc_create_trace_from_cnf_model(const BeEnc_ptr be_enc, const NodeList_ptr symbols,
                                          const char* desc, const TraceType type,
                                          const Slist_ptr cnf_model, int k);
// Appends one step: inputs at time 0 and states at time 1 of the model, every other state and
// input variable of the trace at its default. Literals of variables outside the trace's state
// and input variables are skipped.
void bmc_trace_utils_append_input_state(Trace_ptr trace, BeEnc_ptr be_enc,
                                        const Slist_ptr cnf_model);
// Gives every frozen, state and input variable a value at every step (inputs not at the first).
void bmc_trace_utils_complete_trace(Trace_ptr trace, const BoolEnc_ptr bool_enc);

#endif
