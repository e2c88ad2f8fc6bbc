/*
 * Builds the pieces of a path as expressions: formulas are taken from the FSM, conjoined with the
 * masks they need while still untimed, and then stamped with a time. The path builders stack on
 * one another: the path with the initial condition is the unrolling from 0 to k conjoined with the
 * initial formula at time 0. Fairness is stated over the loop part of such a path, from l to k -
 * 1. Nothing is cached here, so a builder that needs masks walks the FSM's variables again at each
 * call.
 */
#include "addons/src/addons/zentrov/bmc/zent_bmc_model.h"

#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/utils/node_list.h"
#include "core/wff/expr_mgr.h"

namespace {

SymbTable_ptr table_of(ZentEnc_ptr enc) {
    return zent_enc_symb_table(enc);
}

BoolEnc_ptr bool_enc_of(ZentEnc_ptr enc) {
    return BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(ZentEnc_get_bdd_enc(enc)));
}

// Integers, reals and the two array types are ruled out by type first, so the Boolean encoding is
// asked only about variables of the remaining types.
bool has_mask(ZentEnc_ptr enc, node_ptr var) {
    SymbTable_ptr st = table_of(enc);
    SymbType_ptr type = SymbTable_get_var_type(st, var);
    if (SymbType_is_integer(type) || SymbType_is_real(type) || SymbType_is_intarray(type) ||
        SymbType_is_wordarray(type)) {
        return false;
    }
    return BoolEnc_is_var_scalar(bool_enc_of(enc), var);
}

// The masks of the FSM's state and frozen variables (next_too: also next(mask)), and of its
// input variables when inputs is set.
node_ptr masks(ZentEnc_ptr enc, SexpFsm_ptr fsm, bool inputs, bool next_too) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    SymbTable_ptr st = table_of(enc);
    node_ptr result = ExprMgr_true(exprs);
    NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr var = NodeList_get_elem_at(vars, it);
        bool state =
            SymbTable_is_symbol_state_var(st, var) || SymbTable_is_symbol_frozen_var(st, var);
        bool input = SymbTable_is_symbol_input_var(st, var);
        if (!(state || (inputs && input)) || !has_mask(enc, var)) {
            continue;
        }
        node_ptr mask = BoolEnc_get_var_mask(bool_enc_of(enc), var);
        result = ExprMgr_and(exprs, result, mask);
        // Only state and frozen variables get a next-state mask, since an input belongs to the
        // step and not to the state that the step reaches.
        if (state && next_too) {
            result = ExprMgr_and(exprs, result, ZentBmc_shift_curr_to_next(exprs, mask));
        }
    }
    NodeList_destroy(vars);
    return result;
}

// Describes a single state, so input masks and next-state masks are both left out.
node_ptr invar_with_masks(ZentEnc_ptr enc, SexpFsm_ptr fsm) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    return ExprMgr_and(exprs, masks(enc, fsm, false, false), SexpFsm_get_invar(fsm));
}

} // namespace

ExprMgr_ptr zent_bmc_exprs(ZentEnc_ptr enc) {
    return (ExprMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(enc), ENV_EXPR_MANAGER);
}

node_ptr ZentBmc_untimed_expr_to_time(ExprMgr_ptr exprs, node_ptr expr, int time) {
    return ExprMgr_attime(exprs, expr, time, nullptr);
}

node_ptr ZentBmc_shift_curr_to_next(ExprMgr_ptr exprs, node_ptr expr) {
    return ExprMgr_next(exprs, expr, nullptr);
}

// Both bounds are inclusive, and the conjuncts are added in rising time: first 0 and last 2 give
// f@0, then f@1, then f@2.
node_ptr ZentBmc_untimed_to_timed_and_interval(ExprMgr_ptr exprs, node_ptr expr, int first,
                                               int last) {
    node_ptr result = ExprMgr_true(exprs);
    for (int t = first; t <= last; ++t) {
        result = ExprMgr_and(exprs, result, ZentBmc_untimed_expr_to_time(exprs, expr, t));
    }
    return result;
}

node_ptr ZentBmc_untimed_to_timed_or_interval(ExprMgr_ptr exprs, node_ptr expr, int first,
                                              int last) {
    node_ptr result = ExprMgr_false(exprs);
    // Runs backwards so that the earliest time ends up outermost: first 0 and last 2 give f@0 or
    // (f@1 or f@2).
    for (int t = last; t >= first; --t) {
        result = ExprMgr_or(exprs, ZentBmc_untimed_expr_to_time(exprs, expr, t), result);
    }
    return result;
}

// Carries the invariant and the state masks besides the initial condition. A path of length 0
// depends on this, because its unrolling is just TRUE and constrains nothing.
node_ptr ZentBmc_Model_GetInitI(ZentEnc_ptr enc, SexpFsm_ptr fsm, int i) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr init = ExprMgr_and(exprs, SexpFsm_get_init(fsm), invar_with_masks(enc, fsm));
    return ZentBmc_untimed_expr_to_time(exprs, init, i);
}

node_ptr ZentBmc_Model_GetInit0(ZentEnc_ptr enc, SexpFsm_ptr fsm) {
    return ZentBmc_Model_GetInitI(enc, fsm, 0);
}

node_ptr ZentBmc_Model_GetInvarAtTime(ZentEnc_ptr enc, SexpFsm_ptr fsm, int i) {
    return ZentBmc_untimed_expr_to_time(zent_bmc_exprs(enc), invar_with_masks(enc, fsm), i);
}

// The bare transition relation: unlike the unrolling, it brings no invariant and no masks, so a
// caller that needs them has to conjoin them itself.
node_ptr ZentBmc_Model_GetTransAtTime(ZentEnc_ptr enc, SexpFsm_ptr fsm, int i) {
    return ZentBmc_untimed_expr_to_time(zent_bmc_exprs(enc), SexpFsm_get_trans(fsm), i);
}

// Asserts one combined step at the times j to k - 1. The invariant and the state masks appear both
// as they are and under next(), so the final state k is covered too: j = 0 and k = 2 stamp the
// step at 0 and 1, and the next() part at 1 constrains state 2. Input masks reach only k - 1, as
// no step leaves state k. With j >= k the result is TRUE.
node_ptr ZentBmc_Model_GetUnrolling(ZentEnc_ptr enc, SexpFsm_ptr fsm, int j, int k) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr invar = SexpFsm_get_invar(fsm);
    node_ptr step = ExprMgr_and(exprs, SexpFsm_get_trans(fsm), invar);
    step = ExprMgr_and(exprs, step, ZentBmc_shift_curr_to_next(exprs, invar));
    step = ExprMgr_and(exprs, step, masks(enc, fsm, true, true));
    return ZentBmc_untimed_to_timed_and_interval(exprs, step, j, k - 1);
}

node_ptr ZentBmc_Model_GetPathNoInit(ZentEnc_ptr enc, SexpFsm_ptr fsm, int k) {
    return ZentBmc_Model_GetUnrolling(enc, fsm, 0, k);
}

node_ptr ZentBmc_Model_GetPathWithInit(ZentEnc_ptr enc, SexpFsm_ptr fsm, int k) {
    return ExprMgr_and(zent_bmc_exprs(enc), ZentBmc_Model_GetPathNoInit(enc, fsm, k),
                       ZentBmc_Model_GetInit0(enc, fsm));
}

node_ptr ZentBmc_Model_GetFairness(ZentEnc_ptr enc, SexpFsm_ptr fsm, int k, int l) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr list = Bmc_CheckFairnessListForPropositionalFormulae(zent_enc_lib_env(enc),
                                                                  SexpFsm_get_justice(fsm));
    // This test comes before the loop-back test, so a model without JUSTICE gets TRUE even on a
    // path with no loop.
    if (list == nullptr) {
        return ExprMgr_true(exprs);
    }
    if (Bmc_Utils_IsNoLoopback(l)) {
        return ExprMgr_false(exprs);
    }
    node_ptr result = ExprMgr_true(exprs);
    // Each constraint must hold somewhere from l to k - 1. State k is left out because the loop
    // condition makes it equal to state l: with k = 4 and l = 2, times 2 and 3 are examined. If l
    // equals k the interval is empty and the result is FALSE.
    for (node_ptr it = list; it != nullptr; it = cdr(it)) {
        result = ExprMgr_and(exprs, result,
                             ZentBmc_untimed_to_timed_or_interval(exprs, car(it), l, k - 1));
    }
    free_list((NodeMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(enc), ENV_NODE_MGR), list);
    return result;
}

// Filters the FSM's variable list into a list of its own, which the caller must destroy.
NodeList_ptr Zent_Bmc_Model_GetStateVars(ZentEnc_ptr enc, SexpFsm_ptr fsm) {
    (void)enc;
    SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
    NodeList_ptr result = NodeList_create();
    NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr var = NodeList_get_elem_at(vars, it);
        if (SymbTable_is_symbol_state_var(st, var)) {
            NodeList_append(result, var);
        }
    }
    NodeList_destroy(vars);
    return result;
}
