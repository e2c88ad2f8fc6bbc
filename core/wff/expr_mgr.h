#ifndef CORE_WFF_EXPR_MGR_H
#define CORE_WFF_EXPR_MGR_H

// The expression manager of an environment, under "+'_expr_manager": the constructors through
// which the library builds expressions. Each constructor applies a fixed list of local
// simplifications (constant folding of integers and word constants, TRUE and FALSE absorption,
// identical and complementary operands, if-then-else chains) and otherwise returns the shared
// node of its operator, so two constructions that the rules reduce alike are the same pointer.
//
// A symbol table may be null: the rules that need types or declarations are then skipped.
// NUMBER arithmetic is 32-bit two's-complement arithmetic modulo 2^32.

#include "core/node/node.h"
#include "core/utils/handles.h"

typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef node_ptr Expr_ptr;
typedef struct st_table* hash_ptr;

// The earliest and latest times an expression refers to.
typedef struct ExprTimeInterval_TAG {
    int earliest;
    int latest;
} ExprTimeInterval;

// Time values of timed expressions.
enum ExprTime {
    EXPR_UNTIMED_DONTCARE = -3,
    EXPR_UNTIMED_CURRENT = -2,
    EXPR_UNTIMED_NEXT = -1,
};

// Syntax classes of ExprMgr_is_syntax_correct.
enum ExprSyntaxClass {
    EXPR_SIMPLE = 0, // state expression
    EXPR_NEXT = 1,   // expression with NEXT
    EXPR_LTL = 2,
    EXPR_CTL = 3,
};

// Takes the node, error and word-number managers from the environment.
ExprMgr_ptr ExprMgr_create(BrannocEnv_ptr env);
// The nodes stay with the node manager.
void ExprMgr_destroy(ExprMgr_ptr self);

// Basic values.

Expr_ptr ExprMgr_true(const ExprMgr_ptr self);
Expr_ptr ExprMgr_false(const ExprMgr_ptr self);
// The manager's node or any node of type TRUE (FALSE).
bool ExprMgr_is_true(const ExprMgr_ptr self, const Expr_ptr expr);
bool ExprMgr_is_false(const ExprMgr_ptr self, const Expr_ptr expr);
NodeMgr_ptr ExprMgr_get_node_manager(const ExprMgr_ptr self);
Expr_ptr ExprMgr_number(const ExprMgr_ptr self, int value);
bool ExprMgr_is_number(const ExprMgr_ptr self, const Expr_ptr expr, int value);
// CONS(FALSE, CONS(TRUE, none)).
Expr_ptr ExprMgr_boolean_range(const ExprMgr_ptr self);
bool ExprMgr_is_boolean_range(const ExprMgr_ptr self, const Expr_ptr expr);
int ExprMgr_attime_get_time(const ExprMgr_ptr self, const Expr_ptr expr);
Expr_ptr ExprMgr_attime_get_untimed(const ExprMgr_ptr self, const Expr_ptr expr);

// Boolean connectives.

// Either operand may be null.
Expr_ptr ExprMgr_and(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
// A null operand counts as TRUE.
Expr_ptr ExprMgr_and_nil(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
// The conjunction of an AND or CONS chain.
Expr_ptr ExprMgr_and_from_list(const ExprMgr_ptr self, node_ptr list, SymbTable_ptr symb_table);
Expr_ptr ExprMgr_not(const ExprMgr_ptr self, const Expr_ptr a);
Expr_ptr ExprMgr_or(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_xor(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_xnor(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_iff(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_simplify_iff(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr a,
                              const Expr_ptr b);
// Never builds an IMPLIES node.
Expr_ptr ExprMgr_implies(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
// Never builds an IFTHENELSE node.
Expr_ptr ExprMgr_ite(const ExprMgr_ptr self, const Expr_ptr cond, const Expr_ptr t,
                     const Expr_ptr e, SymbTable_ptr symb_table);

// Temporal shifts.

Expr_ptr ExprMgr_next(const ExprMgr_ptr self, const Expr_ptr a, SymbTable_ptr symb_table);
Expr_ptr ExprMgr_attime(const ExprMgr_ptr self, const Expr_ptr a, int time,
                        SymbTable_ptr symb_table);

// Equality and orderings.

Expr_ptr ExprMgr_equal(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                       SymbTable_ptr symb_table);
Expr_ptr ExprMgr_notequal(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                          SymbTable_ptr symb_table);
Expr_ptr ExprMgr_lt(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_simplify_lt(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr a,
                             const Expr_ptr b);
Expr_ptr ExprMgr_le(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                    SymbTable_ptr symb_table);
Expr_ptr ExprMgr_gt(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_simplify_gt(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr a,
                             const Expr_ptr b);
Expr_ptr ExprMgr_ge(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                    SymbTable_ptr symb_table);

// Arithmetic. Division and remainder by a constant zero are reported and do not return.

Expr_ptr ExprMgr_plus(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_minus(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_unary_minus(const ExprMgr_ptr self, const Expr_ptr a);
Expr_ptr ExprMgr_times(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_divide(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_mod(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);

// Utilities on a NUMBER or a word constant.

Expr_ptr ExprMgr_plus_one(const ExprMgr_ptr self, const Expr_ptr a);
Expr_ptr ExprMgr_minus_one(const ExprMgr_ptr self, const Expr_ptr a);
// n is a NUMBER.
Expr_ptr ExprMgr_plus_number(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr n);
bool ExprMgr_is_equal_to_zero(const ExprMgr_ptr self, const Expr_ptr a);
bool ExprMgr_is_ge_to_number(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr n);

// Word operations.

Expr_ptr ExprMgr_word_left_shift(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr n);
Expr_ptr ExprMgr_word_right_shift(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr n);
Expr_ptr ExprMgr_word_left_rotate(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr n);
Expr_ptr ExprMgr_word_right_rotate(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr n);
// range: a node with the high bit on the left and the low bit on the right.
Expr_ptr ExprMgr_word_bit_select(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr range);
Expr_ptr ExprMgr_simplify_word_bit_select(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                          const Expr_ptr w, const Expr_ptr range);
Expr_ptr ExprMgr_word_concatenate(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_word1_to_bool(const ExprMgr_ptr self, const Expr_ptr w);
Expr_ptr ExprMgr_bool_to_word1(const ExprMgr_ptr self, const Expr_ptr e);
Expr_ptr ExprMgr_signed_word_to_unsigned(const ExprMgr_ptr self, const Expr_ptr w);
Expr_ptr ExprMgr_unsigned_word_to_signed(const ExprMgr_ptr self, const Expr_ptr w);
Expr_ptr ExprMgr_word_extend(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr n,
                             SymbTable_ptr symb_table);
Expr_ptr ExprMgr_simplify_word_extend(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                      const Expr_ptr w, const Expr_ptr n);
Expr_ptr ExprMgr_simplify_word_resize(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                      const Expr_ptr w, const Expr_ptr m);
// kind is UWCONST or SWCONST.
Expr_ptr ExprMgr_word_constant(const ExprMgr_ptr self, SymbTable_ptr symb_table, int kind,
                               const Expr_ptr value, const Expr_ptr size);
Expr_ptr ExprMgr_wsizeof(const ExprMgr_ptr self, const Expr_ptr w);
Expr_ptr ExprMgr_cast_toint(const ExprMgr_ptr self, const Expr_ptr e);
Expr_ptr ExprMgr_simplify_floor(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr e);
Expr_ptr ExprMgr_function(const ExprMgr_ptr self, const Expr_ptr f, const Expr_ptr args);
Expr_ptr ExprMgr_cast_to_unsigned_word(const ExprMgr_ptr self, const Expr_ptr width,
                                       const Expr_ptr e);

// Sets.

Expr_ptr ExprMgr_union(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_range(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_setin(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                       SymbTable_ptr symb_table);

// The node of a type over its children, through the type's constructor.
Expr_ptr ExprMgr_resolve(const ExprMgr_ptr self, SymbTable_ptr symb_table, int type,
                         const Expr_ptr left, const Expr_ptr right);

// Whole expressions (memoised per call).

Expr_ptr ExprMgr_simplify(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr expr);
Expr_ptr ExprMgr_move_next_to_leaves(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                     const Expr_ptr expr);
bool ExprMgr_is_syntax_correct(const ExprMgr_ptr self, const Expr_ptr expr, int syntax_class);
// memo is kept by the caller across calls, or null for a fresh one.
bool ExprMgr_is_timed(const ExprMgr_ptr self, const Expr_ptr expr, hash_ptr memo);
int ExprMgr_get_time(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr expr);
// A new interval, freed by the caller with MMfree.
ExprTimeInterval* ExprMgr_get_time_interval(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                            const Expr_ptr expr);
Expr_ptr ExprMgr_untimed_explicit_time(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                       const Expr_ptr expr, int time);
Expr_ptr ExprMgr_untimed(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr expr);
bool ExprMgr_time_is_dont_care(const ExprMgr_ptr self, int time);
bool ExprMgr_time_is_current(const ExprMgr_ptr self, int time);
bool ExprMgr_time_is_next(const ExprMgr_ptr self, int time);

#endif
