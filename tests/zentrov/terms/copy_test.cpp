/*
 * Checks that a TermManager can rebuild terms, types and symbols of another manager out of its
 * own. The fixture builds a small graph in src, and each test copies from src into dst and
 * compares the result with what dst's getters and makers return. Pointer equality with such a
 * result shows that the copy belongs to dst, while equal text shows that the structure was kept.
 */
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zent::DataType;
using zent::QNumber;
using zent::Symbol;
using zent::Term;
using zent::TermManager;

namespace {

class ZentCopy : public ::testing::Test {
protected:
    // The graph is f(x, s) + 3 <= 1/2, with f taking an Int and an S to an Int. It mixes a
    // declared type, an uninterpreted function and a fractional numeral, so one copy of atom
    // passes through several kinds of symbol.
    ZentCopy() {
        const DataType* I = src.get_integer_type();
        S = src.get_simple_type("S", false);
        x = src.make_constant(src.make_symbol("x", I));
        s = src.make_constant(src.make_symbol("s", S));
        f = src.make_symbol("f", src.get_function_type({I, S}, I));
        fxs = src.make_uninterpreted_function(f, {x, s});
        atom = src.make_leq(src.make_plus(fxs, src.make_number(3)), src.make_number(QNumber(1, 2)));
    }

    TermManager src;
    TermManager dst;
    // These pointers belong to src. They may be handed to dst as input to a copy, but not used as
    // operands of dst's own makers.
    const DataType* S;
    const Term* x;
    const Term* s;
    const Symbol* f;
    const Term* fxs;
    const Term* atom;
};

TEST_F(ZentCopy, CopiesRebuildTheGraphWithTheTargetsSymbolsAndTypes) {
    // Gives dst a symbol that src lacks, so the two managers do not hold the same contents when
    // the copy starts.
    dst.make_symbol("unrelated", dst.get_bool_type());
    const Term* copy = dst.copy_term(&src, atom);
    EXPECT_EQ(copy->to_str(), atom->to_str());
    EXPECT_EQ(copy->get_symbol(), dst.get_rational_order_symbol());
    // Child 0 of the comparison is the sum, and child 0 of the sum is the application of f.
    const Term* f_copy = copy->get_child(0)->get_child(0);
    EXPECT_NE(f_copy->get_symbol(), f);
    EXPECT_EQ(f_copy->get_symbol()->get_type()->to_str(), "<->, Int, S, Int, >");
    // Component 0 is the arrow and component 1 is Int, so component 2 is the S argument.
    EXPECT_EQ(f_copy->get_symbol()->get_type()->get_component(2), dst.get_simple_type("S", true));
    QNumber value;
    EXPECT_TRUE(dst.is_number(copy->get_child(1)->get_symbol(), &value));
    EXPECT_EQ(value, QNumber(1, 2));
    EXPECT_EQ(copy->get_child(1), dst.make_number(QNumber(1, 2)));
    // A second copy finds the terms made by the first and returns the same pointer.
    EXPECT_EQ(dst.copy_term(&src, atom), copy);
}

TEST_F(ZentCopy, ExistingNamesInTheTargetAreUsed) {
    const Symbol* mine = dst.make_symbol("x", dst.get_integer_type());
    EXPECT_EQ(dst.copy_term(&src, x)->get_symbol(), mine);
    // Another type under the same name surfaces only in the type check.
    dst.make_symbol("s", dst.get_rational_type());
    // x resolves to the Int constant made above, but s resolves to a rational constant where the
    // copied f expects an S, so building the application throws.
    EXPECT_THROW(dst.copy_term(&src, fxs), TermManager::error);
}

TEST_F(ZentCopy, SubstitutedTermsAreTakenAsTheyAre) {
    const Term* y = dst.make_constant(dst.make_symbol("y", dst.get_integer_type()));
    TermManager::TermMap subst;
    // The key is a term of src and the value a term of dst, since the value goes into the copy
    // unchanged.
    subst[x] = y;
    const Term* copy = dst.copy_term_with_subst(&src, fxs, subst);
    EXPECT_EQ(copy->get_child(0), y);
    // Replacing x also stops its symbol from being copied, so dst never learns the name.
    EXPECT_EQ(dst.get_signature()->get_symbol("x"), nullptr);
}

TEST_F(ZentCopy, CopyTermsSharesSubtermsBetweenInputs) {
    // Starts with one entry to show that an empty input neither clears the output vector nor
    // appends to it.
    std::vector<const Term*> out = {nullptr};
    dst.copy_terms(&src, {}, out, true);
    EXPECT_EQ(out.size(), 1u);
    out.clear();
    const Term* other = src.make_equal(fxs, x);
    dst.copy_terms(&src, {atom, other}, out, true);
    ASSERT_EQ(out.size(), 2u);
    // fxs sits two levels down in atom and one level down in the equality, yet both copies point
    // to one term.
    EXPECT_EQ(out[0]->get_child(0)->get_child(0), out[1]->get_child(0));
    EXPECT_EQ(out[1]->get_symbol(), dst.get_integer_equality_symbol());
}

TEST_F(ZentCopy, SymbolsAndTypes) {
    const DataType* arr = src.get_array_type(src.get_integer_type(), S);
    const DataType* fn = src.get_function_type({S, arr}, S);
    std::vector<const DataType*> types;
    dst.copy_types(
        &src, {arr, fn, src.get_bool_type(), src.get_bv_type(16), src.get_fp_type(8, 23)}, types);
    ASSERT_EQ(types.size(), 5u);
    // Results keep the order of the inputs, so types[i] is the copy of input i, also where one
    // input is a component of another.
    EXPECT_EQ(types[0], dst.get_array_type(dst.get_integer_type(), dst.get_simple_type("S", true)));
    EXPECT_EQ(types[1]->to_str(), "<->, S, <Array, Int, S, >, S, >");
    EXPECT_TRUE(dst.is_function_type(types[1], nullptr, nullptr));
    EXPECT_EQ(types[2], dst.get_bool_type());
    EXPECT_EQ(types[3], dst.get_bv_type(16));
    EXPECT_EQ(types[4], dst.get_fp_type(8, 23));

    // These symbols are indexed by a type or a number. The copy has to be indexed by dst's S, or
    // by the same 5, to be the symbol that dst's maker returns.
    const zent::Symbol* eq_s = src.make_equality_symbol(S);
    const zent::Symbol* ite_s = src.make_term_ite_symbol(S);
    const zent::Symbol* cong = src.make_int_modular_congruence_symbol(QNumber(5));
    std::vector<const Symbol*> symbols;
    dst.copy_symbols(&src, {eq_s, ite_s, cong, f, src.get_and_symbol()}, symbols);
    ASSERT_EQ(symbols.size(), 5u);
    const DataType* S2 = dst.get_simple_type("S", true);
    EXPECT_EQ(symbols[0], dst.make_equality_symbol(S2));
    EXPECT_EQ(symbols[1], dst.make_term_ite_symbol(S2));
    EXPECT_EQ(symbols[2], dst.make_int_modular_congruence_symbol(QNumber(5)));
    EXPECT_STREQ(symbols[3]->get_name(), "f");
    EXPECT_EQ(symbols[4], dst.get_and_symbol());
}

TEST_F(ZentCopy, IndexedSymbolsAndNumeralsAreMadeByTheTargetsMakers) {
    const Term* bv = src.make_bv_number(200, 8);
    const Term* v = src.make_constant(src.make_symbol("v", src.get_bv_type(8)));
    const Term* sum = src.make_bv_add(v, bv);
    const Term* ext = src.make_bv_extract(3, 0, sum);
    const Term* copy = dst.copy_term(&src, ext);
    EXPECT_EQ(copy->to_str(), ext->to_str());
    // Cleared first, so that reading 8 afterwards proves the recogniser wrote the width.
    unsigned long w = 0;
    EXPECT_TRUE(dst.is_bv_add(copy->get_child(0)->get_symbol(), &w));
    EXPECT_EQ(w, 8u);
    QNumber value;
    EXPECT_TRUE(dst.is_number(copy->get_child(0)->get_child(1)->get_symbol(), &value));
    EXPECT_EQ(value, QNumber(200));
    EXPECT_EQ(copy->get_child(0)->get_child(1), dst.make_bv_number(200, 8));

    const Term* a = src.make_constant(src.make_symbol("a", src.get_fp_type(8, 23)));
    const Term* one = src.make_fp_bits_number(QNumber(1065353216L), 8, 23);
    const Term* fsum = src.make_fp_add(src.make_fprounding_even(), a, one);
    const Term* fcopy = dst.copy_term(&src, fsum);
    EXPECT_EQ(fcopy->to_str(), fsum->to_str());
    unsigned long e = 0;
    unsigned long m = 0;
    EXPECT_TRUE(dst.is_fp_add(fcopy->get_symbol(), &e, &m));
    EXPECT_EQ(e, 8u);
    EXPECT_EQ(m, 23u);
    // Child 0 is the rounding mode and child 1 is a, which leaves the numeral as child 2.
    EXPECT_EQ(fcopy->get_child(2), dst.make_fp_bits_number(QNumber(1065353216L), 8, 23));

    const Term* arr = src.make_constant(src.make_symbol(
        "arr", src.get_array_type(src.get_integer_type(), src.get_rational_type())));
    const Term* read = src.make_array_read(arr, src.make_number(2));
    const Term* rcopy = dst.copy_term(&src, read);
    EXPECT_EQ(rcopy->to_str(), read->to_str());
    // The recogniser hands back the index and element types, which must be dst's Int and rational
    // types and not those of src.
    const DataType* index = nullptr;
    const DataType* element = nullptr;
    EXPECT_TRUE(dst.is_array_read(rcopy->get_symbol(), &index, &element));
    EXPECT_EQ(index, dst.get_integer_type());
    EXPECT_EQ(element, dst.get_rational_type());
}

} // namespace
