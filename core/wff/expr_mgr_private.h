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

// 32-bit two's-complement integer arithmetic, done in unsigned arithmetic so that it wraps
// instead of overflowing.
inline int32_t expr_int_from_bits(uint32_t bits) {
    return bits <= (uint32_t)INT32_MAX ? (int32_t)bits : -(int32_t)(~bits) - 1;
}
inline int32_t expr_int_plus(int32_t a, int32_t b) {
    return expr_int_from_bits((uint32_t)a + (uint32_t)b);
}
inline int32_t expr_int_minus(int32_t a, int32_t b) {
    return expr_int_from_bits((uint32_t)a - (uint32_t)b);
}
inline int32_t expr_int_times(int32_t a, int32_t b) {
    return expr_int_from_bits((uint32_t)a * (uint32_t)b);
}
inline int32_t expr_int_negate(int32_t a) {
    return expr_int_from_bits(0u - (uint32_t)a);
}
inline uint32_t expr_int_magnitude(int32_t a) {
    return a < 0 ? 0u - (uint32_t)a : (uint32_t)a;
}
// Rounded toward zero; the minimum divided by -1 wraps to the minimum. b is not zero.
inline int32_t expr_int_divide(int32_t a, int32_t b) {
    uint32_t quotient = expr_int_magnitude(a) / expr_int_magnitude(b);
    return expr_int_from_bits((a < 0) != (b < 0) ? 0u - quotient : quotient);
}
// The sign of the dividend. b is not zero.
inline int32_t expr_int_mod(int32_t a, int32_t b) {
    uint32_t remainder = expr_int_magnitude(a) % expr_int_magnitude(b);
    return expr_int_from_bits(a < 0 ? 0u - remainder : remainder);
}

#endif
