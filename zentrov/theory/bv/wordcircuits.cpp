// Adders, multipliers, dividers, shifters and the wiring operators of the
// direct word clausifier.
#include "zentrov/theory/bv/wordclausifier.h"

#include "zentrov/utils/bvnumber.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace zent {
namespace bv {

// Builds clauses for bit-vector arithmetic, shifts and wiring over lists of literals, least
// significant bit first. The handlers that take a term read operand bits with child_bits, pass
// them to a circuit or rearrange them, and store the result with add_to_cache. Addition, negation,
// multiplication and division all come down to this full adder, which folds constant inputs so
// that a gate is made only for open ones. Adder gates, products and dividers are kept in maps
// keyed by their input literals, so that equal inputs reuse one circuit.
void WordClausifier::full_adder(ClauseSink& sink, BvLit& sum, BvLit& carry, BvLit a, BvLit b,
                                BvLit c) {
    if (log_on(5)) {
        log(5) << "sum_consts " << a << " " << b << " " << c << endlog;
    }
    // The replacement comes before the counting, so the tests for constants and for equal inputs
    // see the literals that tied returns, not the ones passed in.
    a = tied(a);
    b = tied(b);
    c = tied(c);
    BvLit inputs[3] = {a, b, c};
    BvLit open[3] = {l_undef, l_undef, l_undef};
    int n = 0;
    int trues = 0;
    for (BvLit x : inputs) {
        if (x == l_true) {
            ++trues;
        } else if (x != l_false) {
            open[n++] = x;
        }
    }
    // n counts the inputs that are not constants and trues the ones that are l_true, so the sum to
    // encode is the open inputs plus trues.
    switch (n) {
    case 3: {
        sum = adder_sum(sink, a, b, c);
        carry = adder_carry(sink, a, b, c);
        break;
    }
    case 2: {
        BvLit f = open[0];
        BvLit g = open[1];
        // Twice f plus trues: the sum bit is the constant part and the carry is f. With f = 1 and
        // trues = 1 the total is 3, so sum and carry are both 1. No gate is needed.
        if (f == g) {
            sum = trues == 1 ? l_true : l_false;
            carry = f;
        } else if (trues == 0) {
            sum = bit_xor(sink, f, g);
            carry = bit_and(sink, f, g);
        } else {
            // f + g + 1 is odd exactly when f and g agree, and reaches 2 as soon as one of them
            // holds; hence the negated XOR and the OR.
            sum = -bit_xor(sink, f, g);
            carry = bit_or(sink, f, g);
        }
        break;
    }
    case 1:
        if (trues == 0) {
            sum = open[0];
            // With one open input x no gate is needed: x + 0 gives (x, 0), x + 1 gives (not x, x)
            // and x + 2 gives (x, 1) as sum and carry.
            carry = l_false;
        } else if (trues == 1) {
            sum = -open[0];
            carry = open[0];
        } else {
            sum = open[0];
            carry = l_true;
        }
        break;
    default:
        sum = trues % 2 == 1 ? l_true : l_false;
        carry = trues >= 2 ? l_true : l_false;
        break;
    }
}

// a XOR b XOR c flips with any input: the gate is kept for positive inputs.
BvLit WordClausifier::adder_sum(ClauseSink& sink, BvLit a, BvLit b, BvLit c) {
    // True when an odd number of inputs is negative. Two negations cancel, so (-a, -b, c) has the
    // same sum as (a, b, c), while (-a, b, c) has its negation.
    const bool flip = ((a < 0) != (b < 0)) != (c < 0);
    BvLit in[3] = {std::abs(a), std::abs(b), std::abs(c)};
    std::sort(in, in + 3);
    const GateKey key{GateKind::AdderSum, in[0], in[1], in[2]};
    if (BvLit known = find_gate(sink, key)) {
        return flip ? -known : known;
    }
    const BvLit s = sink.new_atom();
    // One clause for each of the eight input assignments, each forcing s to the parity. For
    // example, a = b = 1 and c = 0 leaves only -s in the second clause.
    sink.clause(-a, -b, -c, s);
    sink.clause(-a, -b, c, -s);
    sink.clause(-a, b, -c, -s);
    sink.clause(a, -b, -c, -s);
    sink.clause(-a, b, c, s);
    sink.clause(a, -b, c, s);
    sink.clause(a, b, -c, s);
    sink.clause(a, b, c, -s);
    // s is the sum of the inputs as given, but the key names their absolute values, so the entry
    // must be negated when flip is set. Without that, a later call with other signs would get the
    // wrong polarity.
    gates_.emplace(key, flip ? -s : s);
    return s;
}

// The majority of a, b and c; the majority of the negations is its negation.
BvLit WordClausifier::adder_carry(ClauseSink& sink, BvLit a, BvLit b, BvLit c) {
    // Majority does not depend on the order of its inputs, so sorting gives all permutations the
    // same key. Signs stay in the key, unlike in adder_sum, because negating a single input does
    // not simply negate the majority.
    BvLit in[3] = {a, b, c};
    std::sort(in, in + 3);
    BvLit neg[3] = {-a, -b, -c};
    std::sort(neg, neg + 3);
    const GateKey key{GateKind::AdderCarry, in[0], in[1], in[2]};
    if (BvLit known = find_gate(sink, key)) {
        return known;
    }
    // When k is stored for (a, b, c), a call with (-a, -b, -c) negates its inputs back to that key
    // and gets -k. Only one polarity is therefore stored per gate.
    if (BvLit known = find_gate(sink, GateKey{GateKind::AdderCarry, neg[0], neg[1], neg[2]})) {
        return -known;
    }
    const BvLit k = sink.new_atom();
    // Any two true inputs force k, and any two false inputs force -k; of three inputs two must
    // agree, so k is always determined.
    sink.clause(-a, -b, k);
    sink.clause(-a, -c, k);
    sink.clause(-b, -c, k);
    sink.clause(a, b, -k);
    sink.clause(a, c, -k);
    sink.clause(c, b, -k);
    gates_.emplace(key, k);
    return k;
}

// Ripple-carry addition modulo 2^w: the carry out of the top bit is dropped, so 3 + 1 in two bits
// is 0. y must have at least as many bits as x.
WordClausifier::Bits WordClausifier::word_add(ClauseSink& sink, const BvLitList& x,
                                              const BvLitList& y) {
    Bits out = new_bits(x.size());
    BvLit carry = l_false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        BvLit sum = l_undef;
        BvLit next = l_undef;
        full_adder(sink, sum, next, x[i], y[i], carry);
        (*out)[i] = sum;
        carry = next;
    }
    return out;
}

// Two's complement: the inverted bits plus one. Zero maps to zero because the carry falls off the
// top, and the smallest signed value maps to itself: 1000 inverts to 0111, and adding one gives
// 1000 again.
WordClausifier::Bits WordClausifier::word_neg(ClauseSink& sink, const BvLitList& x) {
    Bits flipped = new_bits(x.size());
    Bits one = new_bits(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        (*flipped)[i] = -x[i];
        (*one)[i] = i == 0 ? l_true : l_false;
    }
    return word_add(sink, *flipped, *one);
}

// out is written by index and not resized, so it must already have the width of x.
void WordClausifier::word_and(ClauseSink& sink, BvLitList& out, const BvLitList& x,
                              const BvLitList& y) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        out[i] = bit_and(sink, x[i], y[i]);
    }
}

// Stage i shifts by 2^i; from the first stage whose shift reaches the width
// on, a set amount bit leaves only the fill. Each stage works in place, in
// the order that reads the previous stage's bits.
WordClausifier::Bits WordClausifier::word_sl(ClauseSink& sink, const BvLitList& x,
                                             const BvLitList& s) {
    const std::size_t w = x.size();
    Bits out = new_BvLitList(x);
    BvLitList& o = *out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The bound on i keeps the shift of a std::size_t within its range when the amount has
        // many bits. At width 4, stages 0 and 1 shift by 1 and 2, and amount bit 2 or higher
        // clears the word.
        if (i < 63 && (std::size_t(1) << i) < w) {
            const std::size_t k = std::size_t(1) << i;
            // o[j - k] lies below j, so going down from the top reads it before it is overwritten.
            // With k = 2 and the amount bit set, 0011 becomes 1100.
            for (std::size_t j = w; j-- > 0;) {
                o[j] = bit_ite(sink, s[i], j >= k ? o[j - k] : l_false, o[j]);
            }
        } else {
            for (std::size_t j = 0; j < w; ++j) {
                o[j] = bit_ite(sink, s[i], l_false, o[j]);
            }
        }
    }
    return out;
}

WordClausifier::Bits WordClausifier::word_sr(ClauseSink& sink, const BvLitList& x,
                                             const BvLitList& s, bool arithmetic) {
    const std::size_t w = x.size();
    // The sign bit is read once from the operand, so all stages shift in the same fill.
    const BvLit fill = arithmetic && w > 0 ? x[w - 1] : l_false;
    Bits out = new_BvLitList(x);
    BvLitList& o = *out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i < 63 && (std::size_t(1) << i) < w) {
            const std::size_t k = std::size_t(1) << i;
            // Here the source o[j + k] lies above j, so the walk goes upwards, the reverse of
            // word_sl.
            for (std::size_t j = 0; j < w; ++j) {
                o[j] = bit_ite(sink, s[i], j + k < w ? o[j + k] : fill, o[j]);
            }
        } else {
            for (std::size_t j = 0; j < w; ++j) {
                o[j] = bit_ite(sink, s[i], fill, o[j]);
            }
        }
    }
    return out;
}

// Restoring long division, from the top bit of n down. q and r must already have the width of n,
// and r must not be the same list as n or d because it is overwritten at once. For 5 / 2 in three
// bits, r becomes 1, then 2 (fits, leaving 0), then 1, so q = 010 and r = 001. For d = 0 every
// stage fits and subtracts 0, so q is all ones and r is n.
void WordClausifier::word_udiv_simple(ClauseSink& sink, const BvLitList& n, const BvLitList& d,
                                      BvLitList& q, BvLitList& r) {
    const std::size_t w = n.size();
    for (std::size_t j = 0; j < w; ++j) {
        r[j] = l_false;
    }
    Bits fitting = new_bits(w);
    // The partial remainder before stage i is below 2^(w-i), so the bit the
    // shift drops is always 0.
    for (std::size_t i = w; i-- > 0;) {
        for (std::size_t j = w; j-- > 1;) {
            r[j] = r[j - 1];
        }
        r[0] = n[i];
        const BvLit fits = (*word_ule(sink, d, r, l_undef))[0];
        q[i] = fits;
        // The divisor is masked with fits, so one subtraction serves both outcomes: r - d when it
        // fits, r - 0 when it does not.
        for (std::size_t j = 0; j < w; ++j) {
            (*fitting)[j] = bit_and(sink, d[j], fits);
        }
        Bits negated = word_neg(sink, *fitting);
        Bits rest = word_add(sink, r, *negated);
        r = *rest;
    }
}

// Divides the magnitudes unsigned and then restores the signs: the remainder takes the sign of the
// dividend, and the quotient is negated when the signs differ. In four bits, -7 / 2 divides 7 by 2
// to get 3 and 1, then gives -3 and -1. The width must be at least 1. The smallest value, -8,
// stays 1000, which the unsigned divider reads as the magnitude 8.
void WordClausifier::word_sdiv_simple(ClauseSink& sink, const BvLitList& n, const BvLitList& d,
                                      BvLitList& q, BvLitList& r) {
    const std::size_t w = n.size();
    const BvLit a = n[w - 1];
    const BvLit b = d[w - 1];
    Bits nn = word_neg(sink, n);
    Bits dn = word_neg(sink, d);
    Bits abs_n = new_bits(w);
    Bits abs_d = new_bits(w);
    for (std::size_t j = 0; j < w; ++j) {
        (*abs_n)[j] = bit_ite(sink, a, (*nn)[j], n[j]);
        (*abs_d)[j] = bit_ite(sink, b, (*dn)[j], d[j]);
    }
    word_udiv_simple(sink, *abs_n, *abs_d, q, r);
    Bits rn = word_neg(sink, r);
    for (std::size_t j = 0; j < w; ++j) {
        r[j] = bit_ite(sink, a, (*rn)[j], r[j]);
    }
    Bits qn = word_neg(sink, q);
    const BvLit s = bit_xor(sink, a, b);
    for (std::size_t j = 0; j < w; ++j) {
        q[j] = bit_ite(sink, s, (*qn)[j], q[j]);
    }
    if (log_on(4)) {
        log(4) << "Final signed quotient = " << outbits{q} << endlog;
        log(4) << "Final signed remainder = " << outbits{r} << endlog;
    }
}

// The result is c * x modulo 2^w; bits of c at or above the width are not read. For c = 5 and x =
// 3 in four bits, acc starts at 3, k = 1 is skipped, and k = 2 adds 12 to give 15. A power of two
// adds to an all-false word, which full_adder folds without a gate.
WordClausifier::Bits WordClausifier::word_mul_by_constant(ClauseSink& sink, const QNumber& c,
                                                          const BvLitList& x) {
    const std::size_t w = x.size();
    Bits acc = new_bits(w);
    for (BvLit& b : *acc) {
        b = l_false;
    }
    if (BVNumber::test_bit(c, 0)) {
        *acc = x;
    }
    Bits shifted = new_bits(w);
    // One adder per set bit above bit 0, from the least significant up.
    for (std::size_t k = 1; k < w; ++k) {
        if (!BVNumber::test_bit(c, k)) {
            continue;
        }
        for (std::size_t j = 0; j < w; ++j) {
            (*shifted)[j] = j < k ? l_false : x[j - k];
        }
        acc = word_add(sink, *acc, *shifted);
    }
    return acc;
}

// Schoolbook multiplication modulo 2^w: row i is y shifted left by i and masked with x[i]. Row 0
// is the starting value, so w rows take w - 1 additions, and product bits at or above w are never
// formed.
WordClausifier::Bits WordClausifier::word_mul_generic(ClauseSink& sink, const BvLitList& x,
                                                      const BvLitList& y) {
    const std::size_t w = x.size();
    Bits acc = new_bits(w);
    for (std::size_t j = 0; j < w; ++j) {
        (*acc)[j] = bit_and(sink, x[0], y[j]);
    }
    Bits partial = new_bits(w);
    for (std::size_t i = 1; i < w; ++i) {
        // The buffer still holds the previous row, so the positions below i must be cleared. Being
        // constants, they also let the adder pass the low bits of acc through without gates.
        for (std::size_t j = 0; j < i; ++j) {
            (*partial)[j] = l_false;
        }
        for (std::size_t j = 0; i + j < w; ++j) {
            (*partial)[i + j] = bit_and(sink, x[i], y[j]);
        }
        acc = word_add(sink, *acc, *partial);
    }
    return acc;
}

// ---- Arithmetic handlers -------------------------------------------------------

// A sum that spells out x * y as shift-and-add over y's bits is the product of the two: it shares
// its multiplier with (bvmul x y) and (bvmul y x).
void WordClausifier::word_add(ClauseSink& sink, const Term* t) {
    trace("word_add ", t);
    const Term* x = nullptr;
    const Term* y = nullptr;
    // The shortcut needs bits for both factors, which are not necessarily the children of this
    // sum. If either has none, the plain addition below gives the same value.
    if (shift_add_product(*term_manager_, t, x, y) && lookup(x) && lookup(y)) {
        add_to_cache(t, new_BvLitList(product(sink, *lookup(y), *lookup(x))));
        return;
    }
    add_to_cache(t, word_add(sink, child_bits(t, 0), child_bits(t, 1)));
}

void WordClausifier::word_neg(ClauseSink& sink, const Term* t) {
    trace("word_neg ", t);
    add_to_cache(t, word_neg(sink, child_bits(t, 0)));
}

void WordClausifier::word_sub(ClauseSink& sink, const Term* t) {
    trace("word_sub ", t);
    Bits negated = word_neg(sink, child_bits(t, 1));
    add_to_cache(t, word_add(sink, child_bits(t, 0), *negated));
}

// For every y, (x udiv y) * y = x - (x urem y): when y is 0 both sides are
// 0, otherwise q * y + r = x without overflow. Both operands of the quotient
// need their bits.
const Term* WordClausifier::divided_by_other(const Term* t) const {
    // Tries both orders, (x udiv y) * y and y * (x udiv y). The tag is tested first, so the
    // children of q are read only when it is a division.
    for (std::uint64_t i = 0; i < 2; ++i) {
        const Term* q = t->get_child(i);
        const Term* other = t->get_child(1 - i);
        if (term_manager_->get_tag(q->get_symbol()) == SymbolTag::BV_UDIV &&
            q->get_child(1) == other && lookup(q->get_child(0)) && lookup(other)) {
            return q;
        }
    }
    return nullptr;
}

void WordClausifier::word_mul(ClauseSink& sink, const Term* t) {
    trace("word_mul ", t);
    QNumber c;
    // The product becomes x minus the remainder, which replaces a multiplier by a negation and an
    // addition, and the divider is shared with the division term. For x = 7 and y = 2, the
    // quotient 3 times 2 is 6, which is 7 - 1.
    if (const Term* q = divided_by_other(t)) {
        const BvLitList& x = child_bits(q, 0);
        const Quotient& d = divider(sink, x, child_bits(q, 1), false);
        Bits negated = word_neg(sink, d.second);
        add_to_cache(t, word_add(sink, x, *negated));
    } else if (number_value(t->get_child(0), c)) {
        add_to_cache(t, word_mul_by_constant(sink, c, child_bits(t, 1)));
    } else {
        add_to_cache(t, new_BvLitList(product(sink, child_bits(t, 0), child_bits(t, 1))));
    }
}

const BvLitList& WordClausifier::product(ClauseSink& sink, const BvLitList& x, const BvLitList& y) {
    gates_for(sink);
    // The smaller list goes first, so x * y and y * x meet at one entry. The circuit itself is
    // built in the order of the call, which does not change its value.
    std::pair<BvLitList, BvLitList> key = y < x ? std::make_pair(y, x) : std::make_pair(x, y);
    auto found = products_.find(key);
    if (found != products_.end()) {
        return found->second;
    }
    Bits bits = word_mul_generic(sink, x, y);
    return products_.emplace(std::move(key), *bits).first->second;
}

void WordClausifier::word_udiv(ClauseSink& sink, const Term* t) {
    trace("word_udiv ", t);
    division(sink, t, false, false);
}

void WordClausifier::word_urem(ClauseSink& sink, const Term* t) {
    trace("word_urem ", t);
    division(sink, t, false, true);
}

void WordClausifier::word_sdiv(ClauseSink& sink, const Term* t) {
    trace("word_sdiv ", t);
    if (log_on(4)) {
        const std::size_t n = child_bits(t, 0).size();
        log(4) << "width: " << n << " dividend: " << t->get_child(0) << "(" << n << ")-"
               << "divisor:" << t->get_child(1) << "(" << child_bits(t, 1).size() << ")\n"
               << endlog;
    }
    division(sink, t, true, false);
}

void WordClausifier::word_srem(ClauseSink& sink, const Term* t) {
    trace("word_srem ", t);
    division(sink, t, true, true);
}

// One divider per dividend, divisor and signedness in a sink.
const WordClausifier::Quotient& WordClausifier::divider(ClauseSink& sink, const BvLitList& n,
                                                        const BvLitList& d, bool is_signed) {
    gates_for(sink);
    // Unlike a product's key, this one keeps the operand order. The signedness belongs to it as
    // well, because the same bits divide differently: in four bits, 1001 / 0010 is 4 unsigned but
    // -3 signed.
    DividerKey key{n, d, is_signed};
    auto found = dividers_.find(key);
    if (found != dividers_.end()) {
        return found->second;
    }
    // Both lists get their full width here because the dividers assign bits by index.
    Quotient out(BvLitList(n.size()), BvLitList(n.size()));
    if (is_signed) {
        word_sdiv_simple(sink, n, d, out.first, out.second);
    } else {
        word_udiv_simple(sink, n, d, out.first, out.second);
        if (log_on(4)) {
            log(4) << "Final unsigned quotient = " << outbits{out.first} << endlog;
            log(4) << "Final unsigned remainder = " << outbits{out.second} << endlog;
        }
    }
    return dividers_.emplace(std::move(key), std::move(out)).first->second;
}

// Quotient and remainder come from one divider; the term keeps one of them.
void WordClausifier::division(ClauseSink& sink, const Term* t, bool is_signed, bool remainder) {
    // A quotient term and a remainder term over the same operand bits meet here: the first one
    // builds the circuit and the second only copies its half.
    const Quotient& d = divider(sink, child_bits(t, 0), child_bits(t, 1), is_signed);
    Bits bits = new_BvLitList(remainder ? d.second : d.first);
    add_to_cache(t, std::move(bits));
}

// ---- Shifts, rotations and wiring ------------------------------------------------

void WordClausifier::word_lsl(ClauseSink& sink, const Term* t) {
    trace("word_lsl ", t);
    const BvLitList& x = child_bits(t, 0);
    const std::size_t w = x.size();
    std::size_t amount = 0;
    if (!constant_shift_amount(*term_manager_, t->get_child(1), w, amount)) {
        add_to_cache(t, word_sl(sink, x, child_bits(t, 1)));
        return;
    }
    // A constant amount needs only rewiring and no clauses. At width 4 and amount 1, bit 0 becomes
    // false and bit 3 takes x[2]; with an amount equal to the width, all bits are false.
    Bits out = new_bits(w);
    for (std::size_t j = 0; j < w; ++j) {
        (*out)[j] = j < amount ? l_false : x[j - amount];
    }
    add_to_cache(t, std::move(out));
}

void WordClausifier::word_lsr(ClauseSink& sink, const Term* t) {
    trace("word_lsr ", t);
    word_sr(sink, t, false);
}

void WordClausifier::word_asr(ClauseSink& sink, const Term* t) {
    trace("word_asr ", t);
    word_sr(sink, t, true);
}

void WordClausifier::word_sr(ClauseSink& sink, const Term* t, bool arithmetic) {
    const BvLitList& x = child_bits(t, 0);
    const std::size_t w = x.size();
    std::size_t amount = 0;
    if (!constant_shift_amount(*term_manager_, t->get_child(1), w, amount)) {
        add_to_cache(t, word_sr(sink, x, child_bits(t, 1), arithmetic));
        return;
    }
    // At width 4, 1000 shifted right by one is 1100 with the sign as fill and 0100 without. The
    // arithmetic case reads the top bit, so the operand must not be empty.
    const BvLit fill = arithmetic ? x[w - 1] : l_false;
    Bits out = new_bits(w);
    for (std::size_t j = 0; j < w; ++j) {
        (*out)[j] = j + amount < w ? x[j + amount] : fill;
    }
    add_to_cache(t, std::move(out));
}

void WordClausifier::word_rol(ClauseSink&, const Term* t) {
    trace("word_rol ", t);
    unsigned long k = 0;
    unsigned long width = 0;
    term_manager_->is_bv_rotate_left(t->get_symbol(), &k, &width);
    rotate_left(t, k);
}

void WordClausifier::word_ror(ClauseSink&, const Term* t) {
    trace("word_ror ", t);
    unsigned long k = 0;
    unsigned long width = 0;
    term_manager_->is_bv_rotate_right(t->get_symbol(), &k, &width);
    const std::size_t w = child_bits(t, 0).size();
    // Turning right by k is turning left by w - k. Reducing k first keeps the unsigned subtraction
    // from wrapping: at width 8, k = 10 gives 8 - 2 = 6. A multiple of w gives w itself, which
    // rotate_left reduces to 0.
    rotate_left(t, w - k % w);
}

// Bit j of the operand moves to position (j + k) mod w. The term layer
// reduces the amount below the width; an unreduced one turns as often.
void WordClausifier::rotate_left(const Term* t, unsigned long k) {
    const BvLitList& x = child_bits(t, 0);
    const std::size_t w = x.size();
    k %= w;
    Bits out = new_bits(w);
    for (std::size_t j = 0; j < w; ++j) {
        (*out)[(j + k) % w] = x[j];
    }
    add_to_cache(t, std::move(out));
}

void WordClausifier::word_sel(ClauseSink&, const Term* t) {
    trace("word_sel ", t);
    unsigned long msb = 0;
    unsigned long lsb = 0;
    unsigned long width = 0;
    term_manager_->is_bv_extract(t->get_symbol(), &msb, &lsb, &width);
    const BvLitList& x = child_bits(t, 0);
    // Both ends are included, so extracting 5 down to 2 gives four bits, x[2] to x[5]. msb must
    // not be below lsb, or the unsigned width would wrap.
    Bits out = new_bits(msb - lsb + 1);
    for (std::size_t j = 0; j + lsb <= msb; ++j) {
        (*out)[j] = x[lsb + j];
    }
    add_to_cache(t, std::move(out));
}

void WordClausifier::word_concat(ClauseSink&, const Term* t) {
    trace("word_concat ", t);
    const BvLitList& high = child_bits(t, 0);
    const BvLitList& low = child_bits(t, 1);
    // The first child is the high part, yet the low part is stored first since index 0 is the
    // least significant bit: 10 joined with 011 gives 10011.
    Bits out = new_bits(high.size() + low.size());
    for (std::size_t j = 0; j < low.size(); ++j) {
        (*out)[j] = low[j];
    }
    for (std::size_t j = 0; j < high.size(); ++j) {
        (*out)[low.size() + j] = high[j];
    }
    add_to_cache(t, std::move(out));
}

void WordClausifier::word_zext(ClauseSink&, const Term* t) {
    trace("word_zext ", t);
    const BvLitList& x = child_bits(t, 0);
    // The width comes from the extended term, not from the operand; positions beyond the operand
    // are filled with false, so 101 extended to five bits is 00101.
    Bits out = new_bits(bv_width(t));
    for (std::size_t j = 0; j < out->size(); ++j) {
        (*out)[j] = j < x.size() ? x[j] : l_false;
    }
    add_to_cache(t, std::move(out));
}

void WordClausifier::word_sext(ClauseSink&, const Term* t) {
    trace("word_sext ", t);
    const BvLitList& x = child_bits(t, 0);
    Bits out = new_bits(bv_width(t));
    // The operand's last literal is its sign bit and is repeated upwards, so 101 extended to five
    // bits is 11101. The copies are the same literal, so no clauses are needed.
    for (std::size_t j = 0; j < out->size(); ++j) {
        (*out)[j] = j < x.size() ? x[j] : x.back();
    }
    add_to_cache(t, std::move(out));
}

} // namespace bv
} // namespace zent
