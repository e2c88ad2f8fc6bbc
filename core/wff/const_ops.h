#ifndef CORE_WFF_CONST_OPS_H
#define CORE_WFF_CONST_OPS_H

// Operators of the model language applied to constant leaves: Boolean constants, integers, sets
// and FAILURE nodes. The signature is uniform (left, right, environment; unary operators ignore
// the right operand) so that the BDD encoding can use them as the leaf operation of an apply over
// ADDs whose leaves are expression nodes. A FAILURE operand is the result (the left one first);
// operands of the wrong kind are reported through the error manager and do not return.

#include "core/utils/handles.h"

node_ptr node_and(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_or(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_not(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_iff(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_xor(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_implies(node_ptr left, node_ptr right, BrannocEnv_ptr env);
// By node identity.
node_ptr node_equal(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_not_equal(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_lt(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_gt(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_le(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_ge(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_unary_minus(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_plus(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_minus(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_times(node_ptr left, node_ptr right, BrannocEnv_ptr env);
// A NUMBER 0 divisor gives a "Division by zero" FAILURE at the scanner's current line. The
// option use_ansi_c_div_op chooses rounding toward zero (set) or toward minus infinity.
node_ptr node_divide(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_mod(node_ptr left, node_ptr right, BrannocEnv_ptr env);
node_ptr node_bit_range(node_ptr left, node_ptr right, BrannocEnv_ptr env);
// Sets are single elements or CONS lists ordered by element address, without repetitions.
node_ptr node_union(node_ptr left, node_ptr right, BrannocEnv_ptr env);
// Every element of left is in right.
node_ptr node_setin(node_ptr left, node_ptr right, BrannocEnv_ptr env);

#endif
