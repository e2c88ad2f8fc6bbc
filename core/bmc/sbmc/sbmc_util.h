#ifndef CORE_BMC_SBMC_SBMC_UTIL_H
#define CORE_BMC_SBMC_SBMC_UTIL_H

// Building blocks of the bounded model checking of LTL with past operators: unique identifiers
// for fresh variables, fresh Boolean state variables, the loop variable in its own layer, the
// variables of a formula, the formula to check, encoding time against model time, a solver with a
// permanent and a volatile clause group, and counterexamples (with their loop) read from a model.
//
// The encoding reserves two positions before model time 0: L (0) and E (1); model time t is
// encoding time t + 2.

#include "core/be/be.h"
#include "core/bmc/sbmc/sbmc_structs.h"
#include "core/enc/be/BeEnc.h"
#include "core/fsm/be/BeFsm.h"
#include "core/sat/SatIncSolver.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#include <cstdio>

#define SBMC_LOOP_LAYER_NAME "SBMC LOOP var"

void SBmc_Init(BrannocEnv_ptr env);
void SBmc_Quit(BrannocEnv_ptr env);

// The identifier is -1 after a reset; creating a state-variables record increments it.
unsigned sbmc_get_unique_id(BrannocEnv_ptr env);
void sbmc_reset_unique_id(BrannocEnv_ptr env);
void sbmc_increment_unique_id(BrannocEnv_ptr env);

// The prefix (when given), the node through the formula printer, the suffix (when given).
void sbmc_print_node(BrannocEnv_ptr env, FILE* out, const char* prefix, node_ptr node,
                     const char* suffix);
// The nodes separated by ",".
void sbmc_print_node_list(BrannocEnv_ptr env, FILE* out, NodeList_ptr list);

// A fresh Boolean state variable "<id>_<name>" declared in the layer.
node_ptr sbmc_add_new_state_variable(BrannocEnv_ptr env, SymbLayer_ptr layer, const char* name);
// A fresh translation variable named from the counter, which is then incremented.
node_ptr sbmc_1_fresh_state_var(BrannocEnv_ptr env, SymbLayer_ptr layer, unsigned* index);
// A new array (delete[]) of n fresh translation variables in counter order.
node_ptr* sbmc_n_fresh_state_vars(BrannocEnv_ptr env, SymbLayer_ptr layer, const unsigned n,
                                  unsigned* index);
// past_depth + 1 fresh variables become the record's trans_vars; variable 0 goes at the front of
// state_vars_formula_pd0, variables 1 .. past_depth each at the front of state_vars_formula_pdx.
void sbmc_allocate_trans_vars(BrannocEnv_ptr env, sbmc_node_info_ptr info, SymbLayer_ptr layer,
                              NodeList_ptr state_vars_formula_pd0,
                              NodeList_ptr state_vars_formula_pdx, unsigned* new_var_index);

// Logged at verbosity 2 or more; the file is not used.
void sbmc_print_varmap(BrannocEnv_ptr env, FILE* out, node_ptr node, sbmc_node_info_ptr info);
void sbmc_print_Gvarmap(BrannocEnv_ptr env, FILE* out, node_ptr var, node_ptr formula);
void sbmc_print_Fvarmap(BrannocEnv_ptr env, FILE* out, node_ptr var, node_ptr formula);

// A new list of the variables of the formula, each once.
NodeList_ptr sbmc_find_formula_vars(BrannocEnv_ptr env, node_ptr ltlspec);
// Fills the record's formula_state_vars, formula_input_vars and simple_path_system_vars.
void sbmc_find_relevant_vars(sbmc_state_vars_ptr svs, BeFsm_ptr be_fsm, node_ptr bltlspec);
// The negated property conjoined with G F of each propositional justice constraint of its
// Boolean machine, in negation normal form.
node_ptr sbmc_make_boolean_formula(BddEnc_ptr bdd_enc, Prop_ptr ltlprop);

unsigned int sbmc_L_state(void);
unsigned int sbmc_E_state(void);
unsigned int sbmc_real_k(unsigned int k);
unsigned int sbmc_model_k(unsigned int k);
// "L", "E" or the model index; a new text of 32 bytes that the caller frees (delete[]).
char* sbmc_real_k_string(const unsigned int k_real);

void sbmc_add_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr be_fsm);
void sbmc_remove_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr be_fsm);
void sbmc_loop_var_name_set(BrannocEnv_ptr env, node_ptr n);
// Null when no loop variable is recorded.
node_ptr sbmc_loop_var_name_get(BrannocEnv_ptr env);

// An incremental solver with its permanent group and a current volatile group.
typedef struct sbmc_MetaSolver_TAG* sbmc_MetaSolver_ptr;

// Null (after the message) when the solver of option sat_solver is not available.
sbmc_MetaSolver_ptr sbmc_MS_create(BeEnc_ptr be_enc);
void sbmc_MS_destroy(sbmc_MetaSolver_ptr ms);
void sbmc_MS_create_volatile_group(sbmc_MetaSolver_ptr ms);
void sbmc_MS_destroy_volatile_group(sbmc_MetaSolver_ptr ms);
void sbmc_MS_switch_to_permanent_group(sbmc_MetaSolver_ptr ms);
void sbmc_MS_switch_to_volatile_group(sbmc_MetaSolver_ptr ms);
void sbmc_MS_goto_permanent_group(sbmc_MetaSolver_ptr ms);
void sbmc_MS_goto_volatile_group(sbmc_MetaSolver_ptr ms);
// Asserts the BE in the current group (volatile when switched to it).
void sbmc_MS_force_true(sbmc_MetaSolver_ptr ms, be_ptr be_constraint);
// A CONS list of BEs, in order.
void sbmc_MS_force_constraint_list(sbmc_MetaSolver_ptr ms, node_ptr list);
SatSolverResult sbmc_MS_solve(sbmc_MetaSolver_ptr ms);
SatSolverResult sbmc_MS_solve_assume(sbmc_MetaSolver_ptr ms, Slist_ptr assumptions);
SatIncSolver_ptr sbmc_MS_get_solver(sbmc_MetaSolver_ptr ms);
Slist_ptr sbmc_MS_get_model(sbmc_MetaSolver_ptr ms);
Slist_ptr sbmc_MS_get_conflicts(sbmc_MetaSolver_ptr ms);

// Fills the fresh trace with k + 1 steps from the model, with its loop when the loop variable is
// true at some step.
Trace_ptr Sbmc_Utils_fill_cntexample(BeEnc_ptr be_enc, sbmc_MetaSolver_ptr solver, node_ptr l_var,
                                     const int k, Trace_ptr trace);
Trace_ptr Sbmc_Utils_generate_cntexample(BeEnc_ptr be_enc, sbmc_MetaSolver_ptr solver,
                                         node_ptr l_var, const int k, const char* trace_name,
                                         NodeList_ptr symbols);
// Generated, announced, registered and printed with the default plugin.
Trace_ptr Sbmc_Utils_generate_and_print_cntexample(BeEnc_ptr be_enc, TraceMgr_ptr tm,
                                                   sbmc_MetaSolver_ptr solver, node_ptr l_var,
                                                   const int k, const char* trace_name,
                                                   NodeList_ptr symbols);

#endif
