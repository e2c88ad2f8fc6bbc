// Constant folding of bit-vector operators and integer conversions.
#include "tests/zentrov/simplify/simplifytesting.h"

namespace {

using namespace simplifytesting;

// Checks that bit-vector operators and integer conversions applied to numerals return the numeral
// or truth value of the result, with wrap-around, signed readings, zero divisors and oversized
// shifts included. Results are compared as term pointers, so a fold must yield the very term that
// building the expected numeral yields. Binary operators run from a table of member pointers, the
// others through expect_cases or single assertions. A few rows with the variable x show what is
// rewritten or kept when there is no numeral to fold.
class BvSimpl : public Simplifying {};

TEST_F(BvSimpl, BinaryOperatorsFold) {
    using Binary = const Term* (TermManager::*)(const Term*, const Term*);
    const Term* T = tm.make_true();
    const Term* F = tm.make_false();
    // Operands are written as unsigned 8-bit patterns; the signed operators read 250 as -6, 252 as
    // -4 and 254 as -2.
    auto n = [&](long v) { return bv(v, 8); };
    struct Row {
        const char* what;
        Binary op;
        long a;
        long b;
        const Term* expected;
    };
    // Results wrap modulo 256: 200 + 100 = 300 gives 44. Signed division truncates toward zero and
    // the remainder takes the dividend's sign: -6 srem 4 is -2, the pattern 254. Division by zero
    // has fixed results: udiv gives 255, sdiv gives 1 for a negative dividend and 255 otherwise,
    // srem returns the dividend. A shift by 8 or more leaves 0, except that ashr fills with the
    // sign bit, so 128 ashr 8 is 255.
    const Row rows[] = {
        {"200 + 100", &TermManager::make_bv_add, 200, 100, n(44)},
        {"5 - 7", &TermManager::make_bv_sub, 5, 7, n(254)},
        {"16 * 17", &TermManager::make_bv_mul, 16, 17, n(16)},
        {"13 udiv 0", &TermManager::make_bv_udiv, 13, 0, n(255)},
        {"250 sdiv 2", &TermManager::make_bv_sdiv, 250, 2, n(253)},
        {"250 sdiv 0", &TermManager::make_bv_sdiv, 250, 0, n(1)},
        {"6 sdiv 0", &TermManager::make_bv_sdiv, 6, 0, n(255)},
        {"6 sdiv 254", &TermManager::make_bv_sdiv, 6, 254, n(253)},
        {"250 srem 4", &TermManager::make_bv_srem, 250, 4, n(254)},
        {"6 srem 252", &TermManager::make_bv_srem, 6, 252, n(2)},
        {"250 srem 0", &TermManager::make_bv_srem, 250, 0, n(250)},
        {"13 urem 5", &TermManager::make_bv_urem, 13, 5, n(3)},
        {"1 shl 8", &TermManager::make_bv_lshl, 1, 8, n(0)},
        {"1 shl 7", &TermManager::make_bv_lshl, 1, 7, n(128)},
        {"128 lshr 9", &TermManager::make_bv_lshr, 128, 9, n(0)},
        {"128 lshr 3", &TermManager::make_bv_lshr, 128, 3, n(16)},
        {"128 ashr 1", &TermManager::make_bv_ashr, 128, 1, n(192)},
        {"128 ashr 8", &TermManager::make_bv_ashr, 128, 8, n(255)},
        {"64 ashr 8", &TermManager::make_bv_ashr, 64, 8, n(0)},
        {"0xF0 and 0x3C", &TermManager::make_bv_and, 0xF0, 0x3C, n(0x30)},
        {"0xF0 or 0x3C", &TermManager::make_bv_or, 0xF0, 0x3C, n(0xFC)},
        {"0xF0 xor 0x3C", &TermManager::make_bv_xor, 0xF0, 0x3C, n(0xCC)},
        {"255 slt 0", &TermManager::make_bv_slt, 255, 0, T},
        {"0 slt 255", &TermManager::make_bv_slt, 0, 255, F},
        {"3 slt 5", &TermManager::make_bv_slt, 3, 5, T},
        {"255 sle 255", &TermManager::make_bv_sle, 255, 255, T},
        {"200 sle 129", &TermManager::make_bv_sle, 200, 129, F},
        {"1 ult 255", &TermManager::make_bv_ult, 1, 255, T},
        {"255 ult 255", &TermManager::make_bv_ult, 255, 255, F},
        {"255 ule 255", &TermManager::make_bv_ule, 255, 255, T},
        {"comp 7 7", &TermManager::make_bv_comp, 7, 7, bv(1, 1)},
        {"comp 7 6", &TermManager::make_bv_comp, 7, 6, bv(0, 1)},
    };
    for (const Row& row : rows) {
        // The parentheses around tm.*row.op are required, because a call binds tighter than the
        // member-pointer operator.
        EXPECT_EQ((tm.*row.op)(n(row.a), n(row.b)), row.expected) << row.what;
    }
}

TEST_F(BvSimpl, UnaryAndIndexedOperatorsFold) {
    const Term* x = bv_var("x", 8);
    // Rotation counts work modulo the width, so rotating 129 left by 9 equals rotating by 1:
    // 10000001 becomes 00000011, which is 3. Extract takes the high bit first, and concat puts its
    // first operand on top. The number given to the extensions is how many bits are added, not the
    // final width: extending 8 bits by 8 gives 16.
    expect_cases({
        {"neg 0", [&] { return tm.make_bv_neg(bv(0, 8)); }, [&] { return bv(0, 8); }},
        {"neg 1", [&] { return tm.make_bv_neg(bv(1, 8)); }, [&] { return bv(255, 8); }},
        {"not 0", [&] { return tm.make_bv_not(bv(0, 8)); }, [&] { return bv(255, 8); }},
        {"13 urem 0 is the dividend", [&] { return tm.make_bv_urem(bv(13, 8), bv(0, 8)); },
         [&] { return bv(13, 8); }},
        {"rotl 1 of 129", [&] { return tm.make_bv_rotate_left(1, bv(129, 8)); },
         [&] { return bv(3, 8); }},
        {"rotl 9 of 129", [&] { return tm.make_bv_rotate_left(9, bv(129, 8)); },
         [&] { return bv(3, 8); }},
        {"rotr 1 of 1", [&] { return tm.make_bv_rotate_right(1, bv(1, 8)); },
         [&] { return bv(128, 8); }},
        {"rotr 3 of 0x0B", [&] { return tm.make_bv_rotate_right(3, bv(0x0B, 8)); },
         [&] { return bv(0x61, 8); }},
        {"rotl 0", [&] { return tm.make_bv_rotate_left(0, bv(77, 8)); }, [&] { return bv(77, 8); }},
        {"rotl 16", [&] { return tm.make_bv_rotate_left(16, bv(77, 8)); },
         [&] { return bv(77, 8); }},
        {"extract 7..4 of 0xAB", [&] { return tm.make_bv_extract(7, 4, bv(0xAB, 8)); },
         [&] { return bv(0xA, 4); }},
        {"concat 0xA 0xB", [&] { return tm.make_bv_concat(bv(0xA, 4), bv(0xB, 4)); },
         [&] { return bv(0xAB, 8); }},
        {"zext 8 of 0xFF", [&] { return tm.make_bv_zero_extend(8, bv(0xFF, 8)); },
         [&] { return bv(0x00FF, 16); }},
        {"sext 8 of 0x80", [&] { return tm.make_bv_sign_extend(8, bv(0x80, 8)); },
         [&] { return bv(0xFF80, 16); }},
        {"sext 8 of 0x7F", [&] { return tm.make_bv_sign_extend(8, bv(0x7F, 8)); },
         [&] { return bv(0x007F, 16); }},
        {"sext 0 of 0x80", [&] { return tm.make_bv_sign_extend(0, bv(0x80, 8)); },
         [&] { return bv(0x80, 8); }},
        {"x + 1 stays an addition, numeral first", [&] { return tm.make_bv_add(x, bv(1, 8)); },
         [&] { return tm.make_bv_add(bv(1, 8), x); }},
    });
}

TEST_F(BvSimpl, ConversionsBetweenIntegersAndBitVectors) {
    const Term* x = bv_var("x", 8);
    // The integer is reduced to the range 0 to 255 even when negative: -300 + 512 = 212, and -256
    // gives 0, not 256. For a round trip from an 8-bit x the target width decides: 16 becomes an
    // extension by 16 - 8 = 8 bits, signed or unsigned like the inner conversion, 8 gives back x,
    // and 4 is left as it is.
    expect_cases({
        {"int_to_bv 8 of -1", [&] { return tm.make_int_to_bv(8, num(-1)); },
         [&] { return bv(255, 8); }},
        {"int_to_bv 8 of 256", [&] { return tm.make_int_to_bv(8, num(256)); },
         [&] { return bv(0, 8); }},
        {"int_to_bv 8 of -256", [&] { return tm.make_int_to_bv(8, num(-256)); },
         [&] { return bv(0, 8); }},
        {"int_to_bv 8 of 300", [&] { return tm.make_int_to_bv(8, num(300)); },
         [&] { return bv(44, 8); }},
        {"int_to_bv 8 of -300", [&] { return tm.make_int_to_bv(8, num(-300)); },
         [&] { return bv(212, 8); }},
        {"int_to_bv 16 of int_from_sbv x",
         [&] { return tm.make_int_to_bv(16, tm.make_int_from_sbv(x)); },
         [&] { return tm.make_bv_sign_extend(8, x); }},
        {"int_to_bv 16 of int_from_ubv x",
         [&] { return tm.make_int_to_bv(16, tm.make_int_from_ubv(x)); },
         [&] { return tm.make_bv_zero_extend(8, x); }},
        {"int_to_bv 8 of int_from_sbv x",
         [&] { return tm.make_int_to_bv(8, tm.make_int_from_sbv(x)); }, [&] { return x; }},
        {"int_to_bv 4 of int_from_sbv x stays",
         [&] { return tm.make_int_to_bv(4, tm.make_int_from_sbv(x)); },
         [&] { return tm.make_int_to_bv(4, tm.make_int_from_sbv(x)); }},
        {"int_from_sbv 255", [&] { return tm.make_int_from_sbv(bv(255, 8)); },
         [&] { return num(-1); }},
        {"int_from_ubv 255", [&] { return tm.make_int_from_ubv(bv(255, 8)); },
         [&] { return num(255); }},
    });
}

TEST_F(BvSimpl, WideNumeralsFoldExactly) {
    const QNumber big = QNumber::from_str("340282366920938463463374607431768211455"); // 2^128 - 1
    const Term* all = tm.make_bv_number(big, 128);
    // The sum is 2^128 + 1, so the carry out of bit 127 must be dropped to leave 1.
    EXPECT_EQ(tm.make_bv_add(all, bv(2, 128)), bv(1, 128));
    EXPECT_EQ(tm.make_bv_neg(bv(1, 128)), all);
    // Bits 127 to 64 are 64 ones, that is 2^64 - 1, a value too large for a signed 64-bit integer.
    EXPECT_EQ(tm.make_bv_extract(127, 64, all),
              tm.make_bv_number(QNumber::from_str("18446744073709551615"), 64));
    // The top bit is set, so the arithmetic shift refills with ones and the value does not change;
    // the logical shift by 127 leaves just the old top bit, now at position 0.
    EXPECT_EQ(tm.make_bv_ashr(all, bv(100, 128)), all);
    EXPECT_EQ(tm.make_bv_lshr(all, bv(127, 128)), bv(1, 128));
}

} // namespace
