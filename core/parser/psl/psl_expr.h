/*
 * Declares the value that the grammar passes between its rules, a tree together with its syntax
 * class, and the functions that combine such values. Operands go in by value and the result comes
 * back either as the return value or through a res pointer, so one call's result feeds the next.
 * The class is known only while parsing: the tree itself does not store it.
 */
#ifndef CORE_PARSER_PSL_PSL_EXPR_H
#define CORE_PARSER_PSL_PSL_EXPR_H

// The builders through which the PSL grammar makes its trees: each checks the syntax class of
// every operand in order, builds the node of its operator (operators are grammar tokens, turned
// into node operators by psl_conv_op) and returns it with the class of the result. A class
// mismatch is a type error that ends the parse through the error manager (status 1).

#include "core/parser/psl/psl_node.h"
#include "core/utils/handles.h"

#include <cstdio>

// Syntax classes.
enum PslExprClass {
    // The numbers matter: they index the name table and are compared as ranges in psl_expr.cpp,
    // where 0 to 10 means anything from Numeric to OBE property. A new class therefore needs a
    // matching name and a look at those comparisons.
    SC_NUM_EXPR = 0,
    SC_BOOL_EXPR = 1,
    SC_WORD_EXPR = 2,
    SC_IDENTIFIER = 3,
    // Mixed classes such as this one say that the exact type is still open, so they are accepted
    // in several places.
    SC_NUM_BOOL_WORD_EXPR = 4,
    SC_NUM_BOOL_EXPR = 5,
    SC_BOOL_WORD_EXPR = 6,
    SC_NUM_WORD_EXPR = 7,
    SC_PROPERTY = 8,
    SC_FL_PROPERTY = 9,
    SC_OBE_PROPERTY = 10,
    SC_SEQUENCE = 11,
    SC_REPLICATOR = 12,
    // Marks an operand that was left out, and also the Boolean type name, which has a node but is
    // no value.
    SC_NONE = 13,
    SC_RANGE = 14,
    SC_LIST = 15,
    // Used as a requirement for repetition counts, which may be a single number or a range.
    SC_NUM_RANGE = 16,
};

// A plain pair that can be copied freely; copying it copies the pointer, not the tree.
typedef struct PslExpr_TAG {
    int klass;
    // Null for an omitted operand.
    PslNode_ptr psl_node;
} PslExpr;

// Writes the class name; "Unknown" for any other value.
void psl_expr_print_klass(FILE* file, int klass);

// Unary plus gives back the operand's own tree under res_klass; unary minus gets a different
// operator from the binary one.
void psl_expr_make_unary_op(BrannocEnv_ptr env, PslExpr* res, const PslExpr right, int op_id,
                            int right_req_klass, int res_klass);
void psl_expr_make_binary_op(BrannocEnv_ptr env, PslExpr* res, const PslExpr left, int op_id,
                             const PslExpr right, int ops_req_klass, int res_klass);
// For operators whose two sides need different classes. The left side is tested first, and *res is
// written only once every test has passed.
void psl_expr_make_binary_mixed_op(BrannocEnv_ptr env, PslExpr* res, const PslExpr left, int op_id,
                                   const PslExpr right, int left_req_klass, int right_req_klass,
                                   int res_klass);
// Here when and condition are optional and may be null pointers, unlike the by-value builders,
// where psl_expr_make_empty stands for a missing part.
void psl_expr_make_extended_next_op(BrannocEnv_ptr env, int op_id, const PslExpr fl_property,
                                    const PslExpr* when, const PslExpr* condition, PslExpr* res);

PslExpr psl_expr_make_replicator(BrannocEnv_ptr env, int op_id, PslExpr id, PslExpr range,
                                 PslExpr value_set);
PslExpr psl_expr_make_replicated_property(BrannocEnv_ptr env, PslExpr replicator, PslExpr expr);
PslExpr psl_expr_make_atom(BrannocEnv_ptr env, const char* str);
PslExpr psl_expr_make_id(BrannocEnv_ptr env, PslExpr left, PslExpr right);
PslExpr psl_expr_make_id_array(BrannocEnv_ptr env, PslExpr id, PslExpr num);
PslExpr psl_expr_make_context(BrannocEnv_ptr env, PslExpr ctx, PslExpr node);
PslExpr psl_expr_make_empty(void);
PslExpr psl_expr_make_true(BrannocEnv_ptr env);
PslExpr psl_expr_make_false(BrannocEnv_ptr env);
PslExpr psl_expr_make_inf(BrannocEnv_ptr env);
PslExpr psl_expr_make_boolean_type(BrannocEnv_ptr env);
// val is read as a C truth value: zero is false, anything else true.
PslExpr psl_expr_make_boolean_value(BrannocEnv_ptr env, int val);
PslExpr psl_expr_make_failure(BrannocEnv_ptr env, const char* msg, int kind, int line);
PslExpr psl_expr_make_number(BrannocEnv_ptr env, int val);
// Based numbers have no conversion: a parse error.
PslExpr psl_expr_make_base_number(BrannocEnv_ptr env, const char* base_num);
PslExpr psl_expr_make_real_number(BrannocEnv_ptr env, const char* fval);
PslExpr psl_expr_make_word_number(BrannocEnv_ptr env, const char* wval);
PslExpr psl_expr_make_range(BrannocEnv_ptr env, PslExpr low, PslExpr high);
// Cases are built from the last branch to the first, since _list must already hold the branches
// that follow.
PslExpr psl_expr_make_case(BrannocEnv_ptr env, PslExpr cond, PslExpr _then, PslExpr _list);
PslExpr psl_expr_make_ite(BrannocEnv_ptr env, PslExpr cond, PslExpr _then, PslExpr _else);
PslExpr psl_expr_make_suffix_implication_weak(BrannocEnv_ptr env, PslExpr p, int op, PslExpr q);
PslExpr psl_expr_make_suffix_implication_strong(BrannocEnv_ptr env, PslExpr p, int op, PslExpr q);
PslExpr psl_expr_make_within(BrannocEnv_ptr env, int op, PslExpr begin, PslExpr end, PslExpr seq);
PslExpr psl_expr_make_whilenot(BrannocEnv_ptr env, int op, PslExpr expr, PslExpr seq);
PslExpr psl_expr_make_abort(BrannocEnv_ptr env, PslExpr fl_property, PslExpr cond);
PslExpr psl_expr_make_sere(BrannocEnv_ptr env, PslExpr expr);
PslExpr psl_expr_make_sere_concat(BrannocEnv_ptr env, PslExpr seq1, PslExpr seq2);
PslExpr psl_expr_make_sere_fusion(BrannocEnv_ptr env, PslExpr seq1, PslExpr seq2);
PslExpr psl_expr_make_sere_compound_binary_op(BrannocEnv_ptr env, PslExpr seq1, int op,
                                              PslExpr seq2);
// For sere and count, an SC_NONE value means absent; the grammar should pass psl_expr_make_empty
// there.
PslExpr psl_expr_make_repeated_sere(BrannocEnv_ptr env, int op, PslExpr sere, PslExpr count);
PslExpr psl_expr_make_cons(BrannocEnv_ptr env, PslExpr a, PslExpr b);
PslExpr psl_expr_make_cons_new(BrannocEnv_ptr env, PslExpr a, PslExpr b);
PslExpr psl_expr_make_concatenation(BrannocEnv_ptr env, PslExpr expr_list);
PslExpr psl_expr_make_multiple_concatenation(BrannocEnv_ptr env, PslExpr expr, PslExpr expr_list);
PslExpr psl_expr_make_obe_unary(BrannocEnv_ptr env, int op, PslExpr expr);
PslExpr psl_expr_make_obe_binary(BrannocEnv_ptr env, PslExpr left, int op, PslExpr right);
PslExpr psl_expr_make_bit_selection(BrannocEnv_ptr env, PslExpr word_expr, PslExpr left,
                                    PslExpr right);
PslExpr psl_expr_make_word_concatenation(BrannocEnv_ptr env, PslExpr left, PslExpr right);

#endif
