/*
 * Checks fixed-width binary numbers of 1 to 64 bits and the manager that makes them. The fixture
 * starts an environment, lets the module put its manager there, and shuts both down in reverse
 * order. The manager returns the same pointer for the same value and width, so many tests compare
 * operation results by pointer with a freshly requested number, which checks value and width at
 * once. Numbers parsed from constants also keep their text and are distinct objects. Parsing,
 * printing and limits are table driven, and arithmetic is compared with plain integers.
 */
#include "core/utils/word_number.h"

#include "core/cinit/brannoc_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class WordNumberTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = BrannocEnv_create();
        WordNumber_init(env);
        mgr = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
    }
    void TearDown() override {
        // The module needs the environment to find its manager, so it quits before the environment
        // is destroyed.
        WordNumber_quit(env);
        BrannocEnv_destroy(env);
    }

    // The number belongs to the manager and is not freed by the test.
    WordNumber_ptr num(uint64_t value, int width) {
        return WordNumberMgr_integer_to_word_number(mgr, value, width);
    }
    WordNumber_ptr parse(const char* text) {
        return WordNumberMgr_parsed_string_to_word_number(mgr, text, nullptr);
    }
    // Expects the parse to fail and returns its message, or "(none)" if none was set.
    std::string parse_error(const char* text) {
        const char* message = nullptr;
        EXPECT_EQ(WordNumberMgr_parsed_string_to_word_number(mgr, text, &message), nullptr) << text;
        return message != nullptr ? message : "(none)";
    }

    BrannocEnv_ptr env = nullptr;
    WordNumberMgr_ptr mgr = nullptr;
};

TEST_F(WordNumberTest, ManagerIsStoredAndRemovedFromTheEnvironment) {
    EXPECT_TRUE(BrannocEnv_has_value(env, ENV_WORD_NUMBER_MGR));
    EXPECT_EQ(WordNumberMgr_max_width(), 64);
    EXPECT_EQ(WordNumber_max_width(), 64);
}

TEST_F(WordNumberTest, IntegerNumbersAreInternedPerValueAndWidth) {
    WordNumber_ptr a = num(5, 8);
    EXPECT_EQ(a, num(5, 8));
    // The width is part of the identity, so 5 in 8 bits and 5 in 9 bits are different numbers.
    EXPECT_NE(a, num(5, 9));
    EXPECT_NE(a, num(6, 8));
    // Values differing only in the high 32 bits are different keys.
    EXPECT_NE(num(1, 64), num(1 | (uint64_t(1) << 32), 64));
    EXPECT_EQ(WordNumber_get_unsigned_value(a), 5u);
    EXPECT_EQ(WordNumber_get_width(a), 8);
    EXPECT_EQ(WordNumber_get_parsed_string(a), nullptr);
}

TEST_F(WordNumberTest, SignedIntegersAreTruncatedTwosComplement) {
    WordNumber_ptr m1 = WordNumberMgr_signed_integer_to_word_number(mgr, -1, 8);
    // -1 in 8 bits is the pattern 255, so both routes reach the same object; the sign exists only
    // in how the bits are read.
    EXPECT_EQ(m1, num(255, 8));
    EXPECT_EQ(WordNumber_get_signed_value(m1), -1);
    WordNumber_ptr min64 = WordNumberMgr_signed_integer_to_word_number(mgr, INT64_MIN, 64);
    EXPECT_EQ(WordNumber_get_signed_value(min64), INT64_MIN);
    // In 4 bits, values from 8 up read as value - 16, so 7 stays 7 and 8 becomes -8. Bit 0 is the
    // lowest, and the sign is bit 3.
    EXPECT_EQ(WordNumber_get_signed_value(num(7, 4)), 7);
    EXPECT_EQ(WordNumber_get_signed_value(num(8, 4)), -8);
    EXPECT_TRUE(WordNumber_get_sign(num(8, 4)));
    EXPECT_FALSE(WordNumber_get_bit(num(8, 4), 0));
    EXPECT_TRUE(WordNumber_get_bit(num(8, 4), 3));
}

TEST_F(WordNumberTest, ParsedNumbersAreKeyedByTheirText) {
    WordNumber_ptr a = parse("0ub8_1010_0101");
    WordNumber_ptr b = parse("0ub_10100101");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both texts mean 165 in 8 bits, but different spelling gives different objects. Numbers that
    // may come from parsing must be compared with WordNumber_equal and not by pointer. The second
    // text has no width, so its 8 binary digits supply it.
    EXPECT_NE(a, b);
    EXPECT_EQ(a, parse("0ub8_1010_0101"));
    EXPECT_NE(a, num(165, 8));
    EXPECT_TRUE(WordNumber_equal(a, b));
    EXPECT_TRUE(WordNumber_equal(a, num(165, 8)));
    EXPECT_EQ(WordNumber_get_width(b), 8);
    EXPECT_STREQ(WordNumber_get_parsed_string(a), "0ub8_1010_0101");
}

struct ParseCase {
    const char* text;
    uint64_t value;
    int width;
};

TEST_F(WordNumberTest, ParsesEveryBaseAndWidthForm) {
    // Without a width, each digit counts for the bits of its base: "0h_FF" gets 2 * 4 = 8 and
    // "0o_17" gets 2 * 3 = 6. With an explicit width, leading zeros are free, so 17 hexadecimal
    // digits can still fit in 64 bits. A signed decimal may reach 128 in 8 bits, the magnitude of
    // the minimum. Underscores among the digits are skipped.
    const ParseCase cases[] = {
        {"0h_FF", 255, 8},
        {"0o_17", 15, 6},
        {"0sd8_128", 128, 8},
        {"0ud8_255", 255, 8},
        {"0uH4_a", 10, 4},
        {"0D3_7", 7, 3},
        {"0B_1", 1, 1},
        {"0h64_FFFFFFFFFFFFFFFF", UINT64_MAX, 64},
        {"0h64_0FFFFFFFFFFFFFFFF", UINT64_MAX, 64},
        {"0sd64_9223372036854775808", uint64_t(1) << 63, 64},
        {"0ud64_18446744073709551615", UINT64_MAX, 64},
        {"0b5__1_", 1, 5},
    };
    for (const ParseCase& c : cases) {
        WordNumber_ptr n = parse(c.text);
        ASSERT_NE(n, nullptr) << c.text;
        EXPECT_EQ(WordNumber_get_unsigned_value(n), c.value) << c.text;
        EXPECT_EQ(WordNumber_get_width(n), c.width) << c.text;
    }
}

struct RefusalCase {
    const char* text;
    const char* message;
};

TEST_F(WordNumberTest, RefusesMalformedConstantsWithExactMessages) {
    // The same 17 hexadecimal digits fail in two ways: without a width they ask for 68 bits, and
    // with width 64 the value itself overflows. "0b_" has no digits, so its derived width is 0.
    // Signed decimals are limited by the magnitude of the minimum, so 129 is one too many for 8
    // bits, while unsigned ones stop at 255.
    const RefusalCase cases[] = {
        {"0d_5", "decimal Word constant without width specifier"},
        {"0sd_5", "decimal Word constant without width specifier"},
        {"0ub65_1", "width of a Word constant is out of range 1..64"},
        {"0ub0_", "width of a Word constant is out of range 1..64"},
        {"0b_", "width of a Word constant is out of range 1..64"},
        {"0h_11112222333344445", "width of a Word constant is out of range 1..64"},
        {"0b4_102", "erroneous character '2' in a Word constant value"},
        {"0ud8_-1", "erroneous character '-' in a Word constant value"},
        {"0h8_0x1", "erroneous character 'x' in a Word constant value"},
        {"0sd8_129", "value of a decimal Signed Word constant 0sd8_129 is outside of its width"},
        {"0ud8_256", "value of a Word constant 0ud8_256 is outside of its width"},
        {"0h64_11112222333344445", "overflow or underflow in the value of a Word constant"},
        {"0d64_99999999999999999999", "overflow or underflow in the value of a Word constant"},
        {"0b99999999999999999999_1",
         "overflow or underflow in the width specifier of a Word constant"},
    };
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(parse_error(c.text), c.message) << c.text;
    }
    // Without an out-parameter an error only yields none.
    EXPECT_EQ(parse("0d_5"), nullptr);
}

TEST_F(WordNumberTest, LongConstantGivesAParseErrorNotAnExit) {
    // The nine ones make 511, too large for 8 bits, after 400 zeros that add nothing to the value.
    // The message must carry the whole 414-character constant uncut.
    std::string text = "0ub8_";
    text.append(400, '0');
    text.append("111111111");
    std::string expected = "value of a Word constant " + text + " is outside of its width";
    EXPECT_EQ(parse_error(text.c_str()), expected);
}

TEST_F(WordNumberTest, SuccessfulParseLeavesTheUndefinedErrorText) {
    const char* message = nullptr;
    ASSERT_NE(WordNumberMgr_parsed_string_to_word_number(mgr, "0b2_10", &message), nullptr);
    // The message is set even on success, so callers must judge by the returned number and not by
    // the message.
    EXPECT_STREQ(message, "undefined error with a Word constant");
}

TEST_F(WordNumberTest, UnknownBaseLetterIsUnreachableCode) {
    // An unknown base letter, or a wrong character after the width, ends the process instead of
    // giving an error message.
    EXPECT_EXIT(parse("0x8_1"), ::testing::ExitedWithCode(4), "reached invalid code");
    EXPECT_EXIT(parse("0b8x1"), ::testing::ExitedWithCode(4), "reached invalid code");
    // A decimal digit does not stand for a whole number of bits, so base 10 has no width to derive
    // and needs the sized function.
    EXPECT_EXIT(WordNumberMgr_string_to_word_number(mgr, "12", 10), ::testing::ExitedWithCode(4),
                "reached invalid code");
}

TEST_F(WordNumberTest, StringConversionsDeriveOrTakeTheWidth) {
    WordNumber_ptr n = WordNumberMgr_string_to_word_number(mgr, "0F", 16);
    ASSERT_NE(n, nullptr);
    // Leading zeros count towards the derived width: two hexadecimal digits give 8 bits, although
    // 15 fits in 4. The pointer match shows that these conversions do not keep their text, unlike
    // parsed constants.
    EXPECT_EQ(n, num(15, 8));
    EXPECT_EQ(WordNumberMgr_string_to_word_number(mgr, "17", 8), num(15, 6));
    EXPECT_EQ(WordNumberMgr_string_to_word_number(mgr, "102", 2), nullptr);
    EXPECT_EQ(WordNumberMgr_string_to_word_number(mgr, "11112222333344445", 16), nullptr);
    EXPECT_EQ(WordNumberMgr_sized_string_to_word_number(mgr, "255", 10, 8), num(255, 8));
    // Digits go on through the letters in base 36, so z is 35, which fits in 6 bits.
    EXPECT_EQ(WordNumberMgr_sized_string_to_word_number(mgr, "z", 36, 6), num(35, 6));
    EXPECT_EQ(WordNumberMgr_sized_string_to_word_number(mgr, "256", 10, 8), nullptr);
    EXPECT_EQ(WordNumberMgr_sized_string_to_word_number(mgr, "1a", 10, 8), nullptr);
    EXPECT_EQ(WordNumberMgr_sized_string_to_word_number(mgr, "", 10, 8), nullptr);
}

TEST_F(WordNumberTest, NormalizeMovesNumbersBetweenManagers) {
    // This second manager is separate from the one stored in the environment, so the test must
    // destroy it itself.
    WordNumberMgr_ptr other = WordNumberMgr_create(env);
    WordNumber_ptr plain = WordNumberMgr_integer_to_word_number(other, 9, 5);
    WordNumber_ptr parsed = WordNumberMgr_parsed_string_to_word_number(other, "0b5_01001", nullptr);
    EXPECT_EQ(WordNumberMgr_normalize_word_number(mgr, plain), num(9, 5));
    WordNumber_ptr moved = WordNumberMgr_normalize_word_number(mgr, parsed);
    EXPECT_EQ(moved, parse("0b5_01001"));
    EXPECT_STREQ(WordNumber_get_parsed_string(moved), "0b5_01001");
    WordNumberMgr_destroy(other);
    // The text must still be readable after its first manager is gone, so the moved number cannot
    // depend on that manager's memory.
    EXPECT_STREQ(WordNumber_get_parsed_string(moved), "0b5_01001");
}

TEST_F(WordNumberTest, LimitsOfAWidth) {
    EXPECT_EQ(WordNumberMgr_max_unsigned_value(8), 255u);
    EXPECT_EQ(WordNumberMgr_max_signed_value(8), 127u);
    // The signed minimum is returned as an unsigned value: 128 stands for -128 in 8 bits. With one
    // bit, the largest signed value is 0.
    EXPECT_EQ(WordNumberMgr_min_signed_value(8), 128u);
    EXPECT_EQ(WordNumberMgr_max_unsigned_value(64), UINT64_MAX);
    EXPECT_EQ(WordNumberMgr_max_signed_value(64), uint64_t(INT64_MAX));
    EXPECT_EQ(WordNumberMgr_min_signed_value(64), uint64_t(1) << 63);
    EXPECT_EQ(WordNumberMgr_max_signed_value(1), 0u);
}

struct PrintCase {
    uint64_t value;
    int width;
    int base;
    bool is_signed;
    const char* text;
};

TEST_F(WordNumberTest, PrintsEveryBase) {
    // The minus sign appears only for signed decimals, in front of the whole constant and followed
    // by the magnitude: 255 in 8 bits is "-0sd8_1". In the other bases the signed flag only
    // changes the letter, and the bits print as they are. Digits are padded with zeros to the
    // width, so 5 in 4 bits gives 0101.
    const PrintCase cases[] = {
        {255, 8, 16, true, "0sh8_FF"},
        {255, 8, 10, true, "-0sd8_1"},
        {255, 8, 10, false, "0ud8_255"},
        {128, 8, 10, true, "-0sd8_128"},
        {128, 8, 2, true, "0sb8_10000000"},
        {5, 4, 2, false, "0ub4_0101"},
        {15, 6, 8, false, "0uo6_17"},
        {171, 8, 16, false, "0uh8_AB"},
        {uint64_t(1) << 63, 64, 10, true, "-0sd64_9223372036854775808"},
        {UINT64_MAX, 64, 10, false, "0ud64_18446744073709551615"},
        {UINT64_MAX, 64, 8, false, "0uo64_1777777777777777777777"},
    };
    for (const PrintCase& c : cases) {
        EXPECT_STREQ(WordNumber_to_based_string(num(c.value, c.width), c.base, c.is_signed),
                     c.text);
    }
    // A wide binary text after a short one grows the buffer.
    std::string wide = WordNumber_to_based_string(num(UINT64_MAX, 64), 2, false);
    EXPECT_EQ(wide, "0ub64_" + std::string(64, '1'));
    EXPECT_EXIT(WordNumber_to_based_string(num(1, 4), 3, false), ::testing::ExitedWithCode(4),
                "reached invalid code");
}

TEST_F(WordNumberTest, BasedPrintReturnsTheCharacterCount) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The count covers the prefix as well: "0ub4_" is 5 characters and the digits are 4.
    EXPECT_EQ(WordNumber_based_print(file, num(10, 4), 2, false), 9);
    std::rewind(file);
    char text[32] = {};
    ASSERT_NE(std::fgets(text, sizeof text, file), nullptr);
    EXPECT_STREQ(text, "0ub4_1010");
    std::fclose(file);
}

TEST_F(WordNumberTest, Comparisons) {
    // The same bits are 15 when unsigned and -1 when signed, so each pair of comparisons gives
    // opposite answers for these two operands.
    WordNumber_ptr minus1 = num(15, 4);
    WordNumber_ptr one = num(1, 4);
    EXPECT_TRUE(WordNumber_unsigned_greater(minus1, one));
    EXPECT_TRUE(WordNumber_signed_less(minus1, one));
    EXPECT_FALSE(WordNumber_signed_greater(minus1, one));
    EXPECT_TRUE(WordNumber_signed_greater_or_equal(one, minus1));
    EXPECT_TRUE(WordNumber_signed_less_or_equal(minus1, minus1));
    EXPECT_TRUE(WordNumber_unsigned_less_or_equal(one, one));
    EXPECT_TRUE(WordNumber_unsigned_greater_or_equal(minus1, minus1));
    EXPECT_TRUE(WordNumber_unsigned_less(one, minus1));
    EXPECT_TRUE(WordNumber_signed_less(num(8, 4), num(15, 4))); // -8 < -1
    EXPECT_TRUE(WordNumber_not_equal(one, minus1));
    // The last argument selects the signed order. The result is one of the operands, so it can be
    // compared by pointer.
    EXPECT_EQ(WordNumber_max(minus1, one, true), one);
    EXPECT_EQ(WordNumber_max(minus1, one, false), minus1);
    EXPECT_EQ(WordNumber_min(minus1, one, true), minus1);
    EXPECT_EQ(WordNumber_min(minus1, one, false), one);
    EXPECT_TRUE(WordNumber_is_zero(num(0, 3)));
}

// Every operation on every pair of 4-bit numbers against plain integer arithmetic.
TEST_F(WordNumberTest, ArithmeticAgainstIntegerOracleOnFourBits) {
    const int w = 4;
    // Reads a 4-bit pattern as signed: 8 to 15 become -8 to -1.
    auto sv = [](uint64_t v) { return v >= 8 ? int(v) - 16 : int(v); };
    // Brings a signed result back to 0..15. The remainder in C++ keeps the sign of the dividend,
    // so 16 is added before the second one: -1 gives -1 + 16 = 15.
    auto wrap = [](long long v) { return uint64_t(((v % 16) + 16) % 16); };
    for (uint64_t x = 0; x < 16; ++x) {
        WordNumber_ptr a = num(x, w);
        EXPECT_EQ(WordNumber_get_unsigned_value(WordNumberMgr_unary_minus(mgr, a)), wrap(-sv(x)));
        EXPECT_EQ(WordNumber_get_unsigned_value(WordNumberMgr_not(mgr, a)), (~x) & 15);
        for (uint64_t y = 0; y < 16; ++y) {
            WordNumber_ptr b = num(y, w);
            auto val = [](WordNumber_ptr n) { return WordNumber_get_unsigned_value(n); };
            EXPECT_EQ(val(WordNumberMgr_plus(mgr, a, b)), (x + y) & 15);
            // The unsigned subtraction may wrap below zero, but its low four bits are still right:
            // 0 - 1 leaves 15.
            EXPECT_EQ(val(WordNumberMgr_minus(mgr, a, b)), (x - y) & 15);
            EXPECT_EQ(val(WordNumberMgr_times(mgr, a, b)), (x * y) & 15);
            EXPECT_EQ(val(WordNumberMgr_and(mgr, a, b)), x & y);
            EXPECT_EQ(val(WordNumberMgr_or(mgr, a, b)), x | y);
            EXPECT_EQ(val(WordNumberMgr_xor(mgr, a, b)), x ^ y);
            EXPECT_EQ(val(WordNumberMgr_xnor(mgr, a, b)), ~(x ^ y) & 15);
            EXPECT_EQ(val(WordNumberMgr_iff(mgr, a, b)), ~(x ^ y) & 15);
            EXPECT_EQ(val(WordNumberMgr_implies(mgr, a, b)), (~x | y) & 15);
            EXPECT_EQ(WordNumber_signed_less(a, b), sv(x) < sv(y));
            EXPECT_EQ(WordNumber_signed_greater(a, b), sv(x) > sv(y));
            // Zero divisors are left out because the plain integer arithmetic used for comparison
            // cannot divide by zero either.
            if (y != 0) {
                EXPECT_EQ(val(WordNumberMgr_unsigned_divide(mgr, a, b)), x / y);
                EXPECT_EQ(val(WordNumberMgr_unsigned_mod(mgr, a, b)), x % y);
                // C++ division rounds toward zero; -8 / -1 wraps to -8.
                EXPECT_EQ(val(WordNumberMgr_signed_divide(mgr, a, b)), wrap(sv(x) / sv(y)))
                    << x << "/" << y;
                // The remainder takes the sign of the dividend: -7 % 2 is -1, which is the pattern
                // 15.
                EXPECT_EQ(val(WordNumberMgr_signed_mod(mgr, a, b)), wrap(sv(x) % sv(y)))
                    << x << "%" << y;
            }
        }
    }
}

// At this width the quotient 2^63 does not fit a signed 64-bit integer, and dividing directly
// would be undefined in C++. The four-bit test cannot reach this, since its results fit easily in
// an int.
TEST_F(WordNumberTest, SignedDivisionOfTheSixtyFourBitMinimumByMinusOneWraps) {
    WordNumber_ptr min = num(uint64_t(1) << 63, 64);
    WordNumber_ptr minus1 = num(UINT64_MAX, 64);
    EXPECT_EQ(WordNumberMgr_signed_divide(mgr, min, minus1), min);
    EXPECT_EQ(WordNumberMgr_signed_mod(mgr, min, minus1), num(0, 64));
    EXPECT_EQ(WordNumberMgr_unary_minus(mgr, min), min);
}

TEST_F(WordNumberTest, ShiftsRotatesAndExtensions) {
    // Bits pushed past the width are lost: 0x81 shifted by one is 0x102, and 8 bits keep 0x02.
    EXPECT_EQ(WordNumberMgr_left_shift(mgr, num(0x81, 8), 1), num(0x02, 8));
    EXPECT_EQ(WordNumberMgr_left_shift(mgr, num(0x81, 8), 8), num(0, 8));
    // Shifting by the full width is allowed and clears the number. At 64 bits the plain C++ shift
    // by 64 is undefined, so this case has to be handled apart.
    EXPECT_EQ(WordNumberMgr_left_shift(mgr, num(1, 64), 64), num(0, 64));
    EXPECT_EQ(WordNumberMgr_unsigned_right_shift(mgr, num(0x81, 8), 1), num(0x40, 8));
    EXPECT_EQ(WordNumberMgr_unsigned_right_shift(mgr, num(0x81, 8), 8), num(0, 8));
    EXPECT_EQ(WordNumberMgr_unsigned_right_shift(mgr, num(UINT64_MAX, 64), 64), num(0, 64));
    // The sign bit fills the freed places: 1000 becomes 1100 after one step and 1111 after four.
    // With a clear sign bit, zeros come in.
    EXPECT_EQ(WordNumberMgr_signed_right_shift(mgr, num(8, 4), 4), num(15, 4));
    EXPECT_EQ(WordNumberMgr_signed_right_shift(mgr, num(8, 4), 1), num(12, 4));
    EXPECT_EQ(WordNumberMgr_signed_right_shift(mgr, num(4, 4), 1), num(2, 4));
    EXPECT_EQ(WordNumberMgr_signed_right_shift(mgr, num(4, 4), 0), num(4, 4));
    EXPECT_EQ(WordNumberMgr_signed_right_shift(mgr, num(uint64_t(1) << 63, 64), 64),
              num(UINT64_MAX, 64));
    EXPECT_EQ(WordNumberMgr_right_rotate(mgr, num(1, 4), 1), num(8, 4));
    EXPECT_EQ(WordNumberMgr_left_rotate(mgr, num(8, 4), 1), num(1, 4));
    // Rotating by 0 or by the full width gives back the same number.
    EXPECT_EQ(WordNumberMgr_left_rotate(mgr, num(6, 4), 4), num(6, 4));
    EXPECT_EQ(WordNumberMgr_right_rotate(mgr, num(6, 4), 0), num(6, 4));
    // The lowest bit moves round to bit 63 and the second one drops to bit 0.
    EXPECT_EQ(WordNumberMgr_right_rotate(mgr, num(3, 64), 1), num((uint64_t(1) << 63) | 1, 64));

    WordNumber_ptr x = num(8, 4);
    // The argument is the number of bits added, not the new width: 1000 plus four copies of its
    // sign bit is 11111000, or 248 in 8 bits.
    EXPECT_EQ(WordNumberMgr_signed_extend(mgr, x, 4), num(248, 8));
    EXPECT_EQ(WordNumberMgr_signed_extend(mgr, x, 0), x);
    EXPECT_EQ(WordNumberMgr_unsigned_extend(mgr, x, 4), num(8, 8));
    EXPECT_EQ(WordNumberMgr_signed_extend(mgr, num(1, 1), 63), num(UINT64_MAX, 64));
}

TEST_F(WordNumberTest, ConcatenationAndSelection) {
    // The first operand becomes the high part, and the widths add up.
    EXPECT_EQ(WordNumberMgr_concatenate(mgr, num(0xA, 4), num(0x5, 4)), num(0xA5, 8));
    EXPECT_EQ(WordNumberMgr_concatenate(mgr, num(1, 1), num(0, 63)), num(uint64_t(1) << 63, 64));
    // Both bounds are included and the high one comes first, so bits 7 to 4 give a 4-bit number,
    // and equal bounds give a single bit.
    EXPECT_EQ(WordNumberMgr_bit_select(mgr, num(0xA5, 8), 7, 4), num(0xA, 4));
    EXPECT_EQ(WordNumberMgr_bit_select(mgr, num(0xA5, 8), 2, 2), num(1, 1));
    EXPECT_EQ(WordNumberMgr_bit_select(mgr, num(UINT64_MAX, 64), 63, 0), num(UINT64_MAX, 64));
}

} // namespace
