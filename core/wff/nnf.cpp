// Negation normal form of temporal formulas.

#include "core/wff/wff.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/wff/wff_private.h"

namespace {

// What the recursion needs, passed by reference. compute calls convert for the operands and
// convert calls compute on a memo miss, so each recursive step goes through the memo.
struct Nnf {
    NodeMgr_ptr nodes;
    ErrorMgr_ptr errors;
    hash_ptr memo;
};

node_ptr convert(const Nnf& nnf, node_ptr formula, bool positive);

bool is_case(node_ptr n) {
    return node_get_type(n) == CASE || node_get_type(n) == IFTHENELSE;
}

// A case list as a formula of AND, OR and NOT; an uncovered end warns and counts as TRUE.
node_ptr expand_case(const Nnf& nnf, node_ptr formula) {
    // The node has the shape ((condition, value), rest), where rest is the next branch, a failure
    // node or a plain final value.
    node_ptr condition = car(car(formula));
    node_ptr value = cdr(car(formula));
    node_ptr rest = cdr(formula);
    // A constant condition needs no AND/OR around it: TRUE makes the rest unreachable, FALSE
    // leaves just the rest. Neither path looks at a failure node in rest, so neither warns.
    if (node_get_type(condition) == TRUE) {
        return value;
    }
    if (node_get_type(condition) == FALSE) {
        return rest;
    }
    node_ptr expanded_rest = rest;
    if (is_case(rest)) {
        expanded_rest = expand_case(nnf, rest);
    } else if (node_is_failure(rest)) {
        // A failure node has no truth value. The warning names its kind, and TRUE takes its place
        // so that the formula can still be built.
        switch (ErrorMgr_failure_get_kind(nnf.errors, rest)) {
        case FAILURE_CASE_NOT_EXHAUSTIVE:
            ErrorMgr_warning_case_not_exhaustive(nnf.errors, rest);
            break;
        case FAILURE_DIV_BY_ZERO:
            ErrorMgr_warning_possible_div_by_zero(nnf.errors, rest);
            break;
        case FAILURE_ARRAY_OUT_OF_BOUNDS:
            ErrorMgr_warning_possible_array_out_of_bounds(nnf.errors, rest);
            break;
        default:
            ErrorMgr_report_failure_node(nnf.errors, rest);
        }
        expanded_rest = Wff_make_truth(nnf.nodes);
    }
    // (c & v) | (!c & r). For c1 : v1; c2 : v2 with an uncovered end this gives (c1 & v1) | (!c1 &
    // ((c2 & v2) | (!c2 & TRUE))), up to what the Wff_make functions simplify.
    return Wff_make_or(nnf.nodes, Wff_make_and(nnf.nodes, condition, value),
                       Wff_make_and(nnf.nodes, Wff_make_not(nnf.nodes, condition), expanded_rest));
}

// A unary temporal operator with its dual under negation.
node_ptr unary(const Nnf& nnf, node_ptr formula, bool positive, int type, int dual) {
    // The polarity goes on into the operand while the operator flips: G p under negation becomes F
    // with !p below it.
    return NodeMgr_find_node(nnf.nodes, positive ? type : dual,
                             convert(nnf, car(formula), positive), nullptr);
}

// Like unary, for operators with two operands: !(p U q) becomes (!p) V (!q).
node_ptr binary(const Nnf& nnf, node_ptr formula, bool positive, int type, int dual) {
    return NodeMgr_find_node(nnf.nodes, positive ? type : dual,
                             convert(nnf, car(formula), positive),
                             convert(nnf, cdr(formula), positive));
}

// Builds the normal form of the formula when positive is true, and of its negation when false.
// Negation is carried down in this flag, so a NOT node is made just in front of an atom.
node_ptr compute(const Nnf& nnf, node_ptr formula, bool positive) {
    NodeMgr_ptr nodes = nnf.nodes;
    int type = node_get_type(formula);
    if (wff_is_atom(type)) {
        return positive ? formula : Wff_make_not(nodes, formula);
    }
    node_ptr a = nullptr;
    node_ptr b = nullptr;
    switch (type) {
    case TRUE:
        return positive ? Wff_make_truth(nodes) : Wff_make_falsity(nodes);
    case FALSE:
        return positive ? Wff_make_falsity(nodes) : Wff_make_truth(nodes);
    case NOT:
        // The NOT disappears here and flips the flag, so a double negation cancels out.
        return convert(nnf, car(formula), !positive);
    case AND:
    case OR: {
        a = convert(nnf, car(formula), positive);
        b = convert(nnf, cdr(formula), positive);
        // De Morgan: AND stays AND when positive and becomes OR when negated, and OR the other way
        // round. The operands already carry the polarity.
        bool conjunction = (type == AND) == positive;
        return conjunction ? Wff_make_and(nodes, a, b) : Wff_make_or(nodes, a, b);
    }
    case IMPLIES:
        // a -> b is !a | b.
        a = convert(nnf, car(formula), !positive);
        b = convert(nnf, cdr(formula), positive);
        // Negated, a -> b is a & !b; the antecedent was converted with the opposite polarity, so
        // it is already a in that case.
        return positive ? Wff_make_or(nodes, a, b) : Wff_make_and(nodes, a, b);
    case IFF:
    case XNOR:
    case XOR: {
        // Both polarities of both operands are needed, which doubles the work at each nested
        // level. The memo keeps this in bounds, as each sub-formula is converted once per
        // polarity.
        node_ptr ap = convert(nnf, car(formula), true);
        node_ptr an = convert(nnf, car(formula), false);
        node_ptr bp = convert(nnf, cdr(formula), true);
        node_ptr bn = convert(nnf, cdr(formula), false);
        // Equivalence is (!a | b) & (a | !b) and its negation (a & !b) | (!a & b). XOR below uses
        // the same two forms with the polarity swapped.
        if (type != XOR) {
            return positive
                       ? Wff_make_and(nodes, Wff_make_or(nodes, an, bp), Wff_make_or(nodes, ap, bn))
                       : Wff_make_or(nodes, Wff_make_and(nodes, ap, bn),
                                     Wff_make_and(nodes, an, bp));
        }
        return positive
                   ? Wff_make_or(nodes, Wff_make_and(nodes, ap, bn), Wff_make_and(nodes, an, bp))
                   : Wff_make_and(nodes, Wff_make_or(nodes, ap, bn), Wff_make_or(nodes, an, bp));
    }
    case CASE:
    case IFTHENELSE:
        // The expansion may still hold case lists, in a value for instance; converting the result
        // expands those in turn.
        return convert(nnf, expand_case(nnf, formula), positive);
    case X:
        // X is its own dual, as is NEXT: the negation moves inside without changing the operator.
        return unary(nnf, formula, positive, X, X);
    case NEXT:
        return unary(nnf, formula, positive, NEXT, NEXT);
    case G:
        return unary(nnf, formula, positive, G, F);
    case F:
        return unary(nnf, formula, positive, F, G);
    case Y:
        // Y and Z differ in the initial state, where Y is false and Z is true, so each is the dual
        // of the other.
        return unary(nnf, formula, positive, Y, Z);
    case Z:
        return unary(nnf, formula, positive, Z, Y);
    case H:
        return unary(nnf, formula, positive, H, O);
    case O:
        return unary(nnf, formula, positive, O, H);
    case U:
        return binary(nnf, formula, positive, U, V);
    case V:
        return binary(nnf, formula, positive, V, U);
    case S:
        return binary(nnf, formula, positive, S, T);
    case T:
        return binary(nnf, formula, positive, T, S);
    case MOD:
        ErrorMgr_internal_error(nnf.errors, "w2w_wff_mk_nnf: unexpected mod operator\n");
    default:
        if (type == ATOM || wff_is_number_literal(type)) {
            ErrorMgr_internal_error(nnf.errors, "w2w_wff_mk_nnf: unexpected leaf %d\n", type);
        }
        ErrorMgr_internal_error(nnf.errors, "w2w_wff_mk_nnf: unexpected TOKEN %d\n", type);
    }
}

node_ptr convert(const Nnf& nnf, node_ptr formula, bool positive) {
    // The polarity is part of the key because one formula has two results, one for 1 and one for
    // 0.
    node_ptr key = NodeMgr_find_node(nnf.nodes, CONS, formula, NODE_FROM_INT(positive ? 1 : 0));
    node_ptr result = find_assoc(nnf.memo, key);
    if (result == nullptr) {
        result = compute(nnf, formula, positive);
        insert_assoc(nnf.memo, key, result);
    }
    return result;
}

} // namespace

node_ptr Wff2Nnf(BrannocEnv_ptr env, node_ptr formula) {
    if (formula == nullptr) {
        return nullptr;
    }
    // The memo table belongs to the environment, so it is not freed here and its results serve
    // later calls too.
    Nnf nnf = {(NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR),
               (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
               BrannocEnv_get_handled_hash_ptr(env, WFF_NNF_HASH)};
    return convert(nnf, formula, true);
}
