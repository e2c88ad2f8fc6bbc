// Oracle: random terms printed by the SMT-LIB 2 printer and read back by the
// SMT-LIB 2 reader are the very same terms, as formulas, as single terms and
// as named and annotated lists.
#include "zentrov/parser/smtlib2parser.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/utils/configuration.h"

#include "tests/zentrov/parser/parsertesting.h"
#include "tests/zentrov/parser/termgenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using parsertesting::TermGenerator;
using zent::Configuration;
using zent::SmtLib2Parser;
using zent::SmtLib2TermPrinter;
using zent::Term;
using zent::TermManager;

namespace {

// The reader is gone when this returns, but the term stays usable through tm. Callers compare it
// by pointer with terms of the same tm, so passing another manager would make every comparison
// fail.
const Term* read_script(TermManager& tm, const std::string& text) {
    SmtLib2Parser reader(&tm, false);
    std::istringstream in(text);
    return reader.parse(in);
}

// One manager and one generator serve all 3 * 2 * 60 = 360 terms, so later terms are read into a
// manager already filled by earlier ones. The fixed seed makes a failure repeatable.
TEST(SmtLibRoundTrip, FormulasUnderEveryNumberFormatAndBothLayouts) {
    TermManager tm;
    TermGenerator gen(tm, 20240611u);
    for (int bv_format = 0; bv_format < 3; ++bv_format) {
        for (bool use_defines : {true, false}) {
            Configuration::Printer settings;
            settings.bv_number_format = bv_format;
            for (int i = 0; i < 60; ++i) {
                const Term* t = gen.make(gen.any_sort(), 4);
                SmtLib2TermPrinter printer(&tm, &settings, "", "", use_defines, nullptr);
                std::ostringstream out;
                printer.print_formula(out, t);
                const Term* back = nullptr;
                // The exception is turned into its message first, so that a refused text is
                // reported together with the printed script.
                std::string error =
                    parsertesting::error_of([&] { back = read_script(tm, out.str()); });
                ASSERT_EQ("(no error)", error) << out.str();
                // This compares pointers, not structure: reading has to arrive at the very object
                // that was printed, which relies on the manager sharing equal terms.
                ASSERT_EQ(t, back) << out.str();
            }
        }
    }
}

// print_atom writes the bare term without a surrounding script, so the test wraps it in the
// internal command before reading. Any declarations it needs are already in tm, because the
// generator made the term there.
TEST(SmtLibRoundTrip, SingleTermsReadAsInternalTerms) {
    TermManager tm;
    TermGenerator gen(tm, 7u);
    Configuration::Printer settings;
    for (int i = 0; i < 100; ++i) {
        const Term* t = gen.make(gen.any_sort(), 4);
        SmtLib2TermPrinter printer(&tm, &settings, "", "", true, nullptr);
        std::ostringstream out;
        printer.print_atom(out, t);
        std::string script = "(.internal-parse-terms (" + out.str() + "))";
        const Term* back = nullptr;
        std::string error = parsertesting::error_of([&] { back = read_script(tm, script); });
        ASSERT_EQ("(no error)", error) << script;
        ASSERT_EQ(t, back) << script;
    }
}

TEST(SmtLibRoundTrip, NamedAndAnnotatedLists) {
    TermManager tm;
    TermGenerator gen(tm, 99u);
    std::vector<const Term*> terms;
    while (terms.size() < 12) {
        const Term* t = gen.make(gen.any_sort(), 3);
        // The terms have to be distinct because the annotation maps below are keyed by term: a
        // duplicate would collect two names under one key, and the index i would no longer match
        // one name to one term. Constants, which have arity 0, are left out.
        if (t->get_arity() > 0 && std::find(terms.begin(), terms.end(), t) == terms.end()) {
            terms.push_back(t);
        }
    }

    // The settings of an environment: floating-point numerals as (fp ...).
    Configuration::Printer settings;
    SmtLib2TermPrinter::Annotations named;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        named[terms[i]].push_back({"named", "n" + std::to_string(i)});
    }
    std::ostringstream out;
    SmtLib2TermPrinter(&tm, &settings, "", "", true, &named).print_terms(out, terms);
    SmtLib2Parser reader(&tm, true);
    std::istringstream in(out.str());
    // parse_named has to return the terms in the order they were printed, as entry i is checked
    // against name n0, n1 and so on. The key "named" carries no colon here; the printer supplies
    // it.
    const std::vector<SmtLib2Parser::NamedTerm>& back = reader.parse_named(in);
    ASSERT_EQ(terms.size(), back.size()) << out.str();
    for (std::size_t i = 0; i < terms.size(); ++i) {
        EXPECT_EQ("n" + std::to_string(i), back[i].name);
        EXPECT_EQ(terms[i], back[i].term);
    }

    SmtLib2TermPrinter::Annotations annotated;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        // Each term gets two attributes, so their order within one term is tested as well. The
        // second value is a quoted symbol with a space in it, |v 0| for the first term, and must
        // come back as one value with its bars.
        annotated[terms[i]].push_back({"weight", std::to_string(i)});
        annotated[terms[i]].push_back({"k", "|v " + std::to_string(i) + "|"});
    }
    std::ostringstream out2;
    SmtLib2TermPrinter(&tm, &settings, "", "", true, &annotated).print_terms(out2, terms);
    SmtLib2Parser reader2(&tm, true);
    std::istringstream in2(out2.str());
    reader2.parse(in2);
    std::vector<const Term*> read_terms;
    reader2.get_annotated_terms(read_terms);
    std::vector<const Term*> sorted(terms);
    // get_annotated_terms is expected to list the terms by ascending id, not in the order they
    // were printed, so the expected list is sorted the same way.
    std::sort(sorted.begin(), sorted.end(),
              [](const Term* a, const Term* b) { return a->get_id() < b->get_id(); });
    ASSERT_EQ(sorted, read_terms) << out2.str();
    for (const Term* t : terms) {
        const SmtLib2Parser::AttributeList* pairs = reader2.get_annotations(t);
        ASSERT_NE(nullptr, pairs);
        ASSERT_EQ(annotated[t].size(), pairs->size());
        for (std::size_t k = 0; k < pairs->size(); ++k) {
            // The reader keeps the colon in the attribute's key: "weight" goes in and ":weight"
            // comes out, while the value is unchanged.
            EXPECT_EQ(":" + annotated[t][k].first, (*pairs)[k].first);
            EXPECT_EQ(annotated[t][k].second, (*pairs)[k].second);
        }
    }
}

// A quoted symbol is a symbol whatever its text: one that reads like a
// numeral, a fresh variable, a reserved word or another quoted symbol is a
// variable of its own, before and after the numerals of its text are made,
// and prints so that it reads back as itself.
TEST(SmtLibRoundTrip, QuotedSymbolsAreSymbolsWhateverTheirText) {
    const char* const texts[] = {"|1|",       "|2|",   "|-5|",  "|1/2|",    "|255_8|",
                                 "|0_8_23|",  "|'1|",  "|let|", "|assert|", "|\\|1|",
                                 "|\\|\\|1|", "|x y|", "|as|",  "|_|",      "|!|"};
    // With numerals_first the manager already holds 1, 2, -5, 1/2 and the 8-bit 255 when the
    // quoted symbols of the same text are declared. A lookup by text alone would then find the
    // numeral instead of a new variable.
    for (bool numerals_first : {false, true}) {
        TermManager tm;
        if (numerals_first) {
            for (long n : {1L, 2L, -5L}) {
                tm.make_number(n);
            }
            tm.make_number(zent::QNumber(1, 2));
            tm.make_bv_number(255, 8);
        }
        std::string script;
        // Builds (and true (= |1| 7) (= |2| 7) ...), so each declared symbol occurs once in the
        // asserted formula and can be found by the walk below.
        std::string formula = "(and true";
        for (const char* text : texts) {
            script += std::string("(declare-fun ") + text + " () Real)\n";
            formula += std::string(" (= ") + text + " 7)";
        }
        script += "(assert " + formula + "))\n";
        const Term* t = read_script(tm, script);
        // Every text is a variable of its own, none of them a numeral.
        std::set<const zent::Symbol*> symbols;
        std::vector<const Term*> work(1, t);
        while (!work.empty()) {
            const Term* u = work.back();
            work.pop_back();
            // Only uninterpreted leaves count, which leaves out true and the numeral 7. The set
            // drops repeated visits to a shared term.
            if (u->get_arity() == 0 && !tm.is_interpreted(u->get_symbol())) {
                symbols.insert(u->get_symbol());
            }
            for (std::size_t i = 0; i < u->get_arity(); ++i) {
                work.push_back(u->get_child(i));
            }
        }
        // If two texts fell together, or one was taken for a numeral, the set would hold fewer
        // than the 15 symbols declared.
        EXPECT_EQ(std::size(texts), symbols.size());

        Configuration::Printer settings;
        SmtLib2TermPrinter printer(&tm, &settings, "", "", false, nullptr);
        std::ostringstream out;
        printer.print_formula(out, t);
        const Term* back = nullptr;
        ASSERT_EQ("(no error)", parsertesting::error_of([&] { back = read_script(tm, out.str()); }))
            << out.str();
        EXPECT_EQ(t, back) << out.str();
    }
}

} // namespace
