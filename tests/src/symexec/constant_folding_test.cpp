// Exact folding of BIP constants: literal values, operators, and a differential of random
// literal-only expressions read by the BIP parser and folded by the front end against an exact
// evaluation of the same trees with GMP.
#include <gtest/gtest.h>

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "src/frontend/parse_driver.h"
#include "src/symexec/constant_folding.h"
#include "src/symexec/model_error.h"
#include "tests/src/symexec/symexec_fixture.h"
#include "tests/support/test_scale.h"

namespace tarnwick::testing {
namespace {

// The text is read in base 10, so a leading zero does not make it octal, and the fraction is then
// reduced, which GMP's constructor does not do. The tests compare values through get_str(), where
// an unreduced "2/10" would differ from the equal "1/5".
mpq_class exact(const std::string& text) {
    mpq_class value(text, 10);
    value.canonicalize();
    return value;
}

mpz_class ten_to(unsigned long exponent) {
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, exponent);
    return result;
}

TEST(ConstantFolding, LiteralsHaveTheExactValueOfTheirText) {
    struct Case {
        std::string literal;
        bool floating;
        std::string value; // a fraction "n/d"; empty when the literal is refused
    };
    // For integers the limit applies to the value and not to the length of the text: 2147483646 is
    // read and 2147483647 refused, yet a 1 after 100000 zeros is read. For floats, ".1e-9999" is
    // 1/10^10000 and accepted, while ".01e-9999" is 1/10^10001 and refused. A zero is accepted
    // with a huge exponent. "0." with 5000 sevens, 5000 zeros and a 7 has 10001 fraction digits
    // and is refused.
    const std::vector<Case> cases = {
        {"0x1F", false, "31"},
        {"0X1fUL", false, "31"},
        {"0x0", false, "0"},
        {"089", false, "89"},
        {"000", false, "0"},
        {"12lu", false, "12"},
        {"2147483646", false, "2147483646"},
        {"0002147483646u", false, "2147483646"},
        {"0x7FFFFFFE", false, "2147483646"},
        {"0x00000000007ffffffeUL", false, "2147483646"},
        {"2147483647", false, ""},
        {"0x7FFFFFFF", false, ""},
        {"18446744073709551617", false, ""},
        {"0xFFFFFFFFFFFFFFFFFF", false, ""},
        {"0.1", true, "1/10"},
        {"2.5e-3", true, "1/400"},
        {"3.14159265", true, "314159265/100000000"},
        {"1.0000001", true, "10000001/10000000"},
        {"0.00001", true, "1/100000"},
        {"1.5f", true, "3/2"},
        {"2.", true, "2"},
        {".5", true, "1/2"},
        {"2.E+4", true, "20000"},
        {"1.5E+3L", true, "1500"},
        {"123456789.123456789", true, "123456789123456789/1000000000"},
        {"0.000", true, "0"},
        {"0.0e999999999999999999", true, "0"},
        {"1.0e-400", true, "1/1" + std::string(400, '0')},
        {"1.e10000", true, "1" + std::string(10000, '0')},
        {".1e-9999", true, "1/1" + std::string(10000, '0')},
        {"1.e10001", true, ""},
        {".01e-9999", true, ""},
        {"1.e99999", true, ""},
        {std::string(10000, '7') + ".0", true, std::string(10000, '7')},
        {"0." + std::string(9000, '0') + std::string(1000, '3'), true,
         std::string(1000, '3') + "/1" + std::string(10000, '0')},
        {std::string(10001, '7') + ".0", true, ""},
        {"0." + std::string(5000, '7') + std::string(5000, '0') + "7", true, ""},
        {std::string(100000, '0') + "1", false, "1"},
        {std::string(1000000, '9'), false, ""},
        {"1.e-99999999999999999999", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        const ASTLiteralExpression literal(c.literal, c.floating ? ASTLiteralExpression::LIT_FLOAT
                                                                 : ASTLiteralExpression::LIT_INT);
        if (c.value.empty()) {
            EXPECT_THROW(literal_constant(literal), FoldingError);
            continue;
        }
        const Constant value = literal_constant(literal);
        EXPECT_EQ(value.kind(), c.floating ? ValueKind::Float : ValueKind::Int);
        // Comparing text checks more than equality of value: the two strings agree only if the
        // constant's fraction is also in lowest terms. A whole number prints without a
        // denominator, so "2." gives "2".
        EXPECT_EQ(value.value().get_str(), exact(c.value).get_str());
    }
    EXPECT_TRUE(
        literal_constant(ASTLiteralExpression("true", ASTLiteralExpression::LIT_BOOL)).is_true());
    EXPECT_FALSE(
        literal_constant(ASTLiteralExpression("false", ASTLiteralExpression::LIT_BOOL)).is_true());
}

Constant int_constant(long value) {
    return Constant::integer(value);
}

Constant float_constant(const std::string& value) {
    return Constant::real(exact(value));
}

// Ints divide truncating toward zero, floats exactly; a float operand makes a float; numbers
// compare by value whatever their kinds.
TEST(ConstantFolding, OperatorsFollowTheLanguage) {
    using Op = ASTBinaryExpression;
    struct Case {
        Op::Operator op;
        Constant left, right;
        ValueKind kind;
        std::string value;
    };
    // Results are not held to the limit that integer literals have: 2147483646 squared is expected
    // in full. The float rows need exact fractions: 1/10 + 2/10 must be 3/10 without binary
    // rounding, and 1/10 must differ from 0.10000001, which a tolerance wider than 0.00000001
    // would miss. A Bool result is written as "1" or "0".
    const std::vector<Case> cases = {
        {Op::OP_DIV, int_constant(7), int_constant(-2), ValueKind::Int, "-3"},
        {Op::OP_DIV, int_constant(-7), int_constant(2), ValueKind::Int, "-3"},
        {Op::OP_DIV, int_constant(-7), int_constant(-2), ValueKind::Int, "3"},
        {Op::OP_DIV, int_constant(1), int_constant(-2), ValueKind::Int, "0"},
        {Op::OP_DIV, int_constant(-1), int_constant(2), ValueKind::Int, "0"},
        {Op::OP_DIV, int_constant(6), int_constant(3), ValueKind::Int, "2"},
        {Op::OP_DIV, float_constant("7"), int_constant(2), ValueKind::Float, "7/2"},
        {Op::OP_DIV, int_constant(7), float_constant("2"), ValueKind::Float, "7/2"},
        {Op::OP_DIV, float_constant("1"), float_constant("3"), ValueKind::Float, "1/3"},
        {Op::OP_MULT, int_constant(65536), int_constant(65536), ValueKind::Int, "4294967296"},
        {Op::OP_MULT, int_constant(2147483646), int_constant(2147483646), ValueKind::Int,
         "4611686009837453316"},
        {Op::OP_PLUS, int_constant(2147483646), int_constant(1), ValueKind::Int, "2147483647"},
        {Op::OP_MINUS, int_constant(-2147483646), int_constant(2147483646), ValueKind::Int,
         "-4294967292"},
        {Op::OP_PLUS, float_constant("1/10"), float_constant("2/10"), ValueKind::Float, "3/10"},
        {Op::OP_MULT, int_constant(3), float_constant("1/3"), ValueKind::Float, "1"},
        {Op::OP_MINUS, float_constant("1/2"), int_constant(1), ValueKind::Float, "-1/2"},
        {Op::OP_EQ, int_constant(1), float_constant("1"), ValueKind::Bool, "1"},
        {Op::OP_EQ, float_constant("3/10"), float_constant("3/10"), ValueKind::Bool, "1"},
        {Op::OP_NE, float_constant("1/10"), float_constant("10000001/100000000"), ValueKind::Bool,
         "1"},
        {Op::OP_GT, float_constant("10000001/10000000"), float_constant("1"), ValueKind::Bool, "1"},
        {Op::OP_LT, float_constant("1/2"), int_constant(0), ValueKind::Bool, "0"},
        {Op::OP_LE, int_constant(2), int_constant(2), ValueKind::Bool, "1"},
        {Op::OP_GE, int_constant(1), float_constant("3/2"), ValueKind::Bool, "0"},
        {Op::OP_AND, Constant::boolean(true), Constant::boolean(false), ValueKind::Bool, "0"},
        {Op::OP_OR, Constant::boolean(true), Constant::boolean(false), ValueKind::Bool, "1"},
        {Op::OP_EQ, Constant::boolean(false), Constant::boolean(false), ValueKind::Bool, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left.text() + " " + std::to_string(static_cast<unsigned>(c.op)) + " " +
                     c.right.text());
        const Constant result = fold_binary(c.op, c.left, c.right);
        EXPECT_EQ(result.kind(), c.kind);
        EXPECT_EQ(result.value().get_str(), exact(c.value).get_str());
    }
    EXPECT_THROW(fold_binary(Op::OP_DIV, int_constant(1), int_constant(0)), FoldingError);
    EXPECT_THROW(fold_binary(Op::OP_DIV, float_constant("1"), float_constant("0")), FoldingError);
    const Constant negated = fold_unary(ASTUnaryExpression::OP_MINUS, int_constant(-2147483646));
    EXPECT_EQ(negated.kind(), ValueKind::Int);
    EXPECT_EQ(negated.value().get_str(), "2147483646");
    EXPECT_EQ(fold_unary(ASTUnaryExpression::OP_MINUS, float_constant("1/3")).value().get_str(),
              "-1/3");
    EXPECT_FALSE(fold_unary(ASTUnaryExpression::OP_NOT, Constant::boolean(true)).is_true());

    // The logic's range runs from -2147483647 to 2147483646, so each end is tested with its first
    // neighbour outside. A Float does not fit even when its value is whole.
    EXPECT_TRUE(int_constant(2147483646).fits_logic_integer());
    EXPECT_TRUE(int_constant(-2147483647).fits_logic_integer());
    EXPECT_FALSE(int_constant(2147483647).fits_logic_integer());
    EXPECT_FALSE(int_constant(-2147483648L).fits_logic_integer());
    EXPECT_FALSE(float_constant("1").fits_logic_integer());
    // The number has 81 digits, and text(20) keeps the first and last 8 around three dots, 19
    // characters in all, within the 20 asked for.
    EXPECT_EQ(Constant::integer(mpz_class(ten_to(80))).text(20), "10000000...00000000");
}

// A random literal-only expression: its BIP text, fully parenthesised so that the grammar reads
// it as the tree it was drawn as, and its value by an evaluation of its own.
struct Term {
    std::string text;
    ValueKind kind = ValueKind::Int;
    // Kept in lowest terms, so that its text can be compared with a folded constant's. It means
    // nothing once division_by_zero is set.
    mpq_class value;
    // Set when a division anywhere in the tree has a zero divisor, and passed up through the
    // enclosing operators, because folding the whole expression must then throw.
    bool division_by_zero = false;
};

// Builds a text and its value side by side, so that the value owes nothing to the parser or the
// folding code. The draws share one generator, so adding, removing or reordering a draw changes
// the terms that follow.
class RandomTerms {
public:
    RandomTerms(std::uint64_t seed, bool floats) : random_(seed), floats_(floats) {}

    // A top expression: a number, or at times a comparison of two.
    Term top() {
        if (chance(25)) {
            static const char* const comparisons[] = {"<", "<=", ">", ">=", "==", "!="};
            // The index selects both the operator text here and its truth value below, so the two
            // arrays must keep the same order.
            const std::size_t pick = below(6);
            Term left = term(3);
            Term right = term(3);
            Term t;
            t.text = "(" + left.text + ") " + comparisons[pick] + " (" + right.text + ")";
            t.kind = ValueKind::Bool;
            t.division_by_zero = left.division_by_zero || right.division_by_zero;
            // Both values are fractions, so an Int and a Float compare by value. With a zero
            // divisor inside an operand the outcome is meaningless, and the checks do not read it.
            const int order = cmp(left.value, right.value);
            const bool truth[] = {order<0, order <= 0, order> 0, order >= 0, order == 0,
                                  order != 0};
            t.value = truth[pick] ? 1 : 0;
            return t;
        }
        return term(1 + below(5));
    }

private:
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }

    // Each level either ends in a literal or recurses with a smaller depth, so `depth` bounds the
    // height of the tree; a term of depth 1 can still be a bare literal.
    Term term(unsigned depth) {
        if (depth == 0 || chance(20)) {
            return floats_ && chance(40) ? float_literal() : integer_literal();
        }
        if (chance(15)) {
            Term operand = term(depth - 1);
            operand.text = "-(" + operand.text + ")";
            operand.value = -operand.value;
            return operand;
        }
        static const char* const operators[] = {"+", "-", "*", "/"};
        const std::size_t pick = below(4);
        Term left = term(depth - 1);
        // A literal zero is put on the right in about a tenth of the cases, whatever the operator,
        // so zero divisors turn up regularly.
        Term right = chance(10) ? zero() : term(depth - 1);
        Term t;
        t.text = "(" + left.text + ") " + operators[pick] + " (" + right.text + ")";
        t.kind = left.kind == ValueKind::Float || right.kind == ValueKind::Float ? ValueKind::Float
                                                                                 : ValueKind::Int;
        t.division_by_zero = left.division_by_zero || right.division_by_zero;
        switch (pick) {
        case 0:
            t.value = left.value + right.value;
            break;
        case 1:
            t.value = left.value - right.value;
            break;
        case 2:
            t.value = left.value * right.value;
            break;
        default:
            // The test is on the computed value, so a divisor such as 1 / 2 between Ints, which is
            // 0, counts too. The value stays 0 and operators above go on computing with it.
            if (right.value == 0) {
                t.division_by_zero = true;
            } else if (t.kind == ValueKind::Int) {
                // Truncation toward zero: the quotient of the magnitudes, with the sign of the
                // product.
                mpz_class magnitude = abs(left.value.get_num()) / abs(right.value.get_num());
                // For -7 / 2 the magnitudes give 7 / 2 = 3 and the signs multiply to -1, so the
                // result is -3, where rounding down would give -4. An Int's denominator is 1, so
                // its numerator is the whole value.
                t.value = sgn(left.value) * sgn(right.value) < 0 ? -magnitude : magnitude;
            } else {
                t.value = left.value / right.value;
            }
            break;
        }
        return t;
    }

    Term zero() {
        Term t;
        t.text = floats_ && chance(50) ? "0.0" : "0";
        t.kind = t.text == "0" ? ValueKind::Int : ValueKind::Float;
        t.value = 0;
        return t;
    }

    // Up to the largest literal read, in decimal, with leading zeros or in hexadecimal, at times
    // with a suffix; small, mid-sized and large values.
    Term integer_literal() {
        // The bounds are exclusive, so the largest value drawn is 2147483646, the last one that
        // the literal table accepts. Two values drawn under 65537 can already multiply to
        // 4294967296, beyond the logic's range.
        static const std::uint64_t bounds[] = {10, 46341, 65537, 2147483647};
        const std::uint64_t value = random_() % bounds[below(4)];
        Term t;
        t.kind = ValueKind::Int;
        t.value = mpz_class(std::to_string(value));
        switch (below(6)) {
        case 0: {
            static const char digits[] = "0123456789abcdef";
            std::string hex;
            // Digits come out from the lowest up, so each goes to the front: 31 gives f, then 1
            // before it, "1f". Zero gives no digit, and the statement after the loop supplies it.
            for (std::uint64_t v = value; v != 0; v /= 16) {
                hex.insert(hex.begin(), digits[v % 16]);
            }
            t.text = (chance(50) ? "0x" : "0X") + (hex.empty() ? "0" : hex);
            break;
        }
        case 1:
            t.text = std::string(1 + below(3), '0') + std::to_string(value);
            break;
        default:
            t.text = std::to_string(value);
            break;
        }
        if (chance(10)) {
            static const char* const suffixes[] = {"u", "L", "UL", "lu"};
            t.text += suffixes[below(4)];
        }
        return t;
    }

    // Many digits around the point, at times an exponent and a suffix.
    Term float_literal() {
        std::string whole;
        std::string fraction;
        for (std::size_t n = below(12); n > 0; --n) {
            whole += static_cast<char>('0' + below(10));
        }
        // At least one fraction digit is drawn when the whole part is empty, so the text is not a
        // bare point. Forms like "12." and ".5" are both possible.
        for (std::size_t n = (whole.empty() ? 1 : 0) + below(14); n > 0; --n) {
            fraction += static_cast<char>('0' + below(10));
        }
        long exponent = 0;
        Term t;
        t.kind = ValueKind::Float;
        t.text = whole + "." + fraction;
        if (chance(40)) {
            exponent = static_cast<long>(below(61)) - 30;
            t.text += (chance(50) ? "e" : "E") +
                      std::string(exponent >= 0 && chance(50) ? "+" : "") +
                      std::to_string(exponent);
        }
        if (chance(10)) {
            t.text += "fFlL"[below(4)];
        }
        const mpz_class digits((whole + fraction).empty() ? "0" : whole + fraction, 10);
        // The digits without the point are a whole number, and each fraction digit lowers the
        // power of ten by one. For "12.345e1" the digits are 12345 and the scale is 1 - 3 = -2, so
        // the value is 12345/100, reduced to 2469/20.
        const long scale = exponent - static_cast<long>(fraction.size());
        if (scale >= 0) {
            t.value = digits * ten_to(static_cast<unsigned long>(scale));
        } else {
            t.value = mpq_class(digits, ten_to(static_cast<unsigned long>(-scale)));
            t.value.canonicalize();
        }
        return t;
    }

    std::mt19937_64 random_;
    bool floats_;
};

// The model that assigns the expression, and the expression as the parser built it.
struct Parsed {
    // Owns the tree that `expression` points into, so a Parsed must outlive any use of the
    // expression.
    std::unique_ptr<ASTTranslationUnit> unit;
    // Null when the parser refused the text.
    const ASTExpression* expression = nullptr;
};

// The text is placed in an assignment on the fourth line of the model; FoldingInTheLogic expects
// its refusals to name that line, so adding a line before it breaks that test.
Parsed parse_expression(const std::string& text) {
    const std::string model = "package P port type S_t()\n"
                              "atom type A() data int x export port S_t p() place s\n"
                              "initial to s\n"
                              "on p from s to s do { x = " +
                              text +
                              "; }\n"
                              "end\n"
                              "connector type K_t(S_t q) define q end\n"
                              "compound type C_t() component A a() connector K_t k(a.p) end\n"
                              "end BIPTARGET (a.s)\n";
    ParseContext context;
    Driver driver(context);
    Parsed parsed;
    if (!driver.parse_string(model, "expression.bip")) {
        return parsed;
    }
    // The unit is moved out of the local context, which would otherwise destroy the tree on
    // return. The nodes stay where they are, so pointers into them remain valid.
    parsed.unit = std::move(context.unit);
    // The atom is the second definition, after the port type. These are casts of references, so a
    // tree of another shape throws std::bad_cast instead of yielding a null pointer.
    const auto& atom = dynamic_cast<const ASTAtomDefinition&>(*parsed.unit->definitions().at(1));
    const auto& step = dynamic_cast<const ASTSingleTransition&>(*atom.transitions());
    const auto& assignment = dynamic_cast<const ASTExpressionStatement&>(*step.action());
    parsed.expression = dynamic_cast<const ASTBinaryExpression&>(*assignment.expression()).right();
    return parsed;
}

// Calls `check` with `count` random integer expressions (from `seed`), then `count` with floats
// among them (from `seed` + 1), each parsed from its text, until a check fails; the number of
// expressions checked.
std::size_t for_random_terms(std::uint64_t seed, std::size_t count,
                             const std::function<void(const Term&, const ASTExpression&)>& check) {
    std::size_t checked = 0;
    for (const bool floats : {false, true}) {
        RandomTerms terms(floats ? seed + 1 : seed, floats);
        for (std::size_t i = 0; i < count; ++i) {
            const Term term = terms.top();
            SCOPED_TRACE(term.text);
            const Parsed parsed = parse_expression(term.text);
            EXPECT_NE(parsed.expression, nullptr);
            if (parsed.expression == nullptr) {
                return checked;
            }
            check(term, *parsed.expression);
            // A fatal assertion in `check` leaves only that callback, so the loop asks the running
            // test whether it failed. An earlier failure in the same test also stops it, after one
            // expression.
            if (::testing::Test::HasFailure()) {
                return checked;
            }
            ++checked;
        }
    }
    return checked;
}

void expect_folded(const Term& term, const ASTExpression& expression) {
    // The flag is checked first because term.value means nothing when a divisor was zero.
    if (term.division_by_zero) {
        EXPECT_THROW(fold(expression), FoldingError);
        return;
    }
    const std::optional<Constant> folded = fold(expression);
    ASSERT_TRUE(folded.has_value());
    EXPECT_EQ(folded->kind(), term.kind);
    EXPECT_EQ(folded->value().get_str(), term.value.get_str());
}

// Random integer expressions with the language's operators, literals up to the largest one read,
// negative operands of every operator and divisors of zero; then the same with floats of many
// digits and exponents among them. Each is parsed from its text and folded.
TEST(FoldingDifferential, RandomLiteralExpressionsAgreeWithAnExactEvaluation) {
    const std::size_t count = test_support::sample_size<std::size_t>(1500, 100000);
    std::size_t floats = 0;
    std::size_t conditions = 0;
    std::size_t wide = 0;
    std::size_t divisions_by_zero = 0;
    const auto check = [&](const Term& term, const ASTExpression& expression) {
        floats += term.kind == ValueKind::Float;
        conditions += term.kind == ValueKind::Bool;
        wide += term.kind == ValueKind::Int &&
                !Constant::integer(term.value.get_num()).fits_logic_integer();
        divisions_by_zero += term.division_by_zero;
        expect_folded(term, expression);
    };
    // An early stop returns a smaller number, so a run cut short fails here as well.
    EXPECT_EQ(for_random_terms(20260107, count, check), 2 * count);
    std::cout << 2 * count << " expressions folded: " << floats << " floats, " << conditions
              << " conditions, " << wide << " ints beyond the logic's, " << divisions_by_zero
              << " divisions by zero\n";
}

using Formula = std::unique_ptr<brannoc::Expression>;

// Takes a running expression API and a TransitionBuilder from its base. The model loaded there
// only gives the builder a scope, since the expressions come from parse_expression and contain
// literals and no names.
class FoldingInTheLogic : public SymexecTest {};

// The formula that substitution makes of a folded expression: the integer constant of its value
// when the logic holds it (a refusal naming the line otherwise), the exact fraction of a float,
// true or false.
TEST_F(FoldingInTheLogic, RandomLiteralExpressionsBecomeTheirValue) {
    load(ModelText());
    const std::size_t count = test_support::sample_size<std::size_t>(200, 20000);
    std::size_t refused = 0;
    const auto check = [&](const Term& term, const ASTExpression& expression) {
        // Only the final value of an Int is limited. An intermediate result may exceed the range,
        // as in (2147483646 + 10) - 10, and a comparison of two such Ints is still true or false.
        const bool out_of_range =
            term.kind == ValueKind::Int &&
            (term.value < Constant::min_logic_integer || term.value > Constant::max_logic_integer);
        if (term.division_by_zero || out_of_range) {
            try {
                // evaluate() hands over a raw pointer, so the result is deleted if no error was
                // thrown, and the failure is then recorded.
                delete builder->evaluate(expression);
                ADD_FAILURE() << "no model error";
            } catch (const ModelError& error) {
                EXPECT_EQ(error.line(), 4u);
                ++refused;
            }
            return;
        }
        Formula result = own(builder->evaluate(expression));
        Formula expected;
        if (term.kind == ValueKind::Bool) {
            expected =
                own(term.value != 0 ? eb().expression_true(*api) : eb().expression_false(*api));
        } else if (term.kind == ValueKind::Int) {
            expected = own(eb().expression_number(*api, term.value.get_str()));
        } else {
            const mpq_class magnitude = abs(term.value);
            // The denominator is written even when it is 1, so 2 becomes "f'2/1". The sign is
            // added outside as a unary minus, the shape that equals() must find in the formula
            // evaluate() builds.
            expected = own(eb().build_expression(*api, "f'" + magnitude.get_num().get_str() + "/" +
                                                           magnitude.get_den().get_str()));
            if (term.value < 0) {
                expected = own(eb().expression_uminus(*api, *expected));
            }
        }
        ASSERT_NE(expected, nullptr);
        EXPECT_TRUE(result->equals(*expected)) << result->to_string();
    };
    EXPECT_EQ(for_random_terms(20260109, count, check), 2 * count);
    // Guards against a sample in which the refusal branch above was never taken.
    EXPECT_GT(refused, 0u);
}

} // namespace
} // namespace tarnwick::testing
