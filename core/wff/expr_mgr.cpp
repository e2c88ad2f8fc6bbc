// The expression manager: basic values, Boolean connectives, if-then-else, temporal shifts,
// equality, orderings, integer arithmetic, sets and the generic rebuild. Word operations are in
// expr_mgr_words.cpp, whole-expression operations in expr_whole.cpp.

#include "core/wff/expr_mgr.h"

#include "core/cinit/brannoc_env.h"
#include "core/set/set.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "core/wff/expr_mgr_private.h"
#include "core/wff/expr_symb_queries.h"
#include "quarl/mm.h"

namespace {

// Builds expression nodes and simplifies them on the way. A constructor first tries local rules,
// such as neutral and absorbing constants, equal or complementary operands and folding of
// constants, and looks up an operator node only when none applies. Rules that depend on an
// operand's type ask the symbol table and are skipped when it is null. ExprMgr_resolve maps a node
// type to its constructor, so a tree rebuilt through it is simplified again. The manager keeps the
// TRUE and FALSE nodes and the node, error and word managers that it takes from the environment.
void expr_mgr_finalize(Object_ptr object, void* arg) {
    env_object_finalize(object, arg);
}

// Compares shape, not meaning: x and !x match in either order, but a < b and a >= b do not.
bool complementary(const Expr_ptr a, const Expr_ptr b) {
    return expr_is_not_of(a, b) || expr_is_not_of(b, a);
}

Expr_ptr int_node(const ExprMgr_ptr self, int32_t value) {
    return ExprMgr_number(self, value);
}

// The NUMBER of an operation on two NUMBERs; a result out of range is reported at the parser's
// current line.
Expr_ptr folded_int(const ExprMgr_ptr self, ExprIntOp op, const Expr_ptr a, const Expr_ptr b) {
    int32_t x = node_get_int(a);
    // A null b marks a unary operation; the 0 then only fills the second place of the fold and of
    // the message.
    int32_t y = b != nullptr ? node_get_int(b) : 0;
    int32_t result = 0;
    if (!expr_int_fold(op, x, y, &result)) {
        ErrorMgr_rpterr(self->errors, "%s", expr_int_overflow_message(op, x, y).c_str());
    }
    return int_node(self, result);
}

// Accepts integer and word zeros alike, since either is the neutral element of the sums and
// differences that use this test.
bool is_zero(const Expr_ptr e) {
    return (expr_is_number(e) && node_get_int(e) == 0) ||
           (expr_is_word_constant(e) && WordNumber_is_zero(expr_word_number(e)));
}

// Zero is the smallest value only among unsigned words. The ordering rules rely on that bound, so
// a signed zero must not pass.
bool is_unsigned_zero(const Expr_ptr e) {
    return node_get_type(e) == NUMBER_UNSIGNED_WORD && WordNumber_is_zero(expr_word_number(e));
}

bool is_word_maximum(const Expr_ptr e) {
    if (!expr_is_word_constant(e)) {
        return false;
    }
    WordNumber_ptr number = expr_word_number(e);
    int width = WordNumber_get_width(number);
    // The largest value depends on the kind: at width 4 it is 15 for an unsigned word and 7 for a
    // signed one.
    WordNumberValue maximum = node_get_type(e) == NUMBER_UNSIGNED_WORD
                                  ? WordNumberMgr_max_unsigned_value(width)
                                  : WordNumberMgr_max_signed_value(width);
    return WordNumber_get_unsigned_value(number) == maximum;
}

// The comparison of two word constants by the kind of a.
enum Comparison { LESS, LESS_OR_EQUAL, GREATER, GREATER_OR_EQUAL };

bool compare_words(const Expr_ptr a, const Expr_ptr b, Comparison comparison) {
    WordNumber_ptr x = expr_word_number(a);
    WordNumber_ptr y = expr_word_number(b);
    // Word numbers do not store signedness, so the node type of a decides for both operands. At
    // width 4 the pattern 15 is above 1 when unsigned and below 1 when signed, where it reads as
    // -1.
    bool is_unsigned = node_get_type(a) == NUMBER_UNSIGNED_WORD;
    switch (comparison) {
    case LESS:
        return is_unsigned ? WordNumber_unsigned_less(x, y) : WordNumber_signed_less(x, y);
    case LESS_OR_EQUAL:
        return is_unsigned ? WordNumber_unsigned_less_or_equal(x, y)
                           : WordNumber_signed_less_or_equal(x, y);
    case GREATER:
        return is_unsigned ? WordNumber_unsigned_greater(x, y) : WordNumber_signed_greater(x, y);
    case GREATER_OR_EQUAL:
        return is_unsigned ? WordNumber_unsigned_greater_or_equal(x, y)
                           : WordNumber_signed_greater_or_equal(x, y);
    }
    return false;
}

Expr_ptr boolean(const ExprMgr_ptr self, bool value) {
    return value ? self->expr_true : self->expr_false;
}

typedef WordNumber_ptr (*WordBinary)(WordNumberMgr_ptr, WordNumber_ptr, WordNumber_ptr);

// Applies a word operation to two constants and wraps the result in the node type of a, so the
// signedness carries over. Callers check expr_same_word_kind first; both operands must be word
// constants.
Expr_ptr fold_words(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b, WordBinary op) {
    return expr_word_node(self, node_get_type(a),
                          op(self->words, expr_word_number(a), expr_word_number(b)));
}

// The rules of iff and xnor but the last; null when none applies.
Expr_ptr iff_rules(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (ExprMgr_is_true(self, a)) {
        return b;
    }
    if (ExprMgr_is_true(self, b)) {
        return a;
    }
    // An equivalence with FALSE is the negation of the other side, just as one with TRUE is the
    // other side itself.
    if (ExprMgr_is_false(self, a)) {
        return ExprMgr_not(self, b);
    }
    if (ExprMgr_is_false(self, b)) {
        return ExprMgr_not(self, a);
    }
    if (complementary(a, b)) {
        return self->expr_false;
    }
    // Two word constants give a word, not a truth value: 1100 and 1010 give 1001.
    if (expr_same_word_kind(a, b)) {
        return fold_words(self, a, b, WordNumberMgr_xnor);
    }
    return nullptr;
}

// Whether e is not a set, by its type; e is given a type only with a symbol table.
bool is_not_set(SymbTable_ptr symb_table, const Expr_ptr e) {
    return !expr_symb_is_set(symb_table, e);
}

// Both node types have the same layout: a COLON node with condition and value on the left, the
// remaining branches on the right. ExprMgr_ite takes them apart on that basis.
bool is_case(const Expr_ptr e) {
    int type = node_get_type(e);
    return type == CASE || type == IFTHENELSE;
}

// The constants of a shift in time: Boolean, integer and word constants and integer ranges.
bool is_time_invariant(const ExprMgr_ptr self, const Expr_ptr e, SymbTable_ptr symb_table) {
    if (ExprMgr_is_true(self, e) || ExprMgr_is_false(self, e)) {
        return true;
    }
    int type = node_get_type(e);
    if (type == NUMBER || type == NUMBER_UNSIGNED_WORD || type == NUMBER_SIGNED_WORD) {
        return true;
    }
    // A range qualifies here only when both bounds are literal numbers; any other bound is left to
    // the symbol table.
    if (type == TWODOTS && expr_is_number(car(e)) && expr_is_number(cdr(e))) {
        return true;
    }
    // Without a symbol table a symbolic constant cannot be told from a variable, so the answer is
    // the cautious one and the shift in time is kept.
    if (symb_table == nullptr) {
        return false;
    }
    if (expr_symb_is_constant(symb_table, e)) {
        return true;
    }
    if (type != UNION) {
        return false;
    }
    // A union is constant when each of its members is; a single variable among them makes it
    // depend on time.
    Set_t members = Set_MakeFromUnion(self->nodes, e);
    bool all_constants = true;
    for (Set_Iterator_t it = Set_GetFirstIter(members); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        if (!expr_symb_is_constant(symb_table, (node_ptr)Set_GetMember(members, it))) {
            all_constants = false;
            // Leaves the loop instead of returning, so that the set is released below on this path
            // too.
            break;
        }
    }
    Set_ReleaseSet(members);
    return all_constants;
}

// True for an empty set as well. The table must not be null, which ExprMgr_setin checks before it
// calls, and the set stays with the caller, who releases it.
bool all_members_constant(SymbTable_ptr symb_table, Set_t set) {
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        if (!expr_symb_is_constant(symb_table, (node_ptr)Set_GetMember(set, it))) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace {

const char* int_operator_text(ExprIntOp op) {
    switch (op) {
    case ExprIntOp::PLUS:
        return "+";
    case ExprIntOp::MINUS:
        return "-";
    case ExprIntOp::TIMES:
        return "*";
    case ExprIntOp::DIVIDE:
        return "/";
    case ExprIntOp::MOD:
        return "mod";
    case ExprIntOp::NEGATE:
        // Negation leaves the switch for the text after it, which also gives the function a return
        // on every path.
        break;
    }
    return "- (unary)";
}

// Completes the message with the 32-bit bounds: for 2147483647 + 1 it reads "Integer overflow:
// 2147483647 + 1 is outside -2147483648..2147483647".
std::string overflow_text(const std::string& operation) {
    return "Integer overflow: " + operation + " is outside " + std::to_string(INT32_MIN) + ".." +
           std::to_string(INT32_MAX);
}

} // namespace

std::string expr_int_overflow_message(ExprIntOp op, int32_t a, int32_t b) {
    // Negation has no second operand to print. The parentheses keep its one overflowing case
    // readable: -(-2147483648).
    if (op == ExprIntOp::NEGATE) {
        return overflow_text("-(" + std::to_string(a) + ")");
    }
    return overflow_text(std::to_string(a) + " " + int_operator_text(op) + " " + std::to_string(b));
}

// Names the operator without its operands, for the failure leaves of const_ops.cpp. All overflows
// of one operator thus share one text, whatever the values were.
std::string expr_int_overflow_leaf_message(ExprIntOp op) {
    return overflow_text(std::string("a result of ") + int_operator_text(op));
}

ExprMgr_ptr ExprMgr_create(BrannocEnv_ptr env) {
    ExprMgr_ptr self = (ExprMgr_ptr)MMalloc(sizeof(ExprMgr));
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = expr_mgr_finalize;
    // The three managers must already be registered in the environment. The node manager in
    // particular is used at once for the two constants below.
    self->nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    self->errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    self->words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
    // Both constants are looked up once and kept, so that constructors can return them directly
    // and compare operands with them by address.
    self->expr_true = NodeMgr_find_node(self->nodes, TRUE, nullptr, nullptr);
    self->expr_false = NodeMgr_find_node(self->nodes, FALSE, nullptr, nullptr);
    return self;
}

void ExprMgr_destroy(ExprMgr_ptr self) {
    // Only the manager itself is handed over; the node, error and word managers belong to the
    // environment and are not touched here.
    Object_destroy(OBJECT(self), nullptr);
}

// Basic values.

Expr_ptr ExprMgr_true(const ExprMgr_ptr self) {
    return self->expr_true;
}

Expr_ptr ExprMgr_false(const ExprMgr_ptr self) {
    return self->expr_false;
}

bool ExprMgr_is_true(const ExprMgr_ptr self, const Expr_ptr expr) {
    // A null expression gives false without being read, so constructors may apply this test to an
    // absent operand.
    return expr == self->expr_true || (expr != nullptr && node_get_type(expr) == TRUE);
}

bool ExprMgr_is_false(const ExprMgr_ptr self, const Expr_ptr expr) {
    return expr == self->expr_false || (expr != nullptr && node_get_type(expr) == FALSE);
}

NodeMgr_ptr ExprMgr_get_node_manager(const ExprMgr_ptr self) {
    return self->nodes;
}

Expr_ptr ExprMgr_number(const ExprMgr_ptr self, int value) {
    // The integer itself sits in the left slot, so looking up the same value leads to the same
    // node.
    return expr_find(self, NUMBER, NODE_FROM_INT(value), nullptr);
}

bool ExprMgr_is_number(const ExprMgr_ptr self, const Expr_ptr expr, int value) {
    (void)self;
    return expr != nullptr && expr_is_number(expr) && node_get_int(expr) == value;
}

Expr_ptr ExprMgr_boolean_range(const ExprMgr_ptr self) {
    // The list holds FALSE first and TRUE second, and the inner cell is looked up before the outer
    // one that points to it.
    return expr_find(self, CONS, self->expr_false, expr_find(self, CONS, self->expr_true, nullptr));
}

bool ExprMgr_is_boolean_range(const ExprMgr_ptr self, const Expr_ptr expr) {
    // Comparison by address works because looking the list up again gives the same node. A list
    // with TRUE first is not recognised.
    return expr == ExprMgr_boolean_range(self);
}

int ExprMgr_attime_get_time(const ExprMgr_ptr self, const Expr_ptr expr) {
    (void)self;
    // The expression must be an ATTIME node as ExprMgr_attime builds it: the untimed expression on
    // the left and the time as a NUMBER on the right.
    return node_get_int(cdr(expr));
}

Expr_ptr ExprMgr_attime_get_untimed(const ExprMgr_ptr self, const Expr_ptr expr) {
    (void)self;
    return car(expr);
}

// Boolean connectives.

Expr_ptr ExprMgr_and(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    // Null stands for an absent conjunct and acts like TRUE; two nulls give TRUE itself.
    if (a == nullptr) {
        return b == nullptr ? self->expr_true : b;
    }
    if (ExprMgr_is_true(self, a)) {
        return b;
    }
    // Here a is the answer for two reasons: b adds nothing, or a is already FALSE and b no longer
    // matters.
    if (b == nullptr || ExprMgr_is_true(self, b) || ExprMgr_is_false(self, a)) {
        return a;
    }
    if (ExprMgr_is_false(self, b)) {
        return b;
    }
    if (a == b) {
        return a;
    }
    // x & !x is FALSE only for Booleans; for words it is a word of zeros. ExprMgr_resolve
    // therefore keeps word operands that are not both constants away from this method when it has
    // a symbol table.
    if (complementary(a, b)) {
        return self->expr_false;
    }
    if (expr_same_word_kind(a, b)) {
        return fold_words(self, a, b, WordNumberMgr_and);
    }
    return expr_find(self, AND, a, b);
}

Expr_ptr ExprMgr_and_nil(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    return ExprMgr_and(self, a != nullptr ? a : self->expr_true,
                       b != nullptr ? b : self->expr_true);
}

Expr_ptr ExprMgr_and_from_list(const ExprMgr_ptr self, node_ptr list, SymbTable_ptr symb_table) {
    if (list == nullptr) {
        return self->expr_true;
    }
    int type = node_get_type(list);
    // Takes AND trees and CONS lists alike and builds the conjunction from the end, so TRUE
    // members vanish and a FALSE one absorbs the rest. The recursion goes one level deeper for
    // each cell.
    if (type == AND || type == CONS) {
        return ExprMgr_and_nil(self, car(list), ExprMgr_and_from_list(self, cdr(list), symb_table));
    }
    // A tail that is neither list nor conjunction is the last conjunct; it is rebuilt by its type
    // and so simplified as well.
    return ExprMgr_resolve(self, symb_table, type, car(list), cdr(list));
}

Expr_ptr ExprMgr_not(const ExprMgr_ptr self, const Expr_ptr a) {
    if (ExprMgr_is_true(self, a)) {
        return self->expr_false;
    }
    if (ExprMgr_is_false(self, a)) {
        return self->expr_true;
    }
    // Negations cancel, so this method never builds a NOT directly over another. The test for
    // complementary operands, which looks through one NOT only, depends on that.
    if (node_get_type(a) == NOT) {
        return car(a);
    }
    // A word constant is complemented bit by bit and keeps its kind: 0101 becomes 1010.
    if (expr_is_word_constant(a)) {
        return expr_word_node(self, node_get_type(a),
                              WordNumberMgr_not(self->words, expr_word_number(a)));
    }
    return expr_find(self, NOT, a, nullptr);
}

Expr_ptr ExprMgr_or(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (ExprMgr_is_true(self, a)) {
        return a;
    }
    if (ExprMgr_is_true(self, b) || ExprMgr_is_false(self, a)) {
        return b;
    }
    if (ExprMgr_is_false(self, b) || a == b) {
        return a;
    }
    if (complementary(a, b)) {
        return self->expr_true;
    }
    // Applies only when both operands are AND nodes, and looks only at their direct conjuncts, not
    // into nested conjunctions.
    if (node_get_type(a) == AND && node_get_type(b) == AND) {
        // (s & r) | (s & !r) in any arrangement of the conjuncts gives s.
        const Expr_ptr conjuncts_a[2] = {car(a), cdr(a)};
        const Expr_ptr conjuncts_b[2] = {car(b), cdr(b)};
        // Tries the four pairings; 1 - i and 1 - j name the conjuncts left over. For (r & s) | (!r
        // & s), i = 1 and j = 1 find s shared, r and !r remain, and the result is s.
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                if (conjuncts_a[i] == conjuncts_b[j] &&
                    complementary(conjuncts_a[1 - i], conjuncts_b[1 - j])) {
                    return conjuncts_a[i];
                }
            }
        }
    }
    if (expr_same_word_kind(a, b)) {
        return fold_words(self, a, b, WordNumberMgr_or);
    }
    return expr_find(self, OR, a, b);
}

Expr_ptr ExprMgr_xor(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (ExprMgr_is_true(self, a)) {
        return ExprMgr_not(self, b);
    }
    if (ExprMgr_is_true(self, b)) {
        return ExprMgr_not(self, a);
    }
    if (ExprMgr_is_false(self, a)) {
        return b;
    }
    if (ExprMgr_is_false(self, b)) {
        return a;
    }
    if (complementary(a, b)) {
        return self->expr_true;
    }
    if (expr_same_word_kind(a, b)) {
        return fold_words(self, a, b, WordNumberMgr_xor);
    }
    // Equal operands also end up here unfolded: the zero would be FALSE for Booleans but a word
    // for words, and this method has no symbol table to tell them apart.
    return expr_find(self, XOR, a, b);
}

Expr_ptr ExprMgr_xnor(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    // ExprMgr_xnor, ExprMgr_iff and ExprMgr_simplify_iff share these rules. The first two differ
    // only in the node type they fall back on.
    Expr_ptr folded = iff_rules(self, a, b);
    return folded != nullptr ? folded : expr_find(self, XNOR, a, b);
}

Expr_ptr ExprMgr_iff(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    Expr_ptr folded = iff_rules(self, a, b);
    return folded != nullptr ? folded : expr_find(self, IFF, a, b);
}

Expr_ptr ExprMgr_simplify_iff(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr a,
                              const Expr_ptr b) {
    Expr_ptr folded = iff_rules(self, a, b);
    if (folded != nullptr) {
        return folded;
    }
    // x <-> x is TRUE for Booleans, but for words it is a word with all bits set. The rule
    // therefore waits for a symbol table showing that the operands are not both words.
    if (symb_table != nullptr && a == b &&
        !(expr_symb_is_word(symb_table, a) && expr_symb_is_word(symb_table, b))) {
        return self->expr_true;
    }
    return expr_find(self, IFF, a, b);
}

Expr_ptr ExprMgr_implies(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (ExprMgr_is_true(self, a)) {
        return b;
    }
    if (ExprMgr_is_false(self, a) || ExprMgr_is_true(self, b)) {
        return self->expr_true;
    }
    if (ExprMgr_is_false(self, b)) {
        return ExprMgr_not(self, a);
    }
    // x -> !x amounts to !x, and !x -> x amounts to x; in both cases that is b.
    if (complementary(a, b)) {
        return b;
    }
    if (expr_same_word_kind(a, b)) {
        return fold_words(self, a, b, WordNumberMgr_implies);
    }
    // An implication is stored as a disjunction, so no IMPLIES node is made here. For equal
    // operands this gives !a | a, which ExprMgr_or folds to TRUE.
    return ExprMgr_or(self, ExprMgr_not(self, a), b);
}

Expr_ptr ExprMgr_ite(const ExprMgr_ptr self, const Expr_ptr cond, const Expr_ptr t,
                     const Expr_ptr e, SymbTable_ptr symb_table) {
    // Works on copies because a merge of two branches changes the condition and the rest, after
    // which all the rules are tried again.
    Expr_ptr c = cond;
    Expr_ptr then_value = t;
    Expr_ptr rest = e;
    for (;;) {
        if (ExprMgr_is_true(self, c)) {
            return then_value;
        }
        if (ExprMgr_is_false(self, c)) {
            return rest;
        }
        // When both outcomes are the same node the condition no longer matters and is dropped.
        if (then_value == rest) {
            return then_value;
        }
        if (ExprMgr_is_true(self, then_value) && ExprMgr_is_false(self, rest)) {
            return c;
        }
        if (ExprMgr_is_false(self, then_value) && ExprMgr_is_true(self, rest)) {
            return ExprMgr_not(self, c);
        }
        // A failure stays the last branch of a case: whether the conditions before it are
        // exhaustive depends on the context the case is evaluated in, which only the evaluation
        // sees.
        bool failing = node_is_failure(rest);
        // "c: FALSE; rest" becomes !c & rest, which is valid only when rest is a single value. If
        // rest is a set or there is no symbol table to rule that out, the case is kept.
        if (ExprMgr_is_false(self, then_value) && !failing && symb_table != nullptr &&
            is_not_set(symb_table, rest)) {
            return ExprMgr_and(self, ExprMgr_not(self, c), rest);
        }
        // The counterpart for TRUE: "c: TRUE; rest" becomes c | rest, under the same conditions.
        if (ExprMgr_is_true(self, then_value) && !failing && symb_table != nullptr &&
            is_not_set(symb_table, rest)) {
            return ExprMgr_or(self, c, rest);
        }
        // The same for a constant last branch: with FALSE the case is c & value, with TRUE it is
        // !c | value. Here the value must not be a set.
        if (symb_table != nullptr) {
            if (ExprMgr_is_false(self, rest) && is_not_set(symb_table, then_value)) {
                return ExprMgr_and(self, c, then_value);
            }
            if (ExprMgr_is_true(self, rest) && is_not_set(symb_table, then_value)) {
                return ExprMgr_or(self, ExprMgr_not(self, c), then_value);
            }
        }
        // The rest begins with the same value: merge the two branches and start again.
        if (is_case(rest) && cdr(car(rest)) == then_value) {
            c = ExprMgr_or(self, c, car(car(rest)));
            rest = cdr(rest);
            continue;
        }
        break;
    }
    // Inside the branch for c, an inner case that begins with the same condition always takes its
    // first value: c ? (c ? x : y) : z is c ? x : z.
    if (is_case(then_value) && car(car(then_value)) == c) {
        then_value = cdr(car(then_value));
    }
    // The result has the layout that is_case and the merge above expect, and it is a CASE node
    // even when the input was an IFTHENELSE.
    return expr_find(self, CASE, expr_find(self, COLON, c, then_value), rest);
}

// Temporal shifts.

Expr_ptr ExprMgr_next(const ExprMgr_ptr self, const Expr_ptr a, SymbTable_ptr symb_table) {
    // A constant has the same value in the next state, so NEXT around it is dropped: next(5) is 5.
    // Symbolic constants are recognised only with a symbol table.
    if (is_time_invariant(self, a, symb_table)) {
        return a;
    }
    return expr_find(self, NEXT, a, nullptr);
}

Expr_ptr ExprMgr_attime(const ExprMgr_ptr self, const Expr_ptr a, int time,
                        SymbTable_ptr symb_table) {
    if (is_time_invariant(self, a, symb_table)) {
        return a;
    }
    // The time is stored as a NUMBER child, where ExprMgr_attime_get_time reads it back.
    return expr_find(self, ATTIME, a, ExprMgr_number(self, time));
}

// Equality.

Expr_ptr ExprMgr_equal(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                       SymbTable_ptr symb_table) {
    if (a == b) {
        return self->expr_true;
    }
    // The four flags serve twice: for two truth constants at once, and below for a truth constant
    // against a Boolean expression.
    bool a_true = ExprMgr_is_true(self, a);
    bool a_false = ExprMgr_is_false(self, a);
    bool b_true = ExprMgr_is_true(self, b);
    bool b_false = ExprMgr_is_false(self, b);
    if ((a_true && b_true) || (a_false && b_false)) {
        return self->expr_true;
    }
    if ((a_true && b_false) || (a_false && b_true)) {
        return self->expr_false;
    }
    if (complementary(a, b)) {
        return self->expr_false;
    }
    if (expr_is_number(a) && expr_is_number(b)) {
        return boolean(self, node_get_int(a) == node_get_int(b));
    }
    // Compares the values of the words and not the nodes, because the same value parsed from two
    // different texts belongs to two number objects.
    if (expr_is_word_constant(a) && expr_is_word_constant(b)) {
        return boolean(self, WordNumber_equal(expr_word_number(a), expr_word_number(b)));
    }
    if (symb_table != nullptr) {
        // Equal numbers, words and truth constants have been settled above and identical nodes at
        // the start, so two constants that get this far count as different values, such as two
        // symbolic constants.
        if (expr_symb_is_constant(symb_table, a) && expr_symb_is_constant(symb_table, b)) {
            return self->expr_false;
        }
        // x = TRUE may be replaced by x only if x is Boolean, because the result of an equality
        // must be. For other operands the EQUAL node stays.
        if (a_true && expr_symb_is_boolean(symb_table, b)) {
            return b;
        }
        if (b_true && expr_symb_is_boolean(symb_table, a)) {
            return a;
        }
        if (a_false && expr_symb_is_boolean(symb_table, b)) {
            return ExprMgr_not(self, b);
        }
        if (b_false && expr_symb_is_boolean(symb_table, a)) {
            return ExprMgr_not(self, a);
        }
    }
    return expr_find(self, EQUAL, a, b);
}

// Follows ExprMgr_equal rule for rule with the opposite result. The two must change together, or a
// = b and !(a != b) would simplify differently.
Expr_ptr ExprMgr_notequal(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                          SymbTable_ptr symb_table) {
    if (a == b) {
        return self->expr_false;
    }
    bool a_true = ExprMgr_is_true(self, a);
    bool a_false = ExprMgr_is_false(self, a);
    bool b_true = ExprMgr_is_true(self, b);
    bool b_false = ExprMgr_is_false(self, b);
    if ((a_true && b_true) || (a_false && b_false)) {
        return self->expr_false;
    }
    if ((a_true && b_false) || (a_false && b_true)) {
        return self->expr_true;
    }
    if (complementary(a, b)) {
        return self->expr_true;
    }
    if (expr_is_number(a) && expr_is_number(b)) {
        return boolean(self, node_get_int(a) != node_get_int(b));
    }
    if (expr_is_word_constant(a) && expr_is_word_constant(b)) {
        return boolean(self, WordNumber_not_equal(expr_word_number(a), expr_word_number(b)));
    }
    if (symb_table != nullptr) {
        if (expr_symb_is_constant(symb_table, a) && expr_symb_is_constant(symb_table, b)) {
            return self->expr_true;
        }
        if (a_true && expr_symb_is_boolean(symb_table, b)) {
            return ExprMgr_not(self, b);
        }
        if (b_true && expr_symb_is_boolean(symb_table, a)) {
            return ExprMgr_not(self, a);
        }
        if (a_false && expr_symb_is_boolean(symb_table, b)) {
            return b;
        }
        if (b_false && expr_symb_is_boolean(symb_table, a)) {
            return a;
        }
    }
    return expr_find(self, NOTEQUAL, a, b);
}

// Orderings.

Expr_ptr ExprMgr_lt(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (a == b) {
        return self->expr_false;
    }
    if (expr_is_number(a) && expr_is_number(b)) {
        return boolean(self, node_get_int(a) < node_get_int(b));
    }
    bool a_word = expr_is_word_constant(a);
    bool b_word = expr_is_word_constant(b);
    if (a_word && b_word) {
        return boolean(self, compare_words(a, b, LESS));
    }
    // The bound rules below need a word constant on one side; without one there is nothing left to
    // simplify.
    if (!a_word && !b_word) {
        return expr_find(self, LT, a, b);
    }
    // Nothing is below an unsigned 0 and nothing is above the maximum. For an unsigned x of 4
    // bits, x < 0 and 15 < x are FALSE whatever x is.
    if (is_unsigned_zero(b) || is_word_maximum(a)) {
        return self->expr_false;
    }
    return expr_find(self, LT, a, b);
}

Expr_ptr ExprMgr_simplify_lt(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr a,
                             const Expr_ptr b) {
    (void)symb_table;
    // The symbol table has no influence; the result is that of ExprMgr_lt.
    return ExprMgr_lt(self, a, b);
}

Expr_ptr ExprMgr_le(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                    SymbTable_ptr symb_table) {
    if (a == b) {
        return self->expr_true;
    }
    if (expr_is_number(a) && expr_is_number(b)) {
        return boolean(self, node_get_int(a) <= node_get_int(b));
    }
    bool a_word = expr_is_word_constant(a);
    bool b_word = expr_is_word_constant(b);
    if (a_word && b_word) {
        return boolean(self, compare_words(a, b, LESS_OR_EQUAL));
    }
    if (!a_word && !b_word) {
        return expr_find(self, LE, a, b);
    }
    // An unsigned x is at most 0 only when it is 0, so the comparison becomes an equality, which
    // may simplify further. This is what the symbol table is needed for.
    if (is_unsigned_zero(b)) {
        return ExprMgr_equal(self, a, b, symb_table);
    }
    // 0 <= x holds for any unsigned x, and x <= maximum for any x of that kind and width.
    if (is_unsigned_zero(a) || is_word_maximum(b)) {
        return self->expr_true;
    }
    return expr_find(self, LE, a, b);
}

Expr_ptr ExprMgr_gt(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (a == b) {
        return self->expr_false;
    }
    if (expr_is_number(a) && expr_is_number(b)) {
        return boolean(self, node_get_int(a) > node_get_int(b));
    }
    bool a_word = expr_is_word_constant(a);
    bool b_word = expr_is_word_constant(b);
    if (a_word && b_word) {
        return boolean(self, compare_words(a, b, GREATER));
    }
    if (!a_word && !b_word) {
        return expr_find(self, GT, a, b);
    }
    // The mirror image of the rule in ExprMgr_lt: an unsigned 0 exceeds nothing, and nothing
    // exceeds the maximum.
    if (is_unsigned_zero(a) || is_word_maximum(b)) {
        return self->expr_false;
    }
    return expr_find(self, GT, a, b);
}

Expr_ptr ExprMgr_simplify_gt(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr a,
                             const Expr_ptr b) {
    (void)symb_table;
    return ExprMgr_gt(self, a, b);
}

Expr_ptr ExprMgr_ge(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                    SymbTable_ptr symb_table) {
    if (a == b) {
        return self->expr_true;
    }
    if (expr_is_number(a) && expr_is_number(b)) {
        return boolean(self, node_get_int(a) >= node_get_int(b));
    }
    bool a_word = expr_is_word_constant(a);
    bool b_word = expr_is_word_constant(b);
    if (a_word && b_word) {
        return boolean(self, compare_words(a, b, GREATER_OR_EQUAL));
    }
    if (!a_word && !b_word) {
        return expr_find(self, GE, a, b);
    }
    // 0 >= x holds for an unsigned x only when x is 0. As in ExprMgr_le, an equality replaces the
    // comparison.
    if (is_unsigned_zero(a)) {
        return ExprMgr_equal(self, a, b, symb_table);
    }
    // x >= 0 holds for any unsigned x, and the maximum is at least as large as any x of its kind.
    if (is_unsigned_zero(b) || is_word_maximum(a)) {
        return self->expr_true;
    }
    return expr_find(self, GE, a, b);
}

// Arithmetic.

Expr_ptr ExprMgr_plus(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (expr_is_number(a) && expr_is_number(b)) {
        return folded_int(self, ExprIntOp::PLUS, a, b);
    }
    // Words wrap where integers report an overflow: 9 + 12 in 4 bits is 5, with no error.
    if (expr_same_word_kind(a, b)) {
        return fold_words(self, a, b, WordNumberMgr_plus);
    }
    // Runs after the folding of constants, so it mainly serves a zero next to an expression that
    // is not constant. The other operand is returned as it is.
    if (is_zero(a)) {
        return b;
    }
    if (is_zero(b)) {
        return a;
    }
    return expr_find(self, PLUS, a, b);
}

Expr_ptr ExprMgr_minus(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (expr_is_number(a) && expr_is_number(b)) {
        return folded_int(self, ExprIntOp::MINUS, a, b);
    }
    if (expr_same_word_kind(a, b)) {
        return fold_words(self, a, b, WordNumberMgr_minus);
    }
    // 0 - b is -b. Going through ExprMgr_unary_minus lets a constant b be folded.
    if (is_zero(a)) {
        return ExprMgr_unary_minus(self, b);
    }
    if (is_zero(b)) {
        return a;
    }
    return expr_find(self, MINUS, a, b);
}

Expr_ptr ExprMgr_unary_minus(const ExprMgr_ptr self, const Expr_ptr a) {
    if (expr_is_number(a)) {
        return folded_int(self, ExprIntOp::NEGATE, a, nullptr);
    }
    // No overflow is reported for words: in 4 bits, negating the pattern 8, the signed minimum,
    // gives 8 again.
    if (expr_is_word_constant(a)) {
        return expr_word_node(self, node_get_type(a),
                              WordNumberMgr_unary_minus(self->words, expr_word_number(a)));
    }
    return expr_find(self, UMINUS, a, nullptr);
}

Expr_ptr ExprMgr_times(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (expr_is_number(a) && expr_is_number(b)) {
        return folded_int(self, ExprIntOp::TIMES, a, b);
    }
    if (expr_same_word_kind(a, b)) {
        return fold_words(self, a, b, WordNumberMgr_times);
    }
    // The integer zero is handled apart from the word zeros below, which must keep their width and
    // kind and are therefore returned as the operand itself.
    if (ExprMgr_is_number(self, a, 0) || ExprMgr_is_number(self, b, 0)) {
        return int_node(self, 0);
    }
    if (expr_is_word_constant(a) && WordNumber_is_zero(expr_word_number(a))) {
        return a;
    }
    if (expr_is_word_constant(b) && WordNumber_is_zero(expr_word_number(b))) {
        return b;
    }
    // Only the integer 1 is treated as neutral; a word constant 1 next to a variable still gives a
    // TIMES node.
    if (ExprMgr_is_number(self, b, 1)) {
        return a;
    }
    if (ExprMgr_is_number(self, a, 1)) {
        return b;
    }
    return expr_find(self, TIMES, a, b);
}

Expr_ptr ExprMgr_divide(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (expr_is_number(a) && expr_is_number(b)) {
        if (node_get_int(b) == 0) {
            ErrorMgr_error_div_by_zero(self->errors, b);
        }
        return folded_int(self, ExprIntOp::DIVIDE, a, b);
    }
    if (expr_same_word_kind(a, b)) {
        // The word divisions require a divisor other than zero, so the error has to be raised
        // before the fold.
        if (WordNumber_is_zero(expr_word_number(b))) {
            ErrorMgr_error_div_by_zero(self->errors, b);
        }
        // The same bits divide differently by kind, so the node type picks the operation: in 4
        // bits, 9 / 2 is 4 unsigned, while signed it is -7 / 2 = -3.
        return fold_words(self, a, b,
                          node_get_type(a) == NUMBER_UNSIGNED_WORD ? WordNumberMgr_unsigned_divide
                                                                   : WordNumberMgr_signed_divide);
    }
    if (ExprMgr_is_number(self, b, 1)) {
        return a;
    }
    if (ExprMgr_is_number(self, a, 0)) {
        return int_node(self, 0);
    }
    return expr_find(self, DIVIDE, a, b);
}

Expr_ptr ExprMgr_mod(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (expr_is_number(a) && expr_is_number(b)) {
        if (node_get_int(b) == 0) {
            ErrorMgr_error_div_by_zero(self->errors, b);
        }
        return folded_int(self, ExprIntOp::MOD, a, b);
    }
    if (expr_same_word_kind(a, b)) {
        if (WordNumber_is_zero(expr_word_number(b))) {
            ErrorMgr_error_div_by_zero(self->errors, b);
        }
        // As with division, the kind decides: in 4 bits, 9 mod 2 is 1 unsigned, while signed it is
        // -7 mod 2 = -1, stored as 15.
        return fold_words(self, a, b,
                          node_get_type(a) == NUMBER_UNSIGNED_WORD ? WordNumberMgr_unsigned_mod
                                                                   : WordNumberMgr_signed_mod);
    }
    return expr_find(self, MOD, a, b);
}

// Sets.

Expr_ptr ExprMgr_union(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    // Null is the empty set, so the other operand is the union.
    if (a == nullptr) {
        return b;
    }
    if (b == nullptr || a == b) {
        return a;
    }
    Expr_ptr united = expr_find(self, UNION, a, b);
    // The operands may themselves be unions, so their members are collected to count the distinct
    // ones. If only one is left, it replaces the union node.
    Set_t members = Set_MakeFromUnion(self->nodes, united);
    if (Set_GiveCardinality(members) == 1) {
        // The member has to be read before the set is released.
        united = (Expr_ptr)Set_GetMember(members, Set_GetFirstIter(members));
    }
    Set_ReleaseSet(members);
    return united;
}

Expr_ptr ExprMgr_range(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (a == nullptr) {
        return b;
    }
    // A range with equal bounds is the single value: 3..3 becomes 3. An absent bound leaves the
    // other one.
    if (b == nullptr || a == b ||
        (expr_is_number(a) && expr_is_number(b) && node_get_int(a) == node_get_int(b))) {
        return a;
    }
    return expr_find(self, TWODOTS, a, b);
}

Expr_ptr ExprMgr_setin(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                       SymbTable_ptr symb_table) {
    Set_t members_a = Set_MakeFromUnion(self->nodes, a);
    Set_t members_b = Set_MakeFromUnion(self->nodes, b);
    Expr_ptr result = nullptr;
    // If each member of a is also a member of b, the inclusion holds whatever values the variables
    // take.
    if (Set_Contains(members_b, members_a)) {
        // A missing member disproves the inclusion only when all members on both sides are
        // constants. With a = {x} and b = {1, 2}, the variable x could still be 1, so the SETIN
        // node is kept.
        result = self->expr_true;
    } else if (symb_table != nullptr && all_members_constant(symb_table, members_a) &&
               all_members_constant(symb_table, members_b)) {
        result = self->expr_false;
    } else {
        result = expr_find(self, SETIN, a, b);
    }
    // All three outcomes meet here, so both sets are released exactly once.
    Set_ReleaseSet(members_a);
    Set_ReleaseSet(members_b);
    return result;
}

// Generic rebuild.

// Whether a connective joins word operands that are not both constants: bitwise, so the
// Boolean rules (a | !a is TRUE, a -> a is TRUE) do not hold.
static bool is_bitwise_on_variables(SymbTable_ptr symb_table, const Expr_ptr left,
                                    const Expr_ptr right) {
    // Two word constants of the same kind are let through on purpose: their constructor folds them
    // to a constant, whereas the caller would keep an operator node.
    if (symb_table == nullptr || left == nullptr || right == nullptr ||
        expr_same_word_kind(left, right)) {
        return false;
    }
    return expr_symb_is_word(symb_table, left) && expr_symb_is_word(symb_table, right);
}

Expr_ptr ExprMgr_resolve(const ExprMgr_ptr self, SymbTable_ptr symb_table, int type,
                         const Expr_ptr left, const Expr_ptr right) {
    // Must come before the switch. The constructors have no symbol table and would turn w | !w
    // into TRUE, although for a word w the value is a word of ones. The node is looked up just as
    // it stands.
    if ((type == IMPLIES || type == OR || type == XOR || type == XNOR || type == AND) &&
        is_bitwise_on_variables(symb_table, left, right)) {
        return expr_find(self, type, left, right);
    }
    switch (type) {
    case ATTIME:
        // The right child of an ATTIME node is the NUMBER with the time, so its integer is read
        // out for the constructor.
        return ExprMgr_attime(self, left, node_get_int(right), symb_table);
    case TWODOTS:
        return ExprMgr_range(self, left, right);
    case FALSE:
        // Truth constants have no operands, so left and right are ignored and the kept node is
        // returned.
        return self->expr_false;
    case TRUE:
        return self->expr_true;
    case CASE:
    case IFTHENELSE:
        // Here left is the COLON node, with the condition on its left and the value on its right,
        // and right holds the remaining branches.
        return ExprMgr_ite(self, car(left), cdr(left), right, symb_table);
    case IMPLIES:
        return ExprMgr_implies(self, left, right);
    case IFF:
        // The variant with a symbol table is used, so that x <-> x can be folded once words are
        // ruled out.
        return ExprMgr_simplify_iff(self, symb_table, left, right);
    case OR:
        return ExprMgr_or(self, left, right);
    case XOR:
        return ExprMgr_xor(self, left, right);
    case XNOR:
        return ExprMgr_xnor(self, left, right);
    case AND:
        return ExprMgr_and(self, left, right);
    case NOT:
        return ExprMgr_not(self, left);
    case EQUAL:
        return ExprMgr_equal(self, left, right, symb_table);
    case NOTEQUAL:
        return ExprMgr_notequal(self, left, right, symb_table);
    case LE:
        return ExprMgr_le(self, left, right, symb_table);
    case GE:
        return ExprMgr_ge(self, left, right, symb_table);
    case LT:
        return ExprMgr_simplify_lt(self, symb_table, left, right);
    case GT:
        return ExprMgr_simplify_gt(self, symb_table, left, right);
    case UNION:
        return ExprMgr_union(self, left, right);
    case SETIN:
        return ExprMgr_setin(self, left, right, symb_table);
    case MOD:
        return ExprMgr_mod(self, left, right);
    case PLUS:
        return ExprMgr_plus(self, left, right);
    case MINUS:
        return ExprMgr_minus(self, left, right);
    case TIMES:
        return ExprMgr_times(self, left, right);
    case DIVIDE:
        return ExprMgr_divide(self, left, right);
    case UMINUS:
        return ExprMgr_unary_minus(self, left);
    case NEXT:
        return ExprMgr_next(self, left, symb_table);
    case LSHIFT:
        return ExprMgr_word_left_shift(self, left, right);
    case RSHIFT:
        return ExprMgr_word_right_shift(self, left, right);
    case LROTATE:
        return ExprMgr_word_left_rotate(self, left, right);
    case RROTATE:
        return ExprMgr_word_right_rotate(self, left, right);
    case BIT_SELECTION:
        return ExprMgr_simplify_word_bit_select(self, symb_table, left, right);
    case CONCATENATION:
        return ExprMgr_word_concatenate(self, left, right);
    case CAST_BOOL:
        return ExprMgr_word1_to_bool(self, left);
    case CAST_WORD1:
        return ExprMgr_bool_to_word1(self, left);
    case CAST_SIGNED:
        return ExprMgr_unsigned_word_to_signed(self, left);
    case CAST_UNSIGNED:
        return ExprMgr_signed_word_to_unsigned(self, left);
    case EXTEND:
        return ExprMgr_simplify_word_extend(self, symb_table, left, right);
    case UWCONST:
    case SWCONST:
        // One constructor serves both word constant types, so the node type is passed on to tell
        // signed from unsigned.
        return ExprMgr_word_constant(self, symb_table, type, left, right);
    case WRESIZE:
        return ExprMgr_simplify_word_resize(self, symb_table, left, right);
    case WSIZEOF:
        return ExprMgr_wsizeof(self, left);
    case CAST_TOINT:
        return ExprMgr_cast_toint(self, left);
    case NFUNCTION:
        return ExprMgr_function(self, left, right);
    case FLOOR:
        return ExprMgr_simplify_floor(self, symb_table, left);
    default:
        // Types without a rule are looked up unchanged. This includes leaves such as NUMBER, whose
        // left slot holds an integer and not a node, so left must not be examined before the type
        // is known.
        return expr_find(self, type, left, right);
    }
}
