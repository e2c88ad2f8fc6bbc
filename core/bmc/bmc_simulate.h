#ifndef CORE_BMC_BMC_SIMULATE_H
#define CORE_BMC_BMC_SIMULATE_H

// Simulation with a SAT solver on the BE machine: pick an initial state (under a constraint,
// possibly asking the user), extend the current simulation trace by k steps in one problem or
// step by step with one incremental solver, and tell which next-state constraints can be met
// from the current state. Modes: 0 deterministic, 1 random, 2 interactive. The operations that
// start from the current simulation trace print "No simulation trace: pick a state first.\n"
// and fail when there is none.

#include "core/be/be.h"
#include "core/sat/SatSolver.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/assoc.h"
#include "core/utils/handles.h"
#include "core/utils/olist.h"

// The current simulation trace and its index in the trace manager (-1 with none).
void bmc_simulate_set_curr_sim_trace(BrannocEnv_ptr env, Trace_ptr trace, int index);
Trace_ptr bmc_simulate_get_curr_sim_trace(BrannocEnv_ptr env);
int bmc_simulate_get_curr_sim_trace_index(BrannocEnv_ptr env);

// The index of the new current trace, or -1 when INIT, INVAR and the constraint (null for none)
// are inconsistent.
int Bmc_pick_state_from_constr(BrannocEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc,
                               be_ptr constraint, int mode, bool display_all);
// With a label, the labelled trace up to the labelled step; else a picked state. 0, or 1 when
// no state exists.
int Bmc_Simulate_bmc_pick_state(BrannocEnv_ptr env, TraceLabel label, be_ptr constraint,
                                int ignored, int mode, bool display_all, bool print);
// Extends the current simulation trace by k steps meeting the constraint. 0, or 1 when no
// solver is available or no trace exists.
int Bmc_Simulate(BrannocEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc, be_ptr constraint,
                 bool time_shift, int k, bool print, bool changes_only, int mode);
// Extends the current simulation trace step by step; the number of the last step tried, or -1.
int Bmc_StepWiseSimulation(BrannocEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc,
                           TraceMgr_ptr trace_mgr, int steps, be_ptr constraint, bool time_shift,
                           bool print, bool changes_only, int mode, bool display_all);
// For each constraint BE of the list, in order, whether a transition from the state (INIT when
// null) meets it; a new list of booleans (stored as integers).
Olist_ptr Bmc_simulate_check_feasible_constraints(BrannocEnv_ptr env, BeFsm_ptr be_fsm,
                                                  BddEnc_ptr bdd_enc, Olist_ptr constraints,
                                                  be_ptr from_state);
// Parses the constraint texts (allocated with the library's allocator, consumed) into BEs and
// expressions and prints their feasibility from the last state of the current simulation trace.
// 0, or 1 on a parse error or without a trace.
int Bmc_Simulate_bmc_simulate_check_feasible_constraints(BrannocEnv_ptr env, Olist_ptr texts,
                                                         Olist_ptr be_constraints,
                                                         Olist_ptr expr_constraints,
                                                         bool human_readable);
// Lists the states that the solver's models allow (at most option shown_states) and returns the
// one the user chooses: an initial state, or (in simulation, with an incremental solver) a next
// state as a trace of two steps.
Trace_ptr bmc_simulate_interactive_step(SatSolver_ptr solver, BeEnc_ptr be_enc, BddEnc_ptr bdd_enc,
                                        NodeList_ptr symbols, bool in_simulation, bool display_all);
// Prints the step's variables of the filter, skipping those whose value the memory (when given)
// already holds.
void bmc_simulate_trace_step_print(BrannocEnv_ptr env, Trace_ptr trace, TraceIter step,
                                   TraceIteratorType filter, hash_ptr memory);

#endif
