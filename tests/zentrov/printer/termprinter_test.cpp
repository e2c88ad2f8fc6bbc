/*
 * Checks the parts of term printing that do not depend on a format: the order of sorts, the
 * collection of symbols and sorts, and the cache that lets a shared subterm be written once.
 * Collection walks a term and fills two ordered sets, which have to come out in a repeatable order
 * for documents to be stable. Printing then writes definitions to the stream while the returned
 * text is just a short reference to the result. SmtLib2TermPrinter serves as the concrete printer
 * for the cache tests.
 */
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/printer/termprinter.h"

#include "tests/zentrov/printer/printertesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using printertesting::constant;
using printertesting::written;
using zent::DataType;
using zent::SmtLib2TermPrinter;
using zent::Symbol;
using zent::Term;
using zent::TermManager;
using zent::TermPrinter;

namespace {

TEST(ZentTermPrinter, SortOrder) {
    TermManager tm;
    const DataType* i = tm.get_integer_type();
    const DataType* user = tm.get_simple_type("U", false);
    // The 8-bit sort has to be made before the 16-bit one. Both have the same shape, so the order
    // falls to their widths, and the width made first sorts first.
    const DataType* bv8 = tm.get_bv_type(8);
    const DataType* bv16 = tm.get_bv_type(16);
    const DataType* array = tm.get_array_type(i, i);
    const DataType* function = tm.get_function_type({i}, i);
    const DataType* array_bv = tm.get_array_type(bv8, bv8);
    // Simple sorts come before compound ones, then fewer components before more, and then the
    // first differing component decides. The function and array sorts built from i alone have
    // equally many components, so that last step separates them.
    TermPrinter::sym_ty_lt lt;
    struct Case {
        const char* name;
        const DataType* first;
        const DataType* second;
    };
    // Each pair in order; the reverse must not hold.
    std::vector<Case> cases = {
        {"simple by id", tm.get_bool_type(), i},
        {"simple before compound", user, bv8},
        {"fewer components first", bv16, array},
        {"by component: application marker before Array", function, array},
        {"by component: Int before a bit-vector", array, array_bv},
        {"by component: width made first", bv8, bv16},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(lt(c.first, c.second)) << c.name;
        EXPECT_FALSE(lt(c.second, c.first)) << c.name;
    }
    // A sort must not come before itself, as ordered containers require of their comparison.
    EXPECT_FALSE(lt(array, array));
}

// The equality contributes its own symbol and its result sort Bool, besides the constants and
// their sort U.
TEST(ZentTermPrinter, CollectsSymbolsAndSortsOfEveryTerm) {
    TermManager tm;
    const DataType* u = tm.get_simple_type("U", false);
    const Term* u1 = constant(tm, "u1", u);
    const Term* u2 = constant(tm, "u2", u);
    const Term* same = tm.make_equal(u1, u2);
    TermPrinter::SymbolSet symbols;
    TermPrinter::TypeSet types;
    TermPrinter::collect_symbols_and_types(same, symbols, types);
    EXPECT_EQ((std::vector<const Symbol*>{u1->get_symbol(), u2->get_symbol(), same->get_symbol()}),
              std::vector<const Symbol*>(symbols.begin(), symbols.end()));
    EXPECT_EQ((std::vector<const DataType*>{tm.get_bool_type(), u}),
              std::vector<const DataType*>(types.begin(), types.end()));
    // Accumulates over calls.
    const Term* x = constant(tm, "x", tm.get_integer_type());
    // Passing the same sets again adds to them: x brings one new symbol, from three to four, and
    // Int brings one new sort, from two to three.
    TermPrinter::collect_symbols_and_types(x, symbols, types);
    EXPECT_EQ(4u, symbols.size());
    EXPECT_EQ(3u, types.size());
}

// The term xy is reached three times, twice through the conjunction and once through the negation,
// yet has a single definition; its other uses are references by label.
TEST(ZentTermPrinter, SharedSubtermsArePrintedOnce) {
    TermManager tm;
    const Term* x = constant(tm, "x", tm.get_integer_type());
    const Term* y = constant(tm, "y", tm.get_integer_type());
    const Term* xy = tm.make_leq(x, y);
    const Term* twice = tm.make_and(xy, xy);
    const Term* shared = tm.make_or(twice, tm.make_not(xy));
    SmtLib2TermPrinter printer(&tm, nullptr, "", "", true, nullptr);
    // Ids are read from the terms because this test does not pad them. In the expected text the
    // negation is defined before the conjunction, as the later child of the disjunction is handled
    // first.
    const std::string q = ".def_" + std::to_string(xy->get_id());
    const std::string t = ".def_" + std::to_string(twice->get_id());
    const std::string n = ".def_" + std::to_string(shared->get_child(1)->get_id());
    const std::string s = ".def_" + std::to_string(shared->get_id());
    const std::string expected = "(set-info :source |printed by Zentrov|)\n"
                                 "(declare-fun x () Int)\n"
                                 "(declare-fun y () Int)\n"
                                 "(define-fun " +
                                 q + " () Bool (<= x y))\n" + "(define-fun " + n +
                                 " () Bool (not " + q + "))\n" + "(define-fun " + t +
                                 " () Bool (and " + q + " " + q + "))\n" + "(define-fun " + s +
                                 " () Bool (or " + t + " " + n + "))\n" + "(assert " + s + ")\n";
    EXPECT_EQ(expected, written([&](std::ostream& out) { printer.print_formula(out, shared); }));
    // The cache is per call: a second document is complete again.
    EXPECT_EQ(expected, written([&](std::ostream& out) { printer.print_formula(out, shared); }));
}

// The cache maps a term to the text that stands for it. With a cache supplied by the caller,
// definitions written in one call can be referred to in the next.
TEST(ZentTermPrinter, DoPrintTermReusesTheCallersCache) {
    TermManager tm;
    const Term* x = constant(tm, "x", tm.get_integer_type());
    const Term* y = constant(tm, "y", tm.get_integer_type());
    const Term* xy = tm.make_leq(x, y);
    const Term* both = tm.make_and(xy, tm.make_not(xy));
    SmtLib2TermPrinter printer(&tm, nullptr, "", "", true, nullptr);
    TermPrinter::TextCache cache;
    std::ostringstream out;
    EXPECT_EQ(".def_" + std::to_string(xy->get_id()), printer.do_print_term(out, xy, cache));
    // Leaves are cached too, under their plain name.
    EXPECT_EQ("x", cache[x]);
    // Empties the stream but not the cache, so what follows is the output of the second call
    // alone.
    out.str("");
    std::string text = printer.do_print_term(out, both, cache);
    EXPECT_EQ(".def_" + std::to_string(both->get_id()), text);
    // Only the two new definitions are written.
    const std::string definitions = out.str();
    EXPECT_EQ(std::string::npos, definitions.find("(<= x y)"));
    // One line break per definition: one for the negation and one for the conjunction.
    EXPECT_EQ(2, std::count(definitions.begin(), definitions.end(), '\n'));
}

} // namespace
