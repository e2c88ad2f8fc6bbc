// Evaluation of CTL formulas and COMPUTE expressions into sets of states and distances.

#include "core/mc/mc.h"
#include "core/mc/mc_private.h"

#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BaseEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/wff/wff.h"

// Goes through the encoding to its DD manager, which is the object asked for the environment.
BrannocEnv_ptr mc_fsm_environment(BddFsm_ptr fsm) {
    return EnvObject_get_environment(
        ENV_OBJECT(BddEnc_get_dd_manager(BddFsm_get_bdd_encoding(fsm))));
}

// Saves the current line number and moves it to the node's, so code that reads it while this
// object lives sees the line of the formula in work. A null node leaves the number as it is; the
// destructor writes back the saved value either way.
McLineSaver::McLineSaver(node_ptr n) : saved_(EntryPoints_get_yylineno()) {
    if (n != nullptr) {
        EntryPoints_set_yylineno(node_get_lineno(n));
    }
}

McLineSaver::~McLineSaver() {
    EntryPoints_set_yylineno(saved_);
}

namespace {

ErrorMgr_ptr errors_of(BddEnc_ptr enc) {
    return mc_env_value<ErrorMgr_ptr>(
        EnvObject_get_environment(ENV_OBJECT(BddEnc_get_dd_manager(enc))), ENV_ERROR_MANAGER);
}

// Callers do not test the set for null; a failed encoding is reported here.
bdd_ptr encode(BddEnc_ptr enc, node_ptr n, node_ptr context) {
    bdd_ptr result = BddEnc_expr_to_bdd(enc, n, context);
    if (result == nullptr) {
        ErrorMgr_rpterr(errors_of(enc), "eval_ctl_spec: res = NULL after a call to \"eval\".");
    }
    return result;
}

// Sign 1 gives the set of n, sign -1 its complement. Signs let one existential operator serve its
// universal dual too, by complementing the operand and the result.
bdd_ptr eval_sign(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, int sign, node_ptr context) {
    DdHeld value(BddEnc_get_dd_manager(enc), eval_ctl_spec(fsm, enc, n, context));
    return BddEnc_eval_sign_bdd(enc, value.get(), sign);
}

int eval_bound(BddEnc_ptr enc, node_ptr n, node_ptr context) {
    return BddEnc_eval_num(enc, n, context);
}

typedef bdd_ptr (*BinaryOp)(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g);

// Combines the signed operands with op, then applies the result sign. IMPLIES passes -1, 1 with
// bdd_or, so f -> g is computed as !f | g. XNOR passes 1, -1 with bdd_xor, since f xor !g holds
// exactly where f and g agree.
bdd_ptr binary(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context, BinaryOp op,
               int left_sign, int right_sign, int result_sign) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    DdHeld left(dd, eval_sign(fsm, enc, car(n), left_sign, context));
    DdHeld right(dd, eval_sign(fsm, enc, cdr(n), right_sign, context));
    DdHeld result(dd, op(dd, left.get(), right.get()));
    return BddEnc_eval_sign_bdd(enc, result.get(), result_sign);
}

typedef bdd_ptr (*UnaryFixpoint)(BddFsm_ptr fsm, bdd_ptr g);

// The operator applied to the operand in the operand's sign, the result in its own sign.
bdd_ptr unary(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context, UnaryFixpoint op,
              int operand_sign, int result_sign) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    DdHeld operand(dd, eval_sign(fsm, enc, car(n), operand_sign, context));
    // Set after the operand is evaluated, because a nested temporal operand sets this node too and
    // would leave its own in place.
    ErrorMgr_set_the_node(errors_of(enc), n);
    DdHeld result(dd, op(fsm, operand.get()));
    return BddEnc_eval_sign_bdd(enc, result.get(), result_sign);
}

typedef bdd_ptr (*BoundedFixpoint)(BddFsm_ptr fsm, bdd_ptr g, int inf, int sup);

// EBF, EBG and their negated forms: car is the operand, cdr the range.
bdd_ptr bounded(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context, BoundedFixpoint op,
                int sign) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    DdHeld operand(dd, eval_sign(fsm, enc, car(n), sign, context));
    // The range node has the lower bound in car and the upper one in cdr; both are evaluated to
    // integers in the formula's context.
    int inf = eval_bound(enc, car(cdr(n)), context);
    int sup = eval_bound(enc, cdr(cdr(n)), context);
    ErrorMgr_set_the_node(errors_of(enc), n);
    DdHeld result(dd, op(fsm, operand.get(), inf, sup));
    return BddEnc_eval_sign_bdd(enc, result.get(), sign);
}

typedef bdd_ptr (*BoundedUntil)(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g, int inf, int sup);

// EBU and ABU: car holds f and g, cdr the range.
bdd_ptr bounded_until(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context,
                      BoundedUntil op) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    DdHeld f(dd, eval_sign(fsm, enc, car(car(n)), 1, context));
    DdHeld g(dd, eval_sign(fsm, enc, cdr(car(n)), 1, context));
    int inf = eval_bound(enc, car(cdr(n)), context);
    int sup = eval_bound(enc, cdr(cdr(n)), context);
    ErrorMgr_set_the_node(errors_of(enc), n);
    return op(fsm, f.get(), g.get(), inf, sup);
}

typedef bdd_ptr (*BinaryFixpoint)(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g);

// EU and AU have a fixpoint function each, so neither needs the complement signs that AX, AF and
// AG use.
bdd_ptr until(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context, BinaryFixpoint op) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    DdHeld f(dd, eval_sign(fsm, enc, car(n), 1, context));
    DdHeld g(dd, eval_sign(fsm, enc, cdr(n), 1, context));
    ErrorMgr_set_the_node(errors_of(enc), n);
    return op(fsm, f.get(), g.get());
}

bdd_ptr not_xor(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g) {
    DdHeld both(dd, bdd_xor(dd, f, g));
    return bdd_not(dd, both.get());
}

// Splits a formula that could not be encoded whole. Operands go back through eval_ctl_spec, so a
// propositional operand below a temporal operator is still encoded in one piece.
bdd_ptr eval_temporal(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context) {
    switch (node_get_type(n)) {
    case CONTEXT:
        return eval_ctl_spec(fsm, enc, cdr(n), car(n));
    case AND:
        return binary(fsm, enc, n, context, bdd_and, 1, 1, 1);
    case OR:
        return binary(fsm, enc, n, context, bdd_or, 1, 1, 1);
    case XOR:
        return binary(fsm, enc, n, context, bdd_xor, 1, 1, 1);
    case XNOR:
        return binary(fsm, enc, n, context, bdd_xor, 1, -1, 1);
    case IMPLIES:
        return binary(fsm, enc, n, context, bdd_or, -1, 1, 1);
    case IFF:
        return binary(fsm, enc, n, context, not_xor, 1, 1, 1);
    case NOT:
        return eval_sign(fsm, enc, car(n), -1, context);
    case EX:
        return unary(fsm, enc, n, context, ex, 1, 1);
    case AX:
        // AX f is !EX !f: the operand is complemented before the operator and the result after it.
        // AF and AG follow the same pattern with EG and EF.
        return unary(fsm, enc, n, context, ex, -1, -1);
    case EF:
        return unary(fsm, enc, n, context, ef, 1, 1);
    case AF:
        return unary(fsm, enc, n, context, eg, -1, -1);
    case EG:
        return unary(fsm, enc, n, context, eg, 1, 1);
    case AG:
        return unary(fsm, enc, n, context, ef, -1, -1);
    case EU:
        return until(fsm, enc, n, context, eu);
    case AU:
        return until(fsm, enc, n, context, au);
    case EBU:
        return bounded_until(fsm, enc, n, context, ebu);
    case ABU:
        return bounded_until(fsm, enc, n, context, abu);
    case EBF:
        return bounded(fsm, enc, n, context, ebf, 1);
    case EBG:
        return bounded(fsm, enc, n, context, ebg, 1);
    // ABF f is !EBG !f and ABG f is !EBF !f over the same range; the single sign -1 complements
    // operand and result alike.
    case ABF:
        return bounded(fsm, enc, n, context, ebg, -1);
    case ABG:
        return bounded(fsm, enc, n, context, ebf, -1);
    default:
        return encode(enc, n, context);
    }
}

// Unwraps CONTEXT nodes until it meets MINU or MAXU; another kind of node is an internal error.
// The operands are evaluated as sets, but the answer is an integer.
int compute_recur(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context) {
    ErrorMgr_ptr errors = errors_of(enc);
    if (n == nullptr) {
        ErrorMgr_internal_error(errors, "eval_compute_recur: n = NIL\n");
    }
    switch (node_get_type(n)) {
    case CONTEXT:
        return compute_recur(fsm, enc, cdr(n), car(n));
    case MINU:
    case MAXU: {
        DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
        DdHeld f(dd, eval_sign(fsm, enc, car(n), 1, context));
        DdHeld g(dd, eval_sign(fsm, enc, cdr(n), 1, context));
        ErrorMgr_set_the_node(errors, n);
        return node_get_type(n) == MINU ? minu(fsm, f.get(), g.get())
                                        : maxu(fsm, f.get(), g.get());
    }
    default:
        ErrorMgr_internal_error(errors, "eval_compute: type = %d\n", node_get_type(n));
    }
}

} // namespace

// A null formula gives the true BDD. The propositional test comes before the split into operands,
// so a whole Boolean subtree takes one call to the encoder. The result carries a reference that
// the caller must release.
bdd_ptr eval_ctl_spec(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context) {
    if (n == nullptr) {
        return bdd_true(BddEnc_get_dd_manager(enc));
    }
    McLineSaver line(n);
    SymbTable_ptr table = BaseEnc_get_symb_table(BASE_ENC(enc));
    if (Wff_is_propositional(table, n, context, false)) {
        return encode(enc, n, context);
    }
    return eval_temporal(fsm, enc, n, context);
}

// Unlike in eval_ctl_spec, a null formula is an error here, since there is no neutral distance to
// return.
int eval_compute(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context) {
    if (n == nullptr) {
        ErrorMgr_internal_error(errors_of(enc), "eval_compute: n = NIL\n");
    }
    McLineSaver line(n);
    return compute_recur(fsm, enc, n, context);
}

// Rebuilds the list in the same shape, with each formula replaced by a BDD node whose car is its
// set: (f g) becomes (BDD(F) BDD(G)). Null must stay null here, as eval_ctl_spec would turn the
// end of the list into the true set. The sets go back through free_formula_list.
node_ptr eval_formula_list(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr list, node_ptr context) {
    if (list == nullptr) {
        return nullptr;
    }
    NodeMgr_ptr nodes =
        mc_env_value<NodeMgr_ptr>(mc_fsm_environment(fsm), ENV_NODE_MGR);
    if (node_get_type(list) == CONS) {
        return NodeMgr_find_node(nodes, CONS, eval_formula_list(fsm, enc, car(list), context),
                                 eval_formula_list(fsm, enc, cdr(list), context));
    }
    return NodeMgr_find_node(nodes, BDD, (node_ptr)eval_ctl_spec(fsm, enc, list, context),
                             nullptr);
}

// Releases the reference in each BDD element and leaves the cells alone. Null elements, which come
// from null formulas, are skipped.
void free_formula_list(DDMgr_ptr dd, node_ptr list) {
    for (; list != nullptr; list = cdr(list)) {
        node_ptr element = car(list);
        if (element != nullptr && node_get_type(element) == BDD) {
            bdd_free(dd, (bdd_ptr)car(element));
        }
    }
}
