/*
 * Translates an LTL formula into a timed formula that holds when a path of bound k satisfies it,
 * either without a loop or with a loop from k back to l. The public builders add fairness and the
 * loop condition around ZentBmcInt_Tableau_GetAtTime, which recurses over the formula through
 * compute_at_time and remembers its results in one shared memo. On a loop the distinct positions
 * are 0 to k - 1, since state k repeats state l; without one they are 0 to k. The builders that
 * take a whole formula return null when the formula needs the PLTL tableau instead, so their
 * callers must check for it.
 */
#include "addons/src/addons/zentrov/bmc/zent_bmc_tableau.h"

#include "addons/src/addons/zentrov/bmc/zent_bmc_model.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_pkg.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_utils.h"
#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"
#include "core/bmc/bmc_opt.h"
#include "core/bmc/bmc_tableau.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/set/set.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"
#include "core/wff/wff.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

// Created on first use and kept between calls until zent_bmc_quit_tableau_memoization deletes it;
// the next translation then starts a new one.
std::unordered_map<node_ptr, node_ptr>* tableau_memo = nullptr;

template <typename T> T env_value(ZentEnc_ptr enc, const char* key) {
    return (T)BrannocEnv_get_value(zent_enc_lib_env(enc), key);
}

// The node types that may be forced to FALSE at the last time when they read an input. NOT has to
// be among them: if only its operand were forced to FALSE, the negation would turn into TRUE.
bool is_predicate(int type) {
    switch (type) {
    case ARRAY:
    case NOT:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
    case DOT:
    case BIT:
    case CAST_BOOL:
        return true;
    default:
        return false;
    }
}

bool depends_on_input(ZentEnc_ptr enc, node_ptr formula) {
    SymbTable_ptr st = zent_enc_symb_table(enc);
    Set_t deps = Formula_GetDependencies(st, formula, nullptr);
    bool result = SymbTable_list_contains_input_var(st, Set_Set2List(deps));
    Set_ReleaseSet(deps);
    return result;
}

// True for a formula with past operators, or when the option forces the PLTL tableau for every
// formula.
bool pltl_wanted(ZentEnc_ptr enc, node_ptr formula) {
    return !Zent_Bmc_Utils_is_pure_future(formula) ||
           opt_bmc_force_pltl_tableau(env_value<OptsHandler_ptr>(enc, ENV_OPTS_HANDLER));
}

// Unrolls p U q over the n positions that start at t: q now, or p now and the rest from the
// successor. Without a loop, t = 0 and k = 2 give n = 3 and q@0 or (p@0 and (q@1 or (p@1 and
// q@2))). The last position accepts only q, because q has to occur at some point.
node_ptr until_at(ZentEnc_ptr enc, node_ptr p, node_ptr q, int t, int n, int k, int l) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr now = ZentBmcInt_Tableau_GetAtTime(enc, q, t, k, l);
    if (n <= 1) {
        return now;
    }
    node_ptr rest = ExprMgr_and(exprs, ZentBmcInt_Tableau_GetAtTime(enc, p, t, k, l),
                                until_at(enc, p, q, Bmc_Utils_GetSuccTime(t, k, l), n - 1, k, l));
    return ExprMgr_or(exprs, now, rest);
}

// The dual of until_at: q now, and either p now or the rest from the successor. For t = 0, k = 1
// and no loop this gives q@0 and (p@0 or (p@1 and q@1)).
node_ptr release_at(ZentEnc_ptr enc, node_ptr p, node_ptr q, int t, int n, int k, int l) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr now = ZentBmcInt_Tableau_GetAtTime(enc, q, t, k, l);
    if (n <= 1) {
        // A finite path says nothing about q after its end, so p must release it here at the
        // latest. On a loop q has by now been required at each position still to come, which
        // satisfies the operator without p.
        if (Bmc_Utils_IsNoLoopback(l)) {
            return ExprMgr_and(exprs, ZentBmcInt_Tableau_GetAtTime(enc, p, t, k, l), now);
        }
        return now;
    }
    node_ptr rest = ExprMgr_or(exprs, ZentBmcInt_Tableau_GetAtTime(enc, p, t, k, l),
                               release_at(enc, p, q, Bmc_Utils_GetSuccTime(t, k, l), n - 1, k, l));
    return ExprMgr_and(exprs, now, rest);
}

// Counts the positions that can be reached from t. With k = 3 and no loop, t = 1 gives 3, for
// times 1, 2 and 3. With l = 1, t = 2 gives 3 - 1 = 2, for time 2 and then time 1 after the jump
// back; t = 0 gives 3, for times 0, 1 and 2.
int positions(int t, int k, int l) {
    return Bmc_Utils_IsNoLoopback(l) ? k - t + 1 : k - std::min(t, l);
}

[[noreturn]] void unsupported(ZentEnc_ptr enc, node_ptr formula) {
    auto streams = env_value<StreamMgr_ptr>(enc, ENV_STREAM_MANAGER);
    auto printer = env_value<MasterPrinter_ptr>(enc, ENV_WFF_PRINTER);
    char* text = sprint_node(printer, formula);
    StreamMgr_print_error(streams, "unsupported node: %s\n", text);
    std::string message = std::string("unsupported node: ") + text + "\n";
    // The text is copied into the message and freed first, because the error call below does not
    // return.
    free(text);
    ErrorMgr_internal_error(env_value<ErrorMgr_ptr>(enc, ENV_ERROR_MANAGER), "%s", message.c_str());
}

// Expects a formula in negation normal form with future operators only: implications and CTL
// operators end in an internal error, and other node types in unsupported(). Operands go back
// through ZentBmcInt_Tableau_GetAtTime, so that the memo and the rule for inputs at time k apply
// to them as well.
node_ptr compute_at_time(ZentEnc_ptr enc, node_ptr f, int t, int k, int l) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    auto errors = env_value<ErrorMgr_ptr>(enc, ENV_ERROR_MANAGER);
    bool no_loop = Bmc_Utils_IsNoLoopback(l);
    int type = node_get_type(f);
    switch (type) {
    case ARRAY:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
    case DOT:
    case BIT:
    case CAST_BOOL:
        return ZentBmc_untimed_expr_to_time(exprs, f, t);
    case AND:
        return ExprMgr_and(exprs, ZentBmcInt_Tableau_GetAtTime(enc, car(f), t, k, l),
                           ZentBmcInt_Tableau_GetAtTime(enc, cdr(f), t, k, l));
    case OR:
        return ExprMgr_or(exprs, ZentBmcInt_Tableau_GetAtTime(enc, car(f), t, k, l),
                          ZentBmcInt_Tableau_GetAtTime(enc, cdr(f), t, k, l));
    case IFF:
        return ExprMgr_iff(exprs, ZentBmcInt_Tableau_GetAtTime(enc, car(f), t, k, l),
                           ZentBmcInt_Tableau_GetAtTime(enc, cdr(f), t, k, l));
    case NOT:
        return ExprMgr_not(exprs, ZentBmcInt_Tableau_GetAtTime(enc, car(f), t, k, l));
    case X: {
        int succ = Bmc_Utils_GetSuccTime(t, k, l);
        // There is no successor after the end of a path without a loop, so X fails there whatever
        // its operand is.
        if (Bmc_Utils_IsNoLoopback(succ)) {
            return ExprMgr_false(exprs);
        }
        return ZentBmcInt_Tableau_GetAtTime(enc, car(f), succ, k, l);
    }
    case F: {
        node_ptr result = ExprMgr_false(exprs);
        // On a loop the search also covers positions before t, which come round again: k = 4, l =
        // 1 and t = 3 examine times 3, 2 and 1. Without a loop it covers t to k. It stops early
        // once the disjunction is TRUE.
        int from = no_loop ? k : k - 1;
        int to = no_loop ? t : std::min(t, l);
        for (int j = from; j >= to && !ExprMgr_is_true(exprs, result); --j) {
            result = ExprMgr_or(exprs, ZentBmcInt_Tableau_GetAtTime(enc, car(f), j, k, l), result);
        }
        return result;
    }
    case G: {
        // A finite prefix can't show that something holds forever, so G needs a loop.
        if (no_loop) {
            return ExprMgr_false(exprs);
        }
        node_ptr result = ExprMgr_true(exprs);
        // Covers the same positions as F does on a loop, and stops early once the conjunction is
        // FALSE.
        for (int j = k - 1; j >= std::min(t, l) && !ExprMgr_is_false(exprs, result); --j) {
            result = ExprMgr_and(exprs, ZentBmcInt_Tableau_GetAtTime(enc, car(f), j, k, l), result);
        }
        return result;
    }
    case U:
        return until_at(enc, car(f), cdr(f), t, positions(t, k, l), k, l);
    case V:
        return release_at(enc, car(f), cdr(f), t, positions(t, k, l), k, l);
    case ATOM:
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
    case EBF:
    case EBG:
    case ABF:
    case ABG:
        ErrorMgr_internal_error(errors, "Unexpected CTL operator, node type %d\n", type);
    case IMPLIES:
        ErrorMgr_internal_error(errors, "'Implies' should had been nnf-ed away!\n");
    default:
        unsupported(enc, f);
    }
}

} // namespace

void zent_bmc_quit_tableau_memoization(void) {
    delete tableau_memo;
    tableau_memo = nullptr;
}

// Results are looked up by formula, time, k and l. The shortcuts for inputs and for constants
// return before anything is stored, so only results of compute_at_time enter the memo.
node_ptr ZentBmcInt_Tableau_GetAtTime(ZentEnc_ptr enc, node_ptr formula, int time, int k, int l) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    if (tableau_memo == nullptr) {
        tableau_memo = new std::unordered_map<node_ptr, node_ptr>();
    }
    node_ptr key = bmc_tableau_memoization_get_key(env_value<NodeMgr_ptr>(enc, ENV_NODE_MGR),
                                                   formula, time, k, l);
    auto found = tableau_memo->find(key);
    if (found != tableau_memo->end()) {
        return found->second;
    }
    int type = node_get_type(formula);
    // Inputs label the step that leaves a state, and no step leaves state k, so a predicate over
    // them can't be witnessed there and counts as FALSE.
    if (time == k && is_predicate(type) && depends_on_input(enc, formula)) {
        return ExprMgr_false(exprs);
    }
    if (type == TRUE || type == FALSE) {
        return formula;
    }
    // The recursion may add entries and rehash the map, which would invalidate the iterator above;
    // the result is therefore stored by key.
    node_ptr result = compute_at_time(enc, formula, time, k, l);
    (*tableau_memo)[key] = result;
    return result;
}

// Requires each state variable to have the same value at l and at k. Inputs are not compared, and
// frozen variables are skipped because they can't change along a path. Without state variables to
// compare, the result is TRUE.
node_ptr ZentBmc_Tableau_GetLoopCondition(ZentEnc_ptr enc, SexpFsm_ptr fsm, int k, int l) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
    node_ptr result = ExprMgr_true(exprs);
    NodeList_ptr vars = Zent_Bmc_Model_GetStateVars(enc, fsm);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr var = NodeList_get_elem_at(vars, it);
        if (SymbTable_is_symbol_frozen_var(st, var)) {
            continue;
        }
        node_ptr at_l = ZentBmc_untimed_expr_to_time(exprs, var, l);
        node_ptr at_k = ZentBmc_untimed_expr_to_time(exprs, var, k);
        // Booleans are joined by IFF; the other types need the equality that takes the symbol
        // table.
        node_ptr same = SymbTable_is_symbol_bool_var(st, var)
                            ? ExprMgr_iff(exprs, at_l, at_k)
                            : ExprMgr_equal(exprs, at_l, at_k, st);
        result = ExprMgr_and(exprs, result, same);
    }
    NodeList_destroy(vars);
    return result;
}

node_ptr ZentBmc_Tableau_GetNoLoop(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr formula, int k) {
    if (pltl_wanted(enc, formula)) {
        return nullptr;
    }
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr fairness = ZentBmc_Model_GetFairness(enc, fsm, k, Bmc_Utils_GetNoLoopback());
    // With JUSTICE constraints a path without a loop is never fair, so the translation of the
    // formula is skipped.
    if (ExprMgr_is_false(exprs, fairness)) {
        return fairness;
    }
    return ExprMgr_and(exprs, fairness,
                       ZentBmcInt_Tableau_GetAtTime(enc, formula, 0, k, Bmc_Utils_GetNoLoopback()));
}

node_ptr ZentBmc_Tableau_GetSingleLoop(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr formula, int k,
                                       int l) {
    if (pltl_wanted(enc, formula)) {
        return nullptr;
    }
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr body = ExprMgr_and(exprs, ZentBmcInt_Tableau_GetAtTime(enc, formula, 0, k, l),
                                ZentBmc_Model_GetFairness(enc, fsm, k, l));
    return ExprMgr_and(exprs, ZentBmc_Tableau_GetLoopCondition(enc, fsm, k, l), body);
}

// Joins the cases for l from first_loopback to k - 1 by disjunction, each with its own fairness
// and loop condition. If first_loopback is k or more, no case is left and the result is FALSE.
node_ptr ZentBmc_Tableau_GetAllLoops(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr formula, int k,
                                     int first_loopback) {
    if (pltl_wanted(enc, formula)) {
        return nullptr;
    }
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr result = ExprMgr_false(exprs);
    for (int l = first_loopback; l < k && !ExprMgr_is_true(exprs, result); ++l) {
        node_ptr body = ExprMgr_and(exprs, ZentBmcInt_Tableau_GetAtTime(enc, formula, 0, k, l),
                                    ZentBmc_Model_GetFairness(enc, fsm, k, l));
        body = ExprMgr_and(exprs, body, ZentBmc_Tableau_GetLoopCondition(enc, fsm, k, l));
        result = ExprMgr_or(exprs, result, body);
    }
    return result;
}

// A shortcut for temporal depth one: the formula is translated once with l = 0 and conjoined with
// the existence of some loop, instead of once for each l. This works because an operator at time 0
// ranges over 0 to k - 1 whichever l is chosen. Apart from X with k = 0 no fairness is added, so a
// caller must use it only when there is no JUSTICE.
node_ptr ZentBmc_Tableau_GetAllLoopsDepth1(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr formula,
                                           int k) {
    if (pltl_wanted(enc, formula)) {
        return nullptr;
    }
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    // The disjunction of the loop conditions for l from 0 to k - 1, which is FALSE when k is 0.
    auto any_loop = [&]() {
        node_ptr loops = ExprMgr_false(exprs);
        for (int l = 0; l < k; ++l) {
            loops = ExprMgr_or(exprs, loops, ZentBmc_Tableau_GetLoopCondition(enc, fsm, k, l));
        }
        return loops;
    };
    switch (node_get_type(formula)) {
    case ARRAY:
    case TRUE:
    case FALSE:
    case DOT:
    case BIT:
        ErrorMgr_internal_error(env_value<ErrorMgr_ptr>(enc, ENV_ERROR_MANAGER),
                                "Unexpected formula with depth zero had been found.\n");
    // The case where p releases q within the bound is already in the tableau without a loop. A
    // loop adds only the case where q holds forever, so G q is translated in place of p V q.
    case V: {
        node_ptr globally = ZentBmcInt_Tableau_GetAtTime(
            enc,
            NodeMgr_find_node(env_value<NodeMgr_ptr>(enc, ENV_NODE_MGR), G, cdr(formula), nullptr),
            0, k, 0);
        return ExprMgr_and(exprs, globally, any_loop());
    }
    // For k > 0 the successor of time 0 lies within the bound, so the tableau without a loop has
    // covered X already.
    case X:
        if (k == 0) {
            node_ptr body =
                ExprMgr_and(exprs, ZentBmcInt_Tableau_GetAtTime(enc, car(formula), 0, 0, 0),
                            ZentBmc_Model_GetFairness(enc, fsm, 0, 0));
            return ExprMgr_and(exprs, ZentBmc_Tableau_GetLoopCondition(enc, fsm, 0, 0), body);
        }
        return ExprMgr_false(exprs);
    // A witness at a time from 0 to k is found without a loop, and a loop adds no new states, so
    // these operators contribute nothing here.
    case U:
    case F:
        return ExprMgr_false(exprs);
    default:
        return ExprMgr_and(exprs, ZentBmcInt_Tableau_GetAtTime(enc, formula, 0, k, 0), any_loop());
    }
}

node_ptr ZentBmc_Tableau_GetLtlTableau(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr formula, int k,
                                       int l) {
    // A given l selects exactly one case; only the request for all loop-backs goes on to join the
    // case without a loop with the loops.
    if (!Bmc_Utils_IsAllLoopbacks(l)) {
        return Bmc_Utils_IsNoLoopback(l) ? ZentBmc_Tableau_GetNoLoop(enc, fsm, formula, k)
                                         : ZentBmc_Tableau_GetSingleLoop(enc, fsm, formula, k, l);
    }
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr no_loop = ZentBmc_Tableau_GetNoLoop(enc, fsm, formula, k);
    node_ptr loops;
    // Loop-backs run from 0 to k - 1, so at k = 0 there are none.
    if (k == 0) {
        loops = ExprMgr_false(exprs);
    } else if (opt_bmc_optimized_tableau(env_value<OptsHandler_ptr>(enc, ENV_OPTS_HANDLER))) {
        int depth = Wff_get_depth(zent_enc_lib_env(enc), formula);
        // True when the model has no JUSTICE constraints. The two shortcuts depend on it: with
        // constraints the part without a loop is FALSE, and the loops must then carry the whole
        // formula together with its fairness.
        bool fair = SexpFsm_get_justice(fsm) == nullptr;
        // A formula of depth zero speaks only about time 0, so the part without a loop already
        // decides it.
        if (depth == 0 && fair) {
            loops = ExprMgr_false(exprs);
        } else if (depth == 1 && fair) {
            loops = ZentBmc_Tableau_GetAllLoopsDepth1(enc, fsm, formula, k);
        } else {
            loops = ZentBmc_Tableau_GetAllLoops(enc, fsm, formula, k, 0);
        }
    } else {
        loops = ZentBmc_Tableau_GetAllLoops(enc, fsm, formula, k, 0);
    }
    // Null means that the formula was left to the PLTL tableau. At k = 0, or at depth zero, the
    // loops are FALSE and not null, so the part without a loop has to be tested as well.
    if (no_loop == nullptr || loops == nullptr) {
        return nullptr;
    }
    return ExprMgr_or(exprs, no_loop, loops);
}
