// Conversions between numeral values and machine words.
#ifndef ZENTROV_SIMPLIFY_NUMERALVALUES_H
#define ZENTROV_SIMPLIFY_NUMERALVALUES_H

#include "zentrov/utils/qnumber.h"

namespace zent {
namespace termsimpl {

// The value of an integer q with 0 <= q < 2^64; false for any other q.
bool to_ulong(const QNumber& q, unsigned long* out);
QNumber from_ulong(unsigned long v);

} // namespace termsimpl
} // namespace zent

#endif
