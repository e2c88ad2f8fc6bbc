// The wff package: start-up and shut-down, formula constructors, temporal depth and the
// propositional test.

#include "core/wff/wff.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object.h"
#include "core/wff/expr_mgr.h"
#include "core/wff/lr/master_logic_recognizer.h"
#include "core/wff/wff_private.h"

#include <algorithm>

// Builds, measures and classifies temporal formulas with help from services kept in the
// environment. wff_pkg_init stores the expression manager and the logic recognizer there, and the
// propositional test later fetches the recognizer, so start-up has to come first. The constructors
// share one helper that looks nodes up in the node manager; equal formulas are then one node,
// which lets constants be recognised by pointer. The depth count works on the negation normal
// form, looping down unary operators and recursing at binary ones.
void wff_pkg_init(BrannocEnv_ptr env) {
    BrannocEnv_set_value(env, ENV_EXPR_MANAGER, ExprMgr_create(env));
    BrannocEnv_set_value(env, ENV_MASTER_LOGIC_RECOGNIZER,
                         MasterLogicRecognizer_create_with_default_recognizers(env));
}

// Each value is taken out of the environment in the same step that destroys it, so no later lookup
// can return a freed manager.
void wff_pkg_quit(BrannocEnv_ptr env) {
    clear_assoc(BrannocEnv_get_handled_hash_ptr(env, WFF_NNF_HASH));
    ExprMgr_destroy((ExprMgr_ptr)BrannocEnv_remove_value(env, ENV_EXPR_MANAGER));
    MasterLogicRecognizer_destroy(
        (MasterLogicRecognizer_ptr)BrannocEnv_remove_value(env, ENV_MASTER_LOGIC_RECOGNIZER));
}

// Constructors.

namespace {

node_ptr make(NodeMgr_ptr nodemgr, int type, node_ptr left, node_ptr right) {
    return NodeMgr_find_node(nodemgr, type, left, right);
}

} // namespace

node_ptr Wff_make_truth(NodeMgr_ptr nodemgr) {
    return make(nodemgr, TRUE, nullptr, nullptr);
}

node_ptr Wff_make_falsity(NodeMgr_ptr nodemgr) {
    return make(nodemgr, FALSE, nullptr, nullptr);
}

node_ptr Wff_make_not(NodeMgr_ptr nodemgr, node_ptr arg) {
    return make(nodemgr, NOT, arg, nullptr);
}

// The tests compare pointers with the shared constants, so nothing else folds: and(p, p) still
// becomes an AND node. and(TRUE, q) gives q at the first test, and(p, TRUE) gives p at the second.
node_ptr Wff_make_and(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2) {
    node_ptr truth = Wff_make_truth(nodemgr);
    node_ptr falsity = Wff_make_falsity(nodemgr);
    if (arg2 == falsity || arg1 == truth) {
        return arg2;
    }
    if (arg1 == falsity || arg2 == truth) {
        return arg1;
    }
    return make(nodemgr, AND, arg1, arg2);
}

// The dual of Wff_make_and: or(FALSE, q) gives q at the first test, or(p, FALSE) gives p at the
// second, and a TRUE on either side gives TRUE.
node_ptr Wff_make_or(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2) {
    node_ptr truth = Wff_make_truth(nodemgr);
    node_ptr falsity = Wff_make_falsity(nodemgr);
    if (arg2 == truth || arg1 == falsity) {
        return arg2;
    }
    if (arg1 == truth || arg2 == falsity) {
        return arg1;
    }
    return make(nodemgr, OR, arg1, arg2);
}

// Constant operands are not folded here. Wff_get_depth stops with an internal error on an IMPLIES
// node, so a formula built with this goes through Wff2Nnf before its depth is taken.
node_ptr Wff_make_implies(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2) {
    return make(nodemgr, IMPLIES, arg1, arg2);
}

node_ptr Wff_make_iff(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2) {
    return make(nodemgr, IFF, arg1, arg2);
}

// A different node type from the temporal X of Wff_make_opnext; the propositional test has a
// separate switch for next values.
node_ptr Wff_make_next(NodeMgr_ptr nodemgr, node_ptr arg) {
    return make(nodemgr, NEXT, arg, nullptr);
}

node_ptr Wff_make_opnext(NodeMgr_ptr nodemgr, node_ptr arg) {
    return make(nodemgr, X, arg, nullptr);
}

node_ptr Wff_make_opprec(NodeMgr_ptr nodemgr, node_ptr arg) {
    return make(nodemgr, Y, arg, nullptr);
}

// Z and Y differ only in the first state, which has no predecessor: Y arg is false there, Z arg is
// true.
node_ptr Wff_make_opnotprecnot(NodeMgr_ptr nodemgr, node_ptr arg) {
    return make(nodemgr, Z, arg, nullptr);
}

// A negative count also gives arg, since the loop does not run. With times 2, p becomes X X p.
node_ptr Wff_make_opnext_times(NodeMgr_ptr nodemgr, node_ptr arg, int times) {
    node_ptr result = arg;
    for (int i = 0; i < times; ++i) {
        result = Wff_make_opnext(nodemgr, result);
    }
    return result;
}

node_ptr Wff_make_globally(NodeMgr_ptr nodemgr, node_ptr arg) {
    return make(nodemgr, G, arg, nullptr);
}

node_ptr Wff_make_eventually(NodeMgr_ptr nodemgr, node_ptr arg) {
    return make(nodemgr, F, arg, nullptr);
}

node_ptr Wff_make_historically(NodeMgr_ptr nodemgr, node_ptr arg) {
    return make(nodemgr, H, arg, nullptr);
}

node_ptr Wff_make_once(NodeMgr_ptr nodemgr, node_ptr arg) {
    return make(nodemgr, O, arg, nullptr);
}

node_ptr Wff_make_until(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2) {
    return make(nodemgr, U, arg1, arg2);
}

node_ptr Wff_make_since(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2) {
    return make(nodemgr, S, arg1, arg2);
}

// The dual of until: a V b holds exactly when not (not a U not b) does.
node_ptr Wff_make_releases(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2) {
    return make(nodemgr, V, arg1, arg2);
}

node_ptr Wff_make_triggered(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2) {
    return make(nodemgr, T, arg1, arg2);
}

// Temporal depth.

namespace {

// counter holds the operators passed so far on a unary chain, so X X X p needs no recursion. For G
// (p & X q), G raises it to 1, and the AND returns 1 + max(0, 1) = 2.
int depth(ErrorMgr_ptr errors, node_ptr formula, int counter) {
    for (;;) {
        int type = node_get_type(formula);
        const NodeTemporalKind kind = Node_temporal_kind(type);
        // Both sides restart at 0 and the operator itself adds 1, so p U (F q) has depth 0 + 1 +
        // max(0, 1) = 2.
        if (kind == NODE_LTL_BINARY || kind == NODE_LTL_DUAL) {
            return counter + 1 +
                   std::max(depth(errors, car(formula), 0), depth(errors, cdr(formula), 0));
        }
        if (kind == NODE_LTL_UNARY) {
            ++counter;
            formula = car(formula);
            continue;
        }
        // Operands of relations and names are not visited, as they hold no temporal operators in a
        // well-formed formula.
        if (wff_is_atom(type)) {
            return counter;
        }
        switch (type) {
        case FALSE:
        case TRUE:
        case CAST_BOOL:
            return counter;
        // Negation adds no depth, so the loop just steps through it.
        case NOT:
            formula = car(formula);
            continue;
        case IFF:
        case OR:
        case AND:
            return counter +
                   std::max(depth(errors, car(formula), 0), depth(errors, cdr(formula), 0));
        // An implication shows that the formula was not put in normal form first.
        case IMPLIES:
            ErrorMgr_internal_error(errors, "implies should have been nnf-ef away!\n");
        default:
            // These tests only choose the message; each path out of default reports an internal
            // error.
            if (type == ATOM || wff_is_number_literal(type)) {
                ErrorMgr_internal_error(errors, "Unexpected leaf, node type %d\n", type);
            }
            if (kind == NODE_CTL_UNARY || kind == NODE_CTL_BOUNDED_UNARY) {
                ErrorMgr_internal_error(errors, "Unexpected CTL operator, node type %d\n", type);
            }
            ErrorMgr_internal_error(errors, "Unexpected node, node type %d\n", type);
        }
    }
}

} // namespace

int Wff_get_depth(BrannocEnv_ptr env, node_ptr formula) {
    return depth((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER), formula, 0);
}

// Propositional test.

bool Wff_is_propositional(SymbTable_ptr symb_table, node_ptr expr, node_ptr context,
                          bool allow_next) {
    // The symbol table and type checker are called through a table of entry points, because this
    // package sits below them.
    SymbTableEntryPoints& symb = EntryPoints_symb_table();
    TypeChecker_ptr checker = ENTRY_POINT(symb, SymbTable_get_type_checker)(symb_table);
    // Only a type already recorded is used at this point, so a known non-Boolean expression is
    // turned away before the recognizer runs.
    bool checked =
        ENTRY_POINT(symb, TypeChecker_is_expression_type_checked)(checker, expr, context);
    if (checked && !ENTRY_POINT(symb, SymbType_is_boolean)(ENTRY_POINT(
                       symb, TypeChecker_get_expression_type)(checker, expr, context))) {
        return false;
    }

    // The symbol table is an environment object, like every library class made in one.
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    MasterLogicRecognizer_ptr recognizer =
        (MasterLogicRecognizer_ptr)BrannocEnv_get_value(env, ENV_MASTER_LOGIC_RECOGNIZER);
    switch (MasterLogicRecognizer_recognize(recognizer, expr, context)) {
    case LOGIC_PROPOSITIONAL:
        break;
    case LOGIC_NEXT:
        if (!allow_next) {
            return false;
        }
        break;
    case LOGIC_LTL:
    case LOGIC_CTL:
        return false;
    default:
        error_unreachable_code();
    }

    // An expression with no recorded type is typed only now, after the recognizer has ruled out
    // temporal operators, and it must still turn out Boolean.
    if (checked) {
        return true;
    }
    return ENTRY_POINT(symb, SymbType_is_boolean)(
        ENTRY_POINT(symb, TypeChecker_get_expression_type)(checker, expr, context));
}
