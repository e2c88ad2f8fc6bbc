#ifndef ADDONS_SRC_ADDONS_ZENTROV_SIMULATE_ZENT_SIMULATE_H
#define ADDONS_SRC_ADDONS_ZENTROV_SIMULATE_ZENT_SIMULATE_H

// Simulation of the scalar machine through an SMT encoder: pick a first state under a
// constraint, then extend the current simulation trace step by step (from the solver's model, or
// interactively among up to "shown_states" distinct successors) or by one bounded unrolling (the
// look-ahead mode). A property steers a simulation through its tableau (the monitor), whose
// variables live in the simulation layer "ZentSimLayer_N". Mode 2 is the interactive mode.
//
// The engine state (current simulation trace, monitor machine, monitor variable, simulation
// layer) is one per process. The choice prompt reads the stream manager's input stream; at its
// end the choice is 0.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/utils/handles.h"
#include "core/utils/olist.h"

#define ZENT_SIMULATION_DESCRIPTION "ZENT Simulation"
#define ZENT_SIMULATION_LAYER_PREFIX "ZentSimLayer_"

void zent_simulate_init(BrannocEnv_ptr env);
void zent_simulate_quit(BrannocEnv_ptr env);

// The current simulation trace (registered with the trace manager, not owned), or null.
void zent_simulate_set_curr_sim_trace(Trace_ptr trace);
Trace_ptr zent_simulate_get_curr_sim_trace();

// Command back ends over the environment's scalar machine and global SMT encoder; 0 on success.
int Zentrov_simulate_pick_state(BrannocEnv_ptr env, TraceMgr_ptr trace_mgr, const char* label,
                                const char* constraint, int mode, bool display_all, bool print);
// The second argument is not read. 1 on a parse failure or without a simulation trace.
int Zentrov_simulate(BrannocEnv_ptr env, void* unused, const char* property, const char* constraint,
                     int mode, int steps, bool no_property, bool look_ahead, bool simple,
                     bool display_all, bool print);
// constraints: next expressions (node_ptr). Prints one truth per constraint.
int Zentrov_simulate_check_feasable_constraints(BrannocEnv_ptr env, Olist_ptr constraints,
                                                StreamMgr_ptr streams, bool verbose);

// The index of the new simulation trace, or -1 when no initial state meets the constraint.
int zent_pick_state_from_constr(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr constraint, int mode,
                                bool display_all);
// property may be null. Both append to the current simulation trace.
void zent_simulate(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr constraint, bool simple,
                   Prop_ptr property, int steps, int mode, bool display_all);
void zent_simulate_look_ahead(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr constraint, bool simple,
                              Prop_ptr property, int steps);
// A new list of Booleans ((void*)0 or (void*)1), one per constraint: whether it can hold from
// the state (from an initial state when state is null).
Olist_ptr zent_simulate_check_feasible_constraints(SexpFsm_ptr fsm, ZentEnc_ptr enc,
                                                   Olist_ptr constraints, node_ptr state);
node_ptr zent_simulate_shift_state_to_next(ZentEnc_ptr enc, node_ptr expr);
// The monitor machine of the property's tableau, its variables declared in the layer.
SexpFsm_ptr simulate_prop_to_fsm(Prop_ptr prop, SymbTable_ptr symb_table, SymbLayer_ptr layer);
// Asks for a number from 0 to last (waits for Return when last is below 1); 0 at end of input.
int zent_simulate_ask_for_state(StreamMgr_ptr streams, int last);

#endif
