// Bit-list words: the Boolean expressions of word operations, bit by bit.

#include "core/wff/word_ops.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/wff/expr_mgr_private.h"

#include <vector>

namespace {

// Bits with index 0 the least significant.
typedef std::vector<node_ptr> Bits;

// Turns word arithmetic, comparison and division into one Boolean expression per result bit. An
// operation typically unpacks its word nodes into vectors with the least significant bit first,
// combines the bits through the environment's expression manager, and packs the vector into a word
// node again, so that manager must be in place beforehand. Subtraction, negation and comparison
// all reduce to one ripple-carry adder, and division is built from comparison and subtraction.
// Work goes on copies of the bits, which leaves the operand nodes unchanged.
ExprMgr_ptr expr_mgr(BrannocEnv_ptr env) {
    return (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
}

// Only the node type is examined, and null counts as no word; the bit list is not compared with
// the stored width.
bool is_word(node_ptr word) {
    if (word == nullptr) {
        return false;
    }
    int type = node_get_type(word);
    return type == UNSIGNED_WORD || type == SIGNED_WORD;
}

void check_word(node_ptr word) {
    if (!is_word(word)) {
        error_unreachable_code();
    }
}

// The types are tested first because the width is read from the right child, which means a width
// only in a word node. A signed and an unsigned word may be mixed.
void check_words(node_ptr a, node_ptr b) {
    check_word(a);
    check_word(b);
    if (node_word_get_width(a) != node_word_get_width(b)) {
        error_unreachable_code();
    }
}

// The length of the list, not the stored width, sets the size of the vector. The word 100 comes
// out with TRUE at index 2.
Bits to_bits(node_ptr word) {
    Bits bits;
    for (node_ptr cell = car(word); cell != nullptr; cell = cdr(cell)) {
        bits.push_back(car(cell));
    }
    // The list is most significant first.
    return Bits(bits.rbegin(), bits.rend());
}

// Putting each bit in front while going up from index 0 leaves the most significant one at the
// head: b0, then b1 b0. The width is taken from the vector, so list and number agree. The node is
// UNSIGNED_WORD even for signed operands; signedness lies in the operation chosen, not in the
// word.
node_ptr from_bits(const Bits& bits, ExprMgr_ptr mgr) {
    node_ptr list = nullptr;
    for (node_ptr bit : bits) {
        list = expr_find(mgr, CONS, bit, list);
    }
    return expr_find(mgr, UNSIGNED_WORD, list, ExprMgr_number(mgr, (int)bits.size()));
}

node_ptr word_of(const Bits& bits, BrannocEnv_ptr env) {
    return from_bits(bits, expr_mgr(env));
}

node_ptr ite(ExprMgr_ptr mgr, node_ptr c, node_ptr t, node_ptr e) {
    return ExprMgr_ite(mgr, c, t, e, nullptr);
}

} // namespace

// The same expression fills each position, so FALSE with width 4 gives the zero word 0000.
node_ptr node_word_create(node_ptr bit, int width, BrannocEnv_ptr env) {
    return word_of(Bits((size_t)width, bit), env);
}

// The list is used as it stands: it must already be most significant first and hold width
// elements, as neither is checked.
node_ptr node_word_create_from_list(node_ptr list, int width, BrannocEnv_ptr env) {
    ExprMgr_ptr mgr = expr_mgr(env);
    return expr_find(mgr, UNSIGNED_WORD, list, ExprMgr_number(mgr, width));
}

node_ptr node_word_create_from_wordnumber(WordNumber_ptr number, BrannocEnv_ptr env) {
    ExprMgr_ptr mgr = expr_mgr(env);
    Bits bits;
    for (int i = 0; i < WordNumber_get_width(number); ++i) {
        bits.push_back(WordNumber_get_bit(number, i) ? ExprMgr_true(mgr) : ExprMgr_false(mgr));
    }
    return from_bits(bits, mgr);
}

node_ptr node_word_create_from_integer(WordNumberValue value, int width, BrannocEnv_ptr env) {
    WordNumberMgr_ptr words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
    return node_word_create_from_wordnumber(
        WordNumberMgr_integer_to_word_number(words, value, width), env);
}

// The array's order is already that of Bits, so no reversal is needed; the array itself is only
// read.
node_ptr node_word_create_from_array(array_t* bits, BrannocEnv_ptr env) {
    Bits copy;
    for (int i = 0; i < array_n(bits); ++i) {
        copy.push_back(array_fetch(node_ptr, bits, i));
    }
    return word_of(copy, env);
}

array_t* node_word_to_array(node_ptr word) {
    check_word(word);
    Bits bits = to_bits(word);
    array_t* array = array_alloc(node_ptr, (int)bits.size());
    for (node_ptr bit : bits) {
        array_insert_last(node_ptr, array, bit);
    }
    return array;
}

// The argument's type is not tested here, so callers must pass a word node.
int node_word_get_width(node_ptr word) {
    return node_get_int(cdr(word));
}

node_ptr node_word_apply_unary(node_ptr word, int op, BrannocEnv_ptr env) {
    check_word(word);
    ExprMgr_ptr mgr = expr_mgr(env);
    Bits bits = to_bits(word);
    for (node_ptr& bit : bits) {
        bit = op == NOT ? ExprMgr_not(mgr, bit) : expr_find(mgr, op, bit, nullptr);
    }
    return from_bits(bits, mgr);
}

// The time goes onto each bit rather than around the word, so the result is still a bit list that
// the other operations accept.
node_ptr node_word_apply_attime(node_ptr word, int time, BrannocEnv_ptr env) {
    check_word(word);
    ExprMgr_ptr mgr = expr_mgr(env);
    Bits bits = to_bits(word);
    for (node_ptr& bit : bits) {
        bit = ExprMgr_attime(mgr, bit, time, nullptr);
    }
    return from_bits(bits, mgr);
}

// x is a private copy, so it can be overwritten in place; result bit i depends only on bit i of
// each operand.
node_ptr node_word_apply_binary(node_ptr a, node_ptr b, int op, BrannocEnv_ptr env) {
    check_words(a, b);
    ExprMgr_ptr mgr = expr_mgr(env);
    Bits x = to_bits(a);
    Bits y = to_bits(b);
    for (size_t i = 0; i < x.size(); ++i) {
        switch (op) {
        case IMPLIES:
            x[i] = ExprMgr_implies(mgr, x[i], y[i]);
            break;
        case IFF:
            x[i] = ExprMgr_iff(mgr, x[i], y[i]);
            break;
        case OR:
            x[i] = ExprMgr_or(mgr, x[i], y[i]);
            break;
        case XOR:
            x[i] = ExprMgr_xor(mgr, x[i], y[i]);
            break;
        case XNOR:
            x[i] = ExprMgr_xnor(mgr, x[i], y[i]);
            break;
        case AND:
            x[i] = ExprMgr_and(mgr, x[i], y[i]);
            break;
        default:
            x[i] = expr_find(mgr, op, x[i], y[i]);
            break;
        }
    }
    return from_bits(x, mgr);
}

// TRUE is neutral for and, so it is the starting value and also the result for an empty list.
node_ptr node_word_make_conjuction(node_ptr word, BrannocEnv_ptr env) {
    ExprMgr_ptr mgr = expr_mgr(env);
    node_ptr result = ExprMgr_true(mgr);
    for (node_ptr cell = car(word); cell != nullptr; cell = cdr(cell)) {
        result = ExprMgr_and(mgr, car(cell), result);
    }
    return result;
}

// FALSE is neutral for or, so a word with no bits gives FALSE.
node_ptr node_word_make_disjunction(node_ptr word, BrannocEnv_ptr env) {
    ExprMgr_ptr mgr = expr_mgr(env);
    node_ptr result = ExprMgr_false(mgr);
    for (node_ptr cell = car(word); cell != nullptr; cell = cdr(cell)) {
        result = ExprMgr_or(mgr, car(cell), result);
    }
    return result;
}

// The list must hold at least one bit. The signed operations use this bit as the sign.
node_ptr node_word_cast_bool(node_ptr word) {
    return car(car(word));
}

node_ptr node_word_not(node_ptr a, BrannocEnv_ptr env) {
    return node_word_apply_unary(a, NOT, env);
}

node_ptr node_word_and(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_apply_binary(a, b, AND, env);
}

node_ptr node_word_or(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_apply_binary(a, b, OR, env);
}

node_ptr node_word_xor(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_apply_binary(a, b, XOR, env);
}

node_ptr node_word_xnor(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_apply_binary(a, b, XNOR, env);
}

node_ptr node_word_implies(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_apply_binary(a, b, IMPLIES, env);
}

node_ptr node_word_iff(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_apply_binary(a, b, IFF, env);
}

// Equal words agree in each bit: 10 and 11 give the iff word 10, whose conjunction is FALSE.
node_ptr node_word_equal(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_make_conjuction(node_word_iff(a, b, env), env);
}

// One differing bit is enough: 10 and 11 give the xor word 01, whose disjunction is TRUE.
node_ptr node_word_notequal(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_make_disjunction(node_word_xor(a, b, env), env);
}

// The widths may differ. b goes into the vector first because it forms the low end: 10 and 011
// give 10011.
node_ptr node_word_concat(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    check_word(a);
    check_word(b);
    Bits bits = to_bits(b);
    Bits high = to_bits(a);
    bits.insert(bits.end(), high.begin(), high.end());
    return word_of(bits, env);
}

node_ptr node_word_selection(node_ptr word, node_ptr range, BrannocEnv_ptr env) {
    ExprMgr_ptr mgr = expr_mgr(env);
    int high = node_get_int(car(range));
    int low = node_get_int(cdr(range));
    int type = node_get_type(word);
    // Word constants are not bit lists, so they have to be handled before check_word, which would
    // end the process on them.
    if (type == NUMBER_UNSIGNED_WORD || type == NUMBER_SIGNED_WORD) {
        return expr_word_node(
            mgr, NUMBER_UNSIGNED_WORD,
            WordNumberMgr_bit_select(mgr->words, expr_word_number(word), high, low));
    }
    check_word(word);
    if (high < low || low < 0 || high >= node_word_get_width(word)) {
        error_unreachable_code();
    }
    Bits bits = to_bits(word);
    // The end of an iterator range is exclusive, hence the + 1: high 2 and low 1 take bits 1 and
    // 2, giving high - low + 1 = 2 bits.
    return from_bits(Bits(bits.begin() + low, bits.begin() + high + 1), mgr);
}

// Adding at the end of the vector puts the copies in front of the word. Extending 101 by 2 gives
// 11101 when signed and 00101 when unsigned; the signed case needs a bit to copy.
node_ptr node_word_extend(node_ptr word, node_ptr count, bool is_signed, BrannocEnv_ptr env) {
    check_word(word);
    ExprMgr_ptr mgr = expr_mgr(env);
    Bits bits = to_bits(word);
    node_ptr fill = is_signed ? bits.back() : ExprMgr_false(mgr);
    bits.insert(bits.end(), (size_t)node_get_int(count), fill);
    return from_bits(bits, mgr);
}

namespace {

// x sets the length of the sum, and y must have as many bits. For 11 + 01 with carry FALSE, bit 0
// gives sum 0 and carry 1, then bit 1 gives sum 0 and carry 1: the sum is 00 and the carry out 1.
Bits add_bits(ExprMgr_ptr mgr, const Bits& x, const Bits& y, node_ptr carry, node_ptr* carry_out) {
    Bits sum(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        node_ptr half = ExprMgr_xor(mgr, x[i], y[i]);
        sum[i] = ExprMgr_xor(mgr, half, carry);
        // This must follow the sum, which still needs the incoming carry. half can stand in for
        // "either bit set", as the case of both being set is covered by the first and.
        carry = ExprMgr_or(mgr, ExprMgr_and(mgr, x[i], y[i]), ExprMgr_and(mgr, half, carry));
    }
    if (carry_out != nullptr) {
        *carry_out = carry;
    }
    return sum;
}

Bits not_bits(ExprMgr_ptr mgr, Bits bits) {
    for (node_ptr& bit : bits) {
        bit = ExprMgr_not(mgr, bit);
    }
    return bits;
}

// Two's complement negation: invert, then add 1 through the carry in. 010 becomes 101 + 1 = 110,
// while the most negative value 100 becomes itself.
Bits negate_bits(ExprMgr_ptr mgr, const Bits& bits) {
    return add_bits(mgr, not_bits(mgr, bits), Bits(bits.size(), ExprMgr_false(mgr)),
                    ExprMgr_true(mgr), nullptr);
}

// The carry out of not(a) + b + carry_in: a < b with carry_in FALSE, a <= b with TRUE.
node_ptr unsigned_compare(node_ptr a, node_ptr b, bool or_equal, BrannocEnv_ptr env) {
    check_words(a, b);
    ExprMgr_ptr mgr = expr_mgr(env);
    node_ptr carry = nullptr;
    // With n bits, not(a) is 2^n - 1 - a, so the sum reaches 2^n exactly when b > a, or when b >=
    // a with the extra 1. For a = 1, b = 2 and n = 2, 2 + 2 = 4 carries out. Only the carry
    // matters; the sum bits are dropped.
    add_bits(mgr, not_bits(mgr, to_bits(a)), to_bits(b),
             or_equal ? ExprMgr_true(mgr) : ExprMgr_false(mgr), &carry);
    return carry;
}

// With equal signs, two's complement values order just as unsigned ones do. With different signs,
// a is smaller exactly when a is the negative one: 11 (-1) against 01 (1) gives TRUE through the
// second term.
node_ptr signed_compare(node_ptr a, node_ptr b, bool or_equal, BrannocEnv_ptr env) {
    check_words(a, b);
    ExprMgr_ptr mgr = expr_mgr(env);
    node_ptr sign_a = node_word_cast_bool(a);
    node_ptr sign_b = node_word_cast_bool(b);
    node_ptr same_sign = ExprMgr_iff(mgr, sign_a, sign_b);
    return ExprMgr_or(mgr, ExprMgr_and(mgr, same_sign, unsigned_compare(a, b, or_equal, env)),
                      ExprMgr_and(mgr, sign_a, ExprMgr_not(mgr, sign_b)));
}

// Restoring division of unsigned bits; both results are ite(b != 0, ., "Division by zero").
void divide_bits(ExprMgr_ptr mgr, BrannocEnv_ptr env, const Bits& a, const Bits& b, Bits* quotient,
                 Bits* remainder) {
    size_t n = a.size();
    Bits partial(n, ExprMgr_false(mgr));
    Bits q(n);
    node_ptr divisor = from_bits(b, mgr);
    // Long division from the top bit: shift the partial remainder left, bring in the next bit of
    // a, and subtract b if it fits. For 110 / 010 the partial values are 1, 3 and 2, so q is 011
    // and the remainder 0. The shift loses nothing, because before the last step the partial
    // remainder has at most n - 1 significant bits.
    for (size_t step = n; step-- > 0;) {
        // Going down reads each bit before it is overwritten; going up would spread bit 0 over the
        // whole vector.
        for (size_t j = n - 1; j >= 1; --j) {
            partial[j] = partial[j - 1];
        }
        partial[0] = a[step];
        node_ptr p = from_bits(partial, mgr);
        node_ptr fits = node_word_unsigned_greater_equal(p, divisor, env);
        Bits difference = to_bits(node_word_minus(p, divisor, env));
        q[step] = fits;
        // fits is an expression, not a known truth value, so both outcomes are built and each bit
        // chooses between them.
        for (size_t j = 0; j < n; ++j) {
            partial[j] = ite(mgr, fits, difference[j], partial[j]);
        }
    }
    node_ptr nonzero = ExprMgr_false(mgr);
    for (node_ptr bit : b) {
        nonzero = ExprMgr_or(mgr, bit, nonzero);
    }
    // The failure carries the line of the node now being handled, or 0 when there is none.
    node_ptr current = ErrorMgr_get_the_node(mgr->errors);
    node_ptr failure = ErrorMgr_failure_make(mgr->errors, "Division by zero", FAILURE_DIV_BY_ZERO,
                                             current != nullptr ? node_get_lineno(current) : 0);
    // The zero test is applied after the loop, which keeps the failure node out of the comparisons
    // and subtractions of the steps.
    for (size_t i = 0; i < n; ++i) {
        q[i] = ite(mgr, nonzero, q[i], failure);
        partial[i] = ite(mgr, nonzero, partial[i], failure);
    }
    *quotient = q;
    *remainder = partial;
}

// Bit i is ite(sign, bit i of -x, bit i of x).
Bits absolute_bits(ExprMgr_ptr mgr, node_ptr sign, const Bits& x) {
    // The most negative value stays as it is, yet read as unsigned it is the right magnitude: 100
    // is 4. As sign can be any condition, signed division also uses this function to put a sign
    // back on its results.
    Bits negated = negate_bits(mgr, x);
    Bits result(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        result[i] = ite(mgr, sign, negated[i], x[i]);
    }
    return result;
}

} // namespace

node_ptr node_word_adder(node_ptr a, node_ptr b, node_ptr carry_in, node_ptr* carry_out,
                         BrannocEnv_ptr env) {
    check_words(a, b);
    ExprMgr_ptr mgr = expr_mgr(env);
    return from_bits(add_bits(mgr, to_bits(a), to_bits(b), carry_in, carry_out), mgr);
}

// The last carry is dropped, so the sum wraps at the width: 1111 + 0001 gives 0000.
node_ptr node_word_plus(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_adder(a, b, ExprMgr_false(expr_mgr(env)), nullptr, env);
}

// Computes a + not(b) + 1, with the 1 as carry in: 0101 - 0011 is 0101 + 1100 + 1, which is 0010
// in four bits.
node_ptr node_word_minus(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_adder(a, node_word_not(b, env), ExprMgr_true(expr_mgr(env)), nullptr, env);
}

// The word form of negate_bits: not(a) + 0 + 1. Zero stays zero, as the carry runs out of the top.
node_ptr node_word_uminus(node_ptr a, BrannocEnv_ptr env) {
    ExprMgr_ptr mgr = expr_mgr(env);
    node_ptr zero = node_word_create(ExprMgr_false(mgr), node_word_get_width(a), env);
    return node_word_adder(node_word_not(a, env), zero, ExprMgr_true(mgr), nullptr, env);
}

node_ptr node_word_unsigned_less(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return unsigned_compare(a, b, false, env);
}

node_ptr node_word_unsigned_less_equal(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return unsigned_compare(a, b, true, env);
}

// a > b is b < a, so swapping the operands is all that is needed; the other greater-than
// comparisons do the same.
node_ptr node_word_unsigned_greater(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return unsigned_compare(b, a, false, env);
}

// Division asks this at each step whether the divisor fits into the partial remainder.
node_ptr node_word_unsigned_greater_equal(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return unsigned_compare(b, a, true, env);
}

node_ptr node_word_signed_less(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return signed_compare(a, b, false, env);
}

node_ptr node_word_signed_less_equal(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return signed_compare(a, b, true, env);
}

node_ptr node_word_signed_greater(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return signed_compare(b, a, false, env);
}

node_ptr node_word_signed_greater_equal(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return signed_compare(b, a, true, env);
}

// Shift-and-add multiplication. The kept low bits are the same for signed and unsigned operands,
// so one function serves both.
node_ptr node_word_times(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    check_words(a, b);
    ExprMgr_ptr mgr = expr_mgr(env);
    Bits x = to_bits(a);
    Bits y = to_bits(b);
    size_t n = x.size();
    Bits product(n);
    for (size_t i = 0; i < n; ++i) {
        product[i] = ExprMgr_and(mgr, x[0], y[i]);
    }
    // Adds y shifted left by k where bit k of x is set, with a fresh carry for each row. The bound
    // l + k < n drops what lies beyond the width: 11 * 11 starts as 11, then row 1 turns bit 1
    // into 0, leaving 01, which is 9 modulo 4.
    for (size_t k = 1; k < n; ++k) {
        node_ptr carry = ExprMgr_false(mgr);
        for (size_t l = 0; l + k < n; ++l) {
            node_ptr partial = ExprMgr_and(mgr, x[k], y[l]);
            // The old bit is kept in r because the carry still needs it after product[k + l] has
            // been replaced.
            node_ptr r = product[k + l];
            node_ptr half = ExprMgr_xor(mgr, r, partial);
            product[k + l] = ExprMgr_xor(mgr, half, carry);
            carry = ExprMgr_or(mgr, ExprMgr_and(mgr, r, partial), ExprMgr_and(mgr, half, carry));
        }
    }
    return from_bits(product, mgr);
}

// One division yields both results, so a caller that needs quotient and remainder should ask for
// them together.
node_ptr node_word_unsigned_divide_reminder(node_ptr a, node_ptr b, node_ptr* remainder,
                                            BrannocEnv_ptr env) {
    check_words(a, b);
    ExprMgr_ptr mgr = expr_mgr(env);
    Bits quotient;
    Bits rest;
    divide_bits(mgr, env, to_bits(a), to_bits(b), &quotient, &rest);
    if (remainder != nullptr) {
        *remainder = from_bits(rest, mgr);
    }
    return from_bits(quotient, mgr);
}

node_ptr node_word_unsigned_divide(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_unsigned_divide_reminder(a, b, nullptr, env);
}

// The quotient is built as well and then ignored.
node_ptr node_word_unsigned_mod(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    node_ptr remainder = nullptr;
    node_word_unsigned_divide_reminder(a, b, &remainder, env);
    return remainder;
}

// Divides the magnitudes and restores the signs afterwards. For 1001 / 0010 (-7 / 2) the
// magnitudes 7 and 2 give 3 and 1; the quotient becomes 1101 (-3) and the remainder 1111 (-1).
node_ptr node_word_signed_divide_reminder_simple(node_ptr a, node_ptr b, node_ptr* remainder,
                                                 BrannocEnv_ptr env) {
    check_words(a, b);
    ExprMgr_ptr mgr = expr_mgr(env);
    node_ptr sign_a = node_word_cast_bool(a);
    node_ptr sign_b = node_word_cast_bool(b);
    Bits quotient;
    Bits rest;
    divide_bits(mgr, env, absolute_bits(mgr, sign_a, to_bits(a)),
                absolute_bits(mgr, sign_b, to_bits(b)), &quotient, &rest);
    // The quotient is negated when the signs differ. The most negative value divided by -1 wraps:
    // 1000 / 1111 gives magnitude 1000 with equal signs, so the result is again 1000.
    Bits signed_quotient = absolute_bits(mgr, ExprMgr_xor(mgr, sign_a, sign_b), quotient);
    if (remainder != nullptr) {
        *remainder = from_bits(absolute_bits(mgr, sign_a, rest), mgr);
    }
    return from_bits(signed_quotient, mgr);
}

node_ptr node_word_signed_divide(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    return node_word_signed_divide_reminder_simple(a, b, nullptr, env);
}

// The result follows the sign of a, not of b: -7 mod 2 is -1, and 7 mod -2 is 1.
node_ptr node_word_signed_mod(node_ptr a, node_ptr b, BrannocEnv_ptr env) {
    node_ptr remainder = nullptr;
    node_word_signed_divide_reminder_simple(a, b, &remainder, env);
    return remainder;
}
