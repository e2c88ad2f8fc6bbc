/*
 * Computes with exact rationals held in one of two forms: two machine words, or two GMP integers
 * behind gmp_, with den_ equal to 0 marking the second. Values are kept in lowest terms with a
 * positive denominator, which equality and hashing depend on. The compound operators try words
 * first; when a step would overflow they convert with make_big, work in GMP, and call shrink to
 * return to words if the result fits. Some other operations leave a big result that words could
 * hold, so comparison and hash cope with both forms. The big paths share the scratch integers of
 * gmp_tmp, so a helper may overwrite what its caller left there.
 */
#include "zentrov/utils/qnumber.h"

#include "zentrov/utils/exception.h"

#include <cstring>
#include <ostream>
#include <utility>

namespace zent {

// Memo for memo_gcd, filled on demand for pairs up to 1023. Zero means not computed yet; this is
// unambiguous because the second word of a looked-up pair is non-zero, which makes its gcd at
// least 1.
long gcd_cache[1024][1024];

// Initialised before the statics of other units, which may hold big values.
QNumber::GmpTemporaries QNumber::gmp_tmp __attribute__((init_priority(101)));

QNumber::GmpTemporaries::GmpTemporaries() {
    // The integers stay initialised for the life of the program, so the big paths can reuse their
    // storage instead of allocating on each call.
    for (mpz_ptr t : {t1, t2, t3, t4, an, ad, bn, bd, pn, pd}) {
        mpz_init(t);
    }
}

QNumber::GmpTemporaries::~GmpTemporaries() {
    for (mpz_ptr t : {t1, t2, t3, t4, an, ad, bn, bd, pn, pd}) {
        mpz_clear(t);
    }
}

namespace {

// Machine-word steps that succeed only when the exact result lies in
// -LONG_MAX .. LONG_MAX.
inline bool guarded_mul(long a, long b, long& r) {
    // LONG_MIN is refused although a word can hold it, because negating it would overflow. The
    // result r is written even on failure, so it may be used only after true.
    return !__builtin_mul_overflow(a, b, &r) && r != LONG_MIN;
}

inline bool guarded_add(long a, long b, long& r) {
    return !__builtin_add_overflow(a, b, &r) && r != LONG_MIN;
}

inline bool guarded_sub(long a, long b, long& r) {
    return !__builtin_sub_overflow(a, b, &r) && r != LONG_MIN;
}

inline unsigned long uabs(long a) {
    // Negating in unsigned arithmetic is defined for LONG_MIN as well and gives 2^63.
    return a < 0 ? 0UL - static_cast<unsigned long>(a) : static_cast<unsigned long>(a);
}

inline int bit_length(long a) {
    const unsigned long u = uabs(a);
    // __builtin_clzl is undefined for 0, hence the separate case. For 5 it counts 61 leading
    // zeros, which gives 3 bits.
    return u == 0 ? 0 : 64 - __builtin_clzl(u);
}

inline bool fits_small(mpz_srcptr z) {
    return mpz_fits_slong_p(z) && mpz_get_si(z) != LONG_MIN;
}

// Binary gcd of two non-zero words below 2^63: shifts and subtractions, no
// division. The zeros of the next difference are counted while the smaller
// word is kept, so the steps of one round do not wait on each other.
unsigned long binary_gcd(unsigned long x, unsigned long y) {
    // Shared factors of two are set aside here and restored by the final shift. For 12 and 18 the
    // shift is 1, y becomes 9 and x becomes 3; the difference 6 is halved to 3, the next
    // difference is 0, and 3 << 1 = 6 is returned.
    const int shift = __builtin_ctzl(x | y);
    y >>= __builtin_ctzl(y);
    int zeros = __builtin_ctzl(x);
    while (x != 0) {
        x >>= zeros;
        // Both words are below 2^63, so the signed difference cannot overflow. Both are odd here,
        // so the difference is even and the next round shifts it by at least one.
        const long diff = static_cast<long>(y) - static_cast<long>(x);
        // The top bit only gives a zero difference a count.
        zeros = __builtin_ctzl(static_cast<unsigned long>(diff) | (1UL << 63));
        y = x < y ? x : y;
        x = static_cast<unsigned long>(diff < 0 ? -diff : diff);
    }
    return y << shift;
}

// Euclid with the memo: every pair met on the way that lies inside the memo
// is looked up there, and the first one computed is remembered. Two words
// both beyond the memo go to the binary gcd.
unsigned long memo_gcd(unsigned long x, unsigned long y) {
    // Also settles gcd(0, 0) as 0. From here on y stays non-zero, which the remainder below needs.
    if (y == 0) {
        return x;
    }
    for (;;) {
        if (x > 1023 && y > 1023) {
            return binary_gcd(x, y);
        }
        if (x <= 1023 && y <= 1023) {
            long known = gcd_cache[x][y];
            if (known != 0) {
                return static_cast<unsigned long>(known);
            }
            unsigned long a = x;
            unsigned long b = y;
            while (b != 0) {
                unsigned long t = a % b;
                a = b;
                b = t;
            }
            // Stored both ways round, so a lookup need not order the pair.
            gcd_cache[x][y] = static_cast<long>(a);
            gcd_cache[y][x] = static_cast<long>(a);
            return a;
        }
        // Exactly one word is above 1023 at this point. For 5000 and 12 the remainder is 8, and
        // the next round finds the pair 12, 8 inside the memo. A zero remainder means y divides x,
        // or x was 0, and y is the gcd.
        x %= y;
        if (x == 0) {
            return y;
        }
        std::swap(x, y);
    }
}

inline long small_gcd(long a, long b) {
    return static_cast<long>(memo_gcd(uabs(a), uabs(b)));
}

[[noreturn]] void division_by_zero() {
    throw Exception("division by zero");
}

std::string mpz_text(mpz_srcptr z) {
    // mpz_sizeinbase counts neither the sign nor the terminating zero, hence the two extra
    // characters. It may also be one too high in base 10, so the string is cut to its real length
    // afterwards.
    std::string s(mpz_sizeinbase(z, 10) + 2, '\0');
    mpz_get_str(&s[0], 10, z);
    s.resize(std::strlen(s.c_str()));
    return s;
}

} // namespace

long gcd(long a, long b) {
    return small_gcd(a, b);
}

QNumber::QNumber(long num, long den) : num_(num), den_(den) {
    if (den == 0) {
        division_by_zero();
    }
    // LONG_MIN must leave the word form before normalize runs, because normalize negates both
    // words to make the denominator positive.
    fix_int_min();
    normalize();
}

QNumber::QNumber(const __mpz_struct* num, const __mpz_struct* den) : num_(0), den_(1) {
    if (mpz_sgn(den) == 0) {
        division_by_zero();
    }
    // The test is against int although the words are long. A value such as 2^40 is therefore
    // stored big here, and no shrink follows.
    if (mpz_fits_sint_p(num) && mpz_fits_sint_p(den)) {
        num_ = mpz_get_si(num);
        den_ = mpz_get_si(den);
    } else {
        gmp_ = new Gmp;
        den_ = 0;
        mpz_init_set(gmp_->num, num);
        mpz_init_set(gmp_->den, den);
    }
    normalize();
}

QNumber::QNumber(const __mpz_struct* num, const __mpz_struct* den, bool) : num_(0), den_(1) {
    if (mpz_sgn(den) == 0) {
        division_by_zero();
    }
    // This overload goes straight to the big form, even for parts as small as 1 and 2. Both parts
    // are copied, so normalize does not touch the caller's integers.
    gmp_ = new Gmp;
    den_ = 0;
    mpz_init_set(gmp_->num, num);
    mpz_init_set(gmp_->den, den);
    normalize();
}

QNumber::QNumber(const QNumber& other) : num_(other.num_), den_(other.den_) {
    if (other.den_ == 0) {
        gmp_ = new Gmp;
        mpz_init_set(gmp_->num, other.gmp_->num);
        mpz_init_set(gmp_->den, other.gmp_->den);
    }
}

void QNumber::free_big() {
    // Leaves gmp_ dangling and den_ at 0, so the caller must store num_ and a non-zero den_ before
    // the value is used again.
    mpz_clear(gmp_->num);
    mpz_clear(gmp_->den);
    delete gmp_;
}

QNumber& QNumber::operator=(const QNumber& other) {
    if (this == &other) {
        return *this;
    }
    if (den_ != 0 && other.den_ != 0) {
        num_ = other.num_;
        den_ = other.den_;
    } else if (den_ == 0) {
        if (other.den_ != 0) {
            // A big target stays big even when it receives a small value, which reuses its GMP
            // integers instead of freeing them.
            mpz_set_si(gmp_->num, other.num_);
            mpz_set_si(gmp_->den, other.den_);
        } else {
            mpz_set(gmp_->num, other.gmp_->num);
            mpz_set(gmp_->den, other.gmp_->den);
        }
    } else {
        Gmp* g = new Gmp;
        mpz_init_set(g->num, other.gmp_->num);
        mpz_init_set(g->den, other.gmp_->den);
        gmp_ = g;
        den_ = 0;
    }
    return *this;
}

QNumber& QNumber::operator=(long n) {
    if (den_ != 0) {
        num_ = n;
        den_ = 1;
        // The argument may be LONG_MIN, which the word form does not hold.
        fix_int_min();
    } else {
        mpz_set_si(gmp_->num, n);
        mpz_set_ui(gmp_->den, 1);
    }
    return *this;
}

void QNumber::make_big() {
    if (den_ == 0) {
        return;
    }
    // Both words are copied out before gmp_ and den_ change, because den_ is also the marker that
    // tells which form is valid.
    Gmp* g = new Gmp;
    mpz_init_set_si(g->num, num_);
    mpz_init_set_si(g->den, den_);
    gmp_ = g;
    den_ = 0;
}

void QNumber::shrink() {
    if (den_ != 0 || !fits_small(gmp_->num) || !fits_small(gmp_->den)) {
        return;
    }
    // The words are read out before free_big releases the integers they come from.
    const long n = mpz_get_si(gmp_->num);
    const long d = mpz_get_si(gmp_->den);
    free_big();
    num_ = n;
    den_ = d;
}

bool QNumber::fix_int_min() {
    if (den_ != 0 && (num_ == LONG_MIN || den_ == LONG_MIN)) {
        make_big();
        return true;
    }
    return false;
}

void QNumber::normalize() {
    if (den_ != 0) {
        // Zero has the single form 0/1, so that comparing the parts is enough for equality.
        if (num_ == 0) {
            den_ = 1;
            return;
        }
        // For 6/-4 the gcd is 2, giving 3/-2, and the sign step turns that into -3/2. Neither part
        // is LONG_MIN here, so the negations cannot overflow.
        long g = small_gcd(num_, den_);
        num_ /= g;
        den_ /= g;
        if (den_ < 0) {
            num_ = -num_;
            den_ = -den_;
        }
        return;
    }
    mpz_ptr n = gmp_->num;
    mpz_ptr d = gmp_->den;
    if (mpz_sgn(n) == 0) {
        mpz_set_ui(d, 1);
        return;
    }
    // A denominator of 1 or -1 leaves nothing to cancel, so the gcd is skipped. Otherwise t1 is
    // overwritten, and a caller must not expect a value there to survive.
    if (mpz_cmpabs_ui(d, 1) != 0) {
        mpz_ptr g = gmp_tmp.t1;
        mpz_gcd(g, n, d);
        mpz_divexact(n, n, g);
        mpz_divexact(d, d, g);
    }
    if (mpz_sgn(d) < 0) {
        mpz_neg(n, n);
        mpz_neg(d, d);
    }
}

mpz_srcptr QNumber::num_mpz(mpz_ptr scratch) const {
    if (den_ == 0) {
        return gmp_->num;
    }
    // The result is either the value's own integer or this scratch, so it is read-only for the
    // caller and, for a small value, lasts only until the scratch is written again.
    mpz_set_si(scratch, num_);
    return scratch;
}

mpz_srcptr QNumber::den_mpz(mpz_ptr scratch) const {
    if (den_ == 0) {
        return gmp_->den;
    }
    mpz_set_si(scratch, den_);
    return scratch;
}

// ---------------------------------------------------------------------------
// Addition and subtraction

QNumber& QNumber::operator+=(const QNumber& other) {
    add(other, false);
    return *this;
}

QNumber& QNumber::operator-=(const QNumber& other) {
    add(other, true);
    return *this;
}

void QNumber::add(const QNumber& other, bool subtract) {
    // The helpers change this value while they still read the other one, so x += x and x -= x work
    // from a copy.
    if (this == &other) {
        QNumber copy(other);
        add(copy, subtract);
        return;
    }
    if (den_ != 0 && other.den_ != 0 && add_small(other, subtract)) {
        return;
    }
    make_big();
    add_big(other, subtract);
    shrink();
}

// a/b +- c/d on machine words, reducing by gcd(b, d) first; false (and the
// value unchanged) when a step would overflow.
bool QNumber::add_small(const QNumber& other, bool subtract) {
    long a = num_;
    long b = den_;
    long c = other.num_;
    long d = other.den_;
    if (b == 1 && d == 1) {
        long s;
        if (!(subtract ? guarded_sub(a, c, s) : guarded_add(a, c, s))) {
            return false;
        }
        num_ = s;
        return true;
    }
    // For 1/6 + 1/10: g = 2, bp = 3, dp = 5 and t = 5 + 3 = 8. Only factors of g can still be
    // shared with t, so g2 = gcd(8, 2) = 2, and the result is 4 over 3 * 5 = 15.
    long g = small_gcd(b, d);
    long bp = b / g;
    long dp = d / g;
    long ad;
    long cb;
    long t;
    if (!guarded_mul(a, dp, ad) || !guarded_mul(c, bp, cb) ||
        !(subtract ? guarded_sub(ad, cb, t) : guarded_add(ad, cb, t))) {
        return false;
    }
    // When t is 0, the two fractions had equal denominators, so g2 equals b and d and the result
    // comes out as 0/1.
    long g2 = small_gcd(t, g);
    long den;
    if (!guarded_mul(bp, d / g2, den)) {
        return false;
    }
    num_ = t / g2;
    den_ = den;
    return true;
}

void QNumber::add_big(const QNumber& other, bool subtract) {
    mpz_ptr n = gmp_->num;
    mpz_ptr d = gmp_->den;
    GmpTemporaries& tmp = gmp_tmp;
    if (other.den_ != 0) {
        long c = other.num_;
        unsigned long e = static_cast<unsigned long>(other.den_);
        mpz_set_si(tmp.t1, c);
        if (e == 1 && mpz_cmp_ui(d, 1) == 0) {
            (subtract ? mpz_sub : mpz_add)(n, n, tmp.t1);
            return;
        }
        // These are the steps of add_small with the roles of the denominators kept. With a null
        // destination mpz_gcd_ui just returns the gcd, which fits a word because e is non-zero.
        unsigned long g = mpz_gcd_ui(nullptr, d, e);
        mpz_divexact_ui(d, d, g);
        mpz_mul_ui(n, n, e / g);
        mpz_mul(tmp.t1, d, tmp.t1);
        (subtract ? mpz_sub : mpz_add)(n, n, tmp.t1);
        unsigned long g2 = mpz_gcd_ui(nullptr, n, g);
        mpz_divexact_ui(n, n, g2);
        mpz_mul_ui(d, d, e / g2);
        return;
    }
    add_big_fraction(other.gmp_->num, other.gmp_->den, subtract);
}

void QNumber::add_big_fraction(mpz_srcptr m, mpz_srcptr e, bool subtract) {
    // The arguments m and e are read after t1 to t4 and this value's own parts have been written,
    // so they must be none of these. That is why self_addmul builds its product in pn and pd.
    mpz_ptr n = gmp_->num;
    mpz_ptr d = gmp_->den;
    GmpTemporaries& tmp = gmp_tmp;
    if (mpz_cmp_ui(d, 1) == 0 && mpz_cmp_ui(e, 1) == 0) {
        (subtract ? mpz_sub : mpz_add)(n, n, m);
        return;
    }
    mpz_ptr g = tmp.t1;
    mpz_gcd(g, d, e);
    mpz_divexact(d, d, g);
    mpz_divexact(tmp.t2, e, g);
    mpz_mul(n, n, tmp.t2);
    mpz_mul(tmp.t3, m, d);
    (subtract ? mpz_sub : mpz_add)(n, n, tmp.t3);
    mpz_ptr g2 = tmp.t4;
    mpz_gcd(g2, n, g);
    mpz_divexact(n, n, g2);
    mpz_divexact(tmp.t2, e, g2);
    mpz_mul(d, d, tmp.t2);
}

// ---------------------------------------------------------------------------
// Multiplication and division

QNumber& QNumber::operator*=(const QNumber& other) {
    if (this == &other) {
        QNumber copy(other);
        return *this *= copy;
    }
    if (den_ != 0 && other.den_ != 0 && mul_small(other)) {
        return *this;
    }
    make_big();
    mul_big(other);
    shrink();
    return *this;
}

bool QNumber::mul_small(const QNumber& other) {
    long a = num_;
    long b = den_;
    long c = other.num_;
    long d = other.den_;
    if (b == 1 && d == 1) {
        long p;
        if (!guarded_mul(a, c, p)) {
            return false;
        }
        num_ = p;
        return true;
    }
    // Words far too long for the product are left to GMP at once: the
    // cross gcds seldom take off more than a few bits.
    if (bit_length(a) + bit_length(c) > 72 || bit_length(b) + bit_length(d) > 72) {
        return false;
    }
    // Cancelling crosswise before multiplying keeps the words short and the result in lowest
    // terms. For 4/9 * 3/8: g1 = gcd(4, 8) = 4 and g2 = gcd(3, 9) = 3, which leaves 1 * 1 over 3 *
    // 2, or 1/6.
    long g1 = small_gcd(a, d);
    long g2 = small_gcd(c, b);
    long n;
    long e;
    if (!guarded_mul(a / g1, c / g2, n) || !guarded_mul(b / g2, d / g1, e)) {
        return false;
    }
    num_ = n;
    den_ = e;
    return true;
}

void QNumber::mul_big(const QNumber& other) {
    mpz_ptr n = gmp_->num;
    mpz_ptr d = gmp_->den;
    GmpTemporaries& tmp = gmp_tmp;
    if (other.den_ != 0) {
        long c = other.num_;
        unsigned long e = static_cast<unsigned long>(other.den_);
        if (e == 1 && mpz_cmp_ui(d, 1) == 0) {
            mpz_mul_si(n, n, c);
            return;
        }
        // Zero needs its own exit: mpz_gcd_ui with a zero word returns 0 when the denominator does
        // not fit an unsigned long, and h is used as a divisor below. The value is small again
        // afterwards, so the later shrink does nothing.
        if (c == 0) {
            free_big();
            num_ = 0;
            den_ = 1;
            return;
        }
        unsigned long g = mpz_gcd_ui(nullptr, n, e);
        unsigned long h = mpz_gcd_ui(nullptr, d, uabs(c));
        mpz_divexact_ui(n, n, g);
        // The cast keeps the division signed. With an unsigned divisor a negative c would first be
        // converted to a huge positive word.
        mpz_mul_si(n, n, c / static_cast<long>(h));
        mpz_divexact_ui(d, d, h);
        mpz_mul_ui(d, d, e / g);
        return;
    }
    mpz_srcptr m = other.gmp_->num;
    mpz_srcptr e = other.gmp_->den;
    if (mpz_cmp_ui(d, 1) == 0 && mpz_cmp_ui(e, 1) == 0) {
        mpz_mul(n, n, m);
        return;
    }
    // The same crosswise cancelling as in mul_small. Both gcds are taken before n or d changes,
    // since each of them reads one of the two.
    mpz_gcd(tmp.t1, n, e);
    mpz_gcd(tmp.t2, m, d);
    mpz_divexact(n, n, tmp.t1);
    mpz_divexact(tmp.t3, m, tmp.t2);
    mpz_mul(n, n, tmp.t3);
    mpz_divexact(d, d, tmp.t2);
    mpz_divexact(tmp.t4, e, tmp.t1);
    mpz_mul(d, d, tmp.t4);
}

QNumber QNumber::reciprocal() const {
    if (sgn(*this) == 0) {
        division_by_zero();
    }
    if (den_ == 0) {
        return QNumber(gmp_->den, gmp_->num, true);
    }
    QNumber r;
    // The sign moves to the new numerator, so -2/3 becomes -3/2 and the denominator stays
    // positive. Lowest terms carry over from the original.
    r.num_ = num_ < 0 ? -den_ : den_;
    r.den_ = num_ < 0 ? -num_ : num_;
    return r;
}

QNumber& QNumber::operator/=(const QNumber& other) {
    // The reciprocal is a separate object, so x /= x needs no copy. A zero divisor throws before
    // this value is touched.
    return *this *= other.reciprocal();
}

QNumber QNumber::inv() const {
    return reciprocal();
}

void QNumber::self_addmul(const QNumber& a, const QNumber& b) {
    if (a.den_ != 0 && b.den_ != 0) {
        // The product is formed in a copy, so a and b stay intact, and a failed mul_small leaves
        // nothing to undo.
        QNumber p(a);
        if (p.mul_small(b)) {
            *this += p;
            return;
        }
    }
    if (sgn(a) == 0 || sgn(b) == 0) {
        return;
    }
    // The product in lowest terms in the scratch integers, then added: no
    // big temporary is made.
    GmpTemporaries& tmp = gmp_tmp;
    mpz_srcptr an = a.num_mpz(tmp.an);
    mpz_srcptr ad = a.den_mpz(tmp.ad);
    mpz_srcptr bn = b.num_mpz(tmp.bn);
    mpz_srcptr bd = b.den_mpz(tmp.bd);
    mpz_gcd(tmp.t1, an, bd);
    mpz_gcd(tmp.t2, bn, ad);
    mpz_divexact(tmp.t3, an, tmp.t1);
    mpz_divexact(tmp.t4, bn, tmp.t2);
    mpz_mul(tmp.pn, tmp.t3, tmp.t4);
    mpz_divexact(tmp.t3, ad, tmp.t2);
    mpz_divexact(tmp.t4, bd, tmp.t1);
    mpz_mul(tmp.pd, tmp.t3, tmp.t4);
    // Neither a nor b is read beyond this point, so either of them may be this very object.
    make_big();
    add_big_fraction(tmp.pn, tmp.pd, false);
    shrink();
}

void QNumber::self_neg() {
    if (den_ != 0) {
        if (num_ == LONG_MIN) {
            make_big();
            mpz_neg(gmp_->num, gmp_->num);
        } else {
            num_ = -num_;
        }
    } else {
        mpz_neg(gmp_->num, gmp_->num);
    }
}

QNumber QNumber::neg() const {
    QNumber r(*this);
    r.self_neg();
    return r;
}

// ---------------------------------------------------------------------------
// Integer operations

QNumber QNumber::floor() const {
    if (den_ != 0) {
        if (den_ == 1) {
            return *this;
        }
        // Division of words truncates toward zero, so a negative value needs one less: -7/2 gives
        // q = -3 and the floor -4. An exact quotient cannot occur here, because den_ is not 1 and
        // the fraction is in lowest terms.
        long q = num_ / den_;
        return QNumber(num_ < 0 ? q - 1 : q);
    }
    QNumber r(*this);
    if (mpz_cmp_ui(r.gmp_->den, 1) != 0) {
        mpz_fdiv_q(r.gmp_->num, r.gmp_->num, r.gmp_->den);
        mpz_set_ui(r.gmp_->den, 1);
    }
    return r;
}

QNumber QNumber::self_decompose() {
    if (den_ != 0) {
        long q = num_ / den_;
        num_ %= den_;
        normalize();
        return QNumber(q);
    }
    QNumber q;
    q.make_big();
    mpz_fdiv_qr(q.gmp_->num, gmp_->num, gmp_->num, gmp_->den);
    // gcd(n - q*d, d) = gcd(n, d) = 1, so the fraction stays in lowest terms.
    normalize();
    return q;
}

QNumber QNumber::get_num() const {
    if (den_ != 0) {
        return QNumber(num_);
    }
    // The constructor copies its arguments before it normalizes, so a scratch integer can be
    // passed as the denominator.
    mpz_set_ui(gmp_tmp.t1, 1);
    return QNumber(gmp_->num, gmp_tmp.t1);
}

QNumber QNumber::get_den() const {
    if (den_ != 0) {
        return QNumber(den_);
    }
    mpz_set_ui(gmp_tmp.t1, 1);
    return QNumber(gmp_->den, gmp_tmp.t1);
}

bool QNumber::is_integer() const {
    return den_ != 0 ? den_ == 1 : mpz_cmp_ui(gmp_->den, 1) == 0;
}

bool QNumber::fits(unsigned long n) const {
    if (den_ != 0) {
        // Shifting a 64-bit word by 64 or more is undefined, so the width is tested first.
        return n >= 64 || (static_cast<unsigned long>(num_) >> n) == 0;
    }
    return mpz_sgn(gmp_->num) == 0 || mpz_sizeinbase(gmp_->num, 2) <= n;
}

void QNumber::divmod(const QNumber& y, QNumber& q, QNumber& r) const {
    if (sgn(y) == 0) {
        division_by_zero();
    }
    if (den_ != 0 && y.den_ != 0) {
        // Both results are computed before either is stored, as q or r may be one of the operands.
        long qv = num_ / y.num_;
        long rv = num_ % y.num_;
        q = qv;
        r = rv;
        return;
    }
    // Copy the operands first: q or r may be one of them.
    GmpTemporaries& tmp = gmp_tmp;
    // For a small operand num_mpz has already written the scratch integer, and setting it to
    // itself changes nothing.
    mpz_set(tmp.t1, num_mpz(tmp.t1));
    mpz_set(tmp.t2, y.num_mpz(tmp.t2));
    q.make_big();
    r.make_big();
    mpz_fdiv_qr(q.gmp_->num, r.gmp_->num, tmp.t1, tmp.t2);
    // q and r may have held fractions before, and their old denominators are still in place.
    mpz_set_ui(q.gmp_->den, 1);
    mpz_set_ui(r.gmp_->den, 1);
}

bool QNumber::divides(const QNumber& m) const {
    if (sgn(*this) == 0) {
        division_by_zero();
    }
    if (den_ != 0 && m.den_ != 0) {
        // Tells whether this value divides m, as 3 divides 12. Just the numerators take part, so
        // both numbers are expected to be integers.
        return m.num_ % num_ == 0;
    }
    if (den_ == 0) {
        return mpz_divisible_p(m.num_mpz(gmp_tmp.t1), gmp_->num) != 0;
    }
    return mpz_divisible_ui_p(m.gmp_->num, uabs(num_)) != 0;
}

QNumber gcd(const QNumber& x, const QNumber& y) {
    if (x.den_ != 0 && y.den_ != 0) {
        return QNumber(small_gcd(x.num_, y.num_));
    }
    if (x.den_ != 0 || y.den_ != 0) {
        const QNumber& s = x.den_ != 0 ? x : y;
        const QNumber& b = x.den_ != 0 ? y : x;
        // The gcd with 0 is the magnitude of the big number, which may not fit the word that
        // mpz_gcd_ui returns. For a non-zero s the gcd is at most |s| and fits a long.
        if (s.num_ == 0) {
            return abs(b);
        }
        return QNumber(static_cast<long>(mpz_gcd_ui(nullptr, b.gmp_->num, uabs(s.num_))));
    }
    QNumber r;
    r.make_big();
    mpz_gcd(r.gmp_->num, x.gmp_->num, y.gmp_->num);
    return r;
}

QNumber lcm(const QNumber& x, const QNumber& y) {
    QNumber::GmpTemporaries& tmp = QNumber::gmp_tmp;
    if (x.den_ != 0 && y.den_ != 0) {
        // The lcm of two words can exceed a word, so it is formed in GMP and narrowed only if it
        // fits.
        mpz_set_si(tmp.t1, x.num_);
        mpz_set_si(tmp.t2, y.num_);
        mpz_lcm(tmp.t1, tmp.t1, tmp.t2);
        if (fits_small(tmp.t1)) {
            return QNumber(mpz_get_si(tmp.t1));
        }
        QNumber r;
        r.make_big();
        mpz_set(r.gmp_->num, tmp.t1);
        return r;
    }
    QNumber r;
    r.make_big();
    mpz_lcm(r.gmp_->num, x.num_mpz(tmp.t1), y.num_mpz(tmp.t2));
    return r;
}

// ---------------------------------------------------------------------------
// Comparison and hashing

bool operator==(const QNumber& a, const QNumber& b) {
    if (a.den_ != 0 && b.den_ != 0) {
        return a.num_ == b.num_ && a.den_ == b.den_;
    }
    if (a.den_ == 0 && b.den_ == 0) {
        return mpz_cmp(a.gmp_->num, b.gmp_->num) == 0 && mpz_cmp(a.gmp_->den, b.gmp_->den) == 0;
    }
    // One number is small and the other big, yet they may be equal, since not each big result is
    // shrunk. Lowest terms make comparing the two parts sufficient.
    const QNumber& s = a.den_ != 0 ? a : b;
    const QNumber& g = a.den_ != 0 ? b : a;
    return mpz_cmp_si(g.gmp_->num, s.num_) == 0 && mpz_cmp_si(g.gmp_->den, s.den_) == 0;
}

bool operator==(const QNumber& a, long n) {
    return a == QNumber(n);
}

int sgn(const QNumber& x) {
    if (x.den_ != 0) {
        return (x.num_ > 0) - (x.num_ < 0);
    }
    return mpz_sgn(x.gmp_->num);
}

QNumber abs(const QNumber& x) {
    QNumber r(x);
    if (sgn(r) < 0) {
        r.self_neg();
    }
    return r;
}

bool operator<(const QNumber& a, const QNumber& b) {
    int sa = sgn(a);
    int sb = sgn(b);
    // After the two sign tests, both numbers have the same strict sign, or a is 0 and b is
    // positive. Neither gcd below can then be 0.
    if (sa < 0 && sb >= 0) {
        return true;
    }
    if (sb <= 0 && sa >= 0) {
        return false;
    }
    if (a.den_ != 0 && b.den_ != 0) {
        if (a.den_ == 1 && b.den_ == 1) {
            return a.num_ < b.num_;
        }
        // Dividing both sides by the common factors, which are positive, keeps the order and makes
        // overflow rarer. For 3/4 < 5/6: o = 1 and t = 2, so 3 * 3 = 9 is compared with 5 * 2 =
        // 10.
        long o = small_gcd(a.num_, b.num_);
        long t = small_gcd(a.den_, b.den_);
        long l;
        long r;
        if (guarded_mul(a.num_ / o, b.den_ / t, l) && guarded_mul(b.num_ / o, a.den_ / t, r)) {
            return l < r;
        }
    }
    QNumber::GmpTemporaries& tmp = QNumber::gmp_tmp;
    mpz_srcptr na = a.num_mpz(tmp.t1);
    mpz_srcptr db = b.den_mpz(tmp.t2);
    mpz_mul(tmp.t3, na, db);
    // The first product is already in t3, so t1 and t2 are free for the other pair.
    mpz_srcptr nb = b.num_mpz(tmp.t1);
    mpz_srcptr da = a.den_mpz(tmp.t2);
    mpz_mul(tmp.t4, nb, da);
    return mpz_cmp(tmp.t3, tmp.t4) < 0;
}

bool operator<(const QNumber& a, long n) {
    return a < QNumber(n);
}

bool operator<(long n, const QNumber& a) {
    return QNumber(n) < a;
}

int cmp(const QNumber& a, const QNumber& b) {
    if (a < b) {
        return -1;
    }
    return a == b ? 0 : 1;
}

std::uint64_t QNumber::hash() const {
    std::uint64_t n;
    std::uint64_t d;
    if (den_ != 0) {
        n = static_cast<std::uint64_t>(num_);
        d = static_cast<std::uint64_t>(den_);
    } else if (fits_small(gmp_->num) && fits_small(gmp_->den)) {
        // A big value that the small form could hold hashes as the small
        // form does, so that equal numbers always hash equally.
        n = static_cast<std::uint64_t>(mpz_get_si(gmp_->num));
        d = static_cast<std::uint64_t>(mpz_get_si(gmp_->den));
    } else {
        // The limbs carry no sign, so a big number and its negative hash alike here; equality
        // still tells them apart.
        std::uint64_t h = 0;
        auto mix = [&h](mpz_srcptr z) {
            std::size_t size = mpz_size(z);
            for (std::size_t i = 0; i < size; ++i) {
                std::uint64_t l = mpz_getlimbn(z, static_cast<mp_size_t>(i));
                h ^= l + (h >> 2) + (h << 6);
            }
        };
        mix(gmp_->num);
        mix(gmp_->den);
        return h;
    }
    // The halves of the numerator are swapped before the denominator is added twice. The number 1
    // gives 2^32 + 2.
    return ((n << 32) | (n >> 32)) + 2 * d;
}

// ---------------------------------------------------------------------------
// Text

std::string QNumber::to_str() const {
    if (den_ != 0) {
        std::string s = std::to_string(num_);
        if (den_ != 1) {
            s += '/';
            s += std::to_string(den_);
        }
        return s;
    }
    std::string s = mpz_text(gmp_->num);
    if (mpz_cmp_ui(gmp_->den, 1) != 0) {
        s += '/';
        s += mpz_text(gmp_->den);
    }
    return s;
}

std::ostream& operator<<(std::ostream& out, const QNumber& x) {
    return out << x.to_str();
}

QNumber QNumber::from_str(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Empty text and a lone minus are not errors; both give the default value.
    if (i == text.size()) {
        return QNumber();
    }
    // Fast path: a run of decimal digits that fits a machine word.
    const unsigned long limit = 922337203685477580UL;
    unsigned long v = 0;
    bool fast = text[i] >= '0' && text[i] <= '9';
    for (; fast && i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') {
            fast = false;
            break;
        }
        unsigned digit = static_cast<unsigned>(c - '0');
        // limit is 2^63 / 10 rounded down. A digit is refused before 10 * v + digit could pass
        // 2^63 - 1, or 2^63 after a minus, and the whole text then goes to the slow path.
        if (v > limit || (v == limit && digit > (negative ? 8U : 7U))) {
            fast = false;
            break;
        }
        v = 10 * v + digit;
    }
    if (fast) {
        if (negative) {
            // 2^63 negated is LONG_MIN, which the constructor keeps big.
            return QNumber(static_cast<long>(0UL - v));
        }
        return QNumber(static_cast<long>(v));
    }

    // Slow path: a decimal point at k becomes digits-before, digits-after,
    // "/1" and one "0" per digit after it (-1.25 -> -125/100).
    std::string rewritten = text;
    std::size_t k = text.find('.');
    if (k != std::string::npos) {
        std::size_t after = text.size() - k - 1;
        rewritten = text.substr(0, k) + text.substr(k + 1) + "/1" + std::string(after, '0');
    }
    // GMP skips white space inside the digits; "1 2" is not the number 12.
    bool blank = rewritten.find_first_of(" \t\n\v\f\r") != std::string::npos;
    mpq_t q;
    mpq_init(q);
    // mpq_set_str accepts a zero denominator, as in 1/0, so it has to be caught before
    // mpq_canonicalize, which cannot handle it.
    if (blank || mpq_set_str(q, rewritten.c_str(), 10) != 0 || mpz_sgn(mpq_denref(q)) == 0) {
        // An mpq_t has no destructor, so it is cleared by hand on this exit as well as on the
        // normal one.
        mpq_clear(q);
        throw Exception("invalid argument to Number::from_str: ") << text;
    }
    // mpq_set_str does not reduce, so -125/100 becomes -5/4 only here.
    mpq_canonicalize(q);
    QNumber r(mpq_numref(q), mpq_denref(q));
    mpq_clear(q);
    return r;
}

void QNumber::to_mpq(mpq_ptr out) const {
    // The parts of out serve as the scratch for a small value, in which case mpz_set copies an
    // integer onto itself. The caller must have initialised out.
    mpz_set(mpq_numref(out), num_mpz(mpq_numref(out)));
    mpz_set(mpq_denref(out), den_mpz(mpq_denref(out)));
}

// ---------------------------------------------------------------------------
// Free arithmetic

QNumber operator+(const QNumber& a, const QNumber& b) {
    QNumber r(a);
    r += b;
    return r;
}

QNumber operator-(const QNumber& a, const QNumber& b) {
    QNumber r(a);
    r -= b;
    return r;
}

QNumber operator*(const QNumber& a, const QNumber& b) {
    QNumber r(a);
    r *= b;
    return r;
}

QNumber operator/(const QNumber& a, const QNumber& b) {
    QNumber r(a);
    r /= b;
    return r;
}

QNumber operator/(long k, const QNumber& b) {
    // The word becomes a number first, so the quotient is exact: 3 divided by 3/4 is 4. A zero
    // divisor throws from reciprocal.
    QNumber r(k);
    r /= b;
    return r;
}

QNumber operator+(const QNumber& a, long n) {
    QNumber r(a);
    r += n;
    return r;
}

QNumber operator-(const QNumber& a, long n) {
    QNumber r(a);
    r -= n;
    return r;
}

} // namespace zent
