// Boolean abstraction of theory predicates and its refinement.

#include "addons/src/addons/qe/hybrid/qe_hybrid_int.h"

#include "addons/src/addons/qe/qe_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/wff/expr_mgr.h"

#include <deque>

namespace {

const char* const SOURCE = "addons/src/addons/qe/hybrid/hybridBA";

// One recursive walk between two environments. Terms and predicates are built with the source's
// managers and handed to the callback, whose results are combined with the target's managers;
// nodes of the two must not be mixed. The abstraction enters at formula and the way back at
// refinement, and both share the callback, the case handling and the deadline counter.
struct Walk {
    ExprMgr_ptr src_exprs;
    SymbTable_ptr src_st;
    ExprMgr_ptr dst_exprs;
    SymbTable_ptr dst_st;
    NodeMgr_ptr src_nodes;
    NodeMgr_ptr dst_nodes;
    QeHybridAtomFun atom;
    void* user;
    ErrorMgr_ptr errors;
    unsigned steps = 0;

    Walk(ExprMgr_ptr se, SymbTable_ptr sst, ExprMgr_ptr de, SymbTable_ptr dst, QeHybridAtomFun fun,
         void* data)
        : src_exprs(se), src_st(sst), dst_exprs(de), dst_st(dst),
          src_nodes((NodeMgr_ptr)BrannocEnv_get_value(env_of(se), ENV_NODE_MGR)),
          dst_nodes((NodeMgr_ptr)BrannocEnv_get_value(env_of(de), ENV_NODE_MGR)), atom(fun),
          user(data), errors((ErrorMgr_ptr)BrannocEnv_get_value(env_of(se), ENV_ERROR_MANAGER)) {}

    // The walks visit shared subformulas once per path: the deadline is read every 256 steps.
    // The nodes built so far are shared ones, so stopping leaks nothing.
    void poll_deadline() {
        if ((++steps & 255) == 0) {
            ErrorMgr_check_deadline(errors);
        }
    }

    // Static, so the constructor can call it in its initialiser list before the members are set.
    static BrannocEnv_ptr env_of(ExprMgr_ptr exprs) {
        return EnvObject_get_environment(ENV_OBJECT(exprs));
    }

    // A kind or a name outside the accepted ones: a broken assumption of the caller.
    [[noreturn]] void invalid(int line, const char* function) const {
        auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env_of(src_exprs), ENV_ERROR_MANAGER);
        ErrorMgr_internal_error(errors, "%s:%d:%s: reached invalid code\n", SOURCE, line, function);
    }

    // Rewrites a term so that defines are replaced by their bodies and next stands directly on
    // variables. For a define d with body x + 1, next(d) sets the flag, expands d and rebuilds the
    // sum as next(x) + 1. Equal terms written differently in this respect thus reach the callback
    // as the same node.
    node_ptr normal_input_term(node_ptr t, bool in_next) {
        if (t == nullptr) {
            return nullptr;
        }
        switch (node_get_type(t)) {
        case ARRAY:
        case ATOM:
        case DOT:
            // A constant has the same value in every state, so it is returned without next even if
            // the flag is set.
            if (SymbTable_is_symbol_constant(src_st, t)) {
                return t;
            }
            if (SymbTable_is_symbol_var(src_st, t)) {
                return in_next ? ExprMgr_next(src_exprs, t, src_st) : t;
            }
            if (SymbTable_is_symbol_define(src_st, t)) {
                return normal_input_term(SymbTable_get_define_flatten_body(src_st, t), in_next);
            }
            invalid(565, "normal_input_term");
        case NUMBER:
        case NUMBER_UNSIGNED_WORD:
        case NUMBER_SIGNED_WORD:
        case NUMBER_FRAC:
        case NUMBER_REAL:
        case NUMBER_EXP:
            // Numbers are leaves and do not change between states; the default branch would walk
            // into their fields as if they were child terms.
            return t;
        case NEXT:
            return normal_input_term(car(t), true);
        case SMALLINIT:
            // An initial-state operand clears the flag, so an enclosing next does not reach the
            // variables inside it.
            return normal_input_term(car(t), false);
        default: {
            // Any other operator is rebuilt with its own type from normalised children. A missing
            // child comes back as null and stays missing.
            node_ptr right = normal_input_term(cdr(t), in_next);
            node_ptr left = normal_input_term(car(t), in_next);
            return NodeMgr_find_node(src_nodes, node_get_type(t), left, right);
        }
        }
    }

    // EQUAL over the pair, the operand of the lower address first.
    node_ptr ordered_equal(node_ptr a, node_ptr b) {
        // Together with node sharing this makes a = b and b = a the same node, so the callback
        // sees one atom for both. The order follows addresses and can differ from run to run.
        if ((uintptr_t)b < (uintptr_t)a) {
            std::swap(a, b);
        }
        return NodeMgr_find_node(src_nodes, EQUAL, a, b);
    }

    node_ptr call(node_ptr p) { return atom(p, user); }

    // Reduces the predicates to few atom shapes before calling the callback: boolean symbols,
    // EQUAL and LE. The other relations are expressed by swapping operands or negating the
    // callback's result, so related predicates share an atom.
    node_ptr predicate(node_ptr p, bool in_next) {
        switch (node_get_type(p)) {
        case ARRAY:
        case ATOM:
        case DOT:
        case BIT:
            return call(in_next ? ExprMgr_next(src_exprs, p, src_st) : p);
        case TRUE:
            return ExprMgr_true(dst_exprs);
        case FALSE:
            return ExprMgr_false(dst_exprs);
        case EQUAL:
        case EQDEF:
        case SETIN: {
            node_ptr right = cdr(p);
            if (right == nullptr || node_get_type(right) != UNION) {
                return call(ordered_equal(normal_input_term(car(p), in_next),
                                          normal_input_term(right, in_next)));
            }
            // Membership in a set becomes a disjunction of equalities, starting from FALSE. The
            // queue opens nested UNIONs breadth first: for UNION(UNION(1, 2), 3) it yields 3, then
            // 1, then 2, and each member costs one callback.
            node_ptr result = ExprMgr_false(dst_exprs);
            std::deque<node_ptr> queue{right};
            while (!queue.empty()) {
                node_ptr e = queue.front();
                queue.pop_front();
                if (e != nullptr && node_get_type(e) == UNION) {
                    queue.push_back(car(e));
                    queue.push_back(cdr(e));
                    continue;
                }
                node_ptr eq = ordered_equal(normal_input_term(car(p), in_next),
                                            normal_input_term(e, in_next));
                result = ExprMgr_or(dst_exprs, result, call(eq));
            }
            return result;
        }
        case NOTEQUAL:
            // The negation is put around the result, not into the atom, so a != b and a = b use
            // the same atom.
            return ExprMgr_not(dst_exprs, call(ordered_equal(normal_input_term(car(p), in_next),
                                                             normal_input_term(cdr(p), in_next))));
        case LT:
            // A strict comparison is the negation of the reverse LE. For example, x < 3 becomes
            // !(3 <= x) and x >= 3 becomes 3 <= x, so both rest on one atom.
            return ExprMgr_not(dst_exprs, call(le(cdr(p), car(p), in_next)));
        case GT:
            return ExprMgr_not(dst_exprs, call(le(car(p), cdr(p), in_next)));
        case LE:
            return call(le(car(p), cdr(p), in_next));
        case GE:
            return call(le(cdr(p), car(p), in_next));
        case CAST_BOOL:
            // The cast is expressed as equality of its operand with the number 1.
            return call(
                ordered_equal(normal_input_term(car(p), in_next), ExprMgr_number(src_exprs, 1)));
        default:
            invalid(481, "boolean_abstraction_predicate");
        }
    }

    node_ptr le(node_ptr a, node_ptr b, bool in_next) {
        node_ptr na = normal_input_term(a, in_next);
        node_ptr nb = normal_input_term(b, in_next);
        return NodeMgr_find_node(src_nodes, LE, na, nb);
    }

    // The rest of a case chain ending in a failure, copied into the target environment.
    node_ptr copy_failure(node_ptr failure) {
        BrannocEnv_ptr src = env_of(src_exprs);
        BrannocEnv_ptr dst = env_of(dst_exprs);
        auto src_errors = (ErrorMgr_ptr)BrannocEnv_get_value(src, ENV_ERROR_MANAGER);
        auto dst_errors = (ErrorMgr_ptr)BrannocEnv_get_value(dst, ENV_ERROR_MANAGER);
        node_ptr copy =
            ErrorMgr_failure_make(dst_errors, ErrorMgr_failure_get_msg(src_errors, failure),
                                  ErrorMgr_failure_get_kind(src_errors, failure),
                                  ErrorMgr_failure_get_lineno(src_errors, failure));
        return MasterNormalizer_normalize_node(
            (MasterNormalizer_ptr)BrannocEnv_get_value(dst, ENV_NODE_NORMALIZER), copy);
    }

    template <typename Rec> node_ptr ite(node_ptr f, Rec rec) {
        // The left child holds the condition and its value, the right child the rest of the chain.
        // A failure at the end is copied separately because neither walk accepts a FAILURE node.
        node_ptr cond = rec(car(car(f)));
        node_ptr value = rec(cdr(car(f)));
        node_ptr rest = cdr(f);
        node_ptr else_part = node_get_type(rest) == FAILURE ? copy_failure(rest) : rec(rest);
        return ExprMgr_ite(dst_exprs, cond, value, else_part, dst_st);
    }

    // Keeps the boolean structure and replaces the predicates below it by what the callback
    // returns. The flag records that the walk is inside a next, which is passed down to the atoms
    // instead of being rebuilt here. The formula must not be null.
    node_ptr formula(node_ptr f, bool in_next) {
        poll_deadline();
        auto rec = [&](node_ptr g) { return formula(g, in_next); };
        int type = node_get_type(f);
        switch (type) {
        case EQUAL:
        case EQDEF:
        case NOTEQUAL:
            // Equality between formulas is a connective, so both sides are walked and joined by
            // IFF. Only the left side is tested, which relies on both operands being of the same
            // kind.
            if (qe_is_formula(env_of(src_exprs), car(f))) {
                node_ptr right = rec(cdr(f));
                node_ptr left = rec(car(f));
                node_ptr iff = ExprMgr_iff(dst_exprs, left, right);
                return type == NOTEQUAL ? ExprMgr_not(dst_exprs, iff) : iff;
            }
            return predicate(f, in_next);
        case ARRAY:
        case ATOM:
        case DOT:
        case BIT:
        case TRUE:
        case FALSE:
        case LT:
        case GT:
        case LE:
        case GE:
        case SETIN:
        case CAST_BOOL:
            return predicate(f, in_next);
        case CASE:
        case IFTHENELSE:
            return ite(f, rec);
        case IMPLIES:
        case IFF:
        case OR:
        case XOR:
        case XNOR:
        case AND: {
            node_ptr right = rec(cdr(f));
            node_ptr left = rec(car(f));
            // The node is made directly with the operator's own type, so an implication stays an
            // implication in the target.
            return NodeMgr_find_node(dst_nodes, type, left, right);
        }
        case NOT:
            return ExprMgr_not(dst_exprs, rec(car(f)));
        case NEXT:
            // No NEXT node is made here: next(a & b) is walked as a & b with the flag set, which
            // puts next on each symbol inside the predicates.
            return formula(car(f), true);
        case SMALLINIT:
            return formula(car(f), false);
        default:
            invalid(361, "boolean_abstraction_formula");
        }
    }

    // Walks an abstraction and replaces its atoms by what the callback returns. The accepted
    // relations are EQUAL, LE and SETIN, which go to the callback whole and without normalisation;
    // LT, GT and GE end in the internal error.
    node_ptr refinement(node_ptr f) {
        poll_deadline();
        auto rec = [&](node_ptr g) { return refinement(g); };
        int type = node_get_type(f);
        switch (type) {
        case ARRAY:
        case ATOM:
        case DOT:
        case BIT:
        case EQUAL:
        case LE:
        case SETIN:
            return call(f);
        case FALSE:
            return ExprMgr_false(dst_exprs);
        case TRUE:
            return ExprMgr_true(dst_exprs);
        case CASE:
        case IFTHENELSE:
            return ite(f, rec);
        case IMPLIES:
        case IFF:
        case OR:
        case XOR:
        case XNOR:
        case AND: {
            node_ptr right = rec(cdr(f));
            node_ptr left = rec(car(f));
            return NodeMgr_find_node(dst_nodes, type, left, right);
        }
        case NOT:
            return ExprMgr_not(dst_exprs, rec(car(f)));
        case NEXT:
            // The operand goes straight to the callback without a walk, so it has to be an atom
            // that the callback knows. The next is then put around the result in the target
            // environment.
            return ExprMgr_next(dst_exprs, call(car(f)), dst_st);
        default:
            invalid(831, "refinement_formula");
        }
    }
};

} // namespace

node_ptr Qe_Hybrid_boolean_abstraction(node_ptr formula, ExprMgr_ptr src_exprs,
                                       SymbTable_ptr src_st, ExprMgr_ptr dst_exprs,
                                       SymbTable_ptr dst_st, QeHybridAtomFun atom, void* user) {
    Walk walk(src_exprs, src_st, dst_exprs, dst_st, atom, user);
    // The walk starts outside any next, so symbols are taken in the current state until a NEXT is
    // met.
    return walk.formula(formula, false);
}

node_ptr Qe_Hybrid_refinement(node_ptr abstraction, ExprMgr_ptr src_exprs, SymbTable_ptr src_st,
                              ExprMgr_ptr dst_exprs, SymbTable_ptr dst_st, QeHybridAtomFun atom,
                              void* user) {
    // Here the source managers belong to the abstraction and the target ones to the refined
    // formula, so the callback has to return nodes of the target.
    Walk walk(src_exprs, src_st, dst_exprs, dst_st, atom, user);
    return walk.refinement(abstraction);
}
