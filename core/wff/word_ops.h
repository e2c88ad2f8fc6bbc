#ifndef CORE_WFF_WORD_OPS_H
#define CORE_WFF_WORD_OPS_H

// Words given bit by bit: an UNSIGNED_WORD node (the same shape serves signed words) whose left
// child is the CONS list of its bit expressions, most significant first, and whose right child
// is the NUMBER of its width. Bit i (0 the least significant) of a width-n word is element
// n-1-i. The operations build the Boolean expressions of word operations with the simplifying
// constructors, so constant bits fold as they combine. Binary operands have equal widths; the
// result takes the first operand's width. Operands that are not words end the process as
// unreachable code.

#include "core/utils/array.h"
#include "core/utils/handles.h"
#include "core/utils/word_number.h"

node_ptr node_word_create(node_ptr bit, int width, BrannocEnv_ptr env);
node_ptr node_word_create_from_list(node_ptr list, int width, BrannocEnv_ptr env);
// TRUE and FALSE bits.
node_ptr node_word_create_from_wordnumber(WordNumber_ptr number, BrannocEnv_ptr env);
node_ptr node_word_create_from_integer(WordNumberValue value, int width, BrannocEnv_ptr env);
// Element 0 of the array is the least significant bit.
node_ptr node_word_create_from_array(array_t* bits, BrannocEnv_ptr env);
// A new array of the bits, element 0 the least significant; the caller frees it.
array_t* node_word_to_array(node_ptr word);
int node_word_get_width(node_ptr word);

// op(bit) per bit: ExprMgr_not for NOT, the plain node of the operator otherwise.
node_ptr node_word_apply_unary(node_ptr word, int op, BrannocEnv_ptr env);
node_ptr node_word_apply_attime(node_ptr word, int time, BrannocEnv_ptr env);
// op(a_i, b_i) per bit: the simplifying constructor of IMPLIES, IFF, OR, XOR, XNOR and AND, the
// plain node of any other operator.
node_ptr node_word_apply_binary(node_ptr a, node_ptr b, int op, BrannocEnv_ptr env);
node_ptr node_word_make_conjuction(node_ptr word, BrannocEnv_ptr env);
node_ptr node_word_make_disjunction(node_ptr word, BrannocEnv_ptr env);
// The most significant bit.
node_ptr node_word_cast_bool(node_ptr word);

node_ptr node_word_not(node_ptr a, BrannocEnv_ptr env);
node_ptr node_word_and(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_or(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_xor(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_xnor(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_implies(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_iff(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_equal(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_notequal(node_ptr a, node_ptr b, BrannocEnv_ptr env);

// a's bits followed by b's.
node_ptr node_word_concat(node_ptr a, node_ptr b, BrannocEnv_ptr env);
// range: high NUMBER on the left, low NUMBER on the right. A word constant gives the
// NUMBER_UNSIGNED_WORD of its selected bits.
node_ptr node_word_selection(node_ptr word, node_ptr range, BrannocEnv_ptr env);
// count (a NUMBER) copies of the top bit (signed) or of FALSE put in front.
node_ptr node_word_extend(node_ptr word, node_ptr count, bool is_signed, BrannocEnv_ptr env);

// Ripple-carry sum; the last carry goes through carry_out when it is given.
node_ptr node_word_adder(node_ptr a, node_ptr b, node_ptr carry_in, node_ptr* carry_out,
                         BrannocEnv_ptr env);
node_ptr node_word_plus(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_minus(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_uminus(node_ptr a, BrannocEnv_ptr env);
node_ptr node_word_unsigned_less(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_unsigned_less_equal(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_unsigned_greater(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_unsigned_greater_equal(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_signed_less(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_signed_less_equal(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_signed_greater(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_signed_greater_equal(node_ptr a, node_ptr b, BrannocEnv_ptr env);
// Truncated to the width.
node_ptr node_word_times(node_ptr a, node_ptr b, BrannocEnv_ptr env);
// Bits equal to a "Division by zero" failure when b is zero.
node_ptr node_word_unsigned_divide_reminder(node_ptr a, node_ptr b, node_ptr* remainder,
                                            BrannocEnv_ptr env);
node_ptr node_word_unsigned_divide(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_unsigned_mod(node_ptr a, node_ptr b, BrannocEnv_ptr env);
// Quotient rounded toward zero, remainder with the sign of the dividend.
node_ptr node_word_signed_divide_reminder_simple(node_ptr a, node_ptr b, node_ptr* remainder,
                                                 BrannocEnv_ptr env);
node_ptr node_word_signed_divide(node_ptr a, node_ptr b, BrannocEnv_ptr env);
node_ptr node_word_signed_mod(node_ptr a, node_ptr b, BrannocEnv_ptr env);

#endif
