#ifndef CORE_BMC_BMC_UTILS_H
#define CORE_BMC_BMC_UTILS_H

// Operations that the bounded model checker's algorithms share: loopback values and their
// texts, the successor time on a bounded path, file-name templates, counterexamples from SAT
// models, uniqueness variables, inlining, asserting BEs in solvers, constraints read from text
// and the filtering of fairness lists.
//
// A loopback value is BMC_NO_LOOPBACK (text "X"), BMC_ALL_LOOPBACKS (text "*"), a loop position
// 0 <= l < k, or a negative position counted back from k.

#include "core/be/be.h"
#include "core/enc/be/BeEnc.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/sat/SatIncSolver.h"
#include "core/sat/SatSolver.h"
#include "core/utils/handles.h"
#include "core/utils/utils.h"

#include <climits>

#define BMC_NO_LOOPBACK (INT_MIN + 2)
#define BMC_ALL_LOOPBACKS (INT_MIN + 3)
#define BMC_NO_LOOPBACK_TEXT "X"
#define BMC_ALL_LOOPBACKS_TEXT "*"
// Outcomes of the loopback parser and the bound check.
#define BMC_OUTCOME_SUCCESS 5
#define BMC_OUTCOME_ERROR 0
// Bytes every caller gives Bmc_Utils_ConvertLoopFromInteger.
#define BMC_LOOP_TEXT_SIZE 16
// The buffer of an expanded file-name template and the room the expansion may take.
#define BMC_FILENAME_BUFFER_SIZE 4096
#define BMC_FILENAME_EXPANSION_LIMIT 4086

int Bmc_Utils_GetNoLoopback(void);
int Bmc_Utils_GetAllLoopbacks(void);
const char* Bmc_Utils_GetAllLoopbacksString(void);
bool Bmc_Utils_IsNoLoopback(int l);
bool Bmc_Utils_IsAllLoopbacks(int l);
bool Bmc_Utils_IsSingleLoopback(int l);
bool Bmc_Utils_IsNoLoopbackString(const char* text);
bool Bmc_Utils_IsAllLoopbacksString(const char* text);
// The value of the text; the outcome goes to *outcome when given.
int Bmc_Utils_ConvertLoopFromString(const char* text, int* outcome);
// The text of the value ("*", "X" or the number), at most size - 2 characters.
void Bmc_Utils_ConvertLoopFromInteger(int l, char* buffer, int size);
int Bmc_Utils_RelLoop2AbsLoop(int l, int k);
int Bmc_Utils_Check_k_l(int k, int l);
// The time after time on a path of length k with the absolute loopback l; BMC_NO_LOOPBACK when
// a loop-free path ends.
int Bmc_Utils_GetSuccTime(int time, int k, int l);
// Copies the template (at most size bytes) and applies the macros in table order.
void Bmc_Utils_ExpandMacrosInFilename(const char* filename_to_be_expanded, const SubstString* table,
                                      int table_len, char* filename_expanded, size_t buf_len);

// Counterexamples of k + 1 steps from the solver's model; be_problem is not used.
Trace_ptr Bmc_Utils_generate_cntexample(BeEnc_ptr be_enc, SatSolver_ptr solver, be_ptr be_problem,
                                        int k, const char* trace_name, NodeList_ptr symbols);
// The same, announced, registered and printed with the default plugin.
Trace_ptr Bmc_Utils_generate_and_print_cntexample(BeEnc_ptr be_enc, TraceMgr_ptr trace_mgr,
                                                  SatSolver_ptr solver, be_ptr be_problem, int k,
                                                  const char* trace_name, NodeList_ptr symbols);
Trace_ptr Bmc_Utils_fill_cntexample(BeEnc_ptr be_enc, SatSolver_ptr solver, int k, Trace_ptr trace);

// New lists of the untimed BE variables of the state variables (bits of scalar ones).
node_ptr Bmc_Utils_get_vars_list_for_uniqueness_fsm(BeEnc_ptr be_enc, SexpFsm_ptr fsm);
node_ptr Bmc_Utils_get_vars_list_for_uniqueness(BeEnc_ptr be_enc, Prop_ptr prop);

be_ptr Bmc_Utils_apply_inlining(Be_Manager_ptr be_mgr, be_ptr f);
be_ptr Bmc_Utils_apply_inlining4inc(Be_Manager_ptr be_mgr, be_ptr f);

// Asserts the BE in the permanent group (the given group).
void Bmc_Utils_add_be_into_non_inc_solver_positively(SatSolver_ptr solver, be_ptr prob,
                                                     BeEnc_ptr be_enc);
void Bmc_Utils_add_be_into_inc_solver_positively(SatIncSolver_ptr solver, SatSolverGroup group,
                                                 be_ptr prob, BeEnc_ptr be_enc);

// The untimed BE of a constraint read from text (simple expression, or one with next); the
// parsed constraint goes to *node_expr when given.
be_ptr Bmc_Utils_simple_costraint_from_string(BeEnc_ptr be_enc, BddEnc_ptr bdd_enc, const char* str,
                                              node_ptr* node_expr);
be_ptr Bmc_Utils_next_costraint_from_string(BeEnc_ptr be_enc, BddEnc_ptr bdd_enc, const char* str,
                                            node_ptr* node_expr);

// The members of the list for which the check answers false, at most max_matches of them (-1:
// 2047); their indexes go to index_array (ended by -1) and each to the answer function.
typedef bool (*BMC_PF_MATCH)(node_ptr wff, int index, void* arg);
typedef void (*BMC_PF_MATCH_ANSWER)(node_ptr wff, int index, void* arg);
int Bmc_WffListMatchProperty(BrannocEnv_ptr env, node_ptr wff_list, BMC_PF_MATCH p_fun, void* p_arg,
                             int max_matches, int* index_array, BMC_PF_MATCH_ANSWER p_answer,
                             void* p_answer_arg);

// A new CONS list of the members of a fairness list that are propositional, in list order (the
// formulas are shared). Above verbosity 0 the logger is warned of the positions of the others.
node_ptr Bmc_CheckFairnessListForPropositionalFormulae(BrannocEnv_ptr env, node_ptr wffList);

#endif
