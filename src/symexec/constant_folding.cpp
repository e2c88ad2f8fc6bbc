/*
 * Computes the exact value of an expression made of literals and operators, on GMP rationals. fold
 * walks the tree from the leaves up, turns literals into constants with literal_constant and
 * combines them with fold_unary and fold_binary. An operand without a value makes the whole result
 * empty, while a FoldingError leaves the walk at once. The literal readers check lengths and
 * exponents before large powers are built.
 */
#include "src/symexec/constant_folding.h"

#include <cctype>
#include <utility>

namespace tarnwick {

namespace {

bool is_suffix_letter(char c, const char* letters) {
    for (const char* letter = letters; *letter != '\0'; ++letter) {
        if (c == *letter) {
            return true;
        }
    }
    return false;
}

// 10 raised to a non-negative power.
mpz_class power_of_ten(unsigned long exponent) {
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, exponent);
    return result;
}

Constant integer_literal(const std::string& text) {
    std::string digits = text;
    // Strips a run of suffix letters of any length; none of them is a hexadecimal digit, so 0xFUL
    // keeps its F.
    while (!digits.empty() && is_suffix_letter(digits.back(), "uUlL")) {
        digits.pop_back();
    }
    // The base is given explicitly, so a leading zero does not mean octal: 010 is ten. A bare 0x
    // is too short for the branch below and is refused as a decimal number.
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.erase(0, 2);
        base = 16;
    }
    // Wider than any literal read, whatever its digits: decided without reading them all.
    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.size() - first > 20) {
        throw FoldingError("the integer is out of range");
    }
    mpz_class value;
    if (digits.empty() || value.set_str(digits, base) != 0) {
        throw FoldingError("the integer cannot be read");
    }
    if (value > max_integer_literal) {
        throw FoldingError("the integer is out of range");
    }
    return Constant::integer(value);
}

// Digits, a point and more digits (one side may be empty), an optional exponent and an optional
// suffix, as the scanner reads them.
Constant float_literal(const std::string& text) {
    std::string body = text;
    if (!body.empty() && is_suffix_letter(body.back(), "fFlL")) {
        body.pop_back();
    }
    const std::size_t point = body.find('.');
    const std::size_t mark = body.find_first_of("eE");
    // The point is required and must precede the exponent, so 1e5 and 1e2.5 are both refused.
    if (point == std::string::npos || (mark != std::string::npos && mark < point)) {
        throw FoldingError("the number cannot be read");
    }
    const std::string whole = body.substr(0, point);
    const std::string fraction =
        body.substr(point + 1, (mark == std::string::npos ? body.size() : mark) - point - 1);
    // The exponent, read with a bound so that no number of digits overflows it.
    std::int64_t exponent = 0;
    bool beyond = false;
    if (mark != std::string::npos) {
        std::size_t at = mark + 1;
        const bool negative = at < body.size() && body[at] == '-';
        if (at < body.size() && (body[at] == '-' || body[at] == '+')) {
            ++at;
        }
        if (at == body.size()) {
            throw FoldingError("the number cannot be read");
        }
        for (; at < body.size(); ++at) {
            if (std::isdigit(static_cast<unsigned char>(body[at])) == 0) {
                throw FoldingError("the number cannot be read");
            }
            // Accumulation stops once the value is past 100000, so it cannot exceed 1000009, but
            // the remaining characters are still checked to be digits.
            if (exponent <= 10 * max_float_exponent) {
                exponent = exponent * 10 + (body[at] - '0');
            }
        }
        // The limit here is ten times the final one because a long fraction still lowers the
        // exponent: e12000 after 3000 fraction digits ends at 9000.
        beyond = exponent > 10 * max_float_exponent;
        exponent = negative ? -exponent : exponent;
    }
    const std::string digits = whole + fraction;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        throw FoldingError("the number cannot be read");
    }
    // Only the span between the outer nonzero digits counts: 0.00120 gives 000120, with the first
    // at 3 and the last at 4, hence two digits.
    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.find_last_not_of('0') - first >= max_float_digits) {
        throw FoldingError("the number has too many digits");
    }
    const mpz_class mantissa(digits, 10);
    // Each fraction digit moved into the mantissa lowers the exponent by one: 1.25e3 becomes 125
    // with exponent 1, hence 1250.
    exponent -= static_cast<std::int64_t>(fraction.size());
    // Zero is returned before the range check, so 0.0e999999 is zero and not an error.
    if (mantissa == 0) {
        return Constant::real(0);
    }
    if (beyond || exponent < -max_float_exponent || exponent > max_float_exponent) {
        throw FoldingError("the number is out of range");
    }
    if (exponent >= 0) {
        return Constant::real(
            mpq_class(mantissa * power_of_ten(static_cast<unsigned long>(exponent))));
    }
    // GMP's rational operations expect reduced fractions: 1.25 arrives as 125/100 and must become
    // 5/4 before it is compared or printed.
    mpq_class value(mantissa, power_of_ten(static_cast<unsigned long>(-exponent)));
    value.canonicalize();
    return Constant::real(value);
}

ValueKind arithmetic_kind(const Constant& left, const Constant& right) {
    return left.kind() == ValueKind::Float || right.kind() == ValueKind::Float ? ValueKind::Float
                                                                               : ValueKind::Int;
}

// Taking the numerator is exact only for a denominator of 1, which sums, differences and products
// of ints keep; integer division therefore does not come through here.
Constant number(ValueKind kind, const mpq_class& value) {
    return kind == ValueKind::Int ? Constant::integer(value.get_num()) : Constant::real(value);
}

} // namespace

// A float is refused even when it is whole, such as 2.0.
bool Constant::fits_logic_integer() const {
    return kind_ == ValueKind::Int && value_ >= min_logic_integer && value_ <= max_logic_integer;
}

std::string Constant::text(std::size_t longest) const {
    std::string shown;
    if (kind_ == ValueKind::Bool) {
        shown = is_true() ? "true" : "false";
    } else {
        shown = value_.get_str();
    }
    if (shown.size() > longest && longest >= 7) {
        // With the default of 60, 28 characters are kept on each side, giving 59 with the dots. A
        // limit below 7 is not applied.
        const std::size_t kept = (longest - 3) / 2;
        shown = shown.substr(0, kept) + "..." + shown.substr(shown.size() - kept);
    }
    return shown;
}

Constant literal_constant(const ASTLiteralExpression& literal) {
    switch (literal.literal_type()) {
    case ASTLiteralExpression::LIT_INT:
        return integer_literal(literal.value());
    case ASTLiteralExpression::LIT_FLOAT:
        return float_literal(literal.value());
    // Other literal types count as Boolean, and a text other than "true" gives false.
    default:
        return Constant::boolean(literal.value() == "true");
    }
}

Constant fold_unary(ASTUnaryExpression::Operator op, const Constant& operand) {
    if (op == ASTUnaryExpression::OP_NOT) {
        return Constant::boolean(!operand.is_true());
    }
    // Every operator but OP_NOT is treated as a minus.
    return number(operand.kind(), -operand.value());
}

Constant fold_binary(ASTBinaryExpression::Operator op, const Constant& left,
                     const Constant& right) {
    const mpq_class& a = left.value();
    const mpq_class& b = right.value();
    const ValueKind kind = arithmetic_kind(left, right);
    switch (op) {
    case ASTBinaryExpression::OP_EQ:
        return Constant::boolean(a == b);
    case ASTBinaryExpression::OP_NE:
        return Constant::boolean(a != b);
    case ASTBinaryExpression::OP_GE:
        return Constant::boolean(a >= b);
    case ASTBinaryExpression::OP_GT:
        return Constant::boolean(a > b);
    case ASTBinaryExpression::OP_LE:
        return Constant::boolean(a <= b);
    case ASTBinaryExpression::OP_LT:
        return Constant::boolean(a < b);
    case ASTBinaryExpression::OP_AND:
        // Both operands are already folded, so there is no short circuit: false && 1/0 == 1 raises
        // FoldingError.
        return Constant::boolean(left.is_true() && right.is_true());
    case ASTBinaryExpression::OP_OR:
        return Constant::boolean(left.is_true() || right.is_true());
    case ASTBinaryExpression::OP_PLUS:
        return number(kind, a + b);
    case ASTBinaryExpression::OP_MINUS:
        return number(kind, a - b);
    case ASTBinaryExpression::OP_MULT:
        return number(kind, a * b);
    case ASTBinaryExpression::OP_DIV:
        // GMP treats a zero divisor as a fatal error, so the test precedes both the integer and
        // the float division.
        if (b == 0) {
            throw FoldingError("division by zero");
        }
        if (kind == ValueKind::Int) {
            mpz_class quotient;
            // Rounds toward zero, so -7 / 2 gives -3 and not -4.
            mpz_tdiv_q(quotient.get_mpz_t(), a.get_num_mpz_t(), b.get_num_mpz_t());
            return Constant::integer(quotient);
        }
        return Constant::real(a / b);
    case ASTBinaryExpression::OP_ASSIGN:
        break;
    }
    throw FoldingError("an assignment has no value");
}

std::optional<Constant> fold(const ASTExpression& expression) {
    if (const auto* literal = dynamic_cast<const ASTLiteralExpression*>(&expression)) {
        return literal_constant(*literal);
    }
    if (const auto* unary = dynamic_cast<const ASTUnaryExpression*>(&expression)) {
        if (unary->operand() == nullptr) {
            return std::nullopt;
        }
        const std::optional<Constant> operand = fold(*unary->operand());
        if (!operand) {
            return std::nullopt;
        }
        return fold_unary(unary->un_operator(), *operand);
    }
    const auto* binary = dynamic_cast<const ASTBinaryExpression*>(&expression);
    if (binary == nullptr || binary->left() == nullptr || binary->right() == nullptr) {
        return std::nullopt;
    }
    const std::optional<Constant> left = fold(*binary->left());
    // The right side is not visited once the left has no value: x + 1/0 gives nothing, whereas 1/0
    // + x throws.
    if (!left) {
        return std::nullopt;
    }
    const std::optional<Constant> right = fold(*binary->right());
    if (!right) {
        return std::nullopt;
    }
    return fold_binary(binary->bin_operator(), *left, *right);
}

} // namespace tarnwick
