// IEEE 754 binary floating-point values of any format.
//
// A value carries its format, the rounding mode that its own rounding
// operations use and its bit pattern. The formats (8, 23) and (11, 52) keep
// the pattern in a machine word and compute through the software core of
// softfloat.h; every other format keeps the pattern as a non-negative integer
// QNumber and computes exactly on integers, rounding once.
//
// The only NaN these operations produce is the canonical one: sign set,
// exponent all ones, fraction 1.
//
// Not reentrant: the rational algorithms share process-wide scratch numbers
// and the word operations the core's exception flags.
#ifndef ZENTROV_UTILS_IEEEFLOAT_H
#define ZENTROV_UTILS_IEEEFLOAT_H

#include "zentrov/utils/exception.h"
#include "zentrov/utils/qnumber.h"

#include <cstdint>
#include <string>
#include <variant>

namespace zent {

class IEEEFloat {
public:
    // Exponent width e and fraction width s (the hidden bit not counted).
    struct format {
        format() : e(0), s(0) {}
        format(std::uint64_t e, std::uint64_t s) : e(e), s(s) {}

        QNumber bias() const;         // 2^(e-1) - 1
        QNumber max_exponent() const; // 2^e - 1
        QNumber max_mantissa() const; // 2^s - 1
        std::uint64_t hash() const { return (e << 32) | s; }

        std::uint64_t e;
        std::uint64_t s;
    };

    // Codes used by every caller that names rounding modes by number; any
    // other number is refused when a rational result must be rounded.
    enum rounding_mode : unsigned {
        RNE = 0, // to nearest, ties to even
        RTZ = 1, // toward zero
        RTP = 2, // toward positive infinity
        RTN = 3  // toward negative infinity
    };

    // Where the pattern lives.
    enum Repr { REPR_WORD32 = 0, REPR_WORD64 = 1, REPR_QNUMBER = 2 };

    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // A view ordering values by their packed patterns: NaN first, then
    // -inf ... -0, +0 ... +inf; equality is identity of the patterns.
    struct Packed {
        explicit Packed(const IEEEFloat* value) : value(value) {}
        const IEEEFloat* value;
    };

    // Format (0, 0): a placeholder to be assigned before use.
    IEEEFloat();
    // +0 of the format in its best representation.
    IEEEFloat(const format& f, rounding_mode mode);
    // +0 in the given representation (first step of the conversions).
    IEEEFloat(const format& f, Repr repr, rounding_mode mode);

    // The value with the given pattern, rounding mode RNE. Only the
    // canonical NaN pattern is accepted among the NaNs.
    static IEEEFloat from_bits(const QNumber& bits, const format& f);
    // The value of q in the format, q rounded once under the mode.
    static IEEEFloat from_number(const QNumber& q, const format& f, rounding_mode mode);
    static IEEEFloat max_value(const format& f);
    static IEEEFloat max_subnormal_value(const format& f);
    static IEEEFloat minus_inf(const format& f);
    static Repr get_best_repr(const format& f);

    // Moves a rational pattern into a word (asked for REPR_QNUMBER, or on a
    // word value, it changes nothing).
    void self_specialize_repr(Repr repr);

    const format& get_format() const { return format_; }
    Repr get_repr() const { return static_cast<Repr>(pattern_.index()); }
    rounding_mode get_rounding_mode() const { return static_cast<rounding_mode>(rm); }

    bool get_sign() const;
    void set_sign(bool negative);
    bool is_nan() const;
    bool is_inf() const;
    bool is_zero() const;
    bool is_subnormal() const;
    // Flips the sign; a NaN stays unchanged.
    void self_neg();
    QNumber get_bits() const;

    void self_nan();
    void self_zero(bool negative = false);
    void self_inf(bool negative = false);

    // Exact value; throws for NaN and infinities.
    QNumber to_number() const;
    // Width 0: the value truncated toward zero (0 for zeros, NaN and
    // infinities). Width w > 0: the integer the value rounds to under its
    // rounding mode, magnitude reduced modulo 2^w, then signed.
    QNumber to_integer(unsigned long width) const;
    std::string to_float_str() const;
    std::string to_str() const;

    // In place: the adjacent value in numeric order.
    void next_representable(bool up);
    // In place: the adjacent pattern in sign-and-magnitude order.
    void packed_next(bool up);

    // Rounded under this value's mode; `other` must have the same format.
    IEEEFloat& operator+=(const IEEEFloat& other);
    IEEEFloat& operator-=(const IEEEFloat& other);
    IEEEFloat& operator*=(const IEEEFloat& other);
    IEEEFloat& operator/=(const IEEEFloat& other);
    // Converts to another format, rounding under this value's mode.
    void set_format(const format& f);

private:
    friend bool operator<(const IEEEFloat& a, const IEEEFloat& b);
    friend bool operator<=(const IEEEFloat& a, const IEEEFloat& b);
    friend bool operator==(const IEEEFloat& a, const IEEEFloat& b);
    friend bool operator<(const Packed& a, const Packed& b);
    friend bool operator==(const Packed& a, const Packed& b);

    // The pattern in its representation; asking for another one throws std::bad_variant_access.
    std::uint32_t& word32() { return std::get<REPR_WORD32>(pattern_); }
    std::uint32_t word32() const { return std::get<REPR_WORD32>(pattern_); }
    std::uint64_t& word64() { return std::get<REPR_WORD64>(pattern_); }
    std::uint64_t word64() const { return std::get<REPR_WORD64>(pattern_); }
    QNumber& bits() { return std::get<REPR_QNUMBER>(pattern_); }
    const QNumber& bits() const { return std::get<REPR_QNUMBER>(pattern_); }
    // The pattern as a word, read directly when the value holds one.
    std::uint32_t as_word32() const;
    std::uint64_t as_word64() const;
    // Replaces the pattern, keeping the representation.
    void set_pattern(const QNumber& pattern);
    // '+', '-', '*' or '/' in place.
    void arith(char op, const IEEEFloat& other);

    format format_;

public:
    // The value's rounding mode; callers may replace it in place.
    unsigned rm;

private:
    // The pattern; the index of the alternative is the representation (Repr).
    std::variant<std::uint32_t, std::uint64_t, QNumber> pattern_;
};

inline bool operator==(const IEEEFloat::format& a, const IEEEFloat::format& b) {
    return a.e == b.e && a.s == b.s;
}
inline bool operator!=(const IEEEFloat::format& a, const IEEEFloat::format& b) {
    return !(a == b);
}

// IEEE comparisons: false when a NaN is involved; -0 equals +0. Both
// operands must have the same format.
bool operator<(const IEEEFloat& a, const IEEEFloat& b);
bool operator<=(const IEEEFloat& a, const IEEEFloat& b);
bool operator==(const IEEEFloat& a, const IEEEFloat& b);
// -1, 0 or 1 as a <, ==, > b; -2 when a NaN is involved.
int ieee_cmp(const IEEEFloat& a, const IEEEFloat& b);

bool operator<(const IEEEFloat::Packed& a, const IEEEFloat::Packed& b);
bool operator==(const IEEEFloat::Packed& a, const IEEEFloat::Packed& b);

} // namespace zent

#endif
