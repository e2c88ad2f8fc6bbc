/*
 * Computes types for PSL expressions and prints the diagnostics for those that do not fit. The
 * entry point looks up a remembered type, packs the expression and its surroundings into a frame,
 * and picks a rule by operator; the rules check their operands through the base checker, which
 * lets properties nest. A rule that finds a misfit raises a violation, and the answer decides
 * between the error type and a fallback type with which checking goes on. The violation handler
 * later works from the expression alone, so its operator cases have to follow the shapes that the
 * rules accept. Both halves rely on the numeric order of the operator constants, since many tests
 * are ranges.
 */
#include "core/compile/type_checking/checkers/CheckerPsl.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/compile/type_checking/checkers/CheckerBase_private.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/parser/psl/psl_node.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

#include <cstdint>
#include <initializer_list>

typedef struct CheckerPsl_TAG {
    CheckerBase __parent__;
} CheckerPsl;

namespace {

// Bundles what the rules need for one expression, so that they can pass a single argument. It is
// built on the stack for each check and only borrows its pointers, so copying or dropping it
// releases nothing.
struct PslFrame {
    CheckerBase_ptr self;
    TypeChecker_ptr tc;
    SymbTable_ptr st;
    BrannocEnv_ptr env;
    node_ptr expr;
    node_ptr context;
    // The expression wrapped in its context, or the bare expression when the context is null.
    // Results are stored under it and most violations are raised on it, whereas operands are
    // always read from expr.
    node_ptr key;

    SymbType_ptr error_type() const { return SymbTablePkg_error_type(env); }
    SymbType_ptr boolean() const { return SymbTablePkg_boolean_type(env); }
    // Operands are checked in the same context as the whole expression, so names inside them
    // resolve alike.
    SymbType_ptr check(node_ptr operand) const {
        return checker_base_check_operand(self, operand, context);
    }
    // A mismatch over the given types: kind 4 when all are back-compatible, else 3. True for an
    // error.
    bool mismatch(std::initializer_list<SymbType_ptr> types) const {
        bool back_compatible = true;
        for (SymbType_ptr type : types) {
            back_compatible = back_compatible && SymbType_is_back_comp(type);
        }
        return checker_base_manage_violation(
            self, back_compatible ? VIOLATION_TYPE_BACK_COMPATIBLE : VIOLATION_TYPE_ERROR, key);
    }
    NodeMgr_ptr nodes() const { return (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR); }
};

bool is_error(SymbType_ptr type) {
    return SymbType_is_error(type);
}

// The first test is a range over consecutive operator constants, from next_event_a! to next, so an
// operator inserted between them joins the family without any edit here. X! and X lie outside that
// run and are named one by one.
bool is_next_family(int op) {
    return (op >= PSL_OP_NEXT_EVENT_A_S && op <= PSL_OP_NEXT) || op == PSL_OP_X_S || op == PSL_OP_X;
}

// Covers the operators whose two operands must both be boolean. The ranges depend on the order of
// the constants, and the set overlaps with narrower tests such as is_suffix_implication, so code
// that treats those operators differently has to test for them first.
bool is_binary(int op) {
    return op == PSL_OP_SUFFIX_OVERLAP || op == PSL_OP_SUFFIX_NEXT || op == PSL_OP_SERE_CONCAT ||
           op == PSL_OP_SERE_FUSION || (op >= PSL_OP_WHILENOT_S && op <= PSL_OP_WHILENOT_I) ||
           (op >= PSL_OP_BEFORE_S && op <= PSL_OP_ABORT) ||
           (op >= PSL_OP_W && op <= PSL_OP_CARET) || op == PSL_OP_TILDE || op == PSL_OP_DOUBLE_EQ;
}

// These two operators keep their operands behind accessors of their own, which is why binary_left
// and binary_right exist.
bool is_suffix_implication(int op) {
    return op == PSL_OP_SUFFIX_OVERLAP || op == PSL_OP_SUFFIX_NEXT;
}

// The left operand, or for suffix implications the premise.
node_ptr binary_left(node_ptr expr) {
    return is_suffix_implication(psl_node_get_op(expr))
               ? psl_node_suffix_implication_get_premise(expr)
               : psl_node_get_left(expr);
}

node_ptr binary_right(node_ptr expr) {
    return is_suffix_implication(psl_node_get_op(expr))
               ? psl_node_suffix_implication_get_consequence(expr)
               : psl_node_get_right(expr);
}

// The when part of a next operator against the operator's condition.
bool when_part_fits(const PslFrame& f, int op, node_ptr when, SymbType_ptr when_type) {
    if (op >= PSL_OP_NEXT_EVENT_A_S && op <= PSL_OP_NEXT_EVENT_E) {
        // The set type is compared by pointer. Testing the operator too is necessary because a
        // lone infinity also gets the integer set type, and the range accessors further down need
        // a real range.
        if (when_type != SymbTablePkg_integer_set_type(f.env) ||
            psl_node_get_op(when) != PSL_OP_RANGE) {
            return false;
        }
    } else if (op >= PSL_OP_NEXT_A_S && op <= PSL_OP_NEXT_E) {
        if (when_type != SymbTablePkg_integer_set_type(f.env) ||
            psl_node_get_op(when) != PSL_OP_RANGE) {
            return false;
        }
    } else {
        // The plain forms take a single literal count. A boolean type is let through here, but the
        // node itself must still be a NUMBER, so a named constant or an arithmetic expression does
        // not fit.
        bool count_type = SymbType_is_integer(when_type) || SymbType_is_pure_int_enum(when_type) ||
                          SymbType_is_boolean(when_type);
        if (!count_type || psl_node_get_op(when) != NUMBER) {
            return false;
        }
        int value = psl_node_number_get_value(when);
        // An event must be counted at least once, while a plain next may stay at the current step:
        // next[0] fits, next_event(b)[0] does not.
        return op == PSL_OP_NEXT_EVENT_S || op == PSL_OP_NEXT_EVENT ? value > 0 : value >= 0;
    }
    node_ptr low = psl_node_range_get_low(when);
    node_ptr high = psl_node_range_get_high(when);
    // Both bounds must be present and literal, and the upper one finite. These tests come first
    // because the values are read as numbers right after.
    if (low == nullptr || high == nullptr || psl_node_is_infinite(high) ||
        psl_node_get_op(low) != NUMBER || psl_node_get_op(high) != NUMBER) {
        return false;
    }
    int minimum = op >= PSL_OP_NEXT_EVENT_A_S && op <= PSL_OP_NEXT_EVENT_E ? 1 : 0;
    int l = psl_node_number_get_value(low);
    int h = psl_node_number_get_value(high);
    // For next_a[0:3] the minimum is 0 and 0 <= 0 <= 3 holds, so it fits. For next_event_a(b)[0:3]
    // the minimum is 1 and 1 <= 0 fails. A reversed range such as [5:2] fails on the second
    // comparison.
    return minimum <= l && l <= h;
}

// Types the operand, then the optional when part, then the optional condition, and stops at the
// first error so that no second violation is raised on top of it. The result is boolean whenever
// it is not an error.
SymbType_ptr check_next(const PslFrame& f) {
    int op = psl_node_get_op(f.expr);
    node_ptr expr = psl_node_extended_next_get_expr(f.expr);
    node_ptr when = psl_node_extended_next_get_when(f.expr);
    node_ptr condition = psl_node_extended_next_get_condition(f.expr);
    SymbType_ptr expr_type = f.check(expr);
    if (is_error(expr_type)) {
        return f.error_type();
    }
    // A null type from here on means that the part is absent, and the tests below count an absent
    // part as fitting.
    SymbType_ptr when_type = nullptr;
    if (when != nullptr) {
        when_type = f.check(when);
        if (is_error(when_type)) {
            return f.error_type();
        }
    }
    SymbType_ptr condition_type = nullptr;
    if (condition != nullptr) {
        condition_type = f.check(condition);
        if (is_error(condition_type)) {
            return f.error_type();
        }
    }
    bool fits = SymbType_is_boolean(expr_type) &&
                (condition_type == nullptr || SymbType_is_boolean(condition_type)) &&
                (when == nullptr || when_part_fits(f, op, when, when_type));
    if (fits) {
        return f.boolean();
    }
    // The violation kind depends on the types alone. A count that is out of range with otherwise
    // back-compatible types is therefore reported as the back-compatible kind, not as a plain type
    // error.
    bool back_compatible = SymbType_is_back_comp(expr_type) &&
                           (when_type == nullptr || SymbType_is_back_comp(when_type)) &&
                           (condition_type == nullptr || SymbType_is_back_comp(condition_type));
    if (checker_base_manage_violation(
            f.self, back_compatible ? VIOLATION_TYPE_BACK_COMPATIBLE : VIOLATION_TYPE_ERROR,
            f.key)) {
        return f.error_type();
    }
    return f.boolean();
}

// Both the count and the repeated SERE are optional: a repetition may have no count, and one such
// as [*3] may stand without a SERE before it.
SymbType_ptr check_repetition(const PslFrame& f) {
    node_ptr count = psl_node_sere_repeated_get_count(f.expr);
    if (count != nullptr) {
        SymbType_ptr count_type = f.check(count);
        if (is_error(count_type)) {
            return f.error_type();
        }
        if (!SymbType_is_integer(count_type) && !SymbType_is_boolean(count_type)) {
            return f.mismatch({count_type}) ? f.error_type() : f.boolean();
        }
    }
    node_ptr sere = psl_node_sere_repeated_get_expr(f.expr);
    if (sere != nullptr && is_error(f.check(sere))) {
        return f.error_type();
    }
    return f.boolean();
}

// The list hangs on the left child and an optional guard on the right one. The guard is checked
// first, and if its mismatch is tolerated the elements are still checked.
SymbType_ptr check_sere_list(const PslFrame& f) {
    node_ptr guard = psl_node_get_right(f.expr);
    if (guard != nullptr) {
        SymbType_ptr type = f.check(guard);
        if (is_error(type)) {
            return f.error_type();
        }
        if (!SymbType_is_boolean(type) && f.mismatch({type})) {
            return f.error_type();
        }
    }
    // The list is walked with the PSL cons accessors, not with car and cdr as the value list in
    // check_forall is. An empty list gives boolean.
    for (node_ptr iter = psl_node_get_left(f.expr); iter != nullptr;
         iter = psl_node_cons_get_next(iter)) {
        SymbType_ptr type = f.check(psl_node_cons_get_element(iter));
        if (is_error(type)) {
            return f.error_type();
        }
        if (!SymbType_is_boolean(type)) {
            return f.mismatch({type}) ? f.error_type() : f.boolean();
        }
    }
    return f.boolean();
}

// Unlike the temporal rules this one may yield a type other than boolean, namely the common type
// of the two branches.
SymbType_ptr check_ite(const PslFrame& f) {
    // All three operands are checked before any result is looked at, so one run can report errors
    // in each of them.
    SymbType_ptr condition = f.check(psl_node_get_ite_cond(f.expr));
    SymbType_ptr then_type = f.check(psl_node_get_ite_then(f.expr));
    SymbType_ptr else_type = f.check(psl_node_get_ite_else(f.expr));
    if (is_error(condition) || is_error(then_type) || is_error(else_type)) {
        return f.error_type();
    }
    if (!SymbType_is_boolean(condition) && f.mismatch({condition})) {
        return f.error_type();
    }
    // If just one branch is a set, the other is lifted to the matching set type before the two are
    // compared. With an integer then branch and an integer set else branch, both sides become
    // integer sets. Each lift reads the original types, so the two statements do not affect one
    // another.
    SymbType_ptr lifted_then =
        SymbType_is_set(else_type) ? SymbType_make_set_type(then_type) : then_type;
    SymbType_ptr lifted_else =
        SymbType_is_set(then_type) ? SymbType_make_set_type(else_type) : else_type;
    // A lift can give null, so the common type is only asked for when both sides exist. Null then
    // stands for "no common type" and leads to the mismatch below.
    SymbType_ptr common = lifted_then != nullptr && lifted_else != nullptr
                              ? SymbType_get_minimal_common(lifted_then, lifted_else)
                              : nullptr;
    if (common != nullptr) {
        return common;
    }
    // The report uses the types before lifting, and a tolerated mismatch continues with the then
    // branch's type.
    return f.mismatch({then_type, else_type}) ? f.error_type() : then_type;
}

// Gives a bit selection the type of an unsigned word as wide as the selected range. When a
// violation is tolerated, the result falls back to a one-bit word, so the surrounding expression
// still has a word type to work with.
SymbType_ptr check_select(const PslFrame& f) {
    SymbType_ptr word = f.check(psl_node_get_left(f.expr));
    if (is_error(word)) {
        return f.error_type();
    }
    SymbType_ptr word1 = SymbTablePkg_unsigned_word_type(f.env, 1);
    // The right child is a pair with the high bound in car and the low bound in cdr.
    node_ptr bits = psl_node_get_right(f.expr);
    SymbTableEntryPoints& symb = EntryPoints_symb_table();
    // The bounds are resolved in the current context before being tested, and anything that does
    // not come out as a NUMBER counts as not constant. This is tested before the operand's type,
    // so a selection with both problems is reported for its bounds.
    node_ptr high = ENTRY_POINT(symb, CompileFlatten_resolve_number)(f.st, car(bits), f.context);
    node_ptr low = ENTRY_POINT(symb, CompileFlatten_resolve_number)(f.st, cdr(bits), f.context);
    if (high == nullptr || low == nullptr || node_get_type(high) != NUMBER ||
        node_get_type(low) != NUMBER) {
        return checker_base_manage_violation(f.self, VIOLATION_EXPECTED_CONSTANT, f.key)
                   ? f.error_type()
                   : word1;
    }
    if (!SymbType_is_word(word)) {
        return checker_base_manage_violation(f.self, VIOLATION_TYPE_ERROR, f.key) ? f.error_type()
                                                                                  : word1;
    }
    int64_t h = node_get_int(high);
    int64_t l = node_get_int(low);
    // Selecting bits 7 down to 4 of an 8-bit word passes, as 0 <= 4 <= 7 < 8, and gives width 7 -
    // 4 + 1 = 4. A high bound of 8 fails because bits count from 0. The order l <= h also keeps
    // the width at 1 or more, so the cast to unsigned cannot wrap.
    if (0 <= l && l <= h && h < SymbType_get_word_width(word)) {
        return SymbTablePkg_unsigned_word_type(f.env, (uint32_t)(h - l + 1));
    }
    return checker_base_manage_violation(f.self, VIOLATION_WORD_WIDTH_RANGE, f.key) ? f.error_type()
                                                                                    : word1;
}

// forall id in S : p, checked once per value with id a DEFINE of the value in a temporary layer.
SymbType_ptr check_forall(const PslFrame& f) {
    node_ptr replicator = psl_node_repl_prop_get_replicator(f.expr);
    node_ptr property = psl_node_repl_prop_get_property(f.expr);
    // Used only to tell whether the replicator ranges over the boolean type; the loop runs over
    // the normalized list built next.
    node_ptr value_set = psl_node_get_replicator_value_set(replicator);
    // The values are private list cells, freed on every way out.
    struct ValueCells {
        NodeMgr_ptr nodes;
        node_ptr list;
        ~ValueCells() { psl_node_free_cons_list(nodes, list); }
    } cells{(NodeMgr_ptr)BrannocEnv_get_value(f.env, ENV_NODE_MGR),
            psl_node_get_replicator_normalized_value_set(f.env, replicator)};
    node_ptr values = cells.list;
    node_ptr id = psl_node_get_replicator_id(replicator);
    node_ptr name = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(f.st, id, f.context));

    // The listed values are checked as if they were an enumeration type. The type is needed only
    // for that test and is destroyed at once, while the list lives on in cells for the loop below.
    if (!psl_node_is_boolean_type(value_set)) {
        SymbType_ptr type = SymbType_create(f.env, SYMB_TYPE_ENUM, values);
        bool wellformed = TypeChecker_is_type_wellformed(f.tc, type, name);
        SymbType_destroy(type);
        if (!wellformed) {
            return f.error_type();
        }
    }
    bool first = true;
    // For forall i in {1, 2} : p the property is checked twice, first with i defined as 1 and then
    // as 2. Every pass has to come out without error. An empty list checks nothing and gives
    // boolean.
    for (node_ptr iter = values; iter != nullptr; iter = cdr(iter)) {
        // The temporary layer goes on every exit, an error passing through included.
        struct TemporaryLayer {
            SymbTable_ptr st;
            SymbLayer_ptr layer;
            ~TemporaryLayer() { SymbTable_remove_layer(st, layer); }
        } temporary{f.st, SymbTable_create_layer(f.st, nullptr, SYMB_LAYER_POS_DEFAULT)};
        // Fails when the replicator's name cannot be declared next to the existing symbols. The
        // violation is raised on the identifier, so the message names it, and the result is an
        // error whatever the violation call answers.
        if (!SymbLayer_can_declare_define(temporary.layer, name)) {
            checker_base_manage_violation(f.self, VIOLATION_AMBIGUOUS_IDENTIFIER, id);
            return f.error_type();
        }
        // The value is a cell content of the list held by cells. The layer is destroyed at the end
        // of each pass and cells only when the function returns, so the definition never outlives
        // the list.
        SymbLayer_declare_define(temporary.layer, name, f.context, car(iter));
        SymbType_ptr type = f.check(property);
        if (is_error(type)) {
            return f.error_type();
        }
        if (!SymbType_is_boolean(type) && f.mismatch({type})) {
            return f.error_type();
        }
        if (first) {
            type_checker_enable_memoizing(f.tc, false);
            first = false;
        }
    }
    if (!first) {
        type_checker_enable_memoizing(f.tc, true);
    }
    return f.boolean();
}

// Reached for each PSL node, directly or as an operand of another one, so its recursion follows
// the shape of the expression.
SymbType_ptr checker_psl_check_expr(CheckerBase_ptr self, node_ptr expr, node_ptr context) {
    TypeChecker_ptr tc = checker_base_type_checker(self);
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    // The context is converted to a main context before it is wrapped around the expression. The
    // same expression in two contexts gets two keys, as its identifiers may have different types
    // there.
    node_ptr key =
        context != nullptr
            ? PslNode_new_context(nodes, psl_node_context_to_main_context(nodes, context), expr)
            : expr;
    SymbType_ptr known = tc_lookup_expr_type(tc, key);
    if (known != nullptr) {
        return known;
    }
    PslFrame f{self, tc, TypeChecker_get_symb_table(tc), env, expr, context, key};
    int op = psl_node_get_op(expr);
    SymbType_ptr result;
    // Refuses operators that have no type of their own. The repetition marks are among them
    // because they occur as the left child of a repeated SERE, which check_repetition handles
    // without checking that child. The replicator operators are likewise read by check_forall
    // through accessors.
    if (op < PSL_OP_SERE_BRACES || op > PSL_OP_SELECT || op == PSL_OP_FORALL ||
        op == PSL_OP_FORANY || op == PSL_OP_SUFFIX_DIAMOND ||
        (op >= PSL_OP_REP_STAR && op <= PSL_OP_REP_PLUS)) {
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "checker_psl_check_expr: not supported type");
    }
    if (op == PSL_OP_SERE_BRACES || op == PSL_OP_SERE_COMPOUND) {
        // Braces pass on the operand's own type, so after a tolerated mismatch the outer
        // expression sees that type and not boolean.
        SymbType_ptr type = f.check(psl_node_get_left(expr));
        result = is_error(type) || (!SymbType_is_boolean(type) && f.mismatch({type}))
                     ? f.error_type()
                     : type;
    } else if (op == PSL_OP_SERE_REPEAT) {
        result = check_repetition(f);
    } else if (op == PSL_OP_BRACE_CONCAT) {
        result = check_sere_list(f);
    } else if (op == PSL_OP_REPLICATED) {
        result = check_forall(f);
    } else if (op == PSL_OP_INFINITY || op == PSL_OP_RANGE) {
        // These are accepted without looking at their operands; when_part_fits is what examines
        // the bounds of a range used in a next operator.
        result = SymbTablePkg_integer_set_type(env);
    } else if (is_binary(op)) {
        // Both sides are checked before either result is tested, so errors on the left do not hide
        // those on the right.
        SymbType_ptr left = f.check(binary_left(expr));
        SymbType_ptr right = f.check(binary_right(expr));
        if (is_error(left) || is_error(right)) {
            result = f.error_type();
        } else if (SymbType_is_boolean(left) && SymbType_is_boolean(right)) {
            result = f.boolean();
        } else {
            result = f.mismatch({left, right}) ? f.error_type() : f.boolean();
        }
    } else if (op >= PSL_OP_ALWAYS && op <= PSL_OP_EVENTUALLY_S) {
        SymbType_ptr operand = f.check(psl_node_get_left(expr));
        if (is_error(operand)) {
            result = f.error_type();
        } else if (!SymbType_is_boolean(operand) && f.mismatch({operand})) {
            result = f.error_type();
        } else {
            result = f.boolean();
        }
    } else if (op >= PSL_OP_WITHIN_S && op <= PSL_OP_WITHIN_I) {
        // The left child is a pair holding the first two operands, as in within(a, b) c, and the
        // right child is the third. All of them must be boolean.
        SymbType_ptr first = f.check(car(psl_node_get_left(expr)));
        SymbType_ptr second = f.check(cdr(psl_node_get_left(expr)));
        SymbType_ptr third = f.check(psl_node_get_right(expr));
        if (is_error(first) || is_error(second) || is_error(third)) {
            result = f.error_type();
        } else if (SymbType_is_boolean(first) && SymbType_is_boolean(second) &&
                   SymbType_is_boolean(third)) {
            result = f.boolean();
        } else {
            result = f.mismatch({first, second, third}) ? f.error_type() : f.boolean();
        }
    } else if (is_next_family(op)) {
        result = check_next(f);
    } else if (op == PSL_OP_ITE) {
        result = check_ite(f);
    } else {
        // The branch for whatever no test above has matched. An operator newly added inside the
        // accepted range needs a branch of its own, or it will be read as a bit selection.
        result = check_select(f);
    }
    // Errors are handed over for storage like any other type, under the same key that the lookup
    // at the top uses.
    return tc_set_expression_type(tc, key, result);
}

// Violations.

void psl_print_operator(FILE* out, node_ptr expr) {
    int op = psl_node_get_op(expr);
    const char* text = nullptr;
    switch (op) {
    case OR:
        text = "|";
        break;
    case AND:
        text = "&";
        break;
    case PSL_OP_SERE_CONCAT:
        text = ";";
        break;
    case PSL_OP_SERE_FUSION:
        text = ":";
        break;
    case PSL_OP_REPLICATED:
        text = "forall";
        break;
    case PSL_OP_INFINITY:
        text = "inf";
        break;
    case PSL_OP_FORALL:
        text = "forall";
        break;
    case PSL_OP_FORANY:
        text = "forany";
        break;
    case PSL_OP_SUFFIX_OVERLAP:
        text = "|->";
        break;
    case PSL_OP_SUFFIX_NEXT:
        text = "|=>";
        break;
    case PSL_OP_ALWAYS:
        text = "always";
        break;
    case PSL_OP_NEVER:
        text = "never";
        break;
    case PSL_OP_EVENTUALLY_S:
        text = "eventually!";
        break;
    case PSL_OP_WITHIN_S:
        text = "within!";
        break;
    case PSL_OP_WITHIN:
        text = "within";
        break;
    case PSL_OP_WITHIN_SI:
        text = "within!_";
        break;
    case PSL_OP_WITHIN_I:
        text = "within_";
        break;
    case PSL_OP_WHILENOT_S:
        text = "whilenot!";
        break;
    case PSL_OP_WHILENOT:
        text = "whilenot";
        break;
    case PSL_OP_WHILENOT_SI:
        text = "whilenot!_";
        break;
    case PSL_OP_WHILENOT_I:
        text = "whilenot_";
        break;
    case PSL_OP_NEXT_EVENT_A_S:
        text = "next_event_a!";
        break;
    case PSL_OP_NEXT_EVENT_A:
        text = "next_event_a";
        break;
    case PSL_OP_NEXT_EVENT_E_S:
        text = "next_event_e!";
        break;
    case PSL_OP_NEXT_EVENT_E:
        text = "next_event_e";
        break;
    case PSL_OP_NEXT_EVENT_S:
        text = "next_event!";
        break;
    case PSL_OP_NEXT_EVENT:
        text = "next_event";
        break;
    case PSL_OP_NEXT_A_S:
        text = "next_a!";
        break;
    case PSL_OP_NEXT_E_S:
        text = "next_e!";
        break;
    case PSL_OP_NEXT_A:
        text = "next_a";
        break;
    case PSL_OP_NEXT_E:
        text = "next_e";
        break;
    case PSL_OP_NEXT_S:
        text = "next!";
        break;
    case PSL_OP_NEXT:
        text = "next";
        break;
    case PSL_OP_BEFORE_S:
        text = "before!";
        break;
    case PSL_OP_BEFORE:
        text = "before";
        break;
    case PSL_OP_BEFORE_SI:
        text = "before!_";
        break;
    case PSL_OP_BEFORE_I:
        text = "before_";
        break;
    case PSL_OP_UNTIL_S:
        text = "until!";
        break;
    case PSL_OP_UNTIL:
        text = "until";
        break;
    case PSL_OP_UNTIL_SI:
        text = "until!_";
        break;
    case PSL_OP_UNTIL_I:
        text = "until_";
        break;
    case PSL_OP_ABORT:
        text = "abort";
        break;
    case PSL_OP_X_S:
        text = "X!";
        break;
    case PSL_OP_X:
        text = "X";
        break;
    case PSL_OP_W:
        text = "W";
        break;
    case PSL_OP_DOUBLE_BAR:
        text = "||";
        break;
    case PSL_OP_DOUBLE_AMP:
        text = "&&";
        break;
    case PSL_OP_OR_WORD:
        text = "or";
        break;
    case PSL_OP_CARET:
        text = "^";
        break;
    // The repetition texts leave their bracket open. The caller prints the count after them and
    // then closes the bracket.
    case PSL_OP_REP_STAR:
        text = "[*";
        break;
    case PSL_OP_REP_EQ:
        text = "[=";
        break;
    case PSL_OP_REP_GOTO:
        text = "[->";
        break;
    case PSL_OP_REP_PLUS:
        text = "[+";
        break;
    case PSL_OP_TILDE:
        text = "~";
        break;
    case PSL_OP_DOUBLE_EQ:
        text = "==";
        break;
    case PSL_OP_ITE:
        text = "ITE";
        break;
    case PSL_OP_SELECT:
        text = "select";
        break;
    default:
        // The unknown operator number goes to standard output, not to the diagnostic stream, just
        // before the failure is raised.
        std::printf("\n%d\n", op);
        error_unreachable_code();
    }
    std::fputs(text, out);
}

void print_quoted_operator(FILE* out, node_ptr expr) {
    std::fputc('"', out);
    psl_print_operator(out, expr);
    std::fputc('"', out);
}

// Prints one line of explanation for a violation and returns whether it counts as an error, which
// the checking rules use to choose between the error type and a fallback.
bool checker_psl_viol_handler(CheckerBase_ptr self, ViolationKind kind, node_ptr expression) {
    CheckerViolation v;
    // When this answers false there is nothing to print, but is_error has still been filled in and
    // must be passed on.
    if (!checker_base_begin_violation(self, kind, expression, &v)) {
        return v.is_error;
    }
    FILE* out = v.stream;
    // From here on the expression and context come from the violation record, since the argument
    // may be a key with the context wrapped around the expression.
    node_ptr e = v.expression;
    MasterPrinter_ptr printer = (MasterPrinter_ptr)BrannocEnv_get_value(
        EnvObject_get_environment(ENV_OBJECT(self)), ENV_WFF_PRINTER);
    // Prints the type of an operand, not its text, looked up in the violation's context.
    auto type_of = [&](node_ptr operand) {
        checker_base_print_type(self, out, operand, v.context);
    };
    switch (kind) {
    // These first three kinds have fixed texts that do not depend on the operator, so each returns
    // directly. Here the expression is the replicator's identifier, as check_forall passes it.
    case VIOLATION_AMBIGUOUS_IDENTIFIER:
        std::fputs("identifier '", out);
        print_node(printer, out, e);
        std::fputs("' is ambiguous\n", out);
        return v.is_error;
    case VIOLATION_EXPECTED_CONSTANT:
        std::fputs("Expected constant expression in '", out);
        print_node(printer, out, e);
        std::fputs("'\n", out);
        return v.is_error;
    case VIOLATION_WORD_WIDTH_RANGE:
        std::fputs("out of Word's width index or first index smaller than the second one ('", out);
        std::fputs("select", out);
        std::fputs("' operator)\n", out);
        return v.is_error;
    // The type kinds share the operator-specific text below, and is_error alone selects its
    // opening words.
    case VIOLATION_TYPE_ERROR:
    case VIOLATION_TYPE_BACK_COMPATIBLE:
    case VIOLATION_TYPE_WARNING:
        break;
    default:
        error_unreachable_code();
    }
    std::fputs(v.is_error ? "illegal " : "potentially incorrect ", out);
    // The chain goes from narrow tests to wide ones. Concatenation, fusion and suffix implication
    // also satisfy is_binary, so moving that branch up would take over their messages, and for
    // suffix implications it would use the wrong operand accessors.
    int op = psl_node_get_op(e);
    if (op == PSL_OP_SERE_BRACES || op == PSL_OP_SERE_COMPOUND) {
        std::fputs("sere type of {", out);
        print_node(printer, out, psl_node_get_left(e));
        std::fputs("} : ", out);
        type_of(psl_node_get_left(e));
    } else if (op == PSL_OP_SERE_CONCAT || op == PSL_OP_SERE_FUSION) {
        std::fputs(op == PSL_OP_SERE_CONCAT ? "operand types of sere concatenation: "
                                            : "operand types of sere fusion: ",
                   out);
        type_of(psl_node_get_left(e));
        std::fputs(" ", out);
        psl_print_operator(out, e);
        std::fputs(" ", out);
        type_of(psl_node_get_right(e));
    } else if (op == PSL_OP_SERE_REPEAT) {
        std::fputs("operand types of sere repeated: ", out);
        node_ptr sere = psl_node_sere_repeated_get_expr(e);
        if (sere != nullptr) {
            type_of(sere);
        }
        // The repetition mark is the operator of the left child, not of the expression itself.
        // With a SERE and a count, the line reads: type of the SERE, "[*", type of the count, "
        // ]".
        psl_print_operator(out, psl_node_get_left(e));
        std::fputs(" ", out);
        node_ptr count = psl_node_sere_repeated_get_count(e);
        if (count != nullptr) {
            type_of(count);
        }
        std::fputs(" ]", out);
    } else if (op == PSL_OP_REPLICATED) {
        std::fputs("operand type of ", out);
        psl_print_operator(out, e);
        std::fputs(" property: ", out);
        type_of(psl_node_repl_prop_get_property(e));
    } else if (is_suffix_implication(op)) {
        std::fputs("operand types of suffix implication: ", out);
        type_of(binary_left(e));
        std::fputs(" ", out);
        psl_print_operator(out, e);
        std::fputs(" ", out);
        type_of(binary_right(e));
    } else if (op >= PSL_OP_ALWAYS && op <= PSL_OP_EVENTUALLY_S) {
        std::fputs("operand types of ", out);
        print_quoted_operator(out, e);
        std::fputs(" : ", out);
        type_of(psl_node_get_left(e));
    } else if (op >= PSL_OP_WITHIN_S && op <= PSL_OP_WITHIN_I) {
        std::fputs("operand types of ", out);
        print_quoted_operator(out, e);
        std::fputs(" : (", out);
        type_of(car(psl_node_get_left(e)));
        std::fputs(", ", out);
        type_of(cdr(psl_node_get_left(e)));
        std::fputs(") ", out);
        type_of(psl_node_get_right(e));
    } else if (is_binary(op)) {
        std::fputs("operand types of ", out);
        print_quoted_operator(out, e);
        std::fputs(" : ", out);
        type_of(psl_node_get_left(e));
        std::fputs(" and ", out);
        type_of(psl_node_get_right(e));
    } else if (is_next_family(op)) {
        std::fputs("operand types of ", out);
        print_quoted_operator(out, e);
        std::fputs(" : ", out);
        node_ptr condition = psl_node_extended_next_get_condition(e);
        node_ptr when = psl_node_extended_next_get_when(e);
        // Condition and when part are optional, as in check_next, and are left out of the message
        // when absent. The order printed is condition, when part, operand, which differs from the
        // order in which they are checked.
        if (condition != nullptr) {
            std::fputs(" (", out);
            type_of(condition);
            std::fputs(")", out);
        }
        if (when != nullptr) {
            std::fputs(" [", out);
            type_of(when);
            std::fputs("]", out);
        }
        std::fputs(" (", out);
        type_of(psl_node_extended_next_get_expr(e));
        std::fputs(")", out);
    } else if (op == PSL_OP_ITE) {
        std::fputs("operand types of ", out);
        print_quoted_operator(out, e);
        std::fputs(" : ", out);
        type_of(psl_node_get_ite_cond(e));
        std::fputs(" ? ", out);
        type_of(psl_node_get_ite_then(e));
        std::fputs(" : ", out);
        type_of(psl_node_get_ite_else(e));
    } else if (op == PSL_OP_BRACE_CONCAT) {
        // A SERE of the list that is not boolean.
        std::fputs("operand types of sere list: ", out);
        // Prints the types of all elements, separated by commas, and not only the one that failed.
        for (node_ptr iter = psl_node_get_left(e); iter != nullptr;
             iter = psl_node_cons_get_next(iter)) {
            type_of(psl_node_cons_get_element(iter));
            if (psl_node_cons_get_next(iter) != nullptr) {
                std::fputs(", ", out);
            }
        }
    } else if (op == PSL_OP_SELECT) {
        // Selecting bits of something that is not a word.
        std::fputs("operand type of \"select\" : ", out);
        type_of(psl_node_get_left(e));
    } else {
        // Infinity and range land here by design of the chain, as their check raises no violation.
        // A rule that starts raising type violations for a new operator needs a branch above.
        error_unreachable_code();
    }
    std::fputs("\n", out);
    return v.is_error;
}

void checker_psl_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (CheckerPsl*)object;
    // The base part is released first because it lives inside the block that the next line frees.
    checker_base_deinit(CHECKER_BASE(self));
    MMfree(self);
}

} // namespace

// Returns a new checker that handles the PSL node types, given as a first type and a count. The
// caller receives the only pointer to it, and finalize is what frees it.
CheckerPsl_ptr CheckerPsl_create(BrannocEnv_ptr env) {
    auto self = (CheckerPsl_ptr)MMalloc(sizeof(CheckerPsl));
    checker_base_init(CHECKER_BASE(self), env, "PSL Type Checker", NODE_TYPE_PSL_FIRST,
                      NODE_TYPE_PSL_COUNT);
    // The base checker and object code reach the functions of this checker only through these
    // hooks, so they must be set before the checker is used.
    OBJECT(self)->finalize = checker_psl_finalize;
    CHECKER_BASE(self)->check_expr = checker_psl_check_expr;
    CHECKER_BASE(self)->viol_handler = checker_psl_viol_handler;
    return self;
}
