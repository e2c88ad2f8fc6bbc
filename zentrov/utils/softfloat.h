// IEEE 754 binary32 and binary64 arithmetic on raw bit patterns, computed with
// integer operations only (the host's floating-point unit is never used).
//
// A binary32 value is an `unsigned int`, a binary64 value an `unsigned long`.
// Every operation that rounds takes the rounding mode as its last argument
// (the `float_round_*` codes); there is no global rounding mode. Exceptional
// conditions are ORed into `float_exception_flags`, which nothing here clears.
#ifndef ZENTROV_UTILS_SOFTFLOAT_H
#define ZENTROV_UTILS_SOFTFLOAT_H

namespace zent {
namespace swflt {

static_assert(sizeof(unsigned int) == 4 && sizeof(unsigned long) == 8,
              "binary32 and binary64 patterns need 32-bit and 64-bit words");

// Rounding-mode codes of this core (they differ from `IEEEFloat::rounding_mode`).
enum {
    float_round_nearest_even = 0,
    float_round_down = 1,
    float_round_up = 2,
    float_round_to_zero = 3
};

// Bits of `float_exception_flags`.
enum {
    float_flag_invalid = 1,
    float_flag_divbyzero = 4,
    float_flag_overflow = 8,
    float_flag_underflow = 16,
    float_flag_inexact = 32
};

// Values of `float_detect_tininess`.
enum { float_tininess_after_rounding = 0, float_tininess_before_rounding = 1 };

extern signed char float_exception_flags;
extern signed char float_detect_tininess;

void float_raise(signed char flags);

// binary32
unsigned int float32_add(unsigned int a, unsigned int b, int mode);
unsigned int float32_sub(unsigned int a, unsigned int b, int mode);
unsigned int float32_mul(unsigned int a, unsigned int b, int mode);
unsigned int float32_div(unsigned int a, unsigned int b, int mode);
unsigned int float32_rem(unsigned int a, unsigned int b, int mode);
unsigned int float32_sqrt(unsigned int a, int mode);
unsigned int float32_round_to_int(unsigned int a, signed char mode);
unsigned long float32_to_float64(unsigned int a);

int float32_eq(unsigned int a, unsigned int b);
int float32_le(unsigned int a, unsigned int b);
int float32_lt(unsigned int a, unsigned int b);
int float32_eq_signaling(unsigned int a, unsigned int b);
int float32_le_quiet(unsigned int a, unsigned int b);
int float32_lt_quiet(unsigned int a, unsigned int b);

int float32_is_nan(unsigned int a);
int float32_is_signaling_nan(unsigned int a);
int float32_is_inf(unsigned int a);
int float32_is_zero(unsigned int a);
int float32_is_subnormal(unsigned int a);
unsigned int float32_make_nan();
unsigned int float32_make_inf();
unsigned int float32_negate(unsigned int a);
int float32_sign(unsigned int a);
unsigned int float32_set_sign(unsigned int a, char s);

// binary64
unsigned long float64_add(unsigned long a, unsigned long b, int mode);
unsigned long float64_sub(unsigned long a, unsigned long b, int mode);
unsigned long float64_mul(unsigned long a, unsigned long b, int mode);
unsigned long float64_div(unsigned long a, unsigned long b, int mode);
unsigned long float64_rem(unsigned long a, unsigned long b, int mode);
unsigned long float64_sqrt(unsigned long a, int mode);
unsigned long float64_round_to_int(unsigned long a, signed char mode);
unsigned int float64_to_float32(unsigned long a, int mode);

int float64_eq(unsigned long a, unsigned long b);
int float64_le(unsigned long a, unsigned long b);
int float64_lt(unsigned long a, unsigned long b);
int float64_eq_signaling(unsigned long a, unsigned long b);
int float64_le_quiet(unsigned long a, unsigned long b);
int float64_lt_quiet(unsigned long a, unsigned long b);

int float64_is_nan(unsigned long a);
int float64_is_signaling_nan(unsigned long a);
int float64_is_inf(unsigned long a);
int float64_is_zero(unsigned long a);
int float64_is_subnormal(unsigned long a);
unsigned long float64_make_nan();
unsigned long float64_make_inf();
unsigned long float64_negate(unsigned long a);
int float64_sign(unsigned long a);
unsigned long float64_set_sign(unsigned long a, char s);

} // namespace swflt
} // namespace zent

#endif
