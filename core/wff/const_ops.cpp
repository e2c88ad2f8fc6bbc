// Operators on constant leaves.

#include "core/wff/const_ops.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/wff/expr_mgr_private.h"

#include <cstdint>
#include <vector>

namespace {

// Evaluates the operators of the model language on constant leaves and returns the resulting node.
// The public Boolean and integer operators mostly pass an operator text and a constructor or
// operation code to a shared helper. The helpers keep one order: hand back a failure operand,
// fetch the managers from the environment, check the operand kinds, then compute. Overflow and
// division by zero come back as failure nodes that later operators pass on, whereas operands of
// the wrong kind go to the error manager, which does not return. The set operators work on element
// lists compared by node address.
struct Context {
    ExprMgr_ptr mgr;
    ErrorMgr_ptr errors;
};

// Looks the managers up anew on each call, so the operators keep no state between calls or
// environments.
Context context(BrannocEnv_ptr env) {
    return Context{(ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER),
                   (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER)};
}

// Only TRUE and FALSE nodes count; the integers 0 and 1 are not Boolean constants here.
bool is_boolean_constant(node_ptr n) {
    int type = node_get_type(n);
    return type == TRUE || type == FALSE;
}

// The failure among the operands, the left one first; null when there is none.
node_ptr failure_of(node_ptr left, node_ptr right) {
    if (node_is_failure(left)) {
        return left;
    }
    if (right != nullptr && node_is_failure(right)) {
        return right;
    }
    return nullptr;
}

// The shape shared by the binary connectives of the expression manager. Given two Boolean
// constants, each connective used here folds to TRUE or FALSE, so the result is again a leaf.
typedef Expr_ptr (*BooleanConstructor)(const ExprMgr_ptr, const Expr_ptr, const Expr_ptr);

node_ptr boolean_operator(node_ptr left, node_ptr right, BrannocEnv_ptr env,
                          BooleanConstructor constructor, const char* text) {
    if (node_ptr failure = failure_of(left, right)) {
        return failure;
    }
    Context c = context(env);
    // This must precede the constructor call: with other operands the connective could build an
    // operator node, which is not a constant leaf. The error call does not return.
    if (!is_boolean_constant(left) || !is_boolean_constant(right)) {
        ErrorMgr_error_not_proper_numbers(c.errors, text, left, right);
    }
    return constructor(c.mgr, left, right);
}

// The value of an operation whose result is not a 32-bit integer, at the parser's current line.
node_ptr overflow_failure(const Context& c, ExprIntOp op) {
    return ErrorMgr_failure_make(c.errors, expr_int_overflow_leaf_message(op).c_str(),
                                 FAILURE_UNSPECIFIED, EntryPoints_get_yylineno());
}

node_ptr folded_int(const Context& c, ExprIntOp op, int32_t a, int32_t b) {
    int32_t result = 0;
    // The result is used only when the fold succeeds. Adding 1 to 2147483647 therefore gives a
    // failure node, not a wrapped number.
    if (!expr_int_fold(op, a, b, &result)) {
        return overflow_failure(c, op);
    }
    return ExprMgr_number(c.mgr, result);
}

// Selects the case in integer_operator: the first four give a Boolean leaf, the last three an
// integer leaf or an overflow failure.
enum IntegerOperator { OP_LT, OP_GT, OP_LE, OP_GE, OP_PLUS, OP_MINUS, OP_TIMES };

node_ptr integer_operator(node_ptr left, node_ptr right, BrannocEnv_ptr env, IntegerOperator op,
                          const char* text) {
    if (node_ptr failure = failure_of(left, right)) {
        return failure;
    }
    Context c = context(env);
    // The integers may be read below only from NUMBER nodes, so this test comes first and its
    // error call does not return.
    if (node_get_type(left) != NUMBER || node_get_type(right) != NUMBER) {
        ErrorMgr_error_not_proper_numbers(c.errors, text, left, right);
    }
    int32_t a = node_get_int(left);
    int32_t b = node_get_int(right);
    switch (op) {
    case OP_LT:
        return a < b ? ExprMgr_true(c.mgr) : ExprMgr_false(c.mgr);
    case OP_GT:
        return a > b ? ExprMgr_true(c.mgr) : ExprMgr_false(c.mgr);
    case OP_LE:
        return a <= b ? ExprMgr_true(c.mgr) : ExprMgr_false(c.mgr);
    case OP_GE:
        return a >= b ? ExprMgr_true(c.mgr) : ExprMgr_false(c.mgr);
    case OP_PLUS:
        // Arithmetic goes through the checked fold because overflow of a plain int32_t sum,
        // difference or product would be undefined.
        return folded_int(c, ExprIntOp::PLUS, a, b);
    case OP_MINUS:
        return folded_int(c, ExprIntOp::MINUS, a, b);
    case OP_TIMES:
        return folded_int(c, ExprIntOp::TIMES, a, b);
    }
    return nullptr;
}

// Division and remainder share their checks; divide selects the quotient.
node_ptr division(node_ptr left, node_ptr right, BrannocEnv_ptr env, bool divide) {
    if (node_ptr failure = failure_of(left, right)) {
        return failure;
    }
    Context c = context(env);
    // Tested before the kinds are checked, so a zero divisor gives the failure even when the left
    // operand is not a number. Being a returned leaf and not a reported error, it lets the
    // evaluation continue.
    if (node_get_type(right) == NUMBER && node_get_int(right) == 0) {
        return ErrorMgr_failure_make(c.errors, "Division by zero", FAILURE_DIV_BY_ZERO,
                                     EntryPoints_get_yylineno());
    }
    if (node_get_type(left) != NUMBER || node_get_type(right) != NUMBER) {
        ErrorMgr_error_not_proper_numbers(c.errors, divide ? "/" : "mod", left, right);
    }
    const int32_t a = node_get_int(left);
    const int32_t b = node_get_int(right);
    // Computed in 64 bits because -2147483648 / -1 is 2147483648, which int32_t cannot hold. The
    // C++ operators round toward zero: -7 and 2 give quotient -3 and remainder -1.
    int64_t quotient = (int64_t)a / b;
    int64_t remainder = (int64_t)a % b;
    OptsHandler_ptr opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    if (!opt_use_ansi_c_div_op(opts) && remainder < 0) {
        // Rounding toward minus infinity, with the remainder moved by the divisor.
        quotient -= 1;
        remainder += b;
    }
    const int64_t value = divide ? quotient : remainder;
    // For -2147483648 and -1 only the quotient is out of range; the remainder is 0, so mod
    // succeeds where division fails.
    if (!expr_int_fits(value)) {
        return overflow_failure(c, divide ? ExprIntOp::DIVIDE : ExprIntOp::MOD);
    }
    return ExprMgr_number(c.mgr, (int32_t)value);
}

// A set operand as a list of elements.
std::vector<node_ptr> elements(node_ptr set) {
    std::vector<node_ptr> result;
    // Any node other than a CONS cell stands for a set of one element.
    if (node_get_type(set) != CONS) {
        result.push_back(set);
        return result;
    }
    // Follows the cells to the terminating null and keeps their order, which node_union needs for
    // its merge.
    for (node_ptr cell = set; cell != nullptr; cell = cdr(cell)) {
        result.push_back(car(cell));
    }
    return result;
}

} // namespace

node_ptr node_and(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return boolean_operator(left, right, env, ExprMgr_and, "&");
}

node_ptr node_or(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return boolean_operator(left, right, env, ExprMgr_or, "|");
}

node_ptr node_not(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    (void)right;
    if (node_is_failure(left)) {
        return left;
    }
    Context c = context(env);
    if (!is_boolean_constant(left)) {
        ErrorMgr_error_not_proper_number(c.errors, "!", left);
    }
    // A constant operand folds to the opposite constant, so no NOT node is made.
    return ExprMgr_not(c.mgr, left);
}

node_ptr node_iff(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return boolean_operator(left, right, env, ExprMgr_iff, "<->");
}

node_ptr node_xor(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return boolean_operator(left, right, env, ExprMgr_xor, "xor");
}

node_ptr node_implies(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return boolean_operator(left, right, env, ExprMgr_implies, "implies");
}

node_ptr node_equal(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    if (node_ptr failure = failure_of(left, right)) {
        return failure;
    }
    Context c = context(env);
    // Identity decides, also for sets: two lists with the same elements are the same node only
    // because both are kept in address order.
    return left == right ? ExprMgr_true(c.mgr) : ExprMgr_false(c.mgr);
}

node_ptr node_not_equal(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    if (node_ptr failure = failure_of(left, right)) {
        return failure;
    }
    Context c = context(env);
    return left == right ? ExprMgr_false(c.mgr) : ExprMgr_true(c.mgr);
}

node_ptr node_lt(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return integer_operator(left, right, env, OP_LT, "<");
}

node_ptr node_gt(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return integer_operator(left, right, env, OP_GT, ">");
}

node_ptr node_le(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return integer_operator(left, right, env, OP_LE, "<=");
}

node_ptr node_ge(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return integer_operator(left, right, env, OP_GE, ">=");
}

node_ptr node_unary_minus(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    (void)right;
    if (node_is_failure(left)) {
        return left;
    }
    Context c = context(env);
    if (node_get_type(left) != NUMBER) {
        ErrorMgr_error_not_proper_number(c.errors, "- (unary)", left);
    }
    // Negation has one operand, and the 0 merely fills the second place. Only -2147483648 has no
    // negation in range and gives a failure.
    return folded_int(c, ExprIntOp::NEGATE, node_get_int(left), 0);
}

node_ptr node_plus(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return integer_operator(left, right, env, OP_PLUS, "+");
}

node_ptr node_minus(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return integer_operator(left, right, env, OP_MINUS, "-");
}

node_ptr node_times(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return integer_operator(left, right, env, OP_TIMES, "*");
}

node_ptr node_divide(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return division(left, right, env, true);
}

node_ptr node_mod(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    return division(left, right, env, false);
}

node_ptr node_bit_range(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    if (node_ptr failure = failure_of(left, right)) {
        return failure;
    }
    Context c = context(env);
    if (node_get_type(left) != NUMBER || node_get_type(right) != NUMBER) {
        ErrorMgr_error_not_proper_numbers(c.errors, "bit-selection-range", left, right);
    }
    // The result is a RANGE node holding the two NUMBER bounds, not a computed value.
    return expr_find(c.mgr, RANGE, left, right);
}

node_ptr node_union(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    // Null is the empty set, so the other operand is the answer unchanged. Both tests come before
    // any look at the type of an operand.
    if (left == nullptr) {
        return right;
    }
    if (right == nullptr) {
        return left;
    }
    if (node_ptr failure = failure_of(left, right)) {
        return failure;
    }
    std::vector<node_ptr> a = elements(left);
    std::vector<node_ptr> b = elements(right);
    std::vector<node_ptr> merged;
    size_t i = 0;
    size_t j = 0;
    // Merges two lists sorted by address: the lower address goes first, and a node present in both
    // is taken once while both indices advance. With addresses 10, 30 and 20, 30 the result is 10,
    // 20, 30. Unsorted input would let repetitions through.
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            merged.push_back(a[i]);
            ++i;
            ++j;
        } else if ((uintptr_t)a[i] < (uintptr_t)b[j]) {
            merged.push_back(a[i++]);
        } else {
            merged.push_back(b[j++]);
        }
    }
    // At most one list still has elements, all with higher addresses than those merged, so
    // appending keeps the order.
    merged.insert(merged.end(), a.begin() + (long)i, a.end());
    merged.insert(merged.end(), b.begin() + (long)j, b.end());

    ExprMgr_ptr mgr = context(env).mgr;
    node_ptr list = nullptr;
    // Built from the last element so that each cell is looked up with its finished tail. The
    // condition tests before it decrements, which lets the unsigned index stop after 0.
    for (size_t k = merged.size(); k-- > 0;) {
        list = expr_find(mgr, CONS, merged[k], list);
    }
    return list;
}

node_ptr node_setin(node_ptr left, node_ptr right, BrannocEnv_ptr env) {
    if (node_ptr failure = failure_of(left, right)) {
        return failure;
    }
    ExprMgr_ptr mgr = context(env).mgr;
    std::vector<node_ptr> container = elements(right);
    // Each element of the left set is searched for by node identity, so this test does not depend
    // on the order of the lists. The first element not found settles the answer.
    for (node_ptr element : elements(left)) {
        bool found = false;
        for (node_ptr candidate : container) {
            if (candidate == element) {
                found = true;
                break;
            }
        }
        if (!found) {
            return ExprMgr_false(mgr);
        }
    }
    return ExprMgr_true(mgr);
}
