// Floating-point symbols, terms, numerals and rounding modes of the term
// manager.
#include "tests/zentrov/terms/theorytesting.h"
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using zent::DataType;
using zent::QNumber;
using zent::Symbol;
using zent::Term;
using zent::TermManager;
namespace Tag = zent::SymbolTag;

namespace {

using theorytesting::refusal_of;
using theorytesting::symbol_name;
using theorytesting::type_text;

using theorytesting::Family;
using theorytesting::recogniser;

using FormatMaker = const Symbol* (TermManager::*)(unsigned long, unsigned long);

// Binds the format 8:23 to a maker that takes just the two widths, so that it fits the
// one-argument maker slot of a table row. The member pointer is captured by value and outlives
// this call.
std::function<const Symbol*(TermManager&)> at_8_23(FormatMaker make) {
    return [make](TermManager& tm) { return (tm.*make)(8, 23); };
}

// One row per floating-point symbol family: expected name, maker, tag, type text, recogniser, and
// the indices the recogniser should report. Both symbol tests below run over this table, so a new
// family needs a row here to be covered by them.
std::vector<Family> fp_families() {
    const std::string f = "<FP, 8:23, >";
    const std::string compare = "<->, " + f + ", " + f + ", Bool, >";
    const std::string arith = "<->, FPRounding, " + f + ", " + f + ", " + f + ", >";
    const std::string test = "<->, " + f + ", Bool, >";
    using TM = TermManager;
    // The indices follow the recogniser's out-parameters, not always the name. Both conversions to
    // and from the IEEE bit-vector carry the width 32 = 1 + 8 + 23 in their names, yet report just
    // 8 and 23, since the width follows from the format. A conversion from a signed or unsigned
    // bit-vector reports the width first, because there it is independent of the format.
    return {
        {"`fpeq_8_23`",
         at_8_23(&TM::make_fp_equal_symbol),
         Tag::FP_EQ,
         compare,
         recogniser(&TM::is_fp_equal),
         {8, 23}},
        {"`fplt_8_23`",
         at_8_23(&TM::make_fp_lt_symbol),
         Tag::FP_LT,
         compare,
         recogniser(&TM::is_fp_lt),
         {8, 23}},
        {"`fple_8_23`",
         at_8_23(&TM::make_fp_le_symbol),
         Tag::FP_LE,
         compare,
         recogniser(&TM::is_fp_le),
         {8, 23}},
        {"`fpneg_8_23`",
         at_8_23(&TM::make_fp_neg_symbol),
         Tag::FP_NEG,
         "<->, " + f + ", " + f + ", >",
         recogniser(&TM::is_fp_neg),
         {8, 23}},
        {"`fpadd_8_23`",
         at_8_23(&TM::make_fp_add_symbol),
         Tag::FP_ADD,
         arith,
         recogniser(&TM::is_fp_add),
         {8, 23}},
        {"`fpsub_8_23`",
         at_8_23(&TM::make_fp_sub_symbol),
         Tag::FP_SUB,
         arith,
         recogniser(&TM::is_fp_sub),
         {8, 23}},
        {"`fpmul_8_23`",
         at_8_23(&TM::make_fp_mul_symbol),
         Tag::FP_MUL,
         arith,
         recogniser(&TM::is_fp_mul),
         {8, 23}},
        {"`fpdiv_8_23`",
         at_8_23(&TM::make_fp_div_symbol),
         Tag::FP_DIV,
         arith,
         recogniser(&TM::is_fp_div),
         {8, 23}},
        {"`fpisnan_8_23`",
         at_8_23(&TM::make_fp_isnan_symbol),
         Tag::FP_ISNAN,
         test,
         recogniser(&TM::is_fp_isnan),
         {8, 23}},
        {"`fpisinf_8_23`",
         at_8_23(&TM::make_fp_isinf_symbol),
         Tag::FP_ISINF,
         test,
         recogniser(&TM::is_fp_isinf),
         {8, 23}},
        {"`fpiszero_8_23`",
         at_8_23(&TM::make_fp_iszero_symbol),
         Tag::FP_ISZERO,
         test,
         recogniser(&TM::is_fp_iszero),
         {8, 23}},
        {"`fpissubnormal_8_23`",
         at_8_23(&TM::make_fp_issubnormal_symbol),
         Tag::FP_ISSUBNORMAL,
         test,
         recogniser(&TM::is_fp_issubnormal),
         {8, 23}},
        {"`fpcast__8_23_11_52`",
         [](TM& tm) { return tm.make_fp_cast_symbol(8, 23, 11, 52); },
         Tag::FP_CAST,
         "<->, FPRounding, " + f + ", <FP, 11:52, >, >",
         recogniser(&TM::is_fp_cast),
         {8, 23, 11, 52}},
        {"`fpfromsbv__32_8_23`",
         [](TM& tm) { return tm.make_fp_from_sbv_symbol(32, 8, 23); },
         Tag::FP_FROM_SBV,
         "<->, FPRounding, <BitVec, 32, >, " + f + ", >",
         recogniser(&TM::is_fp_from_sbv),
         {32, 8, 23}},
        {"`fpfromubv__32_8_23`",
         [](TM& tm) { return tm.make_fp_from_ubv_symbol(32, 8, 23); },
         Tag::FP_FROM_UBV,
         "<->, FPRounding, <BitVec, 32, >, " + f + ", >",
         recogniser(&TM::is_fp_from_ubv),
         {32, 8, 23}},
        {"`fptobv__8_23_16`",
         [](TM& tm) { return tm.make_fp_to_bv_symbol(8, 23, 16); },
         Tag::FP_TO_BV,
         "<->, FPRounding, " + f + ", <BitVec, 16, >, >",
         recogniser(&TM::is_fp_to_bv),
         {8, 23, 16}},
        {"`fpasbv__8_23_32`",
         at_8_23(&TM::make_fp_as_ieeebv_symbol),
         Tag::FP_AS_IEEEBV,
         "<->, " + f + ", <BitVec, 32, >, >",
         recogniser(&TM::is_fp_as_ieeebv),
         {8, 23}},
        {"`fpfromieeebv__32_8_23`",
         at_8_23(&TM::make_fp_from_ieeebv_symbol),
         Tag::FP_FROM_IEEEBV,
         "<->, <BitVec, 32, >, " + f + ", >",
         recogniser(&TM::is_fp_from_ieeebv),
         {8, 23}},
    };
}

TEST(ZentFloatSymbols, NamesTypesTagsAndIndices) {
    TermManager tm;
    theorytesting::expect_members(tm, fp_families());
}

TEST(ZentFloatSymbols, RecognisersAnswerForTheirOwnFamilyOnly) {
    TermManager tm;
    const DataType* f = tm.get_fp_type(8, 23);
    // The extra symbols are near misses that belong to no row: a numeral of a floating-point type,
    // an operation on 32-bit vectors, a rounding mode, and a user function whose type has the same
    // shape as the type of negation.
    theorytesting::expect_exclusive_recognisers(
        tm, fp_families(),
        {tm.make_fp_nan(8, 23)->get_symbol(), tm.make_bv_add_symbol(32), tm.get_fprounding_even(),
         tm.make_symbol("g", tm.get_function_type({f}, f))});
    // Null out-parameters: the answer alone.
    EXPECT_TRUE(tm.is_fp_equal(tm.make_fp_equal_symbol(8, 23), nullptr, nullptr));
    EXPECT_TRUE(
        tm.is_fp_cast(tm.make_fp_cast_symbol(8, 23, 11, 52), nullptr, nullptr, nullptr, nullptr));
}

TEST(ZentFloatSymbols, KeysDifferingInOrderGiveDifferentSymbols) {
    TermManager tm;
    // Swapping the two widths, or source and target of a cast, has to give another symbol, so the
    // lookup key must keep their order.
    EXPECT_NE(tm.make_fp_equal_symbol(8, 23), tm.make_fp_equal_symbol(23, 8));
    EXPECT_NE(tm.make_fp_cast_symbol(8, 23, 11, 52), tm.make_fp_cast_symbol(11, 52, 8, 23));
    EXPECT_NE(tm.make_fp_from_sbv_symbol(32, 8, 23), tm.make_fp_from_ubv_symbol(32, 8, 23));
    // A cast to the same format is still a cast symbol of its own; the maker does not simplify it
    // away.
    const Symbol* same = tm.make_fp_cast_symbol(8, 23, 8, 23);
    EXPECT_EQ(std::string(same->get_name()), "`fpcast__8_23_8_23`");
    // Symbol makers put no lower bound on the widths: 0 and 0 are accepted and named like other
    // formats.
    EXPECT_EQ(std::string(tm.make_fp_equal_symbol(0, 0)->get_name()), "`fpeq_0_0`");
    // The name's last number is derived from the format: 1 + 11 + 52 = 64.
    EXPECT_EQ(std::string(tm.make_fp_as_ieeebv_symbol(11, 52)->get_name()), "`fpasbv__11_52_64`");
}

TEST(ZentFloatSymbols, IndexRecordsHashAsGiven) {
    zent::Hasher h;
    // The first width goes to the upper half and the second to the lower, so 8:23 hashes to
    // 34359738391. The expected value needs an unsigned long wider than 32 bits.
    EXPECT_EQ(h(zent::IEEEFloat::format(8, 23)), (8ul << 32) | 23);
    // The hash of a cast key is the sum of the hashes of its two formats. A sum ignores order, so
    // 8:23 to 11:52 and the reverse collide, and only the key's equality keeps those two symbols
    // apart.
    EXPECT_EQ(h(TermManager::FPFormatCast{8, 23, 11, 52}),
              ((8ul << 32) | 23) + ((11ul << 32) | 52));
    // An upper width of 0 leaves just the lower one, so the first format adds 32.
    EXPECT_EQ(h(TermManager::FPFormatCast{0, 32, 8, 23}), 32 + ((8ul << 32) | 23));
}

TEST(ZentFloatSymbols, RoundingModes) {
    TermManager tm;
    // One rounding mode seen four ways: the symbol from the getter, the symbol from the maker, the
    // constant term over it, and its recogniser.
    struct Row {
        const Symbol* symbol;
        const Symbol* made;
        const Term* term;
        bool (TermManager::*is)(const Symbol*) const;
    };
    const std::vector<Row> rows = {
        {tm.get_fprounding_even(), tm.make_fprounding_even_symbol(), tm.make_fprounding_even(),
         &TermManager::is_fprounding_even},
        {tm.get_fprounding_zero(), tm.make_fprounding_zero_symbol(), tm.make_fprounding_zero(),
         &TermManager::is_fprounding_zero},
        {tm.get_fprounding_plus_inf(), tm.make_fprounding_plus_inf_symbol(),
         tm.make_fprounding_plus_inf(), &TermManager::is_fprounding_plus_inf},
        {tm.get_fprounding_minus_inf(), tm.make_fprounding_minus_inf_symbol(),
         tm.make_fprounding_minus_inf(), &TermManager::is_fprounding_minus_inf},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].made, rows[i].symbol);
        EXPECT_EQ(rows[i].term->get_symbol(), rows[i].symbol);
        EXPECT_EQ(rows[i].term->get_arity(), 0u);
        // Tries each recogniser on the symbols of the four modes; it must accept its own, where i
        // equals j, and reject the other three.
        for (std::size_t j = 0; j < rows.size(); ++j) {
            EXPECT_EQ((tm.*rows[i].is)(rows[j].symbol), i == j);
        }
    }
}

class ZentFloatTerms : public ::testing::Test {
protected:
    // The operands are chosen to fit or to clash: a and b share a format, d has a wider one, x32
    // is exactly as wide as the bit pattern of 8:23, and i is an Int that can stand wrongly in the
    // place of a rounding mode.
    ZentFloatTerms() {
        a = var("a", tm.get_fp_type(8, 23));
        b = var("b", tm.get_fp_type(8, 23));
        d = var("d", tm.get_fp_type(11, 52));
        x32 = var("x32", tm.get_bv_type(32));
        i = var("i", tm.get_integer_type());
        rm = tm.make_fprounding_even();
    }
    const Term* var(const char* name, const DataType* type) {
        return theorytesting::make_constant(tm, name, type);
    }

    // GoogleTest builds a new fixture for each test, so switching off type checking or collecting
    // terms in one test does not reach the next. The terms below belong to this manager.
    TermManager tm;
    const Term* a;
    const Term* b;
    const Term* d;
    const Term* x32;
    const Term* i;
    const Term* rm;
};

TEST_F(ZentFloatTerms, BuildersExamineTheirOperandAndKeepArgumentOrder) {
    struct Row {
        // Building is deferred, so the loop can call it twice and compare the two results.
        std::function<const Term*()> build;
        const char* symbol;
        const char* type;
        std::vector<const Term*> children;
    };
    const char* F = "<FP, 8:23, >";
    // The source format is read from the operand and the target format is passed in. Casting a to
    // 11:52 therefore names the symbol 8_23_11_52, source first, while the call has the target
    // first. The row for less-or-equal passes b before a, so a builder that sorted its arguments
    // would fail.
    const std::vector<Row> rows = {
        {[&] { return tm.make_fp_equal(a, b); }, "`fpeq_8_23`", "Bool", {a, b}},
        {[&] { return tm.make_fp_lt(a, b); }, "`fplt_8_23`", "Bool", {a, b}},
        {[&] { return tm.make_fp_le(b, a); }, "`fple_8_23`", "Bool", {b, a}},
        {[&] { return tm.make_fp_neg(a); }, "`fpneg_8_23`", F, {a}},
        {[&] { return tm.make_fp_add(rm, a, b); }, "`fpadd_8_23`", F, {rm, a, b}},
        {[&] { return tm.make_fp_sub(rm, a, b); }, "`fpsub_8_23`", F, {rm, a, b}},
        {[&] { return tm.make_fp_mul(rm, a, b); }, "`fpmul_8_23`", F, {rm, a, b}},
        {[&] { return tm.make_fp_div(rm, a, b); }, "`fpdiv_8_23`", F, {rm, a, b}},
        {[&] { return tm.make_fp_isnan(a); }, "`fpisnan_8_23`", "Bool", {a}},
        {[&] { return tm.make_fp_isinf(a); }, "`fpisinf_8_23`", "Bool", {a}},
        {[&] { return tm.make_fp_iszero(a); }, "`fpiszero_8_23`", "Bool", {a}},
        {[&] { return tm.make_fp_issubnormal(a); }, "`fpissubnormal_8_23`", "Bool", {a}},
        {[&] { return tm.make_fp_cast(11, 52, rm, a); },
         "`fpcast__8_23_11_52`",
         "<FP, 11:52, >",
         {rm, a}},
        {[&] { return tm.make_fp_cast(8, 23, rm, d); }, "`fpcast__11_52_8_23`", F, {rm, d}},
        {[&] { return tm.make_fp_from_sbv(8, 23, rm, x32); }, "`fpfromsbv__32_8_23`", F, {rm, x32}},
        {[&] { return tm.make_fp_from_ubv(11, 52, rm, x32); },
         "`fpfromubv__32_11_52`",
         "<FP, 11:52, >",
         {rm, x32}},
        {[&] { return tm.make_fp_to_bv(16, rm, a); },
         "`fptobv__8_23_16`",
         "<BitVec, 16, >",
         {rm, a}},
        {[&] { return tm.make_fp_as_ieeebv(d); }, "`fpasbv__11_52_64`", "<BitVec, 64, >", {d}},
        {[&] { return tm.make_fp_from_ieeebv(8, 23, x32); }, "`fpfromieeebv__32_8_23`", F, {x32}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.symbol);
        const Term* t = row.build();
        // Building the same term again must return the same pointer, not an equal copy.
        EXPECT_EQ(row.build(), t);
        EXPECT_EQ(symbol_name(t), row.symbol);
        EXPECT_EQ(type_text(t), row.type);
        // Stops the test on a wrong arity, because the loop below reads one child for each
        // expected entry.
        ASSERT_EQ(t->get_arity(), row.children.size());
        for (std::size_t k = 0; k < row.children.size(); ++k) {
            EXPECT_EQ(t->get_child(k), row.children[k]);
        }
    }
}

// The rounding mode and the operands the builder does not examine meet the
// type check alone, which cites the builder.
TEST_F(ZentFloatTerms, TypeCheckCitesTheBuilder) {
    const std::string expected_f = "<FP, 8:23, >";
    // In these rows the format comes from a, which selects the 8:23 symbol, and d then fails as an
    // argument of it. The message names the offending term, its type, the expected type and the
    // builder that was called.
    const std::vector<std::pair<std::function<void()>, std::string>> rows = {
        {[&] { tm.make_fp_equal(a, d); }, "make_fp_equal"},
        {[&] { tm.make_fp_lt(a, d); }, "make_fp_lt"},
        {[&] { tm.make_fp_le(a, d); }, "make_fp_le"},
        {[&] { tm.make_fp_add(rm, a, d); }, "make_fp_add"},
        {[&] { tm.make_fp_sub(rm, a, d); }, "make_fp_sub"},
        {[&] { tm.make_fp_mul(rm, a, d); }, "make_fp_mul"},
        {[&] { tm.make_fp_div(rm, a, d); }, "make_fp_div"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(refusal_of(row.first), "type error. term d has type <FP, 11:52, >, but " +
                                             expected_f + " was expected. (" + row.second + ")");
    }
    // The floating-point and bit-vector operands are valid here, so the Int in the place of the
    // rounding mode is what gets refused. The rows also cover the conversions, where the other
    // operand selects the symbol.
    const std::vector<std::pair<std::function<void()>, std::string>> rounding = {
        {[&] { tm.make_fp_add(i, a, b); }, "make_fp_add"},
        {[&] { tm.make_fp_cast(11, 52, i, a); }, "make_fp_cast"},
        {[&] { tm.make_fp_from_sbv(8, 23, i, x32); }, "make_fp_from_sbv"},
        {[&] { tm.make_fp_from_ubv(8, 23, i, x32); }, "make_fp_from_ubv"},
        {[&] { tm.make_fp_to_bv(8, i, a); }, "make_fp_to_bv"},
    };
    for (const auto& row : rounding) {
        EXPECT_EQ(refusal_of(row.first),
                  "type error. term i has type Int, but FPRounding was expected. (" + row.second +
                      ")");
    }
    // With type checking off the first operand alone picks the symbol.
    tm.enable_typechecking(false);
    const Term* mixed = tm.make_fp_equal(a, d);
    EXPECT_EQ(symbol_name(mixed), "`fpeq_8_23`");
    EXPECT_EQ(mixed->get_child(1), d);
    // The symbol is still picked from a, and the Int is stored as child 0 without being looked at.
    EXPECT_EQ(tm.make_fp_add(i, a, b)->get_child(0), i);
}

TEST_F(ZentFloatTerms, SpecialValuesAndBitPatternNumerals) {
    struct Row {
        std::function<const Term*()> make;
        const char* name;
    };
    // The names start with the bit pattern in decimal. For 8:23, plus infinity is 255 * 2^23 =
    // 2139095040; the sign bit adds 2^31 and gives 4286578688, and NaN is one more than that. For
    // 5:10 it is 31 * 2^10 = 31744, and NaN is 32768 + 31744 + 1 = 64513. The last row sets the
    // sign bit alone, which is minus zero.
    const std::vector<Row> rows = {
        {[&] { return tm.make_fp_plus_inf(8, 23); }, "2139095040_8_23"},
        {[&] { return tm.make_fp_minus_inf(8, 23); }, "4286578688_8_23"},
        {[&] { return tm.make_fp_nan(8, 23); }, "4286578689_8_23"},
        {[&] { return tm.make_fp_plus_inf(11, 52); }, "9218868437227405312_11_52"},
        {[&] { return tm.make_fp_minus_inf(11, 52); }, "18442240474082181120_11_52"},
        {[&] { return tm.make_fp_nan(11, 52); }, "18442240474082181121_11_52"},
        {[&] { return tm.make_fp_plus_inf(5, 10); }, "31744_5_10"},
        {[&] { return tm.make_fp_nan(5, 10); }, "64513_5_10"},
        {[&] { return tm.make_fp_bits_number(QNumber(0), 8, 23); }, "0_8_23"},
        {[&] { return tm.make_fp_bits_number(QNumber(2147483648l), 8, 23); }, "2147483648_8_23"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Term* t = row.make();
        EXPECT_EQ(row.make(), t);
        EXPECT_EQ(symbol_name(t), row.name);
        // Numerals have no tag of their own, so code that switches on tags sees UNKNOWN for them
        // and has to ask is_number or is_interpreted.
        EXPECT_EQ(tm.get_tag(t->get_symbol()), Tag::UNKNOWN);
        EXPECT_TRUE(tm.is_interpreted(t->get_symbol()));
        unsigned long e = 0;
        unsigned long s = 0;
        EXPECT_TRUE(tm.is_fp_type(t->get_symbol()->get_output_type(), &e, &s));
        QNumber value;
        ASSERT_TRUE(tm.is_number(t->get_symbol(), &value));
        std::string text = row.name;
        // Puts the name together again from the recognised value and the widths of the output
        // type, so the name, the value and the type must agree.
        EXPECT_EQ(value.to_str() + "_" + std::to_string(e) + "_" + std::to_string(s), text);
    }
    // The bit-pattern maker and the NaN maker meet in one term when the pattern is the same.
    EXPECT_EQ(tm.make_fp_bits_number(QNumber(4286578689l), 8, 23), tm.make_fp_nan(8, 23));
}

TEST_F(ZentFloatTerms, WithoutTypeCheckingAnyValueNamesANumeral) {
    // Neither -1 nor 1/2 is a bit pattern of the format. With the check off they are still
    // accepted, spelled into the name, and the fraction is read back unchanged, so such a numeral
    // must not be taken for a real floating-point value.
    tm.enable_typechecking(false);
    EXPECT_EQ(symbol_name(tm.make_fp_bits_number(QNumber(-1), 8, 23)), "-1_8_23");
    const Term* half = tm.make_fp_bits_number(QNumber::from_str("1/2"), 8, 23);
    EXPECT_EQ(symbol_name(half), "1/2_8_23");
    QNumber value;
    EXPECT_TRUE(tm.is_number(half->get_symbol(), &value));
    EXPECT_EQ(value, QNumber::from_str("1/2"));
    EXPECT_EQ(symbol_name(tm.make_fp_bits_number(QNumber(4294967295l), 8, 23)), "4294967295_8_23");
}

// The bit pattern of n/d in binary32 under a host rounding mode.
std::uint32_t host_binary32(long n, long d, int mode) {
    // volatile makes the division happen at run time, between the two mode changes; otherwise the
    // compiler could compute it in advance or move it. Both conversions come before the mode
    // change, and the small integers used here are exact as floats.
    volatile float num = static_cast<float>(n);
    volatile float den = static_cast<float>(d);
    int saved = std::fegetround();
    std::fesetround(mode);
    volatile float q = num / den;
    // The rounding mode belongs to the whole thread, so it is restored before anything else
    // computes with floats.
    std::fesetround(saved);
    float f = q;
    std::uint32_t bits;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST_F(ZentFloatTerms, RationalNumeralsRoundAsTheHostDoes) {
    // Pairs each rounding term with the matching host mode, so that one loop can compare the two.
    const std::vector<std::pair<const Term*, int>> modes = {
        {tm.make_fprounding_even(), FE_TONEAREST},
        {tm.make_fprounding_zero(), FE_TOWARDZERO},
        {tm.make_fprounding_plus_inf(), FE_UPWARD},
        {tm.make_fprounding_minus_inf(), FE_DOWNWARD},
    };
    // Inexact quotients of both signs tell the modes apart. 1/10 gives 1036831949 when rounded to
    // nearest or upward and 1036831948 toward zero or downward; for -1/3, rounding toward zero
    // agrees with upward instead. 7 and 0 are exact, so the mode must not change them.
    const std::vector<std::pair<long, long>> values = {{1, 10}, {-1, 3}, {2, 3},
                                                       {7, 1},  {-5, 7}, {0, 1}};
    for (const auto& mode : modes) {
        for (const auto& v : values) {
            // The numeral is made from the exact fraction, so it is rounded just once, as the
            // single float division on the host is.
            QNumber q(v.first);
            q /= QNumber(v.second);
            const Term* t = tm.make_fp_rat_number(q, 8, 23, mode.first);
            QNumber bits;
            ASSERT_TRUE(tm.is_number(t->get_symbol(), &bits));
            // Patterns of negative values have the top bit set and exceed 2^31, so the cast keeps
            // them positive only where long is wider than 32 bits.
            EXPECT_EQ(bits,
                      QNumber(static_cast<long>(host_binary32(v.first, v.second, mode.second))))
                << v.first << "/" << v.second << " under " << mode.first->get_symbol()->get_name();
        }
    }
}

// A user constant of the numeral's own type is taken as the numeral, value
// and all; one of another type makes the numeral fail (see the refusals).
TEST_F(ZentFloatTerms, UserConstantUnderANumeralNameBecomesTheNumeral) {
    // Registers the name before the numeral is asked for. The order matters, because the numeral
    // maker then finds this symbol instead of creating one.
    const Symbol* user = tm.make_symbol("0_8_23", tm.get_fp_type(8, 23));
    const Term* zero = tm.make_fp_bits_number(QNumber(0), 8, 23);
    EXPECT_EQ(zero->get_symbol(), user);
    // Starts from 5, so that reading 0 afterwards proves the recogniser wrote the value.
    QNumber value(5);
    EXPECT_TRUE(tm.is_number(user, &value));
    EXPECT_EQ(value, QNumber(0));
}

TEST_F(ZentFloatTerms, CollectedSymbolsAreMadeAgainUnderTheirNames) {
    const Term* kept = tm.make_fp_add(rm, a, tm.make_fp_plus_inf(8, 23));
    // The results of these three calls are dropped on purpose: no kept term uses their symbols, so
    // the collection below may delete them.
    tm.make_fp_equal(a, b);
    tm.make_fp_cast(11, 52, rm, a);
    tm.make_fp_from_ieeebv(8, 23, x32);
    // Only kept is passed as a root, and it holds on to rm, a and the infinity. The fixture's b,
    // d, x32 and i are not protected, so nothing after this line may use them.
    tm.gc({kept}, {}, {});
    const zent::Signature* sig = tm.get_signature();
    EXPECT_NE(sig->get_symbol("`fpadd_8_23`"), nullptr);
    EXPECT_NE(sig->get_symbol("2139095040_8_23"), nullptr);
    for (const char* gone : {"`fpeq_8_23`", "`fpcast__8_23_11_52`", "`fpfromieeebv__32_8_23`"}) {
        EXPECT_EQ(sig->get_symbol(gone), nullptr) << gone;
    }
    // The rounding modes always survive.
    EXPECT_EQ(tm.make_fprounding_zero()->get_symbol(), tm.get_fprounding_zero());
    // What survived is found again: the maker returns the very symbol and numeral that kept refers
    // to, and creates no second one.
    EXPECT_EQ(tm.make_fp_add_symbol(8, 23), kept->get_symbol());
    EXPECT_EQ(tm.make_fp_plus_inf(8, 23), kept->get_child(2));
    unsigned long e = 0;
    unsigned long s = 0;
    // This symbol was collected, so it is made afresh. Its widths must be recorded again along
    // with the name, or the recogniser below would not report 8 and 23.
    const Symbol* eq = tm.make_fp_equal_symbol(8, 23);
    EXPECT_EQ(std::string(eq->get_name()), "`fpeq_8_23`");
    EXPECT_TRUE(tm.is_fp_equal(eq, &e, &s));
    EXPECT_EQ(e, 8u);
    EXPECT_EQ(s, 23u);
    EXPECT_TRUE(
        tm.is_fp_cast(tm.make_fp_cast_symbol(8, 23, 11, 52), nullptr, nullptr, nullptr, nullptr));
}

} // namespace
