#ifndef CORE_BMC_BMC_INVAR_H
#define CORE_BMC_BMC_INVAR_H

// Non-incremental SAT checking of invariants: classic induction (one base-and-step problem) and
// temporal induction, which deepens a base case and an induction step over loop-free paths up to
// a maximum bound. The algorithms answer 0 (holds), 1 (violated), 2 (undecided) or 3 (no SAT
// solver); the property P is a Boolean library expression.

#include "core/fsm/be/BeFsm.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/utils/handles.h"

#define BMC_INVAR_TRUE 0
#define BMC_INVAR_FALSE 1
#define BMC_INVAR_UNDECIDED 2
#define BMC_INVAR_NO_SOLVER 3

// Checks an unchecked invariant by induction; solve false only builds and dumps. 0 normally, 1
// when the SAT solver is not available (after its message).
int Bmc_GenSolveInvar(BrannocEnv_ptr env, Prop_ptr invarprop, const bool must_solve,
                      const int dump_type, const char* dump_fname_template);

// 0 when NOT(base and step) is unsatisfiable, 2 (with the failing step as a two-state trace in
// *trace when option counter_examples is set) when it is satisfiable, 3 without a solver.
int Bmc_induction_algorithm(BrannocEnv_ptr env, BeFsm_ptr be_fsm, node_ptr binvarspec,
                            Trace_ptr* trace, NodeList_ptr symbols);

// Bounds 0 .. max_k; a counterexample of k + 1 states goes to *trace when option counter_examples
// is set. prop (for messages and dump names) may be null.
int Bmc_een_sorensson_algorithm(BrannocEnv_ptr env, BeFsm_ptr be_fsm, BoolSexpFsm_ptr bool_fsm,
                                node_ptr binvarspec, int max_k, const int dump_type,
                                const char* dump_fname_template, Prop_ptr prop, bool print_steps,
                                bool use_extra_step, Trace_ptr* trace);
int Bmc_een_sorensson_algorithm_without_dump(BrannocEnv_ptr env, BeFsm_ptr be_fsm,
                                             BoolSexpFsm_ptr bool_fsm, node_ptr binvarspec,
                                             int max_k, bool use_extra_step, Trace_ptr* trace);

// Checks an unchecked invariant by temporal induction up to max_k. 0 normally, 1 when the SAT
// solver is not available (after its message).
int Bmc_GenSolveInvar_EenSorensson(BrannocEnv_ptr env, Prop_ptr invarprop, const int max_k,
                                   const int dump_type, const char* dump_fname_template,
                                   bool use_extra_step);

#endif
