// Bit-vector symbols, terms and numerals of the term manager.
#include "tests/zentrov/terms/theorytesting.h"
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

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

using WidthMaker = const Symbol* (TermManager::*)(unsigned long);

// Adapts a maker that takes only a width to the callable form used in the table, so these rows sit
// beside the lambdas for makers with several indices. make is captured by value because the
// returned function outlives this call.
std::function<const Symbol*(TermManager&)> at32(WidthMaker make) {
    return [make](TermManager& tm) { return (tm.*make)(32); };
}

// Each row gives the symbol name, a maker, the tag, the type text, the recogniser and the indices
// to be read back. Makers take the manager as an argument, so one table serves any TermManager.
std::vector<Family> families() {
    // Type texts shared by the rows below: argument types first, result last. order differs from
    // binary only in returning Bool.
    const std::string bv = "<BitVec, 32, >";
    const std::string unary = "<->, " + bv + ", " + bv + ", >";
    const std::string binary = "<->, " + bv + ", " + bv + ", " + bv + ", >";
    const std::string order = "<->, " + bv + ", " + bv + ", Bool, >";
    using TM = TermManager;
    // The last list repeats the numbers of the name in the same order. Result widths follow from
    // the indices: extending 16 bits by 8 gives 24, concatenating 8 and 24 gives 32, and
    // extracting bits 7 down to 0 gives 7 - 0 + 1 = 8. Rotations keep width 32, and bvcomp yields
    // a single bit instead of Bool. A new operator needs its row here to be covered by both tests
    // that use the table.
    return {
        {"`bvnot_32`",
         at32(&TM::make_bv_not_symbol),
         Tag::BV_NOT,
         unary,
         recogniser(&TM::is_bv_not),
         {32}},
        {"`bvand_32`",
         at32(&TM::make_bv_and_symbol),
         Tag::BV_AND,
         binary,
         recogniser(&TM::is_bv_and),
         {32}},
        {"`bvor_32`",
         at32(&TM::make_bv_or_symbol),
         Tag::BV_OR,
         binary,
         recogniser(&TM::is_bv_or),
         {32}},
        {"`bvxor_32`",
         at32(&TM::make_bv_xor_symbol),
         Tag::BV_XOR,
         binary,
         recogniser(&TM::is_bv_xor),
         {32}},
        {"`bvult_32`",
         at32(&TM::make_bv_ult_symbol),
         Tag::BV_ULT,
         order,
         recogniser(&TM::is_bv_ult),
         {32}},
        {"`bvslt_32`",
         at32(&TM::make_bv_slt_symbol),
         Tag::BV_SLT,
         order,
         recogniser(&TM::is_bv_slt),
         {32}},
        {"`bvule_32`",
         at32(&TM::make_bv_ule_symbol),
         Tag::BV_ULE,
         order,
         recogniser(&TM::is_bv_ule),
         {32}},
        {"`bvsle_32`",
         at32(&TM::make_bv_sle_symbol),
         Tag::BV_SLE,
         order,
         recogniser(&TM::is_bv_sle),
         {32}},
        {"`bvcomp_32`",
         at32(&TM::make_bv_comp_symbol),
         Tag::BV_COMP,
         "<->, " + bv + ", " + bv + ", <BitVec, 1, >, >",
         recogniser(&TM::is_bv_comp),
         {32}},
        {"`bvneg_32`",
         at32(&TM::make_bv_neg_symbol),
         Tag::BV_NEG,
         unary,
         recogniser(&TM::is_bv_neg),
         {32}},
        {"`bvadd_32`",
         at32(&TM::make_bv_add_symbol),
         Tag::BV_ADD,
         binary,
         recogniser(&TM::is_bv_add),
         {32}},
        {"`bvsub_32`",
         at32(&TM::make_bv_sub_symbol),
         Tag::BV_SUB,
         binary,
         recogniser(&TM::is_bv_sub),
         {32}},
        {"`bvmul_32`",
         at32(&TM::make_bv_mul_symbol),
         Tag::BV_MUL,
         binary,
         recogniser(&TM::is_bv_mul),
         {32}},
        {"`bvudiv_32`",
         at32(&TM::make_bv_udiv_symbol),
         Tag::BV_UDIV,
         binary,
         recogniser(&TM::is_bv_udiv),
         {32}},
        {"`bvsdiv_32`",
         at32(&TM::make_bv_sdiv_symbol),
         Tag::BV_SDIV,
         binary,
         recogniser(&TM::is_bv_sdiv),
         {32}},
        {"`bvurem_32`",
         at32(&TM::make_bv_urem_symbol),
         Tag::BV_UREM,
         binary,
         recogniser(&TM::is_bv_urem),
         {32}},
        {"`bvsrem_32`",
         at32(&TM::make_bv_srem_symbol),
         Tag::BV_SREM,
         binary,
         recogniser(&TM::is_bv_srem),
         {32}},
        {"`bvlshl_32`",
         at32(&TM::make_bv_lshl_symbol),
         Tag::BV_LSHL,
         binary,
         recogniser(&TM::is_bv_lshl),
         {32}},
        {"`bvlshr_32`",
         at32(&TM::make_bv_lshr_symbol),
         Tag::BV_LSHR,
         binary,
         recogniser(&TM::is_bv_lshr),
         {32}},
        {"`bvashr_32`",
         at32(&TM::make_bv_ashr_symbol),
         Tag::BV_ASHR,
         binary,
         recogniser(&TM::is_bv_ashr),
         {32}},
        {"`sbv2int_32`",
         at32(&TM::make_int_from_sbv_symbol),
         Tag::INT_FROM_SBV,
         "<->, " + bv + ", Int, >",
         recogniser(&TM::is_int_from_sbv),
         {32}},
        {"`ubv2int_32`",
         at32(&TM::make_int_from_ubv_symbol),
         Tag::INT_FROM_UBV,
         "<->, " + bv + ", Int, >",
         recogniser(&TM::is_int_from_ubv),
         {32}},
        {"`int2bv_32`",
         at32(&TM::make_int_to_bv_symbol),
         Tag::INT_TO_BV,
         "<->, Int, " + bv + ", >",
         recogniser(&TM::is_int_to_bv),
         {32}},
        {"`bvrol_3_32`",
         [](TM& tm) { return tm.make_bv_rotate_left_symbol(3, 32); },
         Tag::BV_ROL,
         unary,
         recogniser(&TM::is_bv_rotate_left),
         {3, 32}},
        {"`bvror_3_32`",
         [](TM& tm) { return tm.make_bv_rotate_right_symbol(3, 32); },
         Tag::BV_ROR,
         unary,
         recogniser(&TM::is_bv_rotate_right),
         {3, 32}},
        {"`bvzext_8_16`",
         [](TM& tm) { return tm.make_bv_zero_extend_symbol(8, 16); },
         Tag::BV_ZEXT,
         "<->, <BitVec, 16, >, <BitVec, 24, >, >",
         recogniser(&TM::is_bv_zero_extend),
         {8, 16}},
        {"`bvsext_8_16`",
         [](TM& tm) { return tm.make_bv_sign_extend_symbol(8, 16); },
         Tag::BV_SEXT,
         "<->, <BitVec, 16, >, <BitVec, 24, >, >",
         recogniser(&TM::is_bv_sign_extend),
         {8, 16}},
        {"`bvconcat_8_24`",
         [](TM& tm) { return tm.make_bv_concat_symbol(8, 24); },
         Tag::BV_CONCAT,
         "<->, <BitVec, 8, >, <BitVec, 24, >, " + bv + ", >",
         recogniser(&TM::is_bv_concat),
         {8, 24}},
        {"`bvextract_7_0_32`",
         [](TM& tm) { return tm.make_bv_extract_symbol(7, 0, 32); },
         Tag::BV_EXTRACT,
         "<->, " + bv + ", <BitVec, 8, >, >",
         recogniser(&TM::is_bv_extract),
         {7, 0, 32}},
    };
}

TEST(ZentBitVectorSymbols, NamesTypesTagsAndIndices) {
    TermManager tm;
    theorytesting::expect_members(tm, families());
}

TEST(ZentBitVectorSymbols, RecognisersAnswerForTheirOwnFamilyOnly) {
    TermManager tm;
    const zent::DataType* bv32 = tm.get_bv_type(32);
    // The extra symbols are no operators of any family: a user function over bit-vectors, a
    // numeral and the Boolean and. The first two have bit-vector types, so the type alone must not
    // convince a recogniser.
    theorytesting::expect_exclusive_recognisers(
        tm, families(),
        {tm.make_symbol("f", tm.get_function_type({bv32}, bv32)),
         tm.make_bv_number(5, 32)->get_symbol(), tm.get_and_symbol()});
    // Null out-parameters: the answer alone.
    EXPECT_TRUE(tm.is_bv_add(tm.make_bv_add_symbol(8), nullptr));
    // The smallest extraction: bit 0 of a one-bit vector. All three out-parameters are null.
    EXPECT_TRUE(tm.is_bv_extract(tm.make_bv_extract_symbol(0, 0, 1), nullptr, nullptr, nullptr));
    EXPECT_TRUE(tm.is_bv_rotate_left(tm.make_bv_rotate_left_symbol(1, 2), nullptr, nullptr));
}

TEST(ZentBitVectorSymbols, OneSymbolPerWidthAndIndices) {
    TermManager tm;
    // The width is part of the key, so one operator has a separate symbol for each width.
    EXPECT_NE(tm.make_bv_add_symbol(8), tm.make_bv_add_symbol(16));
    // Both concatenations are 32 bits wide; only the order of the parts tells them apart.
    EXPECT_NE(tm.make_bv_concat_symbol(8, 24), tm.make_bv_concat_symbol(24, 8));
    // The same bits 7 to 0 taken from vectors of different widths need different argument types,
    // hence different symbols.
    EXPECT_NE(tm.make_bv_extract_symbol(7, 0, 32), tm.make_bv_extract_symbol(7, 0, 16));
    // Equal indices in two families must not meet in one cache entry.
    EXPECT_NE(tm.make_bv_zero_extend_symbol(8, 16), tm.make_bv_sign_extend_symbol(8, 16));
    // The first number is the amount and the second the width: rotating 8 bits by 1 is not
    // rotating 1 bit by 8.
    EXPECT_NE(tm.make_bv_rotate_left_symbol(1, 8), tm.make_bv_rotate_left_symbol(8, 1));
    // Width 0 is accepted.
    EXPECT_EQ(std::string(tm.make_bv_not_symbol(0)->get_name()), "`bvnot_0`");
}

TEST(ZentBitVectorSymbols, IndexRecordsHashAsGiven) {
    zent::Hasher h;
    // The first field is shifted up by 32 bits and the second added, so {3, 32} gives 3 * 2^32 +
    // 32. Changing the layout of the hash breaks these exact values.
    EXPECT_EQ(h(TermManager::BVIndex1{3, 32}), (3ul << 32) + 32);
    // Three fields are shifted by 40, 20 and 0 bits. The shift by 40 needs an unsigned long of 64
    // bits.
    EXPECT_EQ(h(TermManager::BVIndex2{8, 24, 32}), (8ul << 40) + (24ul << 20) + 32);
    // A zero in the middle adds nothing, which leaves 7 * 2^40 + 32.
    EXPECT_EQ(h(TermManager::BVIndex2{7, 0, 32}), (7ul << 40) + 32);
}

// Two constants of width 8 make well-typed pairs, a16 and y24 supply other widths, and i, r and p
// are there for integer arguments and for type mismatches. A new manager per test keeps flags,
// simplifier and collected symbols from leaking into the next one.
class ZentBitVectorTerms : public ::testing::Test {
protected:
    ZentBitVectorTerms() {
        x8 = var("x8", tm.get_bv_type(8));
        y8 = var("y8", tm.get_bv_type(8));
        a16 = var("a16", tm.get_bv_type(16));
        y24 = var("y24", tm.get_bv_type(24));
        i = var("i", tm.get_integer_type());
        r = var("r", tm.get_rational_type());
        p = var("p", tm.get_bool_type());
    }
    const Term* var(const char* name, const DataType* type) {
        return theorytesting::make_constant(tm, name, type);
    }

    TermManager tm;
    const Term* x8;
    const Term* y8;
    const Term* a16;
    const Term* y24;
    const Term* i;
    const Term* r;
    const Term* p;
};

// Builder, symbol it picks, type of the term, children in order, and the
// operation name that a type error in the second argument cites.
TEST_F(ZentBitVectorTerms, BuildersPickTheSymbolOfTheFirstWidth) {
    using Binary = const Term* (TermManager::*)(const Term*, const Term*);
    // build is a member pointer, so all rows must share the two-term signature. op is the builder
    // name expected in parentheses at the end of the error text.
    struct Row {
        Binary build;
        const char* symbol;
        const char* type;
        const char* op;
    };
    const char* bv8 = "<BitVec, 8, >";
    // All operands have width 8, so symbol names end in _8. Only the four order relations return
    // Bool, and bvcomp returns one bit.
    const std::vector<Row> rows = {
        {&TermManager::make_bv_and, "`bvand_8`", bv8, "make_bv_and"},
        {&TermManager::make_bv_or, "`bvor_8`", bv8, "make_bv_or"},
        {&TermManager::make_bv_xor, "`bvxor_8`", bv8, "make_bv_xor"},
        {&TermManager::make_bv_ult, "`bvult_8`", "Bool", "make_bv_ult"},
        {&TermManager::make_bv_slt, "`bvslt_8`", "Bool", "make_bv_slt"},
        {&TermManager::make_bv_ule, "`bvule_8`", "Bool", "make_bv_ule"},
        {&TermManager::make_bv_sle, "`bvsle_8`", "Bool", "make_bv_sle"},
        {&TermManager::make_bv_comp, "`bvcomp_8`", "<BitVec, 1, >", "make_bv_comp"},
        {&TermManager::make_bv_add, "`bvadd_8`", bv8, "make_bv_add"},
        {&TermManager::make_bv_sub, "`bvsub_8`", bv8, "make_bv_sub"},
        {&TermManager::make_bv_mul, "`bvmul_8`", bv8, "make_bv_mul"},
        {&TermManager::make_bv_udiv, "`bvudiv_8`", bv8, "make_bv_udiv"},
        {&TermManager::make_bv_sdiv, "`bvsdiv_8`", bv8, "make_bv_sdiv"},
        {&TermManager::make_bv_urem, "`bvurem_8`", bv8, "make_bv_urem"},
        {&TermManager::make_bv_srem, "`bvsrem_8`", bv8, "make_bv_srem"},
        {&TermManager::make_bv_lshl, "`bvlshl_8`", bv8, "make_bv_lshl"},
        {&TermManager::make_bv_lshr, "`bvlshr_8`", bv8, "make_bv_lshr"},
        {&TermManager::make_bv_ashr, "`bvashr_8`", bv8, "make_bv_ashr"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.symbol);
        const Term* t = (tm.*row.build)(x8, y8);
        // Building twice must return the same term, as equality of terms is tested by pointer.
        EXPECT_EQ((tm.*row.build)(x8, y8), t);
        EXPECT_EQ(symbol_name(t), row.symbol);
        EXPECT_EQ(type_text(t), row.type);
        // Children are read only once the arity is known to be two.
        ASSERT_EQ(t->get_arity(), 2u);
        EXPECT_EQ(t->get_child(0), x8);
        EXPECT_EQ(t->get_child(1), y8);
        // Arguments are not sorted, not even for commutative operators such as bvand and bvadd, so
        // the swapped pair is another term.
        EXPECT_NE((tm.*row.build)(y8, x8), t);
        // x8 comes first and fixes the expected type to width 8, so the message blames a16. For
        // the first row it ends in "(make_bv_and)".
        EXPECT_EQ(refusal_of([&] { (tm.*row.build)(x8, a16); }),
                  std::string("type error. term a16 has type <BitVec, 16, >, but <BitVec, 8, > "
                              "was expected. (") +
                      row.op + ")");
    }
}

TEST_F(ZentBitVectorTerms, UnaryAndIndexedBuilders) {
    // These builders take different arguments, so each row wraps its call in a lambda without
    // parameters. The lambdas refer to the fixture and the row is called twice, once to build and
    // once to test sharing.
    struct Row {
        std::function<const Term*()> build;
        const char* symbol;
        const char* type;
    };
    // Widths worked out: sign extension by 8 gives 8 + 8 = 16, concatenation gives 8 + 24 = 32,
    // and bits 15 down to 3 give 15 - 3 + 1 = 13. Extending by 0 and extracting all bits still
    // make a symbol of their own rather than returning x8.
    const std::vector<Row> rows = {
        {[&] { return tm.make_bv_not(x8); }, "`bvnot_8`", "<BitVec, 8, >"},
        {[&] { return tm.make_bv_neg(x8); }, "`bvneg_8`", "<BitVec, 8, >"},
        {[&] { return tm.make_int_from_sbv(x8); }, "`sbv2int_8`", "Int"},
        {[&] { return tm.make_int_from_ubv(x8); }, "`ubv2int_8`", "Int"},
        {[&] { return tm.make_int_to_bv(8, i); }, "`int2bv_8`", "<BitVec, 8, >"},
        {[&] { return tm.make_bv_rotate_left(100, x8); }, "`bvrol_100_8`", "<BitVec, 8, >"},
        {[&] { return tm.make_bv_rotate_right(1, x8); }, "`bvror_1_8`", "<BitVec, 8, >"},
        {[&] { return tm.make_bv_zero_extend(0, x8); }, "`bvzext_0_8`", "<BitVec, 8, >"},
        {[&] { return tm.make_bv_sign_extend(8, x8); }, "`bvsext_8_8`", "<BitVec, 16, >"},
        {[&] { return tm.make_bv_concat(x8, y24); }, "`bvconcat_8_24`", "<BitVec, 32, >"},
        {[&] { return tm.make_bv_extract(7, 0, x8); }, "`bvextract_7_0_8`", "<BitVec, 8, >"},
        {[&] { return tm.make_bv_extract(0, 0, x8); }, "`bvextract_0_0_8`", "<BitVec, 1, >"},
        {[&] { return tm.make_bv_extract(15, 3, a16); }, "`bvextract_15_3_16`", "<BitVec, 13, >"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.symbol);
        const Term* t = row.build();
        EXPECT_EQ(row.build(), t);
        EXPECT_EQ(symbol_name(t), row.symbol);
        EXPECT_EQ(type_text(t), row.type);
    }
    // The two out-parameters come in the order of the name: amount, then width.
    unsigned long n = 0;
    unsigned long w = 0;
    EXPECT_TRUE(tm.is_bv_rotate_left(tm.make_bv_rotate_left(100, x8)->get_symbol(), &n, &w));
    // The rotation amount is kept as given; it is not reduced modulo the width, which would make
    // it 4.
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(w, 8u);
    unsigned long w1 = 0;
    unsigned long w2 = 0;
    // The widths are read off the arguments in order, so w1 belongs to the first child and w2 to
    // the second.
    const Term* c = tm.make_bv_concat(x8, y24);
    EXPECT_TRUE(tm.is_bv_concat(c->get_symbol(), &w1, &w2));
    EXPECT_EQ(w1, 8u);
    EXPECT_EQ(w2, 24u);
    EXPECT_EQ(c->get_child(0), x8);
    EXPECT_EQ(c->get_child(1), y24);
    // The width is a plain number here, so the term itself is checked against Int, and a Real is
    // refused.
    EXPECT_EQ(refusal_of([&] { tm.make_int_to_bv(8, r); }),
              "type error. term r has type Real, but Int was expected. (make_int_to_bv)");
}

// A symbol made before the type check refused the term stays cached; with
// type checking off the term is built.
TEST_F(ZentBitVectorTerms, MismatchedSecondWidthWithAndWithoutTypeChecking) {
    // Taken before the failing call, so the comparison shows that a refused term leaves nothing
    // behind in the bank.
    std::size_t terms = tm.get_term_bank()->size();
    // The first argument has width 16, so `bvand_16` is chosen before x8 fails the check.
    EXPECT_THROW(tm.make_bv_and(a16, x8), TermManager::error);
    EXPECT_EQ(tm.get_term_bank()->size(), terms);
    // The lookup goes by name and does not create the symbol, so finding it proves that the
    // refused call made it.
    const Symbol* and16 = tm.get_signature()->get_symbol("`bvand_16`");
    ASSERT_NE(and16, nullptr);
    EXPECT_EQ(tm.make_bv_and_symbol(16), and16);
    tm.enable_typechecking(false);
    // The same call now succeeds with the cached symbol and keeps the 8-bit child unchanged.
    const Term* t = tm.make_bv_and(a16, x8);
    EXPECT_EQ(t->get_symbol(), and16);
    EXPECT_EQ(t->get_child(1), x8);
    // A Bool is likewise accepted where an Int belongs.
    EXPECT_EQ(tm.make_int_to_bv(4, p)->get_child(0), p);
}

TEST_F(ZentBitVectorTerms, NumeralsAreNamedByValueAndWidth) {
    // 255 is 2^8 - 1, the largest value that width 8 can hold.
    const Term* n = tm.make_bv_number(255, 8);
    EXPECT_EQ(symbol_name(n), "255_8");
    EXPECT_EQ(type_text(n), "<BitVec, 8, >");
    // The integer and QNumber overloads must lead to the same term.
    EXPECT_EQ(tm.make_bv_number(QNumber(255), 8), n);
    // A numeral has no operator tag, yet it counts as interpreted and not as a constant, so code
    // that looks only at tags cannot recognise it.
    EXPECT_EQ(tm.get_tag(n->get_symbol()), Tag::UNKNOWN);
    EXPECT_TRUE(tm.is_interpreted(n->get_symbol()));
    EXPECT_FALSE(tm.is_constant(n->get_symbol()));
    QNumber value;
    // is_number hands back only the value; the width has to be read from the type.
    EXPECT_TRUE(tm.is_number(n->get_symbol(), &value));
    EXPECT_EQ(value, QNumber(255));
    // Equal values of different width are different numerals.
    EXPECT_NE(tm.make_bv_number(255, 16), n);
    // Width 0 has room for exactly one value, as 2^0 = 1.
    EXPECT_EQ(symbol_name(tm.make_bv_number(0, 0)), "0_0");

    // 2^64 needs width 65.
    QNumber big = QNumber::from_str("18446744073709551616");
    // The largest value for width 64 is 2^64 - 1, so 2^64 is refused there and accepted at width
    // 65. Both are parsed from text because 2^64 does not fit a 64-bit integer.
    EXPECT_THROW(tm.make_bv_number(big, 64), TermManager::error);
    EXPECT_EQ(symbol_name(tm.make_bv_number(big, 65)), "18446744073709551616_65");
    EXPECT_EQ(symbol_name(tm.make_bv_number(QNumber::from_str("18446744073709551615"), 64)),
              "18446744073709551615_64");

    // The range test follows the type-checking flag, so from here on values outside 0 to 2^width -
    // 1 are accepted.
    tm.enable_typechecking(false);
    const Term* minus = tm.make_bv_number(-1, 8);
    EXPECT_EQ(symbol_name(minus), "-1_8");
    EXPECT_TRUE(tm.is_number(minus->get_symbol(), &value));
    // The value stays -1; it is not wrapped to 255.
    EXPECT_EQ(value, QNumber(-1));
    // Even a fraction passes and is written into the name as it stands.
    EXPECT_EQ(symbol_name(tm.make_bv_number(QNumber::from_str("1/2"), 8)), "1/2_8");
}

// Numerals bypass the simplifier; operator terms go through it.
TEST_F(ZentBitVectorTerms, NumeralsBypassTheSimplifier) {
    // A stub that ignores its input, counts its calls and gives the same answer every time, so a
    // simplified result is easy to tell from a built one.
    struct Constant : zent::TermSimplifier {
        explicit Constant(const Term* answer) : answer(answer) {}
        const Term* operator()(const Symbol*, const std::vector<const Term*>&) override {
            ++calls;
            return answer;
        }
        const Term* answer;
        int calls = 0;
    } simplifier(x8);
    // The simplifier has to be set and simplifications enabled before the builders will consult
    // it.
    tm.set_simplifier(&simplifier);
    tm.enable_simplifications(true);
    EXPECT_EQ(symbol_name(tm.make_bv_number(3, 8)), "3_8");
    EXPECT_EQ(simplifier.calls, 0);
    // The stub's answer replaces the sum, so the builder returns x8 itself.
    EXPECT_EQ(tm.make_bv_add(x8, y8), x8);
    EXPECT_EQ(simplifier.calls, 1);
    // simplifier is local while tm belongs to the fixture and lives longer, so the pointer is
    // cleared before it would dangle.
    tm.set_simplifier(nullptr);
}

// A user constant declared under a numeral's name with the numeral's type is
// taken as the numeral, value and all.
TEST_F(ZentBitVectorTerms, UserConstantUnderANumeralNameBecomesTheNumeral) {
    // The order is essential: the user symbol must exist before the numeral is made, so that the
    // numeral finds the name taken.
    const Symbol* user = tm.make_symbol("7_8", tm.get_bv_type(8));
    // A name that looks like a numeral is not enough; the symbol has no value yet.
    EXPECT_FALSE(tm.is_number(user, nullptr));
    const Term* n = tm.make_bv_number(7, 8);
    EXPECT_EQ(n->get_symbol(), user);
    QNumber value;
    // The earlier pointer now answers true, so is_number can change for an existing symbol once
    // the numeral is made.
    EXPECT_TRUE(tm.is_number(user, &value));
    EXPECT_EQ(value, QNumber(7));
}

TEST_F(ZentBitVectorTerms, CollectedSymbolsAreMadeAgainUnderTheirNames) {
    // The only root for gc. Its children x8 and 1_8 are reached through it, so the numeral
    // survives as well.
    const Term* kept = tm.make_bv_add(x8, tm.make_bv_number(1, 8));
    // The results of these four calls are dropped, which leaves their symbols without any term
    // that is kept.
    tm.make_bv_sub(x8, y8);
    tm.make_bv_concat(x8, y24);
    tm.make_bv_zero_extend(2, x8);
    tm.make_int_to_bv(8, i);
    // y8, y24 and i are not below kept, so the test does not use them after this.
    tm.gc({kept}, {}, {});
    const zent::Signature* sig = tm.get_signature();
    EXPECT_NE(sig->get_symbol("`bvadd_8`"), nullptr);
    EXPECT_NE(sig->get_symbol("1_8"), nullptr);
    for (const char* gone : {"`bvsub_8`", "`bvconcat_8_24`", "`bvzext_2_8`", "`int2bv_8`"}) {
        EXPECT_EQ(sig->get_symbol(gone), nullptr) << gone;
    }
    unsigned long w = 0;
    EXPECT_TRUE(tm.is_bv_add(kept->get_symbol(), &w));
    EXPECT_EQ(w, 8u);
    // Surviving symbols and numerals must still be found in the caches, otherwise a second symbol
    // of the same name would appear.
    EXPECT_EQ(tm.make_bv_add_symbol(8), kept->get_symbol());
    EXPECT_EQ(tm.make_bv_number(1, 8), kept->get_child(1));

    // The cache entry of a collected symbol must go with it. The maker then builds a new symbol
    // with the old name, and the recogniser reads its width back.
    const Symbol* sub = tm.make_bv_sub_symbol(8);
    EXPECT_EQ(std::string(sub->get_name()), "`bvsub_8`");
    EXPECT_TRUE(tm.is_bv_sub(sub, &w));
    EXPECT_EQ(w, 8u);
    // The same holds for the families with several indices, which are keyed by more than a width.
    const Symbol* concat = tm.make_bv_concat_symbol(8, 24);
    EXPECT_EQ(std::string(concat->get_name()), "`bvconcat_8_24`");
    EXPECT_TRUE(tm.is_bv_concat(concat, nullptr, nullptr));
    EXPECT_TRUE(tm.is_int_to_bv(tm.make_int_to_bv_symbol(8), nullptr));
}

} // namespace
