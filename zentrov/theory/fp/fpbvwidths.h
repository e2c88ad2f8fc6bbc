// Word widths of the floating-point encoder.
#ifndef ZENTROV_THEORY_FP_FPBVWIDTHS_H
#define ZENTROV_THEORY_FP_FPBVWIDTHS_H

#include "zentrov/utils/ieeefloat.h"

#include <cstdint>

namespace zent {
namespace fp {
namespace widths {

// Binary digits of v >= 0; 1 for 0 and 1.
inline unsigned digits(std::int64_t v) {
    unsigned n = 1;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

// The smallest width whose two's-complement range holds [lo, hi].
inline unsigned signed_width(std::int64_t lo, std::int64_t hi) {
    unsigned w = 1;
    while (lo < -(std::int64_t(1) << (w - 1)) || hi > (std::int64_t(1) << (w - 1)) - 1) {
        ++w;
    }
    return w;
}

inline std::int64_t bias_of(const IEEEFloat::format& f) {
    return (std::int64_t(1) << (f.e - 1)) - 1;
}

} // namespace widths
} // namespace fp
} // namespace zent

#endif
