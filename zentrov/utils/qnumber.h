// Exact rational numbers: two machine words while the value fits, GMP
// integers beyond.
#ifndef ZENTROV_UTILS_QNUMBER_H
#define ZENTROV_UTILS_QNUMBER_H

#include <gmp.h>

#include <climits>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace zent {

// Memo of gcd(x, y) for 0 <= x, y <= 1023; 0 means not yet known.
extern long gcd_cache[1024][1024];

class BVNumber;

// Small form: num_ and den_ hold the fraction, den_ > 0, and neither word is
// LONG_MIN. Big form: den_ == 0 and gmp_ points to an owned pair of GMP
// integers. Both forms are always in lowest terms with a positive
// denominator. Arithmetic leaves a result that fits in the small form;
// a big value made otherwise (a copy, an assignment to a big target) may
// hold a number that would fit it.
class QNumber {
public:
    QNumber() : num_(0), den_(1) {}
    QNumber(long n) : num_(n), den_(1) {
        if (n == LONG_MIN) {
            make_big();
        }
    }
    // Throws zent::Exception for a zero denominator.
    QNumber(long num, long den);
    // Small when both fit 32 bits, big otherwise.
    QNumber(const __mpz_struct* num, const __mpz_struct* den);
    // Always big.
    QNumber(const __mpz_struct* num, const __mpz_struct* den, bool);
    QNumber(const QNumber& other);
    QNumber(QNumber&& other) noexcept : num_(other.num_), den_(other.den_) {
        other.num_ = 0;
        other.den_ = 1;
    }
    ~QNumber() {
        if (den_ == 0) {
            free_big();
        }
    }

    // A big target stays big; a small target becomes big for a big source.
    QNumber& operator=(const QNumber& other);
    QNumber& operator=(long n);

    bool is_small() const { return den_ != 0; }
    void make_big();
    // Moves a small value holding LONG_MIN in either word to the big form.
    bool fix_int_min();
    void normalize();

    QNumber& operator+=(const QNumber& other);
    QNumber& operator-=(const QNumber& other);
    QNumber& operator*=(const QNumber& other);
    // Throws zent::Exception when other is zero.
    QNumber& operator/=(const QNumber& other);
    QNumber& operator+=(long n) { return *this += QNumber(n); }
    QNumber& operator-=(long n) { return *this -= QNumber(n); }

    void self_neg();
    // this += a * b
    void self_addmul(const QNumber& a, const QNumber& b);
    QNumber neg() const;
    // Throws zent::Exception for zero.
    QNumber inv() const;
    QNumber floor() const;
    // Returns the integer part and keeps the fraction; the small form
    // truncates toward zero, the big form rounds toward minus infinity.
    QNumber self_decompose();
    QNumber get_num() const;
    QNumber get_den() const;
    bool is_integer() const;
    // For a non-negative integer: whether it is below 2^n.
    bool fits(unsigned long n) const;
    // Integer division of two integers: truncating when both are small,
    // floor division otherwise. Throws zent::Exception when y is zero.
    void divmod(const QNumber& y, QNumber& q, QNumber& r) const;
    // Whether this integer divides m. Throws zent::Exception when zero.
    bool divides(const QNumber& m) const;

    // Equal values hash equally in either form.
    std::uint64_t hash() const;

    std::string to_str() const;
    // Throws zent::Exception on malformed text.
    static QNumber from_str(const std::string& text);

    // Sets out (initialised by the caller) to the value.
    void to_mpq(mpq_ptr out) const;

    friend bool operator==(const QNumber& a, const QNumber& b);
    friend bool operator<(const QNumber& a, const QNumber& b);
    friend int cmp(const QNumber& a, const QNumber& b);
    friend int sgn(const QNumber& x);
    friend QNumber abs(const QNumber& x);
    friend QNumber gcd(const QNumber& x, const QNumber& y);
    friend QNumber lcm(const QNumber& x, const QNumber& y);
    friend class BVNumber;

    // Scratch integers of the big-form arithmetic, so that it allocates no
    // temporaries.
    struct GmpTemporaries {
        GmpTemporaries();
        ~GmpTemporaries();
        GmpTemporaries(const GmpTemporaries&) = delete;
        GmpTemporaries& operator=(const GmpTemporaries&) = delete;
        mpz_t t1, t2, t3, t4;
        // The operands and the product of self_addmul.
        mpz_t an, ad, bn, bd, pn, pd;
    };
    static GmpTemporaries gmp_tmp;

private:
    struct Gmp {
        mpz_t num;
        mpz_t den;
    };

    void free_big();
    // Back to the small form when the big value fits it.
    void shrink();
    void add(const QNumber& other, bool subtract);
    bool add_small(const QNumber& other, bool subtract);
    void add_big(const QNumber& other, bool subtract);
    // Adds m/e, in lowest terms with e > 0, to a big value.
    void add_big_fraction(mpz_srcptr m, mpz_srcptr e, bool subtract);
    bool mul_small(const QNumber& other);
    void mul_big(const QNumber& other);
    QNumber reciprocal() const;
    // The numerator and denominator as GMP integers; a small value is
    // loaded into the given scratch integer.
    mpz_srcptr num_mpz(mpz_ptr scratch) const;
    mpz_srcptr den_mpz(mpz_ptr scratch) const;

    union {
        long num_;
        Gmp* gmp_;
    };
    long den_;
};

bool operator==(const QNumber& a, const QNumber& b);
bool operator==(const QNumber& a, long n);
bool operator<(const QNumber& a, const QNumber& b);
bool operator<(const QNumber& a, long n);
bool operator<(long n, const QNumber& a);
int cmp(const QNumber& a, const QNumber& b);
int sgn(const QNumber& x);
QNumber abs(const QNumber& x);
// Of two integers: the greatest common divisor (>= 0) and the least common
// multiple.
QNumber gcd(const QNumber& x, const QNumber& y);
QNumber lcm(const QNumber& x, const QNumber& y);
// Greatest common divisor (>= 0) of two machine integers, through the memo.
long gcd(long a, long b);

inline bool operator!=(const QNumber& a, const QNumber& b) {
    return !(a == b);
}
inline bool operator!=(const QNumber& a, long n) {
    return !(a == n);
}
inline bool operator>(const QNumber& a, const QNumber& b) {
    return b < a;
}
inline bool operator<=(const QNumber& a, const QNumber& b) {
    return !(b < a);
}
inline bool operator>=(const QNumber& a, const QNumber& b) {
    return !(a < b);
}

QNumber operator+(const QNumber& a, const QNumber& b);
QNumber operator-(const QNumber& a, const QNumber& b);
QNumber operator*(const QNumber& a, const QNumber& b);
// Throw zent::Exception when b is zero.
QNumber operator/(const QNumber& a, const QNumber& b);
QNumber operator/(long k, const QNumber& b);
QNumber operator+(const QNumber& a, long n);
QNumber operator-(const QNumber& a, long n);

std::ostream& operator<<(std::ostream& out, const QNumber& x);

} // namespace zent

#endif
