#ifndef TARNWICK_SYMEXEC_CONSTANT_FOLDING_H
#define TARNWICK_SYMEXEC_CONSTANT_FOLDING_H

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "src/frontend/ast_expression.h"

namespace tarnwick {

// The kinds of BIP values: int and float are numbers, float when either operand is one.
enum class ValueKind { Int, Float, Bool };

// The exact value of a BIP expression without variables: integers unbounded, floats the rational
// numbers their decimal texts denote, Booleans 0 or 1.
class Constant {
public:
    static Constant integer(const mpz_class& value) { return Constant(ValueKind::Int, value); }
    static Constant real(const mpq_class& value) { return Constant(ValueKind::Float, value); }
    static Constant boolean(bool value) { return Constant(ValueKind::Bool, value ? 1 : 0); }

    ValueKind kind() const { return kind_; }
    const mpq_class& value() const { return value_; }
    bool is_true() const { return value_ != 0; }
    // The same number as a float.
    Constant as_real() const { return real(value_); }

    // Whether the value is an integer of the logic: the library's integer constants hold the
    // range [`min_logic_integer`, `max_logic_integer`].
    bool fits_logic_integer() const;
    static constexpr std::int64_t min_logic_integer = -2147483647;
    static constexpr std::int64_t max_logic_integer = 2147483646;

    // "true", "false", an integer in decimal, or a float as a reduced fraction "n/d" (its
    // numerator alone when it is an integer); at most `longest` characters, the middle of a
    // longer text replaced by "...".
    std::string text(std::size_t longest = 60) const;

private:
    Constant(ValueKind kind, mpq_class value) : kind_(kind), value_(std::move(value)) {}

    ValueKind kind_;
    mpq_class value_;
};

// Raised by the folding of a value it cannot give: a division by zero or a literal out of range.
class FoldingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Integer literals up to this value are read; a larger one is refused.
constexpr std::int64_t max_integer_literal = Constant::max_logic_integer;
// A float literal has at most `max_float_digits` digits from its first to its last nonzero one,
// and its decimal exponent, once its digits are read as an integer, lies within
// [-max_float_exponent, max_float_exponent].
constexpr std::size_t max_float_digits = 10000;
constexpr std::int64_t max_float_exponent = 10000;

// The value of a literal: an integer (decimal, with leading zeros, or hexadecimal after 0x, any
// suffix of u, U, l and L), a float read exactly from its decimal text (the suffix f, F, l or L
// ignored), or a Boolean. FoldingError beyond the bounds above.
Constant literal_constant(const ASTLiteralExpression& literal);

// The operators of BIP on constants: arithmetic exact, the division of two ints truncated toward
// zero and that of floats exact, comparisons of numbers by value whatever their kinds.
// FoldingError on a division by zero. The kinds of the operands are those the type checker
// accepts.
Constant fold_unary(ASTUnaryExpression::Operator op, const Constant& operand);
Constant fold_binary(ASTBinaryExpression::Operator op, const Constant& left, const Constant& right);

// The value of an expression made of literals and operators alone; nothing when it reads a
// variable. FoldingError as above.
std::optional<Constant> fold(const ASTExpression& expression);

} // namespace tarnwick

#endif
