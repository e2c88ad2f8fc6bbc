/*
 * Formulas for SMT-based bounded model checking are assembled here from a finite state machine and
 * a property; nothing is asserted or solved. The invariant generators combine INIT, INVAR and
 * TRANS at given times with the property, either as a whole problem or as the fragment for one
 * time, which a caller conjoins with the fragments for earlier times. Other generators cover LTL,
 * fair paths and SERE matching. Matching first bounds the length an expression can consume, with
 * the bounds cached in a map shared by the whole process, and then recurses over the time windows
 * that fit.
 */
#include "addons/src/addons/zentrov/bmc/zent_bmc_gen.h"

#include "addons/src/addons/zentrov/bmc/zent_bmc_model.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_pkg.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_tableau.h"
#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/parser/psl/psl_node.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Caches length ranges by node address, so it must be dropped before those nodes are freed. It
// stays null until the first range is computed.
std::unordered_map<node_ptr, node_ptr>* range_memo = nullptr;

node_ptr at(ExprMgr_ptr exprs, node_ptr e, int t) {
    return ZentBmc_untimed_expr_to_time(exprs, e, t);
}

node_ptr invar_at(ZentEnc_ptr enc, SexpFsm_ptr fsm, int t) {
    return ZentBmc_Model_GetInvarAtTime(enc, fsm, t);
}

// TRANS at t - 1 and INVAR at t.
node_ptr step_into(ZentEnc_ptr enc, SexpFsm_ptr fsm, int t) {
    return ExprMgr_and(zent_bmc_exprs(enc), ZentBmc_Model_GetTransAtTime(enc, fsm, t - 1),
                       invar_at(enc, fsm, t));
}

// The variable's difference (equality) between times i and j.
node_ptr compare(ExprMgr_ptr exprs, SymbTable_ptr st, node_ptr var, int i, int j, bool differ) {
    // BIT variables are compared with the logical operators XOR and IFF, others with NOTEQUAL and
    // EQUAL.
    bool bit = node_get_type(var) == BIT;
    int type = differ ? (bit ? XOR : NOTEQUAL) : (bit ? IFF : EQUAL);
    return ExprMgr_resolve(exprs, st, type, at(exprs, var, i), at(exprs, var, j));
}

// Some state variable differs between times j and i.
node_ptr state_differs(ZentEnc_ptr enc, SexpFsm_ptr fsm, NodeList_ptr vars, int j, int i) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
    // Starting from false means that an empty variable list yields false: with nothing to tell
    // them apart, two states cannot differ.
    node_ptr result = ExprMgr_false(exprs);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        result = ExprMgr_or(exprs, result,
                            compare(exprs, st, NodeList_get_elem_at(vars, it), j, i, true));
    }
    return result;
}

NodeMgr_ptr nodes_of(BrannocEnv_ptr env) {
    return (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
}

// Builds low..high as a TWODOTS node over two NUMBER nodes. A high of -1 stands for no upper
// bound, so 0..-1 admits every length.
node_ptr make_range(BrannocEnv_ptr env, int low, int high) {
    NodeMgr_ptr nodes = nodes_of(env);
    return NodeMgr_find_node(nodes, TWODOTS,
                             NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(low), nullptr),
                             NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(high), nullptr));
}

int range_low(node_ptr range) {
    return node_get_int(car(range));
}
int range_high(node_ptr range) {
    return node_get_int(cdr(range));
}

// The operator is read from the car of the compound node, which therefore has to be non-null
// first.
bool is_compound(node_ptr e, int op) {
    return psl_node_is_sere_compound_binary(e) && car(e) != nullptr &&
           psl_node_get_op(car(e)) == op;
}

// Accepts a SERE that wraps a propositional formula as well as a bare propositional formula
// outside a SERE. Both consume exactly one step.
bool is_propositional(node_ptr e) {
    return psl_node_sere_is_propositional(e) ||
           (!psl_node_is_sere(e) && PslNode_is_propositional(e));
}

// Bounds the number of steps an expression can consume. The bounds may be wider than the true
// lengths, because they serve to reject windows early and not to prove a match. Null means that
// the expression or one of its operands has no rule.
node_ptr compute_range(BrannocEnv_ptr env, node_ptr e) {
    // The rules in reverse order: the last rule that matches decides.
    if (psl_node_is_serebrackets(e) && !psl_node_sere_is_propositional(e)) {
        return zent_bmc_gen_seresat_range_compute(env, car(e));
    }
    // A complement may match at any length, whatever the range of its operand, so the operand is
    // not inspected.
    if (is_compound(e, NOT)) {
        return make_range(env, 0, -1);
    }
    bool both = psl_node_sere_is_2ampersand(e) || psl_node_sere_is_or(e) ||
                psl_node_sere_is_fusion(e) || psl_node_sere_is_concat(e);
    if (both) {
        node_ptr left;
        node_ptr right;
        if (psl_node_sere_is_2ampersand(e) || psl_node_sere_is_or(e)) {
            node_ptr inner = e;
            while (psl_node_is_serebrackets(inner)) {
                inner = car(inner);
            }
            left = psl_node_sere_compound_get_left(inner);
            right = psl_node_sere_compound_get_right(inner);
        } else if (psl_node_sere_is_fusion(e)) {
            left = psl_node_sere_fusion_get_left(e);
            right = psl_node_sere_fusion_get_right(e);
        } else {
            left = psl_node_sere_concat_get_left(e);
            right = psl_node_sere_concat_get_right(e);
        }
        node_ptr r1 = zent_bmc_gen_seresat_range_compute(env, left);
        node_ptr r2 = zent_bmc_gen_seresat_range_compute(env, right);
        if (r1 == nullptr || r2 == nullptr) {
            return nullptr;
        }
        int min1 = range_low(r1), max1 = range_high(r1);
        int min2 = range_low(r2), max2 = range_high(r2);
        bool unbounded = max1 == -1 || max2 == -1;
        if (psl_node_sere_is_2ampersand(e)) {
            // The smaller upper bound wins, with -1 treated as infinite: 2..-1 and 1..5 give 2..5.
            // Operands that cannot agree, such as 1..1 and 3..3, give 3..1, which no length
            // satisfies.
            int high = (max2 != -1 && (max1 == -1 || max2 <= max1)) ? max2 : max1;
            return make_range(env, std::max(min1, min2), high);
        }
        if (psl_node_sere_is_or(e)) {
            // The range has to cover both operands: 1..1 and 3..3 give 1..3, although neither
            // matches length 2.
            return make_range(env, std::min(min1, min2), unbounded ? -1 : std::max(max1, max2));
        }
        if (psl_node_sere_is_fusion(e)) {
            // Fused operands share one step, so 2..2 and 3..3 give 4..4. The clamp keeps maxima
            // that sum to 0 from producing -1, which would read as unbounded.
            int high = max1 + max2 < 2 ? 0 : max1 + max2 - 1;
            return make_range(env, std::max(1, min1 + min2 - 1), unbounded ? -1 : high);
        }
        // Concatenated lengths add up: 1..1 followed by 0..-1 gives 1..-1.
        return make_range(env, min1 + min2, unbounded ? -1 : max1 + max2);
    }
    // A repeat count is not considered, so a counted star gets the same open range.
    if (psl_node_sere_is_star(e)) {
        return make_range(env, 0, -1);
    }
    if (is_propositional(e)) {
        return make_range(env, 1, 1);
    }
    return nullptr;
}

// The split of r1 ; r2 (fusion: r2 starts one step earlier) over start .. stop.
node_ptr split(BrannocEnv_ptr env, node_ptr r1, node_ptr r2, int k, int start, int stop,
               bool fusion) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    node_ptr result = ExprMgr_false(exprs);
    // In a concatenation the parts meet at j: over 0..3 with j = 2 they take 0..2 and 2..3. In a
    // fusion they overlap by one step and take 0..2 and 1..3, so j starts one later to give the
    // first part at least one step. A result that is already true cannot change, which ends the
    // loop early.
    for (int j = fusion ? start + 1 : start; j <= stop && !ExprMgr_is_true(exprs, result); ++j) {
        node_ptr first = Zent_Bmc_Gen_SereSat(env, r1, k, start, j);
        // A false first part makes this split false, so the second part need not be expanded.
        if (first == nullptr || ExprMgr_is_false(exprs, first)) {
            continue;
        }
        node_ptr second = Zent_Bmc_Gen_SereSat(env, r2, k, fusion ? j - 1 : j, stop);
        if (second == nullptr) {
            continue;
        }
        result = ExprMgr_or(exprs, result, ExprMgr_and(exprs, first, second));
    }
    return result;
}

} // namespace

// Drops the cache; the next range computation creates a new one. Deleting a null pointer does
// nothing, so the call may be repeated.
void zent_bmc_quit_sere_range_memoization(void) {
    delete range_memo;
    range_memo = nullptr;
}

// The base case of induction: INIT and INVAR at time 0 imply the property at time 0.
node_ptr ZentBmc_Gen_InvarBaseStep(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr premise = ExprMgr_and(exprs, ZentBmc_Model_GetInit0(enc, fsm), invar_at(enc, fsm, 0));
    return ExprMgr_implies(exprs, premise, at(exprs, invar, 0));
}

// The inductive case over one transition. INIT is not part of the premise, so state 0 stands for
// any state that satisfies the property and INVAR.
node_ptr ZentBmc_Gen_InvarInductStep(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr premise =
        ExprMgr_and(exprs, ZentBmc_Model_GetUnrolling(enc, fsm, 0, 1), at(exprs, invar, 0));
    return ExprMgr_implies(exprs, premise, at(exprs, invar, 1));
}

// Negates the conjunction of base and step, so a model refutes one of them, and unsatisfiability
// shows that the property is inductive.
node_ptr ZentBmc_Gen_InvarProblem(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    return ExprMgr_not(exprs, ExprMgr_and(exprs, ZentBmc_Gen_InvarBaseStep(enc, fsm, invar),
                                          ZentBmc_Gen_InvarInductStep(enc, fsm, invar)));
}

// Builds the formulas of k-step induction from shared parts. The base and step pointers are
// written unconditionally and must not be null, while extra may be null. The return value is the
// step formula.
node_ptr ZentBmc_Gen_InvarProblem_EenSorensson(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr invar,
                                               int k, node_ptr* base, node_ptr* step,
                                               node_ptr* extra) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr path = ZentBmc_Model_GetUnrolling(enc, fsm, 0, k);
    node_ptr init0 = ZentBmc_Model_GetInit0(enc, fsm);
    node_ptr first = nullptr;
    // The optional formula describes a path that starts in INIT and does not meet INIT again at
    // times 1 to k. The uniqueness constraint is added to it at the end.
    if (extra != nullptr) {
        first = ExprMgr_and(exprs, init0, path);
        for (int i = 1; i <= k; ++i) {
            first =
                ExprMgr_and(exprs, first, ExprMgr_not(exprs, ZentBmc_Model_GetInitI(enc, fsm, i)));
        }
    }
    // The property holds at 0..k-1, and the next line makes it fail at k. For k = 2 it holds at 0
    // and 1 and fails at 2.
    node_ptr good =
        ExprMgr_and(exprs, path, ZentBmc_untimed_to_timed_and_interval(exprs, invar, 0, k - 1));
    node_ptr bad = ExprMgr_and(exprs, good, ExprMgr_not(exprs, at(exprs, invar, k)));
    node_ptr unique = ExprMgr_true(exprs);
    NodeList_ptr vars = Zent_Bmc_Model_GetStateVars(enc, fsm);
    // Makes the states 0..k-1 pairwise distinct; for k = 3 the pairs are (1,0), (2,0) and (2,1).
    // In the step formula state k needs no such constraint, since the property fails there and
    // holds in all the others.
    for (int j = 1; j < k; ++j) {
        for (int i = 0; i < j; ++i) {
            unique = ExprMgr_and(exprs, unique, state_differs(enc, fsm, vars, j, i));
        }
    }
    NodeList_destroy(vars);
    *base = ExprMgr_and(exprs, init0, bad);
    *step = ExprMgr_and(exprs, bad, unique);
    if (extra != nullptr) {
        *extra = ExprMgr_and(exprs, first, unique);
    }
    return *step;
}

// A path of k transitions from INIT on which the property holds before i and fails somewhere from
// i to k. With i = 2 and k = 4 it holds at 0 and 1 and fails at 2, 3 or 4.
node_ptr Zent_Bmc_Gen_InvarProblem_Falsification(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar,
                                                 int i, int k) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr result = ZentBmc_Model_GetPathWithInit(enc, fsm, k);
    result =
        ExprMgr_and(exprs, result, ZentBmc_untimed_to_timed_and_interval(exprs, invar, 0, i - 1));
    return ExprMgr_and(
        exprs, result,
        ZentBmc_untimed_to_timed_or_interval(exprs, ExprMgr_not(exprs, invar), i, k));
}

// Gives what time t adds to the path. Conjoining the results for 0..k yields the property at
// 0..k-1, so the caller still has to state the violation at k.
node_ptr Zent_Bmc_Gen_InvarProblem_Falsification_incremental(ZentEnc_ptr enc, SexpFsm_ptr fsm,
                                                             node_ptr invar, int t) {
    if (t == 0) {
        return ZentBmc_Model_GetInit0(enc, fsm);
    }
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    return ExprMgr_and(exprs, step_into(enc, fsm, t), at(exprs, invar, t - 1));
}

node_ptr Zent_Bmc_Gen_InvarProblem_Dual_base(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar,
                                             int t) {
    return Zent_Bmc_Gen_InvarProblem_Falsification_incremental(enc, fsm, invar, t);
}

// From t = 1 on, INVAR is stated at both ends of the transition, so the fragment does not depend
// on an earlier one for INVAR at t - 1.
node_ptr Zent_Bmc_Gen_unrolling_fragment(ZentEnc_ptr enc, SexpFsm_ptr fsm, int t) {
    if (t == 0) {
        return ZentBmc_Model_GetInit0(enc, fsm);
    }
    return ExprMgr_and(zent_bmc_exprs(enc), invar_at(enc, fsm, t - 1), step_into(enc, fsm, t));
}

// INIT alone at time 0. The common fragments leave it out, so they can serve base and step alike,
// with this formula added for the base only.
node_ptr Zent_Bmc_Gen_InvarProblem_Zigzag_base_init(ZentEnc_ptr enc, SexpFsm_ptr fsm) {
    return at(zent_bmc_exprs(enc), SexpFsm_get_init(fsm), 0);
}

node_ptr Zent_Bmc_Gen_InvarProblem_Zigzag_common(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar,
                                                 int t) {
    // Time 0 has no predecessor and contributes only INVAR. For t = 2 the result holds INVAR at 1
    // and 2, TRANS at 1 and the property at 1.
    if (t <= 0) {
        return invar_at(enc, fsm, 0);
    }
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr step = ExprMgr_and(exprs, step_into(enc, fsm, t), at(exprs, invar, t - 1));
    return ExprMgr_and(exprs, invar_at(enc, fsm, t - 1), step);
}

// Makes state k differ from each earlier state; for k = 3 it is compared with 0, 1 and 2.
// Conjoined over growing k, the results make all states pairwise distinct. For k = 0 the result is
// true.
node_ptr Zent_Bmc_Gen_InvarProblem_Zigzag_uniqueness(ZentEnc_ptr enc, SexpFsm_ptr fsm,
                                                     node_ptr invar, int k) {
    (void)invar;
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr result = ExprMgr_true(exprs);
    NodeList_ptr vars = Zent_Bmc_Model_GetStateVars(enc, fsm);
    for (int i = 0; i < k; ++i) {
        result = ExprMgr_and(exprs, result, state_differs(enc, fsm, vars, k, i));
    }
    NodeList_destroy(vars);
    return result;
}

// One fragment of the inductive case. It carries no INIT, and unlike the zigzag fragments it
// already includes the uniqueness constraint for k.
node_ptr Zent_Bmc_Gen_InvarProblem_Dual_step(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar,
                                             int k) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr step = k > 0 ? ExprMgr_and(exprs, step_into(enc, fsm, k), at(exprs, invar, k - 1))
                          : invar_at(enc, fsm, 0);
    return ExprMgr_and(exprs, step,
                       Zent_Bmc_Gen_InvarProblem_Zigzag_uniqueness(enc, fsm, invar, k));
}

// States k and l agree on every listed variable, which closes a loop from k back to l. An empty
// list gives true. The environment is taken from the symbol table because no encoder is passed.
node_ptr ZentBmc_GetLoopCondition(SymbTable_ptr symb_table, NodeList_ptr vars, int k, int l) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    node_ptr result = ExprMgr_true(exprs);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        result = ExprMgr_and(
            exprs, result, compare(exprs, symb_table, NodeList_get_elem_at(vars, it), k, l, false));
    }
    return result;
}

node_ptr ZentBmc_Gen_FP(SexpFsm_ptr fsm, ZentEnc_ptr enc, int k, node_ptr* out) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    NodeList_ptr vars = Zent_Bmc_Model_GetStateVars(enc, fsm);
    node_ptr loops = ExprMgr_false(exprs);
    // Fairness and the loop condition must hold for the same l, so they are conjoined before the
    // candidates are ored. With k = 0 there is no candidate and the disjunction stays false.
    for (int l = 0; l < k; ++l) {
        node_ptr loop =
            ExprMgr_and(exprs, ZentBmc_Model_GetFairness(enc, fsm, k, l),
                        ZentBmc_GetLoopCondition(SexpFsm_get_symb_table(fsm), vars, k, l));
        loops = ExprMgr_or(exprs, loops, loop);
    }
    NodeList_destroy(vars);
    node_ptr result = ExprMgr_and(exprs, ZentBmc_Model_GetPathWithInit(enc, fsm, k), loops);
    if (out != nullptr) {
        *out = result;
    }
    return result;
}

// Conjoins the tableau with the initial path. A null tableau is handed on as null and never
// conjoined.
node_ptr Zent_Bmc_Gen_LtlProblem(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr ltl, int k, int l) {
    node_ptr tableau = ZentBmc_Tableau_GetLtlTableau(fsm, enc, ltl, k, l);
    if (tableau == nullptr) {
        return nullptr;
    }
    return ExprMgr_and(zent_bmc_exprs(enc), tableau, ZentBmc_Model_GetPathWithInit(enc, fsm, k));
}

// Leaves the path out, so the caller has to supply it, for example step by step with
// Zent_Bmc_Gen_LtlProblem_unrolling_step.
node_ptr Zent_Bmc_Gen_LtlProblem_nopath(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr ltl, int k,
                                        int l) {
    return ZentBmc_Tableau_GetLtlTableau(fsm, enc, ltl, k, l);
}

// Unlike Zent_Bmc_Gen_unrolling_fragment, this does not repeat INVAR at t - 1.
node_ptr Zent_Bmc_Gen_LtlProblem_unrolling_step(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr ignored,
                                                int t) {
    (void)ignored;
    if (t == 0) {
        return ZentBmc_Model_GetInit0(enc, fsm);
    }
    return step_into(enc, fsm, t);
}

// From k = 2 on, the path is itself written as a SERE and intersected with the given one, so a
// single expansion over 0..k yields path and match together.
node_ptr Zent_Bmc_Gen_SereProblem(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr sere, node_ptr final,
                                  int k) {
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    BrannocEnv_ptr env = zent_enc_lib_env(enc);
    if (k == 0) {
        return ExprMgr_false(exprs);
    }
    // A single step has no transition, and the path SERE built below consumes at least two steps,
    // so this length is handled apart.
    if (k == 1) {
        node_ptr match = Zent_Bmc_Gen_SereSat(env, sere, 1, 0, 1);
        if (match == nullptr) {
            return nullptr;
        }
        return ExprMgr_and(exprs, ExprMgr_and(exprs, ZentBmc_Model_GetInit0(enc, fsm), match),
                           final);
    }
    NodeMgr_ptr nodes = nodes_of(env);
    node_ptr invar = SexpFsm_get_invar(fsm);
    node_ptr trans = SexpFsm_get_trans(fsm);
    // INVAR is shifted to the next state, so each transition also constrains the state it leads
    // to.
    node_ptr next_invar = ZentBmc_shift_curr_to_next(exprs, invar);
    node_ptr start = ExprMgr_and(
        exprs, ExprMgr_and(exprs, ExprMgr_and(exprs, SexpFsm_get_init(fsm), invar), trans),
        next_invar);
    node_ptr step = ExprMgr_and(exprs, trans, next_invar);
    // The path has the shape start ; step[*] ; final. For k = 4, start is placed at time 0, step
    // at 1 and 2, and final at 3.
    node_ptr path = psl_node_make_sere_concat(
        nodes, psl_node_make_sere_propositional(nodes, start),
        psl_node_make_sere_star(nodes, psl_node_make_sere_propositional(nodes, step)));
    path = psl_node_make_sere_concat(nodes, path, psl_node_make_sere_propositional(nodes, final));
    return Zent_Bmc_Gen_SereSat(env, psl_node_make_sere_2ampersand(nodes, path, sere), k, 0, k);
}

node_ptr zent_bmc_gen_seresat_range_compute(BrannocEnv_ptr env, node_ptr sere) {
    if (range_memo == nullptr) {
        range_memo = new std::unordered_map<node_ptr, node_ptr>();
    }
    auto found = range_memo->find(sere);
    if (found != range_memo->end()) {
        return found->second;
    }
    // The computation calls back into this function for operands and inserts into the same map,
    // which may invalidate the iterator above. The result is therefore stored through a new
    // lookup.
    node_ptr range = compute_range(env, sere);
    // A failure is reported but not cached, so asking again prints again. An operand without a
    // rule is reported for itself and then for each expression around it.
    if (range == nullptr) {
        auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
        auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
        StreamMgr_print_error(streams,
                              "zent_bmc_gen_seresat_range_compute: not handled expression:\n");
        StreamMgr_nprint_error(streams, printer, "%N", sere);
        StreamMgr_print_error(streams, "\n");
        return nullptr;
    }
    (*range_memo)[sere] = range;
    return range;
}

// Expands a match of r over the window start..stop into a timed formula. The end is exclusive, so
// 0..1 covers time 0 only. False means that r cannot match this window, null that some construct
// has no rule.
node_ptr Zent_Bmc_Gen_SereSat(BrannocEnv_ptr env, node_ptr r, int k, int start, int stop) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    int n = stop - start;
    node_ptr range = zent_bmc_gen_seresat_range_compute(env, r);
    if (range == nullptr) {
        return nullptr;
    }
    // Rejects windows of unsuitable length without recursion: two concatenated propositional
    // expressions have the range 2..2, so a window of three steps is false at once.
    if (n < range_low(range) || (range_high(range) != -1 && n > range_high(range))) {
        return ExprMgr_false(exprs);
    }
    if (psl_node_is_serebrackets(r) && psl_node_is_sere(car(r))) {
        return Zent_Bmc_Gen_SereSat(env, car(r), k, start, stop);
    }
    // Zero repetitions match the empty window and nothing else.
    if (psl_node_sere_is_star_count_zero(r)) {
        return start == stop ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
    }
    if (is_propositional(r)) {
        if (stop != start + 1) {
            return ExprMgr_false(exprs);
        }
        node_ptr formula =
            psl_node_is_serebrackets(r) ? psl_node_sere_propositional_get_expr(r) : r;
        // The formula is placed at stop - 1, so a next operator in it would read time stop. When
        // stop is k, that lies beyond the last time k - 1.
        if (stop == k && PslNode_propositional_contains_next(formula)) {
            return ExprMgr_false(exprs);
        }
        return ZentBmc_untimed_expr_to_time(exprs, formula, start);
    }
    if (psl_node_get_op(r) == PSL_OP_SERE_CONCAT) {
        return split(env, car(r), cdr(r), k, start, stop, false);
    }
    if (psl_node_get_op(r) == PSL_OP_SERE_FUSION) {
        return split(env, car(r), cdr(r), k, start, stop, true);
    }
    if (is_compound(r, OR) || is_compound(r, PSL_OP_DOUBLE_AMP)) {
        bool union_op = is_compound(r, OR);
        node_ptr first =
            Zent_Bmc_Gen_SereSat(env, psl_node_sere_compound_get_left(r), k, start, stop);
        if (first == nullptr) {
            return nullptr;
        }
        // Both operands are matched over the same window, and the first can settle the result:
        // true for a union, false for an intersection.
        if (union_op ? ExprMgr_is_true(exprs, first) : ExprMgr_is_false(exprs, first)) {
            return first;
        }
        node_ptr second =
            Zent_Bmc_Gen_SereSat(env, psl_node_sere_compound_get_right(r), k, start, stop);
        if (second == nullptr) {
            return nullptr;
        }
        return union_op ? ExprMgr_or(exprs, first, second) : ExprMgr_and(exprs, first, second);
    }
    if (is_compound(r, NOT)) {
        // The negation applies to the match over this same window. Null is passed on, as there is
        // no formula to negate.
        node_ptr inner =
            Zent_Bmc_Gen_SereSat(env, psl_node_sere_compound_get_left(r), k, start, stop);
        return inner == nullptr ? nullptr : ExprMgr_not(exprs, inner);
    }
    if (psl_node_sere_is_star(r) && psl_node_sere_star_get_count(r) == nullptr &&
        psl_node_sere_star_get_starred(r) != nullptr) {
        if (start == stop) {
            return ExprMgr_true(exprs);
        }
        node_ptr starred = psl_node_sere_star_get_starred(r);
        node_ptr result = ExprMgr_false(exprs);
        // Each pass takes one repetition off the front and recurses on the same star for the rest.
        // Starting at start + 1 makes the remaining window shorter every time, so the recursion
        // ends. Over 0..2, j = 1 leaves the star 1..2, and j = 2 leaves it the empty window, which
        // is true.
        for (int j = start + 1; j <= stop && !ExprMgr_is_true(exprs, result); ++j) {
            node_ptr first = Zent_Bmc_Gen_SereSat(env, starred, k, start, j);
            if (first == nullptr || ExprMgr_is_false(exprs, first)) {
                continue;
            }
            node_ptr second = Zent_Bmc_Gen_SereSat(env, r, k, j, stop);
            if (second == nullptr) {
                continue;
            }
            result = ExprMgr_or(exprs, result, ExprMgr_and(exprs, first, second));
        }
        return result;
    }
    // Reached by expressions that have a range but no expansion rule, such as a star with a
    // non-zero count.
    return nullptr;
}
