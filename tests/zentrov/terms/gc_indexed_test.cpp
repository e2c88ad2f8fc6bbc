/*
 * Collects in two rounds, first with a bit-vector sum as the only root and then with no roots, and
 * checks that symbols indexed by widths or types are found again while alive and made again
 * correctly once gone.
 */
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

using zent::Symbol;
using zent::Term;
using zent::TermManager;

namespace {

// Indexed symbols leave their caches with their last term and come back
// under their names.
TEST(ZentGcIndexed, CollectedIndexedSymbolsAreMadeAgain) {
    TermManager tm;
    const Term* x = tm.make_constant(tm.make_symbol("x8", tm.get_bv_type(8)));
    const Term* y = tm.make_constant(tm.make_symbol("y8", tm.get_bv_type(8)));
    const Term* sum = tm.make_bv_add(x, y);
    const Symbol* add8 = sum->get_symbol();
    const Term* a = tm.make_constant(tm.make_symbol("a", tm.get_fp_type(8, 23)));
    tm.make_fp_neg(a);
    const Term* arr = tm.make_constant(
        tm.make_symbol("arr", tm.get_array_type(tm.get_integer_type(), tm.get_integer_type())));
    tm.make_array_read(arr, tm.make_number(1));

    tm.gc({sum}, {}, {});
    // The symbol lives on through sum, so asking for width 8 must give the same pointer and not a
    // second symbol.
    EXPECT_EQ(tm.make_bv_add_symbol(8), add8);
    EXPECT_EQ(tm.make_bv_add(x, y), sum);
    EXPECT_EQ(tm.get_signature()->get_symbol("`fpneg_8_23`"), nullptr);
    EXPECT_EQ(tm.get_signature()->get_symbol("`read_int_int`"), nullptr);

    tm.gc({}, {}, {});
    EXPECT_EQ(tm.get_term_bank()->size(), 2u);
    EXPECT_EQ(tm.get_signature()->get_symbol("`bvadd_8`"), nullptr);
    // Only the name and the width read back are checked from here on. The address would prove
    // nothing, since add8 went with the last collection.
    const Symbol* again = tm.make_bv_add_symbol(8);
    EXPECT_STREQ(again->get_name(), "`bvadd_8`");
    unsigned long w = 0;
    EXPECT_TRUE(tm.is_bv_add(again, &w));
    EXPECT_EQ(w, 8u);
    const Symbol* neg = tm.make_fp_neg_symbol(8, 23);
    unsigned long e = 0;
    unsigned long s = 0;
    EXPECT_TRUE(tm.is_fp_neg(neg, &e, &s));
    EXPECT_EQ(e, 8u);
    const zent::DataType* i = tm.get_integer_type();
    const Symbol* read = tm.make_array_read_symbol(i, i);
    EXPECT_STREQ(read->get_name(), "`read_int_int`");
    EXPECT_TRUE(tm.is_array_read(read, nullptr, nullptr));
}

} // namespace
