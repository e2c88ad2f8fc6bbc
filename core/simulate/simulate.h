#ifndef CORE_SIMULATE_SIMULATE_H
#define CORE_SIMULATE_SIMULATE_H

// Simulation on the BDD machine: pick a current state (an initial one, possibly under a
// constraint, or a state of a trace), then walk forward choosing each next state and input
// deterministically (mode 0), at random (1) or by asking the user (2), appending the walk to the
// current trace. The operations that start from the simulation state print "No simulation
// trace: pick a state first.\n" and fail when there is none.

#include "core/trace/TraceMgr.h"
#include "core/utils/handles.h"

// The label read from the text, after registering a copy of the labelled trace up to the
// labelled step as the current trace (its number in *trace_no); null and -1 when invalid.
TraceLabel Simulate_get_new_trace_no_from_label(BrannocEnv_ptr env, TraceMgr_ptr trace_mgr,
                                                const char* label, int* trace_no);
// Makes the labelled state the current one in a new trace; the label must be valid.
int Simulate_goto_state(BrannocEnv_ptr env, TraceLabel label);
// 0, or 1 without a simulation state.
int Simulate_print_current_state(BrannocEnv_ptr env, bool only_label);
// 0, or 1 when no state can be picked.
int Simulate_pick_state(BrannocEnv_ptr env, TraceLabel label, int mode, bool display_all,
                        bool print, bdd_ptr constraint);
// The number of the new current trace, or -1.
int Simulate_CmdPickOneState(BrannocEnv_ptr env, BddFsm_ptr fsm, int mode, bool display_all,
                             bdd_ptr constraint);
// A referenced state of the set, or null.
bdd_ptr Simulate_ChooseOneState(BrannocEnv_ptr env, BddFsm_ptr fsm, bdd_ptr states, int mode,
                                bool display_all);
// A next state of the set and an input that leads to it (references, null when none).
void Simulate_ChooseOneStateInput(BrannocEnv_ptr env, BddFsm_ptr fsm, bdd_ptr from_state,
                                  bdd_ptr next_states, int mode, bool display_all, bdd_ptr* input,
                                  bdd_ptr* state);
// A new list of referenced BDDs: the starting state, then each step's input and state; null
// without a simulation state.
node_ptr Simulate_MultipleSteps(BrannocEnv_ptr env, BddFsm_ptr fsm, bdd_ptr constraint,
                                bool time_shift, int mode, int steps, bool display_all);
// 0, or 1 without a simulation state.
int Simulate_simulate(BrannocEnv_ptr env, bool time_shift, int mode, int steps, bool display_all,
                      bool print, bool changes_only, bdd_ptr constraint);
// A referenced constraint over the variables allowed, or null after its error message.
bdd_ptr simulate_get_constraints_from_string(BrannocEnv_ptr env, const char* text, BddEnc_ptr enc,
                                             bool allow_nexts, bool allow_inputs);
void simulate_choose_next(BrannocEnv_ptr env, BddFsm_ptr fsm, bdd_ptr from_state,
                          bdd_ptr next_states, int mode, bool display_all, bdd_ptr* input,
                          bdd_ptr* state);

#endif
