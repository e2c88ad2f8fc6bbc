#ifndef CORE_WFF_EXPR_MGR_PRIVATE_H
#define CORE_WFF_EXPR_MGR_PRIVATE_H

// The expression manager's record and the helpers that its constructor files, the constant
// operators and the whole-expression operations share.

#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/object.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"

#include <cstdint>
#include <string>

typedef struct ExprMgr_TAG {
    EnvObject __parent__;

    NodeMgr_ptr nodes;
    ErrorMgr_ptr errors;
    WordNumberMgr_ptr words;
    Expr_ptr expr_true;
    Expr_ptr expr_false;
} ExprMgr;

inline Expr_ptr expr_find(const ExprMgr_ptr self, int type, node_ptr left, node_ptr right) {
    return NodeMgr_find_node(self->nodes, type, left, right);
}

inline bool expr_is_word_constant(const Expr_ptr e) {
    int type = node_get_type(e);
    return type == NUMBER_UNSIGNED_WORD || type == NUMBER_SIGNED_WORD;
}

inline bool expr_same_word_kind(const Expr_ptr a, const Expr_ptr b) {
    return expr_is_word_constant(a) && node_get_type(a) == node_get_type(b);
}

inline WordNumber_ptr expr_word_number(const Expr_ptr e) {
    return (WordNumber_ptr)car(e);
}

inline Expr_ptr expr_word_node(const ExprMgr_ptr self, int type, WordNumber_ptr number) {
    return expr_find(self, type, (node_ptr)number, nullptr);
}

inline bool expr_is_number(const Expr_ptr e) {
    return node_get_type(e) == NUMBER;
}

// e is x's complement: e = NOT(x).
inline bool expr_is_not_of(const Expr_ptr e, const Expr_ptr x) {
    return node_get_type(e) == NOT && car(e) == x;
}

// Arithmetic on the values of NUMBER nodes, which are 32-bit integers. A result is exact or
// there is none: expr_int_fold is false when the exact value is outside the 32-bit range.
// Division rounds toward zero and the remainder has the sign of the dividend; the divisor of
// DIVIDE and MOD is not zero. NEGATE ignores b.
enum class ExprIntOp { PLUS, MINUS, TIMES, DIVIDE, MOD, NEGATE };

inline bool expr_int_fits(int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

inline bool expr_int_fold(ExprIntOp op, int32_t a, int32_t b, int32_t* result) {
    const int64_t x = a;
    const int64_t y = b;
    int64_t value = 0;
    switch (op) {
    case ExprIntOp::PLUS:
        value = x + y;
        break;
    case ExprIntOp::MINUS:
        value = x - y;
        break;
    case ExprIntOp::TIMES:
        value = x * y;
        break;
    case ExprIntOp::DIVIDE:
        value = x / y;
        break;
    case ExprIntOp::MOD:
        value = x % y;
        break;
    case ExprIntOp::NEGATE:
        value = -x;
        break;
    }
    if (!expr_int_fits(value)) {
        return false;
    }
    *result = (int32_t)value;
    return true;
}

// "Integer overflow: 2147483647 + 1 is outside -2147483648..2147483647": the report of an
// operation whose exact result is not a 32-bit integer.
std::string expr_int_overflow_message(ExprIntOp op, int32_t a, int32_t b);
// "Integer overflow: a result of + is outside -2147483648..2147483647": the same without the
// operands, one text per operator, so that the failures of one operator over many values of a
// diagram are one leaf.
std::string expr_int_overflow_leaf_message(ExprIntOp op);

#endif
