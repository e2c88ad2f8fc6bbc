#ifndef CORE_MC_MC_H
#define CORE_MC_MC_H

// BDD-based checks of properties: invariants by forward, backward and alternating reachability
// (handing over to SAT-based checking under "bdd-bmc"), the AG-only check against the reachable
// states, their verdict lines, and traces made from paths of BDDs.
//
// Properties, their machines and the rewriter are reached through the entry points of the
// property package, traces through those of the trace package. A path is a list of CONS cells
// whose BDDs alternate state, input, state, ..., state, each determining one assignment.

#include "core/fsm/bdd/BddFsm.h"
#include "core/utils/handles.h"

// Verdict lines.

// "specification " and the property (Prop_print) in the print method, then a blank.
void print_spec(OStream_ptr stream, Prop_ptr prop, int print_method);
// "invariant " and the property.
void print_invar(OStream_ptr stream, Prop_ptr prop, int print_method);
// "-- invariant <p> is true" or "is false", the counterexample that goes with it, or the line of
// a failed induction; from the verdict stored in the property.
void print_result(BrannocEnv_ptr env, Prop_ptr prop);

// Invariants.

// Options of the invariant check (-1: not set): strategy 0 forward, 1 backward, 2
// forward-backward, 3 bdd-bmc; forward-backward heuristic 0 zigzag, 1 smallest; bdd-bmc heuristic
// 0 steps, 1 size, and its threshold; the bound of bounded model checking.
typedef struct McCheckInvarOpts_TAG {
    int strategy;
    int fb_heuristic;
    int bddbmc_heuristic;
    int bddbmc_threshold;
    int bmc_length;
} McCheckInvarOpts;

void McCheckInvarOpts_init(McCheckInvarOpts* options, BrannocEnv_ptr env);
void McCheckInvarOpts_init_invalid(McCheckInvarOpts* options);
bool McCheckInvarOpts_is_valid(const McCheckInvarOpts* options);

// With the strategy of option "check_invar_strategy": registers the counterexample and prints
// the result.
void Mc_CheckInvar(BrannocEnv_ptr env, Prop_ptr prop);
// Prints nothing. A counterexample goes to *trace_out when it is given; without it
// counterexamples are not built.
void Mc_CheckInvarSilently(BrannocEnv_ptr env, Prop_ptr prop, Trace_ptr* trace_out);
// The symbols of the traces are the property's scalar machine's, or the environment's.
void Mc_CheckInvar_With_Strategy(BrannocEnv_ptr env, Prop_ptr prop, int strategy,
                                 Trace_ptr* trace_out, bool silent);
void Mc_CheckInvar_With_Strategy_And_Symbols(BrannocEnv_ptr env, Prop_ptr prop, int strategy,
                                             Trace_ptr* trace_out, bool silent,
                                             NodeList_ptr symbols);
// Checks the property (every invariant of the database for null) with the five options of the
// record, which are restored afterwards; 1 when an error was caught, else 0.
int Mc_check_invar(BrannocEnv_ptr env, Prop_ptr prop, const McCheckInvarOpts* options);

// AG-only: a conjunction of AG p, p without temporal operators, tested on the reachable states
// with a shortest counterexample. Any other formula is refused with a warning and no verdict.
void Mc_CheckAGOnlySpec(BrannocEnv_ptr env, Prop_ptr prop);

// Traces from paths.

// A new trace over the symbols (on its own copy of the encoding's symbol table), one step per
// state of the path; null for a null path.
Trace_ptr Mc_create_trace_from_bdd_state_input_list(BddEnc_ptr enc, NodeList_ptr symbols,
                                                    const char* description, int type,
                                                    node_ptr path);
// Writes the path into the trace from its first step on.
Trace_ptr Mc_fill_trace_from_bdd_state_input_list(BddEnc_ptr enc, Trace_ptr trace, node_ptr path);
// The values that the state (over the trace's state and frozen variables) or the input (over
// its input variables) determines, written into the step.
void Mc_trace_step_put_state_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc,
                                      bdd_ptr state);
void Mc_trace_step_put_input_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc,
                                      bdd_ptr input);

#endif
