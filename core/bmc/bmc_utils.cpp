/*
 * Holds the helpers shared by the BMC algorithms: reading, checking and applying loop values,
 * building counterexample traces, feeding formulas to solvers, parsing constraints and filtering
 * formula lists. Most of them find their managers and options through the environment of the
 * encoding or BE manager they are given, and keep no state of their own. A loop value is usually
 * read from text, made absolute for a bound k, checked against k and then used to step through
 * time. A formula on its way to a solver passes through inlining and CNF conversion before it is
 * added and asserted.
 */
#include "core/bmc/bmc_utils.h"

#include "core/bmc/bmc_conv.h"
#include "core/bmc/bmc_trace.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/prop/Prop.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/lr/master_logic_recognizer.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

BrannocEnv_ptr env_of(void* object) {
    return EnvObject_get_environment(ENV_OBJECT(object));
}

// The cast is unchecked, so T has to be the type stored under the key.
template <typename T> T env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

OptsHandler_ptr options_of(BrannocEnv_ptr env) {
    return env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
}

// Whether the text is one decimal integer and nothing else: util_str2int alone would take a text
// without digits, or a number followed by a blank and more, as a number.
bool whole_integer(const char* text) {
    char* end = nullptr;
    std::strtol(text, &end, 10);
    // "12" passes, "12 " and "" do not. Whether the number fits an int is not decided here.
    return end != text && *end == '\0';
}

} // namespace

// Loopback values.

int Bmc_Utils_GetNoLoopback(void) {
    return BMC_NO_LOOPBACK;
}

int Bmc_Utils_GetAllLoopbacks(void) {
    return BMC_ALL_LOOPBACKS;
}

const char* Bmc_Utils_GetAllLoopbacksString(void) {
    return BMC_ALL_LOOPBACKS_TEXT;
}

bool Bmc_Utils_IsNoLoopback(int l) {
    return l == BMC_NO_LOOPBACK;
}

bool Bmc_Utils_IsAllLoopbacks(int l) {
    return l == BMC_ALL_LOOPBACKS;
}

bool Bmc_Utils_IsSingleLoopback(int l) {
    return !Bmc_Utils_IsNoLoopback(l) && !Bmc_Utils_IsAllLoopbacks(l);
}

bool Bmc_Utils_IsNoLoopbackString(const char* text) {
    return std::strcmp(text, BMC_NO_LOOPBACK_TEXT) == 0;
}

bool Bmc_Utils_IsAllLoopbacksString(const char* text) {
    return std::strcmp(text, BMC_ALL_LOOPBACKS_TEXT) == 0;
}

// The words are tried before the number. Null or malformed text returns 0, which is also a valid
// loop start, so a caller who needs to tell them apart must pass outcome; it may be null
// otherwise.
int Bmc_Utils_ConvertLoopFromString(const char* text, int* outcome) {
    int result = 0;
    int status = BMC_OUTCOME_SUCCESS;
    if (text == nullptr) {
        status = BMC_OUTCOME_ERROR;
    } else if (Bmc_Utils_IsAllLoopbacksString(text)) {
        result = BMC_ALL_LOOPBACKS;
    } else if (Bmc_Utils_IsNoLoopbackString(text)) {
        result = BMC_NO_LOOPBACK;
    } else if (!whole_integer(text) || util_str2int(text, &result) != 0) {
        result = 0;
        status = BMC_OUTCOME_ERROR;
    } else if (Bmc_Utils_IsNoLoopback(result) || Bmc_Utils_IsAllLoopbacks(result)) {
        status = BMC_OUTCOME_ERROR;
    }
    if (outcome != nullptr) {
        *outcome = status;
    }
    return result;
}

// Needs a size of at least 2. One place fewer than the buffer has is offered to snprintf, so the
// text may take size - 2 characters: l = -3 needs a size of 4 or more.
void Bmc_Utils_ConvertLoopFromInteger(int l, char* buffer, int size) {
    int written;
    if (Bmc_Utils_IsAllLoopbacks(l)) {
        written = std::snprintf(buffer, (size_t)size - 1, "%s", BMC_ALL_LOOPBACKS_TEXT);
    } else if (Bmc_Utils_IsNoLoopback(l)) {
        written = std::snprintf(buffer, (size_t)size - 1, "%s", BMC_NO_LOOPBACK_TEXT);
    } else {
        written = std::snprintf(buffer, (size_t)size - 1, "%d", l);
    }
    SNPRINTF_CHECK(written, size - 1);
    buffer[size - 1] = '\0';
}

// A negative l counts back from the bound: with k = 10, l = -3 becomes 7. The reserved values must
// be tested first, or they could be shifted like relative ones. The result is not checked, and k =
// 2 with l = -3 gives -1; the range is the business of Bmc_Utils_Check_k_l.
int Bmc_Utils_RelLoop2AbsLoop(int l, int k) {
    if (Bmc_Utils_IsNoLoopback(l) || Bmc_Utils_IsAllLoopbacks(l) || l >= 0) {
        return l;
    }
    return l + k;
}

// Expects an absolute l. A loop must start strictly before k, so k = 3 accepts 0, 1 and 2, and k =
// 0 accepts just the two reserved values.
int Bmc_Utils_Check_k_l(int k, int l) {
    if (k >= 0 && (Bmc_Utils_IsNoLoopback(l) || Bmc_Utils_IsAllLoopbacks(l) || (l >= 0 && l < k))) {
        return BMC_OUTCOME_SUCCESS;
    }
    return BMC_OUTCOME_ERROR;
}

// On a looping path time k is the same state as time l, so the last distinct time is k - 1: with k
// = 5 and l = 2, 3 is followed by 4 and 4 by 2. Without a loop, time k has no successor and the
// no-loopback value says so. A looping l must be one absolute start, as it is returned as a time.
int Bmc_Utils_GetSuccTime(int time, int k, int l) {
    if (Bmc_Utils_IsNoLoopback(l)) {
        return time < k ? time + 1 : BMC_NO_LOOPBACK;
    }
    return time < k - 1 ? time + 1 : l;
}

void Bmc_Utils_ExpandMacrosInFilename(const char* filename_to_be_expanded, const SubstString* table,
                                      int table_len, char* filename_expanded, size_t buf_len) {
    // strncpy writes no terminator when the name fills the buffer, hence the explicit one; a
    // longer name is cut to buf_len - 1 characters. buf_len must not be 0.
    std::strncpy(filename_expanded, filename_to_be_expanded, buf_len);
    filename_expanded[buf_len - 1] = '\0';
    for (int i = 0; i < table_len; ++i) {
        // Works in place and in table order, so an entry also sees the text that earlier entries
        // have put in.
        apply_string_macro_expansion(&table[i], filename_expanded, buf_len);
    }
}

// Counterexamples.

Trace_ptr Bmc_Utils_generate_cntexample(BeEnc_ptr be_enc, SatSolver_ptr solver, be_ptr, int k,
                                        const char* trace_name, NodeList_ptr symbols) {
    return Bmc_create_trace_from_cnf_model(be_enc, symbols, trace_name, TRACE_TYPE_CNTEXAMPLE,
                                           SatSolver_get_model(solver), k);
}

Trace_ptr Bmc_Utils_generate_and_print_cntexample(BeEnc_ptr be_enc, TraceMgr_ptr trace_mgr,
                                                  SatSolver_ptr solver, be_ptr be_problem, int k,
                                                  const char* trace_name, NodeList_ptr symbols) {
    Trace_ptr trace =
        Bmc_Utils_generate_cntexample(be_enc, solver, be_problem, k, trace_name, symbols);
    StreamMgr_print_output(env_value<StreamMgr_ptr>(env_of(be_enc), ENV_STREAM_MANAGER),
                           "-- as demonstrated by the following execution sequence\n");
    // The call below does not receive the trace, so it has to be registered first for the manager
    // to find it.
    TraceMgr_register_trace(trace_mgr, trace);
    // A trace that cannot be printed fails the check; the printing has reported why.
    if (TraceMgr_execute_plugin(trace_mgr, nullptr, -1, -1) != 0) {
        ErrorMgr_long_jmp(env_value<ErrorMgr_ptr>(env_of(be_enc), ENV_ERROR_MANAGER));
    }
    return trace;
}

Trace_ptr Bmc_Utils_fill_cntexample(BeEnc_ptr be_enc, SatSolver_ptr solver, int k,
                                    Trace_ptr trace) {
    return Bmc_fill_trace_from_cnf_model(be_enc, SatSolver_get_model(solver), k, trace);
}

// Uniqueness variables.

node_ptr Bmc_Utils_get_vars_list_for_uniqueness_fsm(BeEnc_ptr be_enc, SexpFsm_ptr fsm) {
    BrannocEnv_ptr env = env_of(be_enc);
    auto nodes = env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc));
    node_ptr reversed = nullptr;
    NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr var = NodeList_get_elem_at(vars, it);
        // Inputs belong to transitions and say nothing about whether two states are equal.
        if (!SymbTable_is_symbol_state_var(st, var)) {
            continue;
        }
        if (SymbTable_is_symbol_bool_var(st, var)) {
            reversed = NodeMgr_cons(nodes, (node_ptr)BeEnc_name_to_untimed(be_enc, var), reversed);
            continue;
        }
        NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, var);
        for (ListIter_ptr b = NodeList_get_first_iter(bits); !ListIter_is_end(b);
             b = ListIter_get_next(b)) {
            reversed = NodeMgr_cons(
                nodes, (node_ptr)BeEnc_name_to_untimed(be_enc, NodeList_get_elem_at(bits, b)),
                reversed);
        }
        NodeList_destroy(bits);
    }
    NodeList_destroy(vars);
    // Elements were added at the front, so reversing restores the variable order.
    return reverse(reversed);
}

node_ptr Bmc_Utils_get_vars_list_for_uniqueness(BeEnc_ptr be_enc, Prop_ptr prop) {
    return Bmc_Utils_get_vars_list_for_uniqueness_fsm(be_enc,
                                                      SEXP_FSM(Prop_get_bool_sexp_fsm(prop)));
}

// Inlining and solvers.

be_ptr Bmc_Utils_apply_inlining(Be_Manager_ptr be_mgr, be_ptr f) {
    OptsHandler_ptr opts = options_of(Be_Manager_GetEnvironment(be_mgr));
    if (!opt_rbc_inlining(opts)) {
        return f;
    }
    bool add_conjuncts = opt_rbc_inlining_lazy(opts) ? false : opt_counter_examples(opts);
    return Be_apply_inlining(be_mgr, f, add_conjuncts);
}

// Unlike the variant above, this one requests the conjuncts whenever inlining is on, whatever the
// lazy and counterexample options say.
be_ptr Bmc_Utils_apply_inlining4inc(Be_Manager_ptr be_mgr, be_ptr f) {
    OptsHandler_ptr opts = options_of(Be_Manager_GetEnvironment(be_mgr));
    return opt_rbc_inlining(opts) ? Be_apply_inlining(be_mgr, f, true) : f;
}

void Bmc_Utils_add_be_into_non_inc_solver_positively(SatSolver_ptr solver, be_ptr prob,
                                                     BeEnc_ptr be_enc) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    // The CNF is made for polarity 1, so it must also be asserted with polarity 1 below; clauses
    // made for one polarity need not define the other.
    Be_Cnf_ptr cnf = Be_ConvertToCnf(mgr, Bmc_Utils_apply_inlining(mgr, prob), 1);
    SatSolverGroup group = SatSolver_get_permanent_group(solver);
    SatSolver_add(solver, cnf, group);
    // Adding the clauses does not yet demand that the formula holds; setting the polarity does.
    // The CNF is used by both calls and so is deleted only after them.
    SatSolver_set_polarity(solver, cnf, 1, group);
    Be_Cnf_Delete(cnf);
}

// Puts the clauses into the caller's group instead of the permanent one, so that they share the
// fate of that group. The assertion must name the same group as the clauses.
void Bmc_Utils_add_be_into_inc_solver_positively(SatIncSolver_ptr solver, SatSolverGroup group,
                                                 be_ptr prob, BeEnc_ptr be_enc) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    Be_Cnf_ptr cnf = Be_ConvertToCnf(mgr, Bmc_Utils_apply_inlining4inc(mgr, prob), 1);
    SatSolver_add((SatSolver_ptr)solver, cnf, group);
    SatSolver_set_polarity((SatSolver_ptr)solver, cnf, 1, group);
    Be_Cnf_Delete(cnf);
}

// Constraints from text.

namespace {

// Parses the text, checks its types, makes it Boolean with the BDD encoding and converts it to a
// BE. accept_next chooses the grammar, and the same flag decides which wrapper node is accepted,
// so the two choices have to agree.
be_ptr bmc_utils_costraint_from_string(BeEnc_ptr be_enc, BddEnc_ptr bdd_enc, const char* str,
                                       bool accept_next, node_ptr* node_expr) {
    BrannocEnv_ptr env = env_of(be_enc);
    auto errors = env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
    be_ptr result = nullptr;
    // A parse that the parser itself ends is a failed parse too.
    ErrorMgr_new_long_jmp(errors);
    try {
        node_ptr parsed = nullptr;
        int status = accept_next ? Parser_ReadNextExprFromString(env, str, &parsed)
                                 : Parser_ReadSimpExprFromString(env, str, &parsed);
        if (status == 0 && parsed != nullptr &&
            node_get_type(parsed) == (accept_next ? NEXTWFF : SIMPWFF)) {
            node_ptr constraint = car(parsed);
            TypeChecker_ptr checker = BaseEnc_get_type_checker(BASE_ENC(bdd_enc));
            // Comes before the Boolean conversion, which is not meant for ill-typed expressions.
            // The violation is raised inside the try block and so ends as a failed conversion.
            if (!TypeChecker_is_expression_wellformed(checker, constraint, nullptr)) {
                ErrorMgr_error_type_system_violation(errors);
            }
            node_ptr bexp = Compile_detexpr2bexpr(bdd_enc, constraint);
            result = Bmc_Conv_Bexp2Be(be_enc, bexp);
            if (node_expr != nullptr) {
                *node_expr = constraint;
            }
        }
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        if (node_expr != nullptr) {
            *node_expr = nullptr;
        }
        result = nullptr;
    }
    // Stands outside the try block, so an error raised by the report itself reaches the caller
    // instead of being caught here.
    if (result == nullptr) {
        ErrorMgr_rpterr(errors, "Conversion from expression to BE (aka RBC) failed.");
    }
    return result;
}

} // namespace

be_ptr Bmc_Utils_simple_costraint_from_string(BeEnc_ptr be_enc, BddEnc_ptr bdd_enc, const char* str,
                                              node_ptr* node_expr) {
    return bmc_utils_costraint_from_string(be_enc, bdd_enc, str, false, node_expr);
}

be_ptr Bmc_Utils_next_costraint_from_string(BeEnc_ptr be_enc, BddEnc_ptr bdd_enc, const char* str,
                                            node_ptr* node_expr) {
    return bmc_utils_costraint_from_string(be_enc, bdd_enc, str, true, node_expr);
}

// Lists of formulas.

int Bmc_WffListMatchProperty(BrannocEnv_ptr, node_ptr wff_list, BMC_PF_MATCH p_fun, void* p_arg,
                             int max_matches, int* index_array, BMC_PF_MATCH_ANSWER p_answer,
                             void* p_answer_arg) {
    // -1 asks for the built-in maximum of 2047. An index_array needs room for one entry more than
    // the maximum, because of the closing -1; here that means 2048.
    if (max_matches == -1) {
        max_matches = 2047;
    }
    int matches = 0;
    int index = 0;
    for (node_ptr list = wff_list; list != nullptr && matches < max_matches;
         list = cdr(list), ++index) {
        node_ptr wff = car(list);
        // A nonzero answer passes the formula over, and zero makes it a match. Passed-over
        // formulas still advance index, so the numbers recorded are positions in the whole list:
        // matches at 1 and 3 fill index_array with 1, 3, -1 and return 2.
        if (p_fun(wff, index, p_arg)) {
            continue;
        }
        if (index_array != nullptr) {
            index_array[matches] = index;
        }
        if (p_answer != nullptr) {
            p_answer(wff, index, p_answer_arg);
        }
        ++matches;
    }
    if (index_array != nullptr) {
        index_array[matches] = -1;
    }
    return matches;
}

// Returns a new list with the propositional formulas in their old order and leaves the given list
// alone. From (p, G q, r) it keeps (p, r) and names index 1 in the warning. An empty list, or one
// with temporal formulas only, gives an empty result.
node_ptr Bmc_CheckFairnessListForPropositionalFormulae(BrannocEnv_ptr env, node_ptr wffList) {
    auto recognizer = env_value<MasterLogicRecognizer_ptr>(env, ENV_MASTER_LOGIC_RECOGNIZER);
    auto nodes = env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    node_ptr kept = nullptr;
    std::string offending;
    int offending_count = 0;
    int index = 0;
    for (node_ptr list = wffList; list != nullptr; list = cdr(list), ++index) {
        node_ptr formula = car(list);
        if (MasterLogicRecognizer_recognize(recognizer, formula, nullptr) == LOGIC_PROPOSITIONAL) {
            kept = NodeMgr_cons(nodes, formula, kept);
            continue;
        }
        offending += (offending_count > 0 ? ", " : "") + std::to_string(index);
        ++offending_count;
    }
    OptsHandler_ptr opts = options_of(env);
    // Only the warning depends on the verbosity; temporal formulas are left out silently at level
    // 0.
    if (offending_count > 0 && opt_verbose_level_gt(opts, 0)) {
        auto logger = env_value<Logger_ptr>(env, ENV_LOGGER);
        if (offending_count == 1) {
            Logger_log(logger,
                       "Warning!\n  One offending fairness formula contains one or more temporal "
                       "operators.\n  The offending formula has been found at index [%s] into "
                       "the fairness list.\n  (The first formula is located at index zero.)\n  "
                       "The invalid formula will be ignored.\n",
                       offending.c_str());
        } else {
            Logger_log(logger,
                       "Warning!\n  %d offending fairness formulae contain one or more temporal "
                       "operators.\n  The offending formulae have been found at indexes [%s] "
                       "into the fairness list.\n  (The first formula is located at index "
                       "zero.)\n  All invalid formulae will be ignored.\n",
                       offending_count, offending.c_str());
        }
    }
    return reverse(kept);
}
