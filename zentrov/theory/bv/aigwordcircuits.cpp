// The circuits of the AIG word clausifier: Boolean and bitwise operators,
// adders, comparators, multipliers, dividers, shifters and wiring.
#include "zentrov/theory/bv/aigwordclausifier.h"

#include "zentrov/utils/bvnumber.h"

#include <utility>

namespace zent {
namespace bv {

// ---- Boolean and bitwise hooks ------------------------------------------------------

void AigWordClausifier::bool_not(const Term* t) {
    // A Boolean term is held as a word with a single edge, so the Boolean hooks can use the same
    // cache and the same gates as the bit-vector hooks.
    WordPtr w = new_word(1);
    (*w)[0] = gate_not(child_word(t, 0)[0]);
    add_to_cache(t, std::move(w));
}

void AigWordClausifier::bool_and(const Term* t) {
    // Only children 0 and 1 are read, so the term has to be a binary conjunction; the same holds
    // for bool_or and bool_iff.
    WordPtr w = new_word(1);
    (*w)[0] = gate_and(child_word(t, 0)[0], child_word(t, 1)[0]);
    add_to_cache(t, std::move(w));
}

void AigWordClausifier::bool_or(const Term* t) {
    WordPtr w = new_word(1);
    (*w)[0] = gate_or(child_word(t, 0)[0], child_word(t, 1)[0]);
    add_to_cache(t, std::move(w));
}

void AigWordClausifier::bool_iff(const Term* t) {
    WordPtr w = new_word(1);
    (*w)[0] = gate_iff(child_word(t, 0)[0], child_word(t, 1)[0]);
    add_to_cache(t, std::move(w));
}

void AigWordClausifier::word_not(const Term* t) {
    trace("word_not ", t);
    // Edge i of a word is bit i, with the least significant bit at index 0. Every circuit below
    // relies on this order.
    const Word& a = child_word(t, 0);
    WordPtr w = new_word(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        (*w)[i] = gate_not(a[i]);
    }
    add_to_cache(t, std::move(w));
}

void AigWordClausifier::word_and(const Term* t) {
    trace("word_and B..", t);
    add_to_cache(t, bitwise(t, &AigWordClausifier::gate_and));
}

void AigWordClausifier::word_or(const Term* t) {
    trace("word_or ", t);
    add_to_cache(t, bitwise(t, &AigWordClausifier::gate_or));
}

void AigWordClausifier::word_xor(const Term* t) {
    trace("word_xor ", t);
    add_to_cache(t, bitwise(t, &AigWordClausifier::gate_xor));
}

// Applies one two-input gate position by position. The gate arrives as a member pointer, so AND,
// OR and XOR share this loop. The width is taken from the first operand, and the second must be at
// least as wide.
AigWordClausifier::WordPtr AigWordClausifier::bitwise(const Term* t, GateFn gate) {
    const Word& a = child_word(t, 0);
    const Word& b = child_word(t, 1);
    WordPtr w = new_word(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        (*w)[i] = (this->*gate)(a[i], b[i]);
    }
    return w;
}

// ---- Adders -----------------------------------------------------------------------

void AigWordClausifier::full_adder(edge& sum, edge& carry, edge a, edge b, edge c) {
    if (log_on(3)) {
        log(3) << "full adder " << endlog;
    }
    // x is used for both outputs: the sum is x xor c, and a carry arises either from a and b
    // together or from x and c together.
    const edge x = gate_xor(a, b);
    const edge p = gate_and(x, c);
    const edge q = gate_and(a, b);
    // This is q or p, written with AND and NOT. The carry is stored before the sum is computed,
    // which is harmless because c is passed by value: word_add hands in the same variable as carry
    // and as c.
    carry = gate_not(gate_and(gate_not(q), gate_not(p)));
    sum = gate_xor(x, c);
}

// Ripple-carry addition, where the carry out of each position feeds the next one up. The last
// carry is dropped, so the result is the sum modulo 2^n. With 4 bits, 1100 + 0101 gives 0001.
AigWordClausifier::WordPtr AigWordClausifier::word_add(const Word& a, const Word& b) {
    if (log_on(3)) {
        log(3) << "word_add " << endlog;
    }
    WordPtr sum = new_word(a.size());
    edge carry = aig_.aig_false();
    for (std::size_t i = 0; i < a.size(); ++i) {
        full_adder((*sum)[i], carry, a[i], b[i], carry);
    }
    if (log_on(4)) {
        log(4) << outedges{a} << " + " << outedges{b} << " = " << outedges{*sum} << endlog;
    }
    return sum;
}

// Two's complement negation, built as the inverted word plus one. With 4 bits, 0101 becomes 1010
// and then 1011, which is -5. Zero maps to itself, since 1111 + 1 wraps to 0000, and so does the
// most negative value, since 1000 becomes 0111 and then 1000.
AigWordClausifier::WordPtr AigWordClausifier::word_neg(const Word& a) {
    if (log_on(3)) {
        log(3) << "word_neg " << endlog;
    }
    WordPtr flipped = new_word(a.size());
    WordPtr one = new_word(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        (*flipped)[i] = gate_not(a[i]);
        (*one)[i] = i == 0 ? aig_.aig_true() : aig_.aig_false();
    }
    return word_add(*flipped, *one);
}

// Unlike the hook of the same name, this overload writes into a word supplied by the caller, which
// must already be at least as wide as a. The divider uses it to refill one buffer at every stage.
void AigWordClausifier::word_and(Word& dst, const Word& a, const Word& b) {
    if (log_on(3)) {
        log(3) << "word_and " << endlog;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        dst[i] = gate_and(a[i], b[i]);
    }
    if (log_on(4)) {
        log(4) << outedges{a} << " & " << outedges{b} << " = " << outedges{dst} << endlog;
    }
}

void AigWordClausifier::word_neg(const Term* t) {
    trace("word_neg B..", t);
    add_to_cache(t, word_neg(child_word(t, 0)));
}

// A sum that spells out x * y as shift-and-add over y's bits is the product of the two: it shares
// its multiplier with (bvmul x y) and (bvmul y x).
void AigWordClausifier::word_add(const Term* t) {
    trace("word_add B..", t);
    const Term* x = nullptr;
    const Term* y = nullptr;
    // x and y come from the matched pattern and not from child_word, so each is looked up first.
    // If the pattern does not match or either factor has no word yet, the plain adder below is
    // built instead.
    if (shift_add_product(*term_manager_, t, x, y) && lookup(x) && lookup(y)) {
        WordPtr out = new_word(bv_width(t));
        *out = product(*lookup(x), *lookup(y));
        add_to_cache(t, std::move(out));
        return;
    }
    add_to_cache(t, word_add(child_word(t, 0), child_word(t, 1)));
}

void AigWordClausifier::word_sub(const Term* t) {
    trace("word_sub ", t);
    // Subtraction is a + (-b) modulo 2^n. With 4 bits, 3 - 5 becomes 0011 + 1011 = 1110, which is
    // 14 unsigned or -2 signed.
    WordPtr nb = word_neg(child_word(t, 1));
    add_to_cache(t, word_add(child_word(t, 0), *nb));
}

// ---- Comparators: from edge 0 up, so the highest differing bit decides --------------

AigWordClausifier::WordPtr AigWordClausifier::word_equal(const Word& a, const Word& b) {
    // Starts from true so that each position can only turn the result false.
    edge r = aig_.aig_true();
    for (std::size_t i = 0; i < a.size(); ++i) {
        r = gate_and(r, gate_iff(a[i], b[i]));
    }
    WordPtr w = new_word(1);
    (*w)[0] = r;
    return w;
}

AigWordClausifier::WordPtr AigWordClausifier::word_ult(const Word& a, const Word& b) {
    if (log_on(3)) {
        log(3) << "wordt ult " << endlog;
    }
    if (log_on(4)) {
        log(4) << outedges{a} << " < " << outedges{b} << endlog;
    }
    edge r = aig_.aig_false();
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Where the bits agree, the verdict of the lower bits stands; where they differ, a is
        // smaller exactly when b has the 1. For a = 01 and b = 10, bit 0 gives false, then bit 1
        // differs with b[1] = 1 and overrides it with true.
        r = gate_ite(gate_iff(a[i], b[i]), r, b[i]);
    }
    WordPtr w = new_word(1);
    (*w)[0] = r;
    return w;
}

AigWordClausifier::WordPtr AigWordClausifier::word_ule(const Word& a, const Word& b) {
    if (log_on(3)) {
        log(3) << "word_ule " << endlog;
    }
    if (log_on(4)) {
        log(4) << outedges{a} << " <=u " << outedges{b} << endlog;
    }
    // The starting value is the only difference from word_ult: it is the answer when no position
    // differs, so equal words yield true here and false there.
    edge r = aig_.aig_true();
    for (std::size_t i = 0; i < a.size(); ++i) {
        r = gate_ite(gate_iff(a[i], b[i]), r, b[i]);
    }
    WordPtr w = new_word(1);
    (*w)[0] = r;
    return w;
}

void AigWordClausifier::word_equal(const Term* t) {
    trace("word equal B..", t);
    add_to_cache(t, word_equal(child_word(t, 0), child_word(t, 1)));
}

void AigWordClausifier::word_ult(const Term* t) {
    trace("word ult ", t);
    add_to_cache(t, word_ult(child_word(t, 0), child_word(t, 1)));
}

void AigWordClausifier::word_ule(const Term* t) {
    trace("word_ule B..", t);
    if (log_on(4)) {
        log(4) << t << endlog;
    }
    add_to_cache(t, word_ule(child_word(t, 0), child_word(t, 1)));
}

void AigWordClausifier::word_slt(const Term* t) {
    trace("word_slt ", t);
    signed_order(t, false);
}

void AigWordClausifier::word_sle(const Term* t) {
    trace("word_sle ", t);
    signed_order(t, true);
}

// Equal signs: the unsigned order; different signs: a is smaller exactly when
// it is negative.
void AigWordClausifier::signed_order(const Term* t, bool or_equal) {
    const Word& a = child_word(t, 0);
    const Word& b = child_word(t, 1);
    if (!or_equal && log_on(4)) {
        log(4) << t << outedges{a} << " <s " << outedges{b} << endlog;
    }
    // The last edge is the sign bit, so both words need at least one edge.
    const edge sa = a.back();
    const edge sb = b.back();
    // The unsigned comparison is also right for two negative numbers, because two's complement
    // keeps their order: 1110 (-2) is below 1111 (-1). For -1 and 1 the signs differ, and the
    // result is sa, which is true.
    WordPtr u = or_equal ? word_ule(a, b) : word_ult(a, b);
    (*u)[0] = gate_ite(gate_iff(sa, sb), (*u)[0], sa);
    add_to_cache(t, std::move(u));
}

// ---- Multipliers ------------------------------------------------------------------

void AigWordClausifier::word_mul(const Term* t) {
    trace("word_mul ", t);
    // Only child 0 is tested for being a number. A product whose constant is child 1 goes through
    // the generic multiplier.
    if (term_manager_->is_number(t->get_child(0)->get_symbol(), nullptr)) {
        word_mul_by_constant(t);
    } else {
        word_mul_generic(t);
    }
}

// One adder per set bit of the constant above bit 0, in increasing order.
void AigWordClausifier::word_mul_by_constant(const Term* t) {
    trace("word mul by c ", t);
    QNumber v;
    term_manager_->is_number(t->get_child(0)->get_symbol(), &v);
    const Word& x = child_word(t, 1);
    const std::size_t n = child_word(t, 0).size();
    WordPtr acc = new_word(n);
    for (edge& e : *acc) {
        e = aig_.aig_false();
    }
    // Bit 0 needs no adder, as x itself is the first partial sum. If the bit is clear, the sum
    // starts at zero, which also covers a constant of 0.
    if (BVNumber::test_bit(v, 0)) {
        *acc = x;
    }
    WordPtr shifted = new_word(n);
    // Stopping at n ignores constant bits that could not affect an n-bit result. For the constant
    // 5 with n = 4, the sum starts as x and k = 2 adds x shifted by two: for x = 0011, 0011 + 1100
    // = 1111, so 5 * 3 = 15.
    for (std::size_t k = 1; k < n; ++k) {
        if (!BVNumber::test_bit(v, k)) {
            continue;
        }
        // All n positions are rewritten, so nothing from an earlier k remains in the reused
        // buffer.
        for (std::size_t i = 0; i < n; ++i) {
            (*shifted)[i] = i < k ? aig_.aig_false() : x[i - k];
        }
        acc = word_add(*acc, *shifted);
    }
    add_to_cache(t, std::move(acc));
}

void AigWordClausifier::word_mul_generic(const Term* t) {
    trace("word mul generic ", t);
    WordPtr out = new_word(bv_width(t));
    *out = product(child_word(t, 0), child_word(t, 1));
    add_to_cache(t, std::move(out));
}

// Shift-and-add: n - 1 ripple-carry adders, the product cut to n bits.
const AigWordClausifier::Word& AigWordClausifier::product(const Word& a, const Word& b) {
    // The pair is sorted so that a * b and b * a share one entry. The key is made of the operands'
    // edges and not of terms, so different terms with the same edges find the same product.
    std::pair<Word, Word> key = b < a ? std::make_pair(b, a) : std::make_pair(a, b);
    auto found = products_.find(key);
    if (found != products_.end()) {
        return found->second;
    }
    const std::size_t n = a.size();
    WordPtr acc = new_word(n);
    for (std::size_t i = 0; i < n; ++i) {
        (*acc)[i] = gate_and(a[i], b[0]);
    }
    WordPtr row = new_word(n);
    for (std::size_t k = 1; k < n; ++k) {
        for (std::size_t i = 0; i < k; ++i) {
            (*row)[i] = aig_.aig_false();
        }
        // Row k is a shifted up by k positions and masked by b[k]. With n = 4 and k = 2 it is 0,
        // 0, b[2]&a[0], b[2]&a[1] from edge 0 up; bits of a that would land at position n or above
        // are left out.
        for (std::size_t j = 0; j + k < n; ++j) {
            (*row)[k + j] = gate_and(b[k], a[j]);
        }
        acc = word_add(*acc, *row);
    }
    // Returns a reference to the stored word. Both word_mul_generic and the shift-and-add path of
    // word_add copy it into a word of their own before caching it for their term, so the table
    // entry stays unchanged.
    return products_.emplace(std::move(key), *acc).first->second;
}

// ---- Dividers ---------------------------------------------------------------------

// The partial remainder before the shift of stage s is below 2^(n-s-1), so
// the edge the shift drops is always false.
void AigWordClausifier::word_udiv_simple(const Word& a, const Word& b, Word& q, Word& r) {
    if (log_on(3)) {
        log(3) << "word_udiv " << endlog;
    }
    if (log_on(4)) {
        log(4) << outedges{a} << " /u " << outedges{b} << endlog;
    }
    // Restoring long division, one quotient bit per stage from the top. For 7 / 2 with 3 bits, the
    // shifted remainders are 001, 011 and 011, the quotient bits 0, 1 and 1, and the final
    // remainder 001, so q = 3 and r = 1. q and r must be n edges wide and separate from a and b,
    // which are read in every stage.
    const std::size_t n = a.size();
    for (edge& e : r) {
        e = aig_.aig_false();
    }
    WordPtr fitting = new_word(n);
    Word ge_word(n);
    for (std::size_t s = n; s-- > 0;) {
        if (log_on(4)) {
            log(4) << "stage = " << s << endlog;
            log(4) << "   quotient (before) = " << outedges{q} << endlog;
            log(4) << "   remainder (before) = " << outedges{r} << endlog;
        }
        // Runs downwards so that each edge is read before it is overwritten; upwards, r[0] would
        // spread through the whole word.
        for (std::size_t j = n; j-- > 1;) {
            r[j] = r[j - 1];
        }
        r[0] = a[s];
        if (log_on(4)) {
            log(4) << "      remainder (1) = " << outedges{r} << endlog;
        }
        // True when the divisor fits into the partial remainder. For b = 0 it is true at every
        // stage while nothing is subtracted, so division by zero gives a quotient of all ones and
        // the dividend as remainder.
        const edge ge = (*word_ule(b, r))[0];
        if (log_on(4)) {
            log(4) << "      " << outedges{r} << " >= " << outedges{b} << " = " << ge << endlog;
        }
        q[s] = ge;
        if (log_on(4)) {
            log(4) << "      quotient (2) = " << outedges{q} << endlog;
        }
        // The one edge is copied across the word so that the AND below yields b when the divisor
        // fits and zero otherwise. The circuit cannot branch on ge, so the subtraction is built in
        // every stage and removes either b or 0.
        for (edge& e : ge_word) {
            e = ge;
        }
        word_and(*fitting, b, ge_word);
        WordPtr negated = word_neg(*fitting);
        if (log_on(4)) {
            log(4) << "      neg_div = " << outedges{*negated} << endlog;
        }
        WordPtr rest = word_add(r, *negated);
        r = *rest;
        if (log_on(4)) {
            log(4) << "   quotient (after) = " << outedges{q} << endlog;
            log(4) << "   remainder (after) = " << outedges{r} << endlog;
        }
    }
    if (log_on(4)) {
        log(4) << "   quotient (after) = " << outedges{q} << endlog;
        log(4) << "   remainder (after) = " << outedges{r} << endlog;
    }
}

void AigWordClausifier::word_sdiv_simple(const Word& a, const Word& b, Word& q, Word& r) {
    if (log_on(3)) {
        log(3) << "word_sdiv simple " << endlog;
    }
    const std::size_t n = a.size();
    const edge sa = a.back();
    const edge sb = b.back();
    // Divides the magnitudes and then repairs the signs. The most negative value negates to
    // itself, but the unsigned divider reads that pattern correctly: 1000 stands for 8.
    WordPtr na = word_neg(a);
    WordPtr nb = word_neg(b);
    WordPtr abs_a = new_word(n);
    WordPtr abs_b = new_word(n);
    for (std::size_t i = 0; i < n; ++i) {
        (*abs_a)[i] = gate_ite(sa, (*na)[i], a[i]);
        (*abs_b)[i] = gate_ite(sb, (*nb)[i], b[i]);
    }
    word_udiv_simple(*abs_a, *abs_b, q, r);
    // The whole remainder is negated before the loop starts to overwrite r. The remainder takes
    // the sign of the dividend and the quotient is negative when the signs differ, so -7 / 2 goes
    // through 7 / 2 = 3 rest 1 and ends as -3 rest -1.
    WordPtr nr = word_neg(r);
    for (std::size_t i = 0; i < n; ++i) {
        r[i] = gate_ite(sa, (*nr)[i], r[i]);
    }
    WordPtr nq = word_neg(q);
    // With a zero divisor sb is false, so the quotient of all ones stays -1 for a non-negative
    // dividend and becomes 1 for a negative one, while the remainder equals the dividend.
    const edge d = gate_xor(sa, sb);
    for (std::size_t i = 0; i < n; ++i) {
        q[i] = gate_ite(d, (*nq)[i], q[i]);
    }
    if (log_on(4)) {
        log(4) << "Final signed quotient = " << outedges{q} << endlog;
        log(4) << "Final signed remainder = " << outedges{r} << endlog;
    }
}

void AigWordClausifier::word_udiv(const Term* t) {
    trace("word_udiv ", t);
    division(t, false, false);
}

void AigWordClausifier::word_urem(const Term* t) {
    trace("word_urem ", t);
    division(t, false, true);
}

void AigWordClausifier::word_sdiv(const Term* t) {
    trace("word_sdiv B..", t);
    if (log_on(4)) {
        const std::size_t n = child_word(t, 0).size();
        log(4) << t->get_child(0) << endlog;
        log(4) << t->get_child(1) << endlog;
        log(4) << "width: " << n << " dividend: " << t->get_child(0) << "(" << n << ")-"
               << "divisor:" << t->get_child(1) << "(" << child_word(t, 1).size() << ")\n"
               << endlog;
    }
    division(t, true, false);
}

void AigWordClausifier::word_srem(const Term* t) {
    trace("word_srem B..", t);
    division(t, true, true);
}

// Quotient and remainder come from one divider; the term keeps one of them.
void AigWordClausifier::division(const Term* t, bool is_signed, bool remainder) {
    const Word& a = child_word(t, 0);
    WordPtr q = new_word(a.size());
    WordPtr r = new_word(a.size());
    if (is_signed) {
        word_sdiv_simple(a, child_word(t, 1), *q, *r);
    } else {
        word_udiv_simple(a, child_word(t, 1), *q, *r);
        if (!remainder && log_on(4)) {
            log(4) << "Final unsigned quotient = " << outedges{*q} << endlog;
            log(4) << "Final unsigned remainder = " << outedges{*r} << endlog;
        }
    }
    // The choice between quotient and remainder is made here, while the circuit is being built,
    // and adds no gate.
    add_to_cache(t, remainder ? std::move(r) : std::move(q));
}

// ---- Shifters ---------------------------------------------------------------------

// Stage i shifts by 2^i; from the first stage whose shift reaches the width
// on, a set amount bit leaves only the fill. Each stage works in place, in the
// order that reads the previous stage's edges.
AigWordClausifier::WordPtr AigWordClausifier::word_sl(const Word& a, const Word& amount) {
    const std::size_t n = a.size();
    WordPtr out = new_AigList(a);
    Word& o = *out;
    for (std::size_t i = 0; i < amount.size(); ++i) {
        // The test on i comes first because shifting a size_t by its full bit width or more is
        // undefined. Setting k to n makes every source position fall outside the word.
        const bool over = i >= 63 || (std::size_t(1) << i) >= n;
        const std::size_t k = over ? n : std::size_t(1) << i;
        // Goes from the top down, since o[j - k] lies below o[j] and must still hold the previous
        // stage's value. An amount of 5 (101) on 8 bits shifts by 1 in stage 0 and by 4 in stage
        // 2.
        for (std::size_t j = n; j-- > 0;) {
            const edge from = j >= k ? o[j - k] : aig_.aig_false();
            o[j] = gate_ite(amount[i], from, o[j]);
        }
    }
    return out;
}

AigWordClausifier::WordPtr AigWordClausifier::word_sr(const Word& a, const Word& amount,
                                                      bool arithmetic) {
    const std::size_t n = a.size();
    // The sign is taken from the input before any stage runs and serves all of them. With 4 bits,
    // 1000 shifted arithmetically by 2 gives 1110, that is -8 becomes -2.
    const edge fill = arithmetic && n > 0 ? a[n - 1] : aig_.aig_false();
    WordPtr out = new_AigList(a);
    Word& o = *out;
    for (std::size_t i = 0; i < amount.size(); ++i) {
        const bool over = i >= 63 || (std::size_t(1) << i) >= n;
        const std::size_t k = over ? n : std::size_t(1) << i;
        // Goes upwards, the reverse of word_sl, because the source o[j + k] lies above the
        // position being written.
        for (std::size_t j = 0; j < n; ++j) {
            const edge from = j + k < n ? o[j + k] : fill;
            o[j] = gate_ite(amount[i], from, o[j]);
        }
    }
    return out;
}

void AigWordClausifier::word_lsl(const Term* t) {
    trace("word_lsl", t);
    const Word& a = child_word(t, 0);
    const std::size_t n = a.size();
    std::size_t k = 0;
    // A constant amount needs no multiplexers: the edges are only moved. The amount's word is
    // fetched only when this test fails.
    if (!constant_shift_amount(*term_manager_, t->get_child(1), n, k)) {
        add_to_cache(t, word_sl(a, child_word(t, 1)));
        return;
    }
    WordPtr out = new_word(n);
    // If k reaches n, no edge of a is used and the result is all zeros.
    for (std::size_t j = 0; j < n; ++j) {
        (*out)[j] = j < k ? aig_.aig_false() : a[j - k];
    }
    add_to_cache(t, std::move(out));
}

void AigWordClausifier::word_lsr(const Term* t) {
    trace("word_lsr..", t);
    add_to_cache(t, word_sr(t, false));
}

void AigWordClausifier::word_asr(const Term* t) {
    trace("word_asr ", t);
    add_to_cache(t, word_sr(t, true));
}

// Shared by word_lsr and word_asr, which differ only in the fill. A constant amount becomes plain
// wiring as in word_lsl; otherwise the overload on words builds the stages.
AigWordClausifier::WordPtr AigWordClausifier::word_sr(const Term* t, bool arithmetic) {
    trace("word_sr ", t);
    const Word& a = child_word(t, 0);
    const std::size_t n = a.size();
    std::size_t k = 0;
    if (!constant_shift_amount(*term_manager_, t->get_child(1), n, k)) {
        return word_sr(a, child_word(t, 1), arithmetic);
    }
    const edge fill = arithmetic ? a[n - 1] : aig_.aig_false();
    WordPtr out = new_word(n);
    for (std::size_t j = 0; j < n; ++j) {
        (*out)[j] = j + k < n ? a[j + k] : fill;
    }
    return out;
}

// ---- Wiring -----------------------------------------------------------------------

void AigWordClausifier::word_rol(const Term* t) {
    trace("word_rol..:", t);
    unsigned long k = 0;
    unsigned long width = 0;
    term_manager_->is_bv_rotate_left(t->get_symbol(), &k, &width);
    rotate_left(t, k);
}

void AigWordClausifier::word_ror(const Term* t) {
    trace("word_ror ", t);
    unsigned long k = 0;
    unsigned long width = 0;
    term_manager_->is_bv_rotate_right(t->get_symbol(), &k, &width);
    const std::size_t n = child_word(t, 0).size();
    // Rotating right by k is rotating left by n - k. With n = 8 and k = 3 this is 5, and bit 3
    // moves to (3 + 5) % 8 = 0. When k is a multiple of n the argument is n, which rotate_left
    // reduces to 0.
    rotate_left(t, n - k % n);
}

// Amounts are taken modulo the width.
void AigWordClausifier::rotate_left(const Term* t, unsigned long k) {
    const Word& a = child_word(t, 0);
    const std::size_t n = a.size();
    // Needs a width of at least 1, since n is the divisor here.
    k %= n;
    WordPtr out = new_word(n);
    for (std::size_t j = 0; j < n; ++j) {
        (*out)[(j + k) % n] = a[j];
    }
    add_to_cache(t, std::move(out));
}

void AigWordClausifier::word_sel(const Term* t) {
    trace("word_sel ", t);
    unsigned long hi = 0;
    unsigned long lo = 0;
    unsigned long width = 0;
    term_manager_->is_bv_extract(t->get_symbol(), &hi, &lo, &width);
    const Word& a = child_word(t, 0);
    // Both bounds are inclusive, with lo <= hi and hi below the operand's width. Extracting 5 down
    // to 2 gives four edges, and out[0] is a[2].
    WordPtr out = new_word(hi - lo + 1);
    for (std::size_t i = 0; lo + i <= hi; ++i) {
        (*out)[i] = a[lo + i];
    }
    add_to_cache(t, std::move(out));
}

void AigWordClausifier::word_concat(const Term* t) {
    trace("word_concat ", t);
    const Word& high = child_word(t, 0);
    const Word& low = child_word(t, 1);
    WordPtr out = new_word(high.size() + low.size());
    // Child 0 is the upper part, yet the low word is placed first because edge 0 is the least
    // significant. Joining 10 and 01 gives 1001.
    for (std::size_t i = 0; i < low.size(); ++i) {
        (*out)[i] = low[i];
    }
    for (std::size_t i = 0; i < high.size(); ++i) {
        (*out)[low.size() + i] = high[i];
    }
    add_to_cache(t, std::move(out));
}

void AigWordClausifier::word_zext(const Term* t) {
    trace("word_zext ", t);
    const Word& a = child_word(t, 0);
    // The target width comes from the term itself, so the number of added bits is never needed.
    WordPtr out = new_word(bv_width(t));
    for (std::size_t i = 0; i < out->size(); ++i) {
        (*out)[i] = i < a.size() ? a[i] : aig_.aig_false();
    }
    add_to_cache(t, std::move(out));
}

void AigWordClausifier::word_sext(const Term* t) {
    trace("word_sext ", t);
    const Word& a = child_word(t, 0);
    WordPtr out = new_word(bv_width(t));
    // Repeats the sign edge above the operand, which keeps the signed value: 101 (-3) widened to 5
    // bits is 11101, still -3. The operand must have at least one edge.
    for (std::size_t i = 0; i < out->size(); ++i) {
        (*out)[i] = i < a.size() ? a[i] : a.back();
    }
    add_to_cache(t, std::move(out));
}

} // namespace bv
} // namespace zent
