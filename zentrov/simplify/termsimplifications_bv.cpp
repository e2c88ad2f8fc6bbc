// Constant folding of the bit-vector operators and of the conversions
// between integers and bit-vectors, with wrap-around arithmetic.
#include "zentrov/simplify/termsimplifications.h"

#include "zentrov/simplify/numeralvalues.h"
#include "zentrov/utils/bvnumber.h"

namespace zent {
namespace termsimpl {

namespace {

// Bit width of t. It stays 0 when the type is not a bit-vector, so callers must pass a bit-vector
// term: sign_bit computes w - 1, which would wrap round.
unsigned long width_of(const TermManager* mgr, const Term* t) {
    unsigned long w = 0;
    mgr->is_bv_type(t->get_symbol()->get_output_type(), &w);
    return w;
}

bool numeral(const TermManager* mgr, const Term* t, QNumber& value) {
    return mgr->is_number(t->get_symbol(), &value);
}

// The test stops at the first argument that is no numeral and then leaves b unread, so neither a
// nor b may be used after a false result.
bool numerals(const TermManager* mgr, const Args& args, QNumber& a, QNumber& b) {
    return numeral(mgr, args[0], a) && numeral(mgr, args[1], b);
}

const Term* truth(TermManager* mgr, bool value) {
    return value ? mgr->make_true() : mgr->make_false();
}

// One of two overloads, chosen by what the folding function returns: a QNumber becomes a numeral
// of width w, a bool becomes true or false. That lets fold_binary serve arithmetic and predicates
// alike.
const Term* result_of(TermManager* mgr, const QNumber& value, unsigned long w) {
    return mgr->make_bv_number(value, w);
}

const Term* result_of(TermManager* mgr, bool value, unsigned long) {
    return truth(mgr, value);
}

// Numerals are held as unsigned values from 0 to 2^w - 1, so a negative number shows only in its
// top bit: 13 in 4 bits is 1101, which reads as -3 when signed. w must be at least 1.
bool sign_bit(const QNumber& v, unsigned long w) {
    return BVNumber::test_bit(v, w - 1);
}

// x mod 2^w for any integer x.
QNumber wrap(const QNumber& x, unsigned long w) {
    QNumber m = BVNumber::pow2(w);
    QNumber q;
    QNumber r;
    x.divmod(m, q, r);
    // A negative x can leave a negative remainder, and adding the modulus once brings it into
    // range: for x = -3 and w = 4 the result is -3 + 16 = 13.
    if (sgn(r) < 0) {
        r += m;
    }
    return r;
}

QNumber neg_value(const QNumber& a, unsigned long w) {
    QNumber r;
    BVNumber::neg(w, a, r);
    return r;
}

QNumber udiv_value(const QNumber& a, const QNumber& b, unsigned long w) {
    // Division by zero gives all ones, as SMT-LIB defines it: 15 for w = 4. BVSdivSimpl builds its
    // own zero case on this result.
    if (sgn(b) == 0) {
        return BVNumber::pow2(w) - 1;
    }
    QNumber q;
    QNumber r;
    a.divmod(b, q, r);
    return q;
}

// The remainder; a zero divisor leaves a.
QNumber urem_value(const QNumber& a, const QNumber& b) {
    if (sgn(b) == 0) {
        return a;
    }
    QNumber q;
    QNumber r;
    a.divmod(b, q, r);
    return r;
}

// A shift amount b (a numeral value) limited to w.
unsigned long shift_amount(const QNumber& b, unsigned long w) {
    unsigned long n;
    // An amount of w or more, or one too large for unsigned long, is reported as w, which callers
    // treat as everything shifted out. n is read only once to_ulong has succeeded.
    return to_ulong(b, &n) && n < w ? n : w;
}

QNumber lshr_value(const QNumber& a, const QNumber& b, unsigned long w) {
    unsigned long n = shift_amount(b, w);
    // Each bit has left the vector, so the answer is given without shifting.
    if (n == w) {
        return QNumber(0);
    }
    QNumber r;
    BVNumber::bit_right_shift(a, n, r);
    return r;
}

// The fold of an operator on two numerals of width w: value gives the
// result (a numeral value, or a truth for predicates).
template <class Value>
const Term* fold_binary(TermManager* mgr, const Symbol* s, Args& args, Value value) {
    // With a non-numeral operand the term is built as asked. Otherwise value works on the unsigned
    // representations and should return a number that already fits in w bits, as nothing is
    // trimmed here. The width comes from the operand because a predicate's own type is Boolean and
    // has none.
    QNumber a;
    QNumber b;
    if (!numerals(mgr, args, a, b)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long w = width_of(mgr, args[0]);
    return result_of(mgr, value(a, b, w), w);
}

// The one-operand counterpart of fold_binary. A folded result is a numeral of the operand's width,
// so it does not suit predicates or operators that change the width.
template <class Value>
const Term* fold_unary(TermManager* mgr, const Symbol* s, Args& args, Value value) {
    QNumber a;
    if (!numeral(mgr, args[0], a)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long w = width_of(mgr, args[0]);
    return mgr->make_bv_number(value(a, w), w);
}

// op works on machine integers and gop on GMP integers. Both describe the same operation and must
// be changed together, or the result could depend on which of them is applied.
QNumber bitwise(const QNumber& a, const QNumber& b, long (*op)(long, long),
                void (*gop)(mpz_ptr, mpz_srcptr, mpz_srcptr)) {
    QNumber r;
    BVNumber::bit_op(a, b, op, gop, r);
    return r;
}

// Signed comparison: the negative operand is the smaller one.
bool signed_less(const QNumber& a, const QNumber& b, unsigned long w, bool or_equal) {
    bool sa = sign_bit(a, w);
    // When the sign bits differ, the operand with the bit set is smaller although its unsigned
    // value is larger: in 4 bits 13 stands for -3 and is below 2. With equal sign bits the
    // unsigned order is also the signed one: 13 < 15 matches -3 < -1.
    if (sa != sign_bit(b, w)) {
        return sa;
    }
    return or_equal ? a <= b : a < b;
}

} // namespace

const Term* BVConcatSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber a;
    QNumber b;
    unsigned long w1 = 0;
    unsigned long w2 = 0;
    if (!numerals(mgr, args, a, b)) {
        return mgr->do_make_term(s, args);
    }
    mgr->is_bv_concat(s, &w1, &w2);
    QNumber high;
    // The first argument supplies the high bits. Since b is below 2^w2, the sum cannot carry into
    // them: 10 followed by 001 is 2 * 8 + 1 = 17, or 10001.
    BVNumber::bit_left_shift(a, w2, high);
    return mgr->make_bv_number(high + b, w1 + w2);
}

const Term* BVSelectSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber a;
    if (!numeral(mgr, args[0], a)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long msb = 0;
    unsigned long lsb = 0;
    mgr->is_bv_extract(s, &msb, &lsb, nullptr);
    QNumber r;
    // Shifting drops the bits below lsb and trimming drops those above msb. Bits 2 to 1 of 1101 go
    // from 13 to 6 (110) and then to 2 (10).
    BVNumber::bit_right_shift(a, lsb, r);
    BVNumber::trim(r, msb - lsb + 1);
    return mgr->make_bv_number(r, msb - lsb + 1);
}

const Term* BVNotSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    // 2^w - 1 is all ones, so the subtraction flips each bit without borrowing: for w = 4, 5
    // (0101) becomes 10 (1010).
    return fold_unary(mgr, s, args,
                      [](const QNumber& a, unsigned long w) { return BVNumber::pow2(w) - 1 - a; });
}

const Term* BVAndSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long) {
        return bitwise(a, b, BVNumber::bit_and_l, mpz_and);
    });
}

const Term* BVOrSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long) {
        return bitwise(a, b, BVNumber::bit_or_l, mpz_ior);
    });
}

const Term* BVXorSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long) {
        return bitwise(a, b, BVNumber::bit_xor_l, mpz_xor);
    });
}

const Term* BVUltSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args,
                       [](const QNumber& a, const QNumber& b, unsigned long) { return a < b; });
}

const Term* BVSltSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long w) {
        return signed_less(a, b, w, false);
    });
}

const Term* BVUleSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args,
                       [](const QNumber& a, const QNumber& b, unsigned long) { return a <= b; });
}

const Term* BVSleSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long w) {
        return signed_less(a, b, w, true);
    });
}

const Term* BVCompSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber a;
    QNumber b;
    if (!numerals(mgr, args, a, b)) {
        return mgr->do_make_term(s, args);
    }
    // The answer is a one-bit vector, not a Boolean, so truth is not used here.
    return mgr->make_bv_number(a == b ? 1 : 0, 1);
}

const Term* BVNegSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_unary(mgr, s, args,
                      [](const QNumber& a, unsigned long w) { return neg_value(a, w); });
}

const Term* BVAddSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long w) {
        // The sum can need one bit more than w, and trimming drops it: in 4 bits 12 + 7 = 19
        // becomes 3.
        QNumber r = a + b;
        BVNumber::trim(r, w);
        return r;
    });
}

const Term* BVSubSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long w) {
        QNumber r = a - b;
        // Both operands are below 2^w, so the difference is above -2^w and a single addition is
        // enough: in 4 bits 3 - 5 = -2 becomes 14.
        if (sgn(r) < 0) {
            r += BVNumber::pow2(w);
        }
        return r;
    });
}

const Term* BVMulSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long w) {
        // The exact product may take up to 2w bits; only the low w bits are kept.
        QNumber r = a * b;
        BVNumber::trim(r, w);
        return r;
    });
}

const Term* BVUdivSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, udiv_value);
}

const Term* BVSdivSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long w) {
        // Divides the magnitudes and negates the quotient if the signs differ, which rounds
        // towards zero: in 4 bits -7 / 2 computes 7 / 2 = 3 and gives 13, that is -3. A zero
        // divisor has a clear sign bit, so udiv_value's all ones come back as -1 for a
        // non-negative dividend and are negated to 1 for a negative one.
        bool sa = sign_bit(a, w);
        bool sb = sign_bit(b, w);
        QNumber q = udiv_value(sa ? neg_value(a, w) : a, sb ? neg_value(b, w) : b, w);
        return sa != sb ? neg_value(q, w) : q;
    });
}

const Term* BVUremSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber a;
    QNumber b;
    if (!numerals(mgr, args, a, b)) {
        return mgr->do_make_term(s, args);
    }
    // x mod 0 is x, and the numeral for it already exists as args[0].
    if (sgn(b) == 0) {
        return args[0];
    }
    return mgr->make_bv_number(urem_value(a, b), width_of(mgr, args[0]));
}

const Term* BVSremSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long w) {
        // The result takes the sign of the dividend; the divisor's sign only affects its
        // magnitude. In 4 bits -7 by 2 computes 7 mod 2 = 1 and gives 15, that is -1.
        bool sa = sign_bit(a, w);
        QNumber r = urem_value(sa ? neg_value(a, w) : a, sign_bit(b, w) ? neg_value(b, w) : b);
        return sa ? neg_value(r, w) : r;
    });
}

const Term* BVLslSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long w) {
        unsigned long n = shift_amount(b, w);
        QNumber r;
        // For an amount of w or more, r keeps its initial zero. Otherwise bits pushed past the top
        // are trimmed off.
        if (n < w) {
            BVNumber::bit_left_shift(a, n, r);
            BVNumber::trim(r, w);
        }
        return r;
    });
}

const Term* BVLsrSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, lshr_value);
}

const Term* BVAsrSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_binary(mgr, s, args, [](const QNumber& a, const QNumber& b, unsigned long w) {
        QNumber r = lshr_value(a, b, w);
        // The logical shift leaves zeros at the top, and a negative operand needs ones there. In 4
        // bits, 1010 shifted by 1 is 0101, and setting bit 3 gives 1101, so -6 becomes -3. An
        // amount of w or more starts the loop at bit 0 and yields all ones.
        if (sign_bit(a, w)) {
            for (unsigned long i = w - shift_amount(b, w); i < w; ++i) {
                BVNumber::set_bit(r, i, true);
            }
        }
        return r;
    });
}

namespace {

// a rotated left by k positions in w bits.
QNumber rotate_left(const QNumber& a, unsigned long k, unsigned long w) {
    // k must be below w, since w - k is unsigned. A zero k returns before the right shift, which
    // would otherwise cover the full width.
    if (k == 0) {
        return a;
    }
    QNumber high;
    QNumber low;
    // The bits pushed out at the top return at the bottom, and the two parts do not overlap, so
    // adding joins them. For w = 4 and k = 1, 1011 gives 0110 and 0001, together 0111.
    BVNumber::bit_left_shift(a, k, high);
    BVNumber::trim(high, w);
    BVNumber::bit_right_shift(a, w - k, low);
    return high + low;
}

} // namespace

// A rotation of a non-numeral by k >= w is built as the rotation by k mod
// w: reducing by w one rewrite at a time nests one construction per step.
const Term* BVRolSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    unsigned long k = 0;
    unsigned long w = 0;
    mgr->is_bv_rotate_left(s, &k, &w);
    QNumber a;
    if (!numeral(mgr, args[0], a)) {
        return k < w ? mgr->do_make_term(s, args) : mgr->make_bv_rotate_left(k % w, args[0]);
    }
    return mgr->make_bv_number(rotate_left(a, k % w, w), w);
}

const Term* BVRorSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    unsigned long k = 0;
    unsigned long w = 0;
    mgr->is_bv_rotate_right(s, &k, &w);
    QNumber a;
    if (!numeral(mgr, args[0], a)) {
        return k < w ? mgr->do_make_term(s, args) : mgr->make_bv_rotate_right(k % w, args[0]);
    }
    // A right rotation is the left rotation by the rest of the width: for w = 8, right by 3 is
    // left by 5. The outer modulo turns w into 0 when k is a multiple of w, which keeps
    // rotate_left's precondition.
    return mgr->make_bv_number(rotate_left(a, (w - k % w) % w, w), w);
}

const Term* BVZextSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber a;
    if (!numeral(mgr, args[0], a)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long k = 0;
    unsigned long w = 0;
    mgr->is_bv_zero_extend(s, &k, &w);
    // The added high bits are zeros, so the number itself carries over and only its width changes.
    return mgr->make_bv_number(a, w + k);
}

const Term* BVSextSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber a;
    if (!numeral(mgr, args[0], a)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long k = 0;
    mgr->is_bv_sign_extend(s, &k, nullptr);
    unsigned long w = width_of(mgr, args[0]);
    if (k == 0) {
        return mgr->make_bv_number(a, w);
    }
    QNumber r = a;
    // A set sign bit is copied into the k new positions as a block of ones above the old bits:
    // 1010 extended by 4 adds 15 * 16 = 240 to 10, giving 250, or 11111010.
    if (sign_bit(a, w)) {
        QNumber prefix;
        BVNumber::bit_left_shift(BVNumber::pow2(k) - 1, w, prefix);
        r += prefix;
    }
    return mgr->make_bv_number(r, w + k);
}

const Term* IntToBvSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    unsigned long w = 0;
    mgr->is_int_to_bv(s, &w);
    const Term* arg = args[0];
    QNumber n;
    if (numeral(mgr, arg, n)) {
        return mgr->make_bv_number(wrap(n, w), w);
    }
    const Symbol* inner = arg->get_symbol();
    unsigned long w2 = 0;
    // Reading a bit-vector as an integer and converting back cancels if the target is not
    // narrower. Equal widths give t; a wider target needs the extension that matches the reading,
    // signed here and zero-filled below. From 4 to 8 bits, 1101 read as -3 becomes 253, its sign
    // extension. A narrower target keeps the conversion as a term.
    if (mgr->is_int_from_sbv(inner, &w2) && w2 <= w) {
        const Term* t = arg->get_child(0);
        return w2 == w ? t : mgr->make_bv_sign_extend(w - w2, t);
    }
    if (mgr->is_int_from_ubv(inner, &w2) && w2 <= w) {
        const Term* t = arg->get_child(0);
        return w2 == w ? t : mgr->make_bv_zero_extend(w - w2, t);
    }
    return mgr->do_make_term(s, args);
}

const Term* IntFromSBvSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber a;
    if (!numeral(mgr, args[0], a)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long w = width_of(mgr, args[0]);
    // A set top bit means the unsigned value is 2^w too high: in 4 bits 13 becomes 13 - 16 = -3,
    // while 5 stays 5.
    return mgr->make_number(sign_bit(a, w) ? a - BVNumber::pow2(w) : a);
}

const Term* IntFromUBvSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber a;
    if (!numeral(mgr, args[0], a)) {
        return mgr->do_make_term(s, args);
    }
    // The stored value is already the unsigned reading, so only the type changes.
    return mgr->make_number(a);
}

} // namespace termsimpl
} // namespace zent
