/*
 * Carries out bit-vector operations on QNumbers, in machine words while the operands are in the
 * small form and through GMP otherwise. The GMP paths for shifts, powers and bitwise operations
 * build their result in the shared scratch number QNumber::gmp_tmp.t3, then pass it to
 * assign_integer, which prefers the small form, or to assign_big, which does not. As the output is
 * written last, it may be the same object as an input, which trim relies on.
 */
#include "zentrov/utils/bvnumber.h"

namespace zent {

void BVNumber::assign_integer(QNumber& out, mpz_srcptr z) {
    // LONG_MIN fits a long but its negation does not, so it takes the big form.
    if (mpz_fits_slong_p(z) && mpz_get_si(z) != LONG_MIN) {
        out = mpz_get_si(z);
    } else {
        assign_big(out, z);
    }
}

void BVNumber::assign_big(QNumber& out, mpz_srcptr z) {
    out.make_big();
    mpz_set(out.gmp_->num, z);
    mpz_set_ui(out.gmp_->den, 1);
}

QNumber BVNumber::pow2(unsigned long n) {
    QNumber r;
    pow2(n, r);
    return r;
}

void BVNumber::pow2(unsigned long n, QNumber& out) {
    // 2^62 is built in t3 yet still handed over as a long by assign_integer; 2^63 is the first
    // power that needs the big form.
    if (n <= 61) {
        out = 1L << n;
        return;
    }
    mpz_ptr t = QNumber::gmp_tmp.t3;
    mpz_set_ui(t, 0);
    mpz_setbit(t, n);
    assign_integer(out, t);
}

void BVNumber::bit_left_shift(const QNumber& x, unsigned long n, QNumber& out) {
    if (n == 0) {
        out = x;
        return;
    }
    // The word path needs a result below 2^63: 3 << 61 passes because 3 >> 2 is 0, while 4 << 61
    // goes to GMP because 4 >> 2 is 1.
    if (x.is_small() && n <= 61 && (static_cast<unsigned long>(x.num_) >> (63 - n)) == 0) {
        out = x.num_ << n;
        return;
    }
    mpz_ptr t = QNumber::gmp_tmp.t3;
    mpz_mul_2exp(t, x.num_mpz(t), n);
    assign_integer(out, t);
}

void BVNumber::bit_right_shift(const QNumber& x, unsigned long n, QNumber& out) {
    if (n == 0) {
        out = x;
        return;
    }
    if (x.is_small()) {
        // Shifting a 64-bit word by 64 or more is undefined in C++, so that case is answered
        // without a shift.
        out = n >= 64 ? 0L : x.num_ >> n;
        return;
    }
    mpz_ptr t = QNumber::gmp_tmp.t3;
    mpz_fdiv_q_2exp(t, x.gmp_->num, n);
    assign_big(out, t);
}

QNumber BVNumber::bit_right_shift(const QNumber& x, unsigned long n) {
    QNumber r;
    bit_right_shift(x, n, r);
    return r;
}

bool BVNumber::test_bit(const QNumber& x, unsigned long i) {
    if (x.is_small()) {
        return i < 64 && ((static_cast<unsigned long>(x.num_) >> i) & 1) != 0;
    }
    return mpz_tstbit(x.gmp_->num, i) != 0;
}

void BVNumber::set_bit(QNumber& x, unsigned long i, bool v) {
    if (x.is_small()) {
        if (i <= 62) {
            unsigned long word = static_cast<unsigned long>(x.num_);
            word = v ? word | (1UL << i) : word & ~(1UL << i);
            x.num_ = static_cast<long>(word);
            return;
        }
        // Bits from 63 up are already zero in a small non-negative x, so clearing one changes
        // nothing. Setting one would reach the sign bit or leave the word, so x turns big first.
        if (!v) {
            return;
        }
        x.make_big();
    }
    if (v) {
        mpz_setbit(x.gmp_->num, i);
    } else {
        mpz_clrbit(x.gmp_->num, i);
    }
}

unsigned long BVNumber::count_leading_zeros(const QNumber& x, unsigned long w) {
    if (x.is_small()) {
        // __builtin_clzl is undefined for 0. For x = 5 and w = 8, d is 61 and the result 61 - 56 =
        // 5.
        unsigned long d = x.num_ == 0 ? 64 : __builtin_clzl(static_cast<unsigned long>(x.num_));
        if (w > 64) {
            return d + (w - 64);
        }
        if (w == 64) {
            return d;
        }
        return d < 64 - w ? 0 : d - (64 - w);
    }
    // mpz_sizeinbase reports one digit for zero, which would make the result w - 1.
    if (mpz_sgn(x.gmp_->num) == 0) {
        return w;
    }
    unsigned long length = mpz_sizeinbase(x.gmp_->num, 2);
    return w < length ? 0 : w - length;
}

void BVNumber::trim(QNumber& x, unsigned long w) {
    if (x.is_small()) {
        if (w >= 64 || (static_cast<unsigned long>(x.num_) >> w) == 0) {
            return;
        }
    } else if (mpz_sgn(x.gmp_->num) == 0 || w >= mpz_sizeinbase(x.gmp_->num, 2)) {
        return;
    }
    QNumber mask = pow2(w);
    mask -= 1L;
    // Trimming 13 to 3 bits computes 13 & 7 = 5.
    bit_op(x, mask, bit_and_l, mpz_and, x);
}

QNumber BVNumber::twos_complement(const QNumber& x, unsigned long w) {
    QNumber r(x);
    // With w = 8, -3 becomes 253; an x below -2^w would stay negative.
    if (sgn(r) < 0) {
        r += pow2(w);
    }
    return r;
}

void BVNumber::neg(unsigned long w, const QNumber& x, QNumber& out) {
    // 2^w itself needs w + 1 bits, so zero is its own negation.
    if (sgn(x) == 0) {
        out = x;
        return;
    }
    QNumber r = pow2(w);
    r -= x;
    out = r;
}

void BVNumber::bit_op(const QNumber& x, const QNumber& y, word_op op, gmp_op gop, QNumber& out) {
    if (x.is_small() && y.is_small()) {
        out = QNumber(op(x.num_, y.num_));
        return;
    }
    QNumber::GmpTemporaries& tmp = QNumber::gmp_tmp;
    // Separate temporaries keep the conversion of y from overwriting that of x.
    mpz_srcptr a = x.num_mpz(tmp.t1);
    mpz_srcptr b = y.num_mpz(tmp.t2);
    gop(tmp.t3, a, b);
    assign_big(out, tmp.t3);
}

long BVNumber::scan_bit_1_l(long a, unsigned long start) {
    if (start >= 64) {
        return -1;
    }
    // For a = 20 and start = 3, u is 2 and the result 3 + 1 = 4. A zero u must be caught first, as
    // __builtin_ctzl is undefined for it.
    unsigned long u = static_cast<unsigned long>(a) >> start;
    if (u == 0) {
        return -1;
    }
    return static_cast<long>(start) + __builtin_ctzl(u);
}

} // namespace zent
