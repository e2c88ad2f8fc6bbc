/*
 * Builds the boolean condition under which a bounded path satisfies a temporal formula, by
 * choosing an encoding and joining it with loop and fairness conditions. Bmc_Tableau_GetLtlTableau
 * splits on the loopback: a loop-free path, one given loop, or the loop-free case or-ed with the
 * loops l < k. These cases rely on use_pltl to choose between the past-LTL tableau and
 * BmcInt_Tableau_GetAtTime. The latter recurses over the formula through the per-operator
 * functions, which call it back for their operands at other times. Its composite results go
 * through the memo held by the symbol table, so a subformula met again with the same time, k and l
 * is not rebuilt.
 */
#include "core/bmc/bmc_tableau.h"

#include "core/bmc/bmc_model.h"
#include "core/bmc/bmc_opt.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/wff.h"

#include <algorithm>
#include <cstring>

namespace {

BrannocEnv_ptr env_of(void* object) {
    return EnvObject_get_environment(ENV_OBJECT(object));
}

// The environment hands back an untyped pointer and the cast is unchecked, so T must be the type
// stored under key.
template <typename T> T env_value(BeEnc_ptr enc, const char* key) {
    return (T)BrannocEnv_get_value(env_of(enc), key);
}

SymbTable_ptr table_of(BeEnc_ptr enc) {
    return BaseEnc_get_symb_table(BASE_ENC(enc));
}

hash_ptr memo_of(BeEnc_ptr enc) {
    return Bmc_Tableau_get_handled_hash(table_of(enc), BMC_TABLEAU_MEMO_KEY);
}

node_ptr memo_key(BeEnc_ptr enc, node_ptr wff, int time, int k, int l) {
    return bmc_tableau_memoization_get_key(env_value<NodeMgr_ptr>(enc, ENV_NODE_MGR), wff, time, k,
                                           l);
}

// Past operators leave no choice; for a pure-future formula the option decides. Bmc_GetTestTableau
// repeats this test starting from an encoding instead of an FSM, so the two must change together.
bool use_pltl(BeFsm_ptr fsm, node_ptr wff) {
    OptsHandler_ptr opts =
        (OptsHandler_ptr)BrannocEnv_get_value(env_of(BeFsm_get_be_encoding(fsm)), ENV_OPTS_HANDLER);
    return !isPureFuture(wff) || opt_bmc_force_pltl_tableau(opts);
}

[[noreturn]] void scalar_array(BeEnc_ptr enc, node_ptr name) {
    StreamMgr_ptr streams = env_value<StreamMgr_ptr>(enc, ENV_STREAM_MANAGER);
    StreamMgr_print_error(streams, "Detected scalar array variable '");
    StreamMgr_nprint_error(streams, env_value<MasterPrinter_ptr>(enc, ENV_WFF_PRINTER), "%N", name);
    StreamMgr_print_error(streams, "'");
    ErrorMgr_internal_error(env_value<ErrorMgr_ptr>(enc, ENV_ERROR_MANAGER),
                            "Scalar array variable has been found where a boolean variable had "
                            "to be used instead.\nThis might be due to a bug on your model.");
}

// The variable at time t (false for an input at the last time of a loop-free path), negated
// when asked.
be_ptr variable_at(BeEnc_ptr enc, node_ptr name, int t, int k, bool negated) {
    // This test comes before the negation, so at t == k an input x and its negation are both
    // false: with k = 2, neither x nor !x can be satisfied at time 2. Negating the constant
    // instead would make !x true there for free.
    if (t == k && SymbTable_is_symbol_input_var(table_of(enc), name)) {
        return Be_Falsity(BeEnc_get_be_manager(enc));
    }
    be_ptr var = BeEnc_name_to_timed(enc, name, t);
    return negated ? Be_Not(BeEnc_get_be_manager(enc), var) : var;
}

// An ARRAY node must name a declared Boolean variable.
void boolean_array(BeEnc_ptr enc, node_ptr name) {
    SymbTable_ptr st = table_of(enc);
    if (!SymbTable_is_symbol_declared(st, name)) {
        ErrorMgr_internal_error(env_value<ErrorMgr_ptr>(enc, ENV_ERROR_MANAGER),
                                "Unexpected array node\n");
    }
    if (!SymbTable_is_symbol_bool_var(st, name)) {
        scalar_array(enc, name);
    }
}

// Unrolls p U q as q now, or p now and the rest from the successor time, over the given number of
// positions. The last position must supply q itself, so an until that is merely postponed comes
// out false. With no loop, time 0 and k = 2 the result is q0 | (p0 & (q1 | (p1 & q2))).
be_ptr until_aux(BeEnc_ptr enc, node_ptr p, node_ptr q, int time, int k, int l, int steps) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(enc);
    be_ptr q_now = BmcInt_Tableau_GetAtTime(enc, q, time, k, l);
    if (steps < 2) {
        return q_now;
    }
    be_ptr rest = until_aux(enc, p, q, Bmc_Utils_GetSuccTime(time, k, l), k, l, steps - 1);
    return Be_Or(mgr, q_now, Be_And(mgr, BmcInt_Tableau_GetAtTime(enc, p, time, k, l), rest));
}

be_ptr releases_aux(BeEnc_ptr enc, node_ptr p, node_ptr q, int time, int k, int l, int steps) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(enc);
    be_ptr q_now = BmcInt_Tableau_GetAtTime(enc, q, time, k, l);
    if (steps == 1) {
        // The two path shapes differ only at the last position. Without a loop, q up to k says
        // nothing about later states, so p must hold there too and discharge the release. On a
        // loop the visited positions are all that the path reaches from the start time, so q at
        // each of them is enough.
        return Bmc_Utils_IsNoLoopback(l)
                   ? Be_And(mgr, BmcInt_Tableau_GetAtTime(enc, p, time, k, l), q_now)
                   : q_now;
    }
    be_ptr rest = releases_aux(enc, p, q, Bmc_Utils_GetSuccTime(time, k, l), k, l, steps - 1);
    return Be_And(mgr, q_now, Be_Or(mgr, BmcInt_Tableau_GetAtTime(enc, p, time, k, l), rest));
}

// The positions an until or release visits from time.
int visits(int time, int k, int l) {
    // On a loop, state k repeats state l, so positions end at k - 1, and a start inside the loop
    // goes round the whole of it. For k = 4 and l = 2, time 0 gives 4 positions (0 to 3) and time
    // 3 gives 2 (3, then 2). Without a loop, time 1 gives 4 positions (1 to 4).
    return Bmc_Utils_IsNoLoopback(l) ? k - time + 1 : k - std::min(time, l);
}

int pure_future_aux(node_ptr wff, hash_ptr memo) {
    // The values start at 1 because they are stored in the memo as pointers, where a null already
    // means that the formula has not been seen. isPureFuture compares with the literal 2, so PURE
    // must keep that value.
    enum { NOT_PURE = 1, PURE = 2 };
    if (wff == nullptr) {
        return PURE;
    }
    node_ptr known = find_assoc(memo, wff);
    if (known != nullptr) {
        return (int)(intptr_t)known;
    }
    int result;
    switch (node_get_type(wff)) {
    case DOT:
    case BIT:
    case TRUE:
    case FALSE:
    case ATOM:
    case NUMBER:
        return PURE;
    case S:
    case T:
    case Y:
    case Z:
    case H:
    case O:
        result = NOT_PURE;
        break;
    case AND:
    case OR:
    case IFF:
    case U:
    case V:
        // The right operand is visited only when the left one is pure, since one past operator
        // anywhere settles the answer.
        result =
            pure_future_aux(car(wff), memo) == PURE ? pure_future_aux(cdr(wff), memo) : NOT_PURE;
        break;
    default:
        result = pure_future_aux(car(wff), memo);
        break;
    }
    insert_assoc(memo, wff, (node_ptr)(intptr_t)result);
    return result;
}

} // namespace

// Memo.

hash_ptr Bmc_Tableau_get_handled_hash(SymbTable_ptr symb_table, const char* hash_str) {
    if (std::strcmp(hash_str, BMC_TABLEAU_MEMO_KEY) != 0) {
        error_unreachable_code();
    }
    return SymbTable_get_handled_hash_ptr(symb_table, hash_str, nullptr, nullptr, nullptr, nullptr,
                                          SymbTable_clear_handled_remove_action_hash, nullptr);
}

// Packs the four values as (wff, (time, (k, l))). The memo can find an entry again only because
// find_node gives the same node for the same contents. The key does not say which encoding built
// the entry, so the pure-future and past-LTL tableaux must agree on what a formula means at a
// given time, k and l.
node_ptr bmc_tableau_memoization_get_key(NodeMgr_ptr nodemgr, node_ptr wff, int time, int k,
                                         int l) {
    node_ptr kl = NodeMgr_find_node(nodemgr, CONS, NODE_FROM_INT(k), NODE_FROM_INT(l));
    return NodeMgr_find_node(nodemgr, CONS, wff,
                             NodeMgr_find_node(nodemgr, CONS, NODE_FROM_INT(time), kl));
}

be_ptr bmc_tableau_memoization_lookup(hash_ptr memo, node_ptr key) {
    // A null answer stands for an entry not built yet; callers test for it before they start
    // encoding.
    return (be_ptr)find_assoc(memo, key);
}

void bmc_tableau_memoization_insert(hash_ptr memo, node_ptr key, be_ptr be) {
    insert_assoc(memo, key, (node_ptr)be);
}

// Loop conditions.

be_ptr Bmc_Tableau_GetLoopCondition(const BeEnc_ptr be_enc, const int k, const int l) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    be_ptr result = Be_Truth(mgr);
    // Walks the untimed current-state variables until the index turns negative, and equates the
    // copy of each at time l with its copy at time k. With no such variables the condition stays
    // true.
    for (int index = BeEnc_get_first_untimed_var_index(be_enc, BE_VAR_TYPE_CURR); index >= 0;
         index = BeEnc_get_next_var_index(be_enc, index, BE_VAR_TYPE_CURR)) {
        result = Be_And(mgr, result,
                        Be_Iff(mgr, BeEnc_index_to_timed(be_enc, index, l),
                               BeEnc_index_to_timed(be_enc, index, k)));
    }
    return result;
}

be_ptr Bmc_Tableau_GetAllLoopsDisjunction(const BeEnc_ptr be_enc, const int k) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    be_ptr result = Be_Falsity(mgr);
    // l stops at k - 1 because a loop needs at least one step: for k = 2 the candidates are 0 and
    // 1.
    for (int l = 0; l < k; ++l) {
        result = Be_Or(mgr, result, Bmc_Tableau_GetLoopCondition(be_enc, k, l));
    }
    return result;
}

// Choosing the tableau.

be_ptr Bmc_Tableau_GetLtlTableau(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                 const int l) {
    if (Bmc_Utils_IsNoLoopback(l)) {
        return Bmc_Tableau_GetNoLoop(be_fsm, ltl_wff, k);
    }
    if (Bmc_Utils_IsSingleLoopback(l)) {
        return Bmc_Tableau_GetSingleLoop(be_fsm, ltl_wff, k, l);
    }
    BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
    BrannocEnv_ptr env = env_of(enc);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(enc);
    be_ptr loops;
    // No l satisfies 0 <= l < 0, so at bound 0 only the loop-free path remains.
    if (k == 0) {
        loops = Be_Falsity(mgr);
    } else if (opt_bmc_optimized_tableau(
                   (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER))) {
        int depth = Wff_get_depth(env, ltl_wff);
        bool fair = BeFsm_get_fairness_list(be_fsm) != nullptr;
        // A formula of depth 0 looks at the first state only, which the loop-free tableau already
        // covers, so closing a loop adds no new witness. Fairness constraints rule out both
        // shortcuts, because their condition depends on l and has to be built for each loop
        // separately.
        if (depth == 0 && !fair) {
            loops = Be_Falsity(mgr);
        } else if (depth == 1 && !fair) {
            loops = Bmc_Tableau_GetAllLoopsDepth1(be_fsm, ltl_wff, k);
        } else {
            loops = Bmc_Tableau_GetAllLoops(be_fsm, ltl_wff, k, 0);
        }
    } else {
        loops = Bmc_Tableau_GetAllLoops(be_fsm, ltl_wff, k, 0);
    }
    return Be_Or(mgr, Bmc_Tableau_GetNoLoop(be_fsm, ltl_wff, k), loops);
}

be_ptr Bmc_Tableau_GetNoLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k) {
    BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(enc);
    be_ptr fair = Bmc_Model_GetFairness(be_fsm, k, BMC_NO_LOOPBACK);
    // A false fairness condition makes the whole conjunction false, so the formula need not be
    // encoded.
    if (Be_IsFalse(mgr, fair)) {
        return fair;
    }
    if (use_pltl(be_fsm, ltl_wff)) {
        return Bmc_TableauPLTL_GetTableau(enc, ltl_wff, k, BMC_NO_LOOPBACK);
    }
    return Be_And(mgr, fair, BmcInt_Tableau_GetAtTime(enc, ltl_wff, 0, k, BMC_NO_LOOPBACK));
}

be_ptr Bmc_Tableau_GetSingleLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                 const int l) {
    BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(enc);
    // The tableau merely assumes that l follows k - 1. This condition is what forces state k to
    // equal state l, so leaving it out would accept paths that do not close.
    be_ptr loop = Bmc_Tableau_GetLoopCondition(enc, k, l);
    be_ptr fair = Bmc_Model_GetFairness(be_fsm, k, l);
    if (use_pltl(be_fsm, ltl_wff)) {
        return Be_And(mgr, loop, Be_And(mgr, fair, Bmc_TableauPLTL_GetTableau(enc, ltl_wff, k, l)));
    }
    return Be_And(mgr, loop, Be_And(mgr, BmcInt_Tableau_GetAtTime(enc, ltl_wff, 0, k, l), fair));
}

// Or-s together one complete lasso encoding for each loopback from l0 to k - 1. Loop condition,
// fairness and tableau must be joined for the same l before the or, otherwise one loop could
// borrow the fairness of another. An l0 of k or more gives false.
be_ptr Bmc_Tableau_GetAllLoops(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                               const int l0) {
    BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(enc);
    be_ptr result = Be_Falsity(mgr);
    bool pltl = use_pltl(be_fsm, ltl_wff);
    for (int l = l0; l < k; ++l) {
        be_ptr fair = Bmc_Model_GetFairness(be_fsm, k, l);
        be_ptr loop = Bmc_Tableau_GetLoopCondition(enc, k, l);
        if (pltl) {
            be_ptr q = Be_And(mgr, loop,
                              Be_And(mgr, fair, Bmc_TableauPLTL_GetTableau(enc, ltl_wff, k, l)));
            if (!Be_IsFalse(mgr, q)) {
                result = Be_Or(mgr, result, q);
            }
            continue;
        }
        result = Be_Or(
            mgr, result,
            Be_And(mgr, Be_And(mgr, BmcInt_Tableau_GetAtTime(enc, ltl_wff, 0, k, l), fair), loop));
        // Once the disjunction is constantly true, further loopbacks cannot change it.
        if (Be_IsTrue(mgr, result)) {
            break;
        }
    }
    return result;
}

be_ptr Bmc_Tableau_GetAllLoopsDepth1(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k) {
    BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(enc);
    bool pltl = use_pltl(be_fsm, ltl_wff);
    switch (node_get_type(ltl_wff)) {
    case ARRAY:
    case FALSE:
    case TRUE:
    case NOT:
    case DOT:
    case BIT:
        if (!pltl) {
            ErrorMgr_internal_error(env_value<ErrorMgr_ptr>(enc, ENV_ERROR_MANAGER),
                                    "Unexpected formula with depth zero had been found.\n");
        }
        break;
    case U:
    // With operands free of temporal operators, a witness for U or F sits at some position up to k
    // - 1. The loop-free tableau checks positions 0 to k and already finds it, so the loops
    // contribute nothing.
    case F:
        return Be_Falsity(mgr);
    case X:
        if (pltl) {
            // For k > 1 the successor of time 0 is time 1, before the loop closes, so the
            // loop-free tableau covers it. At k = 1 the only loopback is 0, which makes time 0 its
            // own successor.
            if (k > 1) {
                return Be_Falsity(mgr);
            }
            be_ptr loop = Bmc_Tableau_GetLoopCondition(enc, k, 0);
            be_ptr fair = Bmc_Model_GetFairness(be_fsm, k, 0);
            return Be_And(mgr, loop,
                          Be_And(mgr, fair, Bmc_TableauPLTL_GetTableau(enc, ltl_wff, k, 0)));
        }
        if (k == 0) {
            be_ptr loop = Bmc_Tableau_GetLoopCondition(enc, 0, 0);
            be_ptr now = BmcInt_Tableau_GetAtTime(enc, car(ltl_wff), 0, 0, 0);
            return Be_And(mgr, loop, Be_And(mgr, now, Bmc_Model_GetFairness(be_fsm, 0, 0)));
        }
        return Be_Falsity(mgr);
    case V: {
        // A release that p discharges is found on the loop-free path. What is left for the loops
        // is q holding forever, so only the right operand is encoded, at each of the times 0 to k
        // - 1. That part is the same for every l and can be factored out of the disjunction of
        // loop conditions.
        be_ptr loops = Bmc_Tableau_GetAllLoopsDisjunction(enc, k);
        if (pltl) {
            return Be_And(mgr, loops, Bmc_TableauPLTL_GetAllTimeTableau(enc, cdr(ltl_wff), k));
        }
        return Be_And(mgr, loops, bmc_tableauGetGloballyAtTime(enc, cdr(ltl_wff), 0, k, 0));
    }
    default:
        break;
    }
    // One tableau with loopback 0 serves all loops here. Starting at time 0, an operator over
    // depth-0 operands visits positions 0 to k - 1 whatever l is: for k = 3, G p needs p at 0, 1
    // and 2 for l = 0, 1 and 2 alike.
    be_ptr loops = Bmc_Tableau_GetAllLoopsDisjunction(enc, k);
    if (pltl) {
        return Be_And(mgr, loops, Bmc_TableauPLTL_GetTableau(enc, ltl_wff, k, 0));
    }
    return Be_And(mgr, loops, BmcInt_Tableau_GetAtTime(enc, ltl_wff, 0, k, 0));
}

// The pure-future encoding.

be_ptr BmcInt_Tableau_GetAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int time,
                                const int k, const int l) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    int type = node_get_type(ltl_wff);
    // Constants and plain variables are answered before the memo is consulted, so they never take
    // up an entry in it.
    switch (type) {
    case TRUE:
        return Be_Truth(mgr);
    case FALSE:
        return Be_Falsity(mgr);
    case ARRAY:
        boolean_array(be_enc, ltl_wff);
        return variable_at(be_enc, ltl_wff, time, k, false);
    case DOT:
    case BIT:
        return variable_at(be_enc, ltl_wff, time, k, false);
    default:
        break;
    }
    hash_ptr memo = memo_of(be_enc);
    node_ptr key = memo_key(be_enc, ltl_wff, time, k, l);
    be_ptr result = bmc_tableau_memoization_lookup(memo, key);
    if (result != nullptr) {
        return result;
    }
    auto errors = env_value<ErrorMgr_ptr>(be_enc, ENV_ERROR_MANAGER);
    switch (type) {
    case NOT: {
        node_ptr name = car(ltl_wff);
        int inner = node_get_type(name);
        if (inner == ARRAY) {
            boolean_array(be_enc, name);
        } else if (!((inner == DOT || inner == BIT) &&
                     SymbTable_is_symbol_bool_var(table_of(be_enc), name))) {
            ErrorMgr_internal_error(errors, "Unexpected scalar or undefined node\n");
        }
        result = variable_at(be_enc, name, time, k, true);
        break;
    }
    case AND:
    case OR:
    case IFF: {
        be_ptr right = BmcInt_Tableau_GetAtTime(be_enc, cdr(ltl_wff), time, k, l);
        be_ptr left = BmcInt_Tableau_GetAtTime(be_enc, car(ltl_wff), time, k, l);
        result = type == AND  ? Be_And(mgr, left, right)
                 : type == OR ? Be_Or(mgr, left, right)
                              : Be_Iff(mgr, left, right);
        break;
    }
    case X:
        result = bmc_tableauGetNextAtTime(be_enc, car(ltl_wff), time, k, l);
        break;
    case F:
        result = bmc_tableauGetEventuallyAtTime(be_enc, car(ltl_wff), time, k, l);
        break;
    case G:
        result = bmc_tableauGetGloballyAtTime(be_enc, car(ltl_wff), time, k, l);
        break;
    case U:
        result = bmc_tableauGetUntilAtTime(be_enc, car(ltl_wff), cdr(ltl_wff), time, k, l);
        break;
    case V:
        result = bmc_tableauGetReleasesAtTime(be_enc, car(ltl_wff), cdr(ltl_wff), time, k, l);
        break;
    case ATOM:
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
    case EBF:
    case ABF:
    case EBG:
    case ABG:
        // There is no break here or in the next case because ErrorMgr_internal_error does not
        // return.
        ErrorMgr_internal_error(errors, "Unexpected CTL operator, node type %d\n", type);
    case IMPLIES:
        ErrorMgr_internal_error(errors, "'Implies' should had been nnf-ed away!\n");
    default:
        error_unreachable_code();
    }
    // The operands have stored their own entries by now, so shared subformulas are reused even
    // while an enclosing formula is still being built.
    bmc_tableau_memoization_insert(memo, key, result);
    return result;
}

be_ptr bmc_tableauGetNextAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int time,
                                const int k, const int l) {
    int next = Bmc_Utils_GetSuccTime(time, k, l);
    // A loop-free path has no state after k, and a next that cannot be shown within the bound
    // counts as false: for k = 2, X p at time 2 is false whatever p is.
    if (Bmc_Utils_IsNoLoopback(next)) {
        return Be_Falsity(BeEnc_get_be_manager(be_enc));
    }
    return BmcInt_Tableau_GetAtTime(be_enc, ltl_wff, next, k, l);
}

be_ptr bmc_tableauGetEventuallyAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff,
                                      const int time, const int k, const int l) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    bool loop = !Bmc_Utils_IsNoLoopback(l);
    // From inside a loop the path comes back to l, so positions before time count as well. For k =
    // 4, l = 1 and time 3 the scan covers 3, 2 and 1; position 4 is left out because it repeats 1.
    int stop = loop ? std::min(time, l) : time;
    be_ptr result = Be_Falsity(mgr);
    for (int i = loop ? k - 1 : k; i >= stop; --i) {
        be_ptr operand = BmcInt_Tableau_GetAtTime(be_enc, ltl_wff, i, k, l);
        // One operand that is constantly true decides the disjunction, and the earlier positions
        // need not be encoded.
        if (Be_IsTrue(mgr, operand)) {
            return operand;
        }
        result = Be_Or(mgr, result, operand);
    }
    return result;
}

be_ptr bmc_tableauGetGloballyAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int time,
                                    const int k, const int l) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    // A finite prefix cannot show that something holds forever, so without a loop G is false even
    // when the operand holds at every time up to k.
    if (Bmc_Utils_IsNoLoopback(l)) {
        return Be_Falsity(mgr);
    }
    be_ptr result = Be_Truth(mgr);
    // The positions are those of the eventually case on a loop; the first operand that is
    // constantly false settles the conjunction.
    for (int i = k - 1; i >= std::min(time, l); --i) {
        be_ptr operand = BmcInt_Tableau_GetAtTime(be_enc, ltl_wff, i, k, l);
        if (Be_IsFalse(mgr, operand)) {
            return operand;
        }
        result = Be_And(mgr, result, operand);
    }
    return result;
}

be_ptr bmc_tableauGetUntilAtTime(const BeEnc_ptr be_enc, const node_ptr p, const node_ptr q,
                                 const int time, const int k, const int l) {
    return until_aux(be_enc, p, q, time, k, l, visits(time, k, l));
}

be_ptr bmc_tableauGetReleasesAtTime(const BeEnc_ptr be_enc, const node_ptr p, const node_ptr q,
                                    const int time, const int k, const int l) {
    return releases_aux(be_enc, p, q, time, k, l, visits(time, k, l));
}

bool isPureFuture(const node_ptr pltl_wff) {
    // The memo lives for this one call, so it saves work on shared subformulas but keeps nothing
    // between formulas.
    hash_ptr memo = new_assoc();
    bool pure = pure_future_aux(pltl_wff, memo) == 2;
    free_assoc(memo);
    return pure;
}

be_ptr Bmc_GetTestTableau(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int k,
                          const int l) {
    OptsHandler_ptr opts = env_value<OptsHandler_ptr>(be_enc, ENV_OPTS_HANDLER);
    if (!isPureFuture(ltl_wff) || opt_bmc_force_pltl_tableau(opts)) {
        return Bmc_TableauPLTL_GetTableau(be_enc, ltl_wff, k, l);
    }
    return BmcInt_Tableau_GetAtTime(be_enc, ltl_wff, 0, k, l);
}
