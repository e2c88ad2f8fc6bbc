/*
 * Checks what a new term manager contains and how it builds and recognises types, equality symbols
 * and if-then-else symbols. Types come from get calls that return the same pointer for the same
 * request, and matching is_ queries take them apart again through optional out-pointers. Symbols
 * made per type get names derived from the type's text, so one test rebuilds that naming
 * independently and compares. The expected ids and sizes depend on the order in which the manager
 * registers its standard contents.
 */
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using zent::DataType;
using zent::QNumber;
using zent::Symbol;
using zent::Term;
using zent::TermManager;
namespace Tag = zent::SymbolTag;

namespace {

class ZentTermManager : public ::testing::Test {
protected:
    const DataType* B() { return tm.get_bool_type(); }
    const DataType* R() { return tm.get_rational_type(); }
    const DataType* I() { return tm.get_integer_type(); }
    std::string name(const Symbol* s) { return s->get_name(); }

    TermManager tm;
};

TEST_F(ZentTermManager, StandardTypesHaveIdsTwoToEight) {
    // The order of this table matters: the entry at index i must have type id i + 2, from Bool at
    // 2 to FP at 8.
    const std::vector<std::pair<const DataType*, std::string>> expected = {
        {tm.get_bool_type(), "Bool"},      {tm.get_rational_type(), "Real"},
        {tm.get_integer_type(), "Int"},    {tm.get_array_base_type(), "Array"},
        {tm.get_bv_base_type(), "BitVec"}, {tm.get_fprounding_type(), "FPRounding"},
        {tm.get_fp_base_type(), "FP"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first->get_id(), i + 2);
        EXPECT_EQ(expected[i].first->get_name(), expected[i].second);
    }
    EXPECT_TRUE(tm.is_subtype(I(), R()));
    EXPECT_FALSE(tm.is_subtype(R(), I()));
}

TEST_F(ZentTermManager, StandardSignatureHoldsNineteenBackquotedSymbols) {
    struct Row {
        const Symbol* symbol;
        const char* text;
        Tag::tag tag;
        const char* type;
    };
    // The backquotes belong to the stored name and are needed for lookup, so a user symbol called
    // and does not collide with `and`. In the type text the arguments follow the arrow and the
    // result comes last.
    const std::vector<Row> rows = {
        {tm.get_true_symbol(), "`true`", Tag::TRUE, "Bool"},
        {tm.get_false_symbol(), "`false`", Tag::FALSE, "Bool"},
        {tm.get_not_symbol(), "`not`", Tag::NOT, "<->, Bool, Bool, >"},
        {tm.get_and_symbol(), "`and`", Tag::AND, "<->, Bool, Bool, Bool, >"},
        {tm.get_or_symbol(), "`or`", Tag::OR, "<->, Bool, Bool, Bool, >"},
        {tm.get_iff_symbol(), "`iff`", Tag::IFF, "<->, Bool, Bool, Bool, >"},
        {tm.get_rational_sum_symbol(), "`+_rat`", Tag::PLUS, "<->, Real, Real, Real, >"},
        {tm.get_rational_product_symbol(), "`*_rat`", Tag::TIMES, "<->, Real, Real, Real, >"},
        {tm.get_rational_order_symbol(), "`<=_rat`", Tag::LEQ, "<->, Real, Real, Bool, >"},
        {tm.get_rational_equality_symbol(), "`=_rat`", Tag::EQ, "<->, Real, Real, Bool, >"},
        {tm.get_integer_sum_symbol(), "`+_int`", Tag::PLUS, "<->, Int, Int, Int, >"},
        {tm.get_integer_product_symbol(), "`*_int`", Tag::TIMES, "<->, Int, Int, Int, >"},
        {tm.get_integer_order_symbol(), "`<=_int`", Tag::LEQ, "<->, Int, Int, Bool, >"},
        {tm.get_integer_equality_symbol(), "`=_int`", Tag::EQ, "<->, Int, Int, Bool, >"},
        {tm.get_floor_symbol(), "`floor`", Tag::FLOOR, "<->, Real, Int, >"},
        {tm.get_fprounding_even(), "`fprounding_even`", Tag::UNKNOWN, "FPRounding"},
        {tm.get_fprounding_zero(), "`fprounding_zero`", Tag::UNKNOWN, "FPRounding"},
        {tm.get_fprounding_plus_inf(), "`fprounding_plus_inf`", Tag::UNKNOWN, "FPRounding"},
        {tm.get_fprounding_minus_inf(), "`fprounding_minus_inf`", Tag::UNKNOWN, "FPRounding"},
    };
    std::set<std::string> texts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(name(row.symbol), row.text);
        EXPECT_EQ(tm.get_signature()->get_symbol(row.text), row.symbol);
        EXPECT_EQ(tm.get_tag(row.symbol), row.tag) << row.text;
        EXPECT_EQ(row.symbol->get_type()->to_str(), row.type) << row.text;
        EXPECT_TRUE(tm.is_interpreted(row.symbol)) << row.text;
        texts.insert(row.text);
    }
    // Exactly the rows above and nothing else: a new standard symbol has to be added to the table
    // and shifts the ids of those registered after it.
    EXPECT_EQ(tm.get_signature()->size(), 19u);
    // Ids follow the order of registration.
    EXPECT_EQ(tm.get_true_symbol()->get_id(), 1u);
    EXPECT_EQ(tm.get_not_symbol()->get_id(), 3u);
    EXPECT_EQ(tm.get_rational_equality_symbol()->get_id(), 10u);
    EXPECT_EQ(tm.get_floor_symbol()->get_id(), 15u);
    EXPECT_EQ(tm.get_fprounding_minus_inf()->get_id(), 19u);
}

TEST_F(ZentTermManager, TrueAndFalseExistFromTheStart) {
    EXPECT_EQ(tm.get_term_bank()->size(), 2u);
    EXPECT_EQ(tm.make_true()->get_id(), 1u);
    EXPECT_EQ(tm.make_false()->get_id(), 2u);
    EXPECT_EQ(tm.make_true(), tm.make_true());
    EXPECT_EQ(tm.make_true()->get_symbol(), tm.get_true_symbol());
    // Going through the symbol reaches the same shared term as make_true.
    EXPECT_EQ(tm.make_constant(tm.get_true_symbol()), tm.make_true());
}

TEST_F(ZentTermManager, EqualityAndIteSymbolsAreMadeOncePerType) {
    // Int and Real map to the standard symbols; other types get one built on first request and
    // found again later.
    EXPECT_EQ(tm.make_equality_symbol(R()), tm.get_rational_equality_symbol());
    EXPECT_EQ(tm.make_equality_symbol(I()), tm.get_integer_equality_symbol());
    const DataType* bv8 = tm.get_bv_type(8);
    const Symbol* eq8 = tm.make_equality_symbol(bv8);
    EXPECT_EQ(tm.make_equality_symbol(bv8), eq8);
    EXPECT_EQ(name(eq8), "`=_<BitVec, 8, >`");
    EXPECT_EQ(tm.get_tag(eq8), Tag::EQ);
    const DataType* arg = nullptr;
    // On success the operand type is written through the pointer. Null is accepted when the caller
    // needs just the yes or no.
    EXPECT_TRUE(tm.is_equality(eq8, &arg));
    EXPECT_EQ(arg, bv8);
    EXPECT_TRUE(tm.is_equality(tm.get_integer_equality_symbol(), &arg));
    EXPECT_EQ(arg, I());
    EXPECT_FALSE(tm.is_equality(tm.get_and_symbol(), nullptr));

    const Symbol* ite_int = tm.make_term_ite_symbol(I());
    EXPECT_EQ(name(ite_int), "`ite_int`");
    EXPECT_EQ(name(tm.make_term_ite_symbol(R())), "`ite_rat`");
    // The condition comes first, then the two branches, then the result, which has the branch
    // type.
    EXPECT_EQ(ite_int->get_type()->to_str(), "<->, Bool, Int, Int, Int, >");
    EXPECT_EQ(tm.get_tag(ite_int), Tag::ITE);
    EXPECT_TRUE(tm.is_term_ite(tm.make_term_ite_symbol(R()), &arg));
    EXPECT_EQ(arg, R());
    EXPECT_FALSE(tm.is_term_ite(eq8, nullptr));
}

// Compound types are named innermost first, components in order, a long component standing as
// "#k" for the k-th type named: names agree with a recursive naming, and a sort nested far
// deeper than the call stack goes is named too.
TEST(ZentTypeNames, NestedSortsAreNamedInnermostFirst) {
    TermManager tm;
    // Maps each compound type to its text and its position in naming order, counted from 0.
    std::map<const DataType*, std::pair<std::string, std::size_t>> named;
    std::function<std::string(const DataType*)> recursive = [&](const DataType* t) {
        if (t->is_simple()) {
            return t->to_str();
        }
        // Without this lookup, square types would be visited twice per level, about 4096 times at
        // the bottom of square[12].
        if (named.count(t) != 0) {
            return named.at(t).first;
        }
        std::string text = "<";
        for (std::uint64_t i = 0; i < t->get_num_components(); ++i) {
            const DataType* c = t->get_component(i);
            std::string part = recursive(c);
            // Only a compound component longer than 64 characters is replaced by its number.
            // Arrays from Int to Int nested in the element place have texts of 19, 35, 51 and 67
            // characters, so the fifth level is the first to use a "#" reference.
            text += (!c->is_simple() && part.size() > 64 ? "#" + std::to_string(named.at(c).second)
                                                         : part) +
                    ", ";
        }
        text += ">";
        // The size is read before the insertion, so the first type gets 0, and components are
        // always numbered before the type that holds them.
        named.emplace(t, std::make_pair(text, named.size()));
        return text;
    };
    const DataType* i = tm.get_integer_type();
    std::vector<const DataType*> square = {i};
    std::vector<const DataType*> chain = {i};
    for (int k = 0; k < 12; ++k) {
        // Index and element are the same type, so a fully written text would double at each level.
        square.push_back(tm.get_array_type(square.back(), square.back()));
    }
    for (int k = 0; k < 30; ++k) {
        chain.push_back(tm.get_array_type(i, chain.back()));
    }
    // Numbers depend on what was named earlier, so both sides must get the same types in the same
    // order. Asking for chain[10] after chain[30] also shows that a type named as an inner part
    // keeps its text.
    for (const DataType* t : {chain[30], square[12], chain[10], square[3], chain[29]}) {
        EXPECT_EQ(tm.make_equality_symbol(t)->get_name(), "`=_" + recursive(t) + "`");
    }
    // The recursive naming goes one level at a time, which names in the same order.
    const DataType* deep = chain.back();
    std::string expected;
    for (int k = 0; k < 100000; ++k) {
        deep = tm.get_array_type(i, deep);
        expected = recursive(deep);
    }
    // The manager has seen none of the 100000 new levels, so this one call must name them all;
    // doing so by recursion could exhaust the call stack.
    EXPECT_EQ(tm.make_equality_symbol(deep)->get_name(), "`=_" + expected + "`");
}

TEST_F(ZentTermManager, WidthAndFormatTypesAreInterned) {
    const DataType* bv32 = tm.get_bv_type(32);
    EXPECT_EQ(tm.get_bv_type(32), bv32);
    EXPECT_EQ(bv32->to_str(), "<BitVec, 32, >");
    EXPECT_EQ(bv32->get_component(1), tm.get_type_from_width(32));
    unsigned long w = 0;
    EXPECT_TRUE(tm.is_bv_type(bv32, &w));
    EXPECT_EQ(w, 32u);
    // Width 0 is a valid type, so callers have to go by the return value and not by a nonzero
    // width.
    EXPECT_TRUE(tm.is_bv_type(tm.get_bv_type(0), &w));
    EXPECT_EQ(w, 0u);
    EXPECT_FALSE(tm.is_bv_type(I(), &w));
    // A simple type named "32" prints like the width component but is another type, so types must
    // be compared by pointer and not by name.
    const DataType* named32 = tm.get_simple_type("32", false);
    EXPECT_NE(named32, bv32->get_component(1));
    EXPECT_EQ(named32->get_name(), "32");

    const DataType* f = tm.get_fp_type(8, 23);
    EXPECT_EQ(tm.get_fp_type(8, 23), f);
    EXPECT_EQ(f->get_component(1)->get_name(), "8:23");
    EXPECT_EQ(f->to_str(), "<FP, 8:23, >");
    unsigned long e = 0;
    unsigned long s = 0;
    EXPECT_TRUE(tm.is_fp_type(f, &e, &s));
    EXPECT_EQ(e, 8u);
    EXPECT_EQ(s, 23u);
    EXPECT_TRUE(tm.is_fp_type(tm.get_fp_type(0, 0), nullptr, nullptr));
    // The two numbers are ordered: 23:8 is a different format from 8:23.
    EXPECT_NE(tm.get_fp_type(23, 8), f);
    EXPECT_FALSE(tm.is_fp_type(bv32, &e, &s));
    EXPECT_TRUE(tm.is_fprounding_type(tm.get_fprounding_type()));
    EXPECT_FALSE(tm.is_fprounding_type(B()));
}

TEST_F(ZentTermManager, SimpleTypesByName) {
    // Asking by name does not return the standard Bool, but a separate simple type with the same
    // text.
    const DataType* b = tm.get_simple_type("Bool", false);
    EXPECT_NE(b, B());
    // With true the call just looks the name up and gives null if it is absent; with false it
    // creates the type.
    EXPECT_EQ(tm.get_simple_type("S", true), nullptr);
    const DataType* s = tm.get_simple_type("S", false);
    EXPECT_EQ(tm.get_simple_type("S", true), s);
    EXPECT_EQ(tm.get_simple_type("S", false), s);
    tm.free_type(s);
    EXPECT_EQ(tm.get_simple_type("S", true), nullptr);
}

TEST_F(ZentTermManager, ArrayFunctionAndCompoundTypes) {
    const DataType* a = tm.get_array_type(I(), R());
    EXPECT_EQ(a->to_str(), "<Array, Int, Real, >");
    const DataType* index = nullptr;
    const DataType* element = nullptr;
    EXPECT_TRUE(tm.is_array_type(a, &index, &element));
    EXPECT_EQ(index, I());
    EXPECT_EQ(element, R());
    EXPECT_FALSE(tm.is_array_type(I(), &index, &element));
    const DataType* nested = tm.get_array_type(I(), a);
    EXPECT_TRUE(tm.is_array_type(nested, nullptr, nullptr));

    const DataType* f = tm.get_function_type({I()}, B());
    EXPECT_EQ(f->to_str(), "<->, Int, Bool, >");
    // Starts with a stray entry to show that the query replaces the vector's contents and does not
    // append to them.
    std::vector<const DataType*> args = {B()};
    const DataType* result = nullptr;
    EXPECT_TRUE(tm.is_function_type(f, &args, &result));
    EXPECT_EQ(args, (std::vector<const DataType*>{I()}));
    EXPECT_EQ(result, B());
    // A list with no arguments is not recognised as a function type, so a constant's type is never
    // taken for one. The array type fails because its head is not the arrow.
    EXPECT_FALSE(tm.is_function_type(tm.get_function_type({}, I()), nullptr, nullptr));
    EXPECT_FALSE(tm.is_function_type(a, nullptr, nullptr));

    const DataType* c = tm.get_compound_type({I(), R()});
    EXPECT_EQ(c->to_str(), "<Int, Real, >");
    EXPECT_EQ(tm.get_compound_type({I(), R()}), c);
}

TEST_F(ZentTermManager, FiniteDomains) {
    struct Row {
        const DataType* type;
        bool finite;
        QNumber count;
    };
    // A width of 3 gives 2^3 = 8 values. The 8:23 format has 1 + 8 + 23 = 32 bits, so its count is
    // 2^32 = 4294967296, and it is reported although the answer is false.
    const std::vector<Row> rows = {
        {B(), true, QNumber(2)},
        {tm.get_bv_type(3), true, QNumber(8)},
        {tm.get_fprounding_type(), true, QNumber(4)},
        {tm.get_fp_type(8, 23), false, QNumber(4294967296L)},
    };
    for (const Row& row : rows) {
        QNumber count(-1);
        EXPECT_EQ(tm.is_finite_domain_type(row.type, &count), row.finite) << row.type->to_str();
        EXPECT_EQ(count, row.count) << row.type->to_str();
        EXPECT_EQ(tm.is_finite_domain_type(row.type, nullptr), row.finite);
    }
    // For Int the answer is also false, but the count is left alone. A caller therefore cannot
    // tell from false whether the count was written, and should set it beforehand.
    QNumber untouched(-1);
    EXPECT_FALSE(tm.is_finite_domain_type(I(), &untouched));
    EXPECT_EQ(untouched, QNumber(-1));
    QNumber big;
    // 2^100 does not fit a 64-bit integer, so the count has to be computed in QNumber.
    EXPECT_TRUE(tm.is_finite_domain_type(tm.get_bv_type(100), &big));
    EXPECT_EQ(big.to_str(), "1267650600228229401496703205376");
}

TEST_F(ZentTermManager, Supertypes) {
    EXPECT_EQ(tm.get_supertype(I(), R()), R());
    EXPECT_EQ(tm.get_supertype(R(), I()), R());
    EXPECT_EQ(tm.get_supertype(B(), B()), B());
}

TEST_F(ZentTermManager, InterpretedSymbolsRecordTheirTags) {
    const DataType* f = tm.get_function_type({I()}, I());
    const Symbol* s = tm.add_interpreted_symbol("op", f, Tag::BV_ADD);
    EXPECT_EQ(name(s), "`op`");
    EXPECT_EQ(tm.get_tag(s), Tag::BV_ADD);
    // The same name and type return the existing symbol, but the tag given last replaces the
    // earlier one.
    EXPECT_EQ(tm.add_interpreted_symbol("op", f, Tag::BV_SUB), s);
    EXPECT_EQ(tm.get_tag(s), Tag::BV_SUB);
    EXPECT_THROW(tm.add_interpreted_symbol("op", I(), Tag::BV_ADD), zent::Signature::error);
    // The call that threw asked for BV_ADD. The tag is still BV_SUB, so tags must be recorded only
    // after the signature has accepted the symbol.
    EXPECT_EQ(tm.get_tag(s), Tag::BV_SUB);
}

} // namespace
