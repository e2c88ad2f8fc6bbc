/*
 * Moves integers between QNumber and unsigned long by way of GMP values, refusing negative,
 * fractional and too large numbers on the way to a word.
 */
#include "zentrov/simplify/numeralvalues.h"

#include <climits>

namespace zent {
namespace termsimpl {

namespace {

// An mpq_t that is cleared however the conversion ends.
class Rational {
public:
    Rational() { mpq_init(value); }
    ~Rational() { mpq_clear(value); }
    Rational(const Rational&) = delete;
    Rational& operator=(const Rational&) = delete;
    mpq_t value;
};

} // namespace

bool to_ulong(const QNumber& q, unsigned long* out) {
    if (!q.is_integer() || sgn(q) < 0) {
        return false;
    }
    Rational r;
    q.to_mpq(r.value);
    if (!mpz_fits_ulong_p(mpq_numref(r.value))) {
        return false;
    }
    *out = mpz_get_ui(mpq_numref(r.value));
    return true;
}

QNumber from_ulong(unsigned long v) {
    // A larger v would turn negative in the cast to long, so it goes through GMP as the fraction v
    // over 1.
    if (v <= static_cast<unsigned long>(LONG_MAX)) {
        return QNumber(static_cast<long>(v));
    }
    mpz_t num;
    mpz_t den;
    mpz_init_set_ui(num, v);
    mpz_init_set_ui(den, 1);
    QNumber q(num, den);
    mpz_clear(num);
    mpz_clear(den);
    return q;
}

} // namespace termsimpl
} // namespace zent
