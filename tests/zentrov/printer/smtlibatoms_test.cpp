/*
 * Checks the text that the SMT-LIB term printers produce for single atoms, for lists of terms and
 * for traced assertions. Terms are built in a fresh TermManager, printed to a string stream
 * through written(), and compared with exact output, which relies on term ids following creation
 * order. The three printing paths treat shared subterms differently: print_atom binds only
 * repeated ones with let, print_terms defines them at top level, and apitracer_print_term does
 * either, depending on a constructor flag of the printer.
 */
#include "zentrov/printer/smtlibprinter.h"

#include "tests/zentrov/printer/printertesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using printertesting::constant;
using printertesting::pad_ids_to;
using printertesting::written;
using zent::SmtLib2TermPrinter;
using zent::Term;
using zent::TermManager;

namespace {

// a and b are Int constants and (+ a b) has id 5.
class ZentPrintAtom : public ::testing::Test {
protected:
    // The printer is built before the terms exist and needs only the address of tm. No padding is
    // done here: sum gets id 5 as the third term made in a fresh manager.
    ZentPrintAtom() : printer(&tm, nullptr, "", "", true, nullptr) {
        a = constant(tm, "a", tm.get_integer_type());
        b = constant(tm, "b", tm.get_integer_type());
        sum = tm.make_plus(a, b);
    }

    std::string atom(const Term* t) {
        return written([&](std::ostream& out) { printer.print_atom(out, t); });
    }

    // Has to stay above printer, whose initializer takes the address of tm.
    TermManager tm;
    SmtLib2TermPrinter printer;
    const Term* a;
    const Term* b;
    const Term* sum;
};

TEST_F(ZentPrintAtom, BindsOnlyRepeatedCompoundSubterms) {
    ASSERT_EQ(5u, sum->get_id());
    const Term* doubled = tm.make_times(tm.make_number(2), sum);
    const Term* product = tm.make_times(sum, sum);
    // A function with two Int arguments, so that sum can fill two positions of one parent;
    // occurrences count by position, not by distinct parent.
    const zent::Symbol* f =
        tm.make_symbol("f", tm.get_function_type({tm.get_integer_type(), tm.get_integer_type()},
                                                 tm.get_bool_type()));
    struct Case {
        const char* name;
        const Term* atom;
        std::string expected;
    };
    // In the nested case sum occurs inside product and again beside it. Its let comes first
    // because the binding of product refers to .def_5. Constants are never bound, however often
    // they repeat.
    std::vector<Case> cases = {
        {"documented example", tm.make_leq(sum, doubled),
         "(let ((.def_5 (+ a b)))\n(<= .def_5 (* 2 .def_5)))\n"},
        {"no repetition", tm.make_leq(a, b), "(<= a b)\n"},
        {"only constants repeat", tm.make_leq(a, tm.make_plus(a, a)), "(<= a (+ a a))\n"},
        {"two positions of one parent", tm.make_uninterpreted_function(f, {sum, sum}),
         "(let ((.def_5 (+ a b)))\n(f .def_5 .def_5))\n"},
        {"nested sharing, innermost first", tm.make_leq(product, tm.make_plus(product, sum)),
         "(let ((.def_5 (+ a b)))\n"
         "(let ((.def_" +
             std::to_string(product->get_id()) +
             " (* .def_5 .def_5)))\n"
             "(<= .def_" +
             std::to_string(product->get_id()) + " (+ .def_" + std::to_string(product->get_id()) +
             " .def_5))))\n"},
        {"constant", a, "a\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, atom(c.atom)) << c.name;
    }
}

TEST_F(ZentPrintAtom, SmtLib1AtomIsNotClosedAsABenchmark) {
    zent::SmtLib1TermPrinter v1(&tm, nullptr, "", "");
    const Term* doubled = tm.make_times(tm.make_number(2), sum);
    // The three closing parentheses end the product, the comparison and the let. Version 1 writes
    // its variables as ?def_5, and here no line break follows the atom.
    EXPECT_EQ("(let (?def_5 (+ a b))\n(<= ?def_5 (* 2 ?def_5)))",
              written([&](std::ostream& out) { v1.print_atom(out, tm.make_leq(sum, doubled)); }));
    EXPECT_EQ("(<= a b)",
              written([&](std::ostream& out) { v1.print_atom(out, tm.make_leq(a, b)); }));
}

TEST_F(ZentPrintAtom, WritesNeitherConversionsNorDifferences) {
    const Term* r = constant(tm, "r", tm.get_rational_type());
    const Term* congruence = tm.make_int_modular_congruence(zent::QNumber(3), a, b);
    // The sum mixes a rational and an integer operand, and a is written without a conversion
    // around it.
    EXPECT_EQ("(+ r a)\n", atom(tm.make_plus(r, a)));
    EXPECT_EQ("((_ divisible 3) a b)\n", atom(congruence));
}

// A term nested as deep as a reader accepts must not exhaust the call stack.
TEST_F(ZentPrintAtom, DeepNesting) {
    const int depth = 200000;
    const Term* t = a;
    for (int i = 0; i < depth; ++i) {
        // Each level is used once by the next, so no let appears and the output nests as deeply as
        // the term. Only the constant b repeats.
        t = tm.make_plus(b, t);
    }
    std::string expected;
    // Each level needs six characters, five for the opening text and one for the closing
    // parenthesis, so eight per level is enough room.
    expected.reserve(8 * depth);
    for (int i = 0; i < depth; ++i) {
        expected += "(+ b ";
    }
    expected += "a" + std::string(depth, ')') + "\n";
    EXPECT_EQ(expected, atom(t));
}

TEST(ZentPrintTerms, NamedListAndEmptyList) {
    TermManager tm;
    pad_ids_to(tm, 5);
    const Term* x = constant(tm, "x", tm.get_integer_type());
    const Term* y = constant(tm, "y", tm.get_integer_type());
    const Term* xy = tm.make_leq(x, y);
    ASSERT_EQ(7u, xy->get_id());
    const Term* p = constant(tm, "p", tm.get_bool_type());
    const Term* both = tm.make_and(xy, p);
    SmtLib2TermPrinter::Annotations annotations;
    annotations[xy].push_back({"named", "A1"});
    annotations[p].push_back({"named", "A2"});
    annotations[both].push_back({"named", "A3"});
    // The last argument points to the annotations by term. An entry for a term that is not printed
    // has no effect, as the first expectation shows for A2 and A3.
    SmtLib2TermPrinter printer(&tm, nullptr, "", "", true, &annotations);
    EXPECT_EQ("(set-info :source |printed by Zentrov|)\n"
              "(declare-fun x () Int)\n"
              "(declare-fun y () Int)\n"
              "(define-fun .def_7 () Bool (! (<= x y) :named A1))\n"
              "(assert true)\n",
              written([&](std::ostream& out) { printer.print_terms(out, {xy}); }));
    // Terms shared between the listed ones are defined once.
    EXPECT_EQ("(set-info :source |printed by Zentrov|)\n"
              "(declare-fun x () Int)\n"
              "(declare-fun y () Int)\n"
              "(declare-fun p () Bool)\n"
              "(define-fun .def_7 () Bool (! (<= x y) :named A1))\n"
              "(define-fun .def_8 () Bool (! p :named A2))\n"
              "(define-fun .def_9 () Bool (! (and .def_7 .def_8) :named A3))\n"
              "(assert true)\n",
              written([&](std::ostream& out) {
                  // Although p is a constant, its annotation gives it a definition of its own,
                  // .def_8, and the conjunction refers to that name instead of p.
                  printer.print_terms(out, {xy, p, both});
              }));
    // Even an empty list yields the header and the final (assert true). Listed terms are defined
    // but not asserted.
    EXPECT_EQ("(set-info :source |printed by Zentrov|)\n(assert true)\n",
              written([&](std::ostream& out) { printer.print_terms(out, {}); }));
}

TEST(ZentPrintTerms, ConstantWithoutAnnotationStandsForItself) {
    TermManager tm;
    const Term* p = constant(tm, "p", tm.get_bool_type());
    SmtLib2TermPrinter printer(&tm, nullptr, "", "", true, nullptr);
    // Without an annotation a constant gets a declaration but no define-fun, in contrast to the
    // annotated p above.
    EXPECT_EQ("(set-info :source |printed by Zentrov|)\n"
              "(declare-fun p () Bool)\n"
              "(assert true)\n",
              written([&](std::ostream& out) { printer.print_terms(out, {p}); }));
}

// (<= x y) has id 7 and (and (<= x y) p) id 9.
class ZentTraceAssertion : public ::testing::Test {
protected:
    ZentTraceAssertion() {
        pad_ids_to(tm, 5);
        x = constant(tm, "x", tm.get_integer_type());
        y = constant(tm, "y", tm.get_integer_type());
        xy = tm.make_leq(x, y);
        p = constant(tm, "p", tm.get_bool_type());
        both = tm.make_and(xy, p);
    }

    // Takes the printer by reference because one in define mode remembers, from call to call,
    // which terms it has defined.
    std::string trace(SmtLib2TermPrinter& printer, const Term* t, const std::string& annotation) {
        return written(
            [&](std::ostream& out) { printer.apitracer_print_term(out, t, annotation); });
    }

    TermManager tm;
    const Term* x;
    const Term* y;
    const Term* xy;
    const Term* p;
    const Term* both;
};

TEST_F(ZentTraceAssertion, DefineModeDefinesEachSubtermOnce) {
    ASSERT_EQ(7u, xy->get_id());
    ASSERT_EQ(9u, both->get_id());
    SmtLib2TermPrinter printer(&tm, nullptr, "", "", true, nullptr);
    EXPECT_EQ("(define-fun .def_7 () Bool (<= x y))\n(assert .def_7)\n", trace(printer, xy, ""));
    // Only .def_9 is new here, as .def_7 was defined by the previous call. The annotation belongs
    // to this call alone: the next assertion of the same term is written without it.
    EXPECT_EQ("(define-fun .def_9 () Bool (and .def_7 p))\n(assert (! .def_9 :named a))\n",
              trace(printer, both, ":named a"));
    EXPECT_EQ("(assert .def_9)\n", trace(printer, both, ""));
    EXPECT_EQ("(assert p)\n", trace(printer, p, ""));
}

TEST_F(ZentTraceAssertion, LetModeIsSelfContained) {
    SmtLib2TermPrinter printer(&tm, nullptr, "", "", false, nullptr);
    // In let mode a compound term is bound even if it is used once, unlike in print_atom. The same
    // call twice gives the same text, so nothing is remembered.
    const std::string first = "(assert (let ((.def_7 (<= x y)))\n.def_7))\n";
    EXPECT_EQ(first, trace(printer, xy, ""));
    EXPECT_EQ(first, trace(printer, xy, ""));
    // The annotation is put around the whole let, outside the bindings.
    EXPECT_EQ("(assert (! (let ((.def_7 (<= x y)))\n"
              "(let ((.def_9 (and .def_7 p)))\n"
              ".def_9)) :named a))\n",
              trace(printer, both, ":named a"));
    EXPECT_EQ("(assert p)\n", trace(printer, p, ""));
}

TEST_F(ZentTraceAssertion, LeavesThePrinterInDocumentMode) {
    SmtLib2TermPrinter printer(&tm, nullptr, "", "", true, nullptr);
    trace(printer, both, ":named a");
    // The trace has already defined .def_7, yet the document must declare and define everything it
    // uses again, or it could not be read alone.
    EXPECT_EQ("(set-info :source |printed by Zentrov|)\n"
              "(declare-fun x () Int)\n"
              "(declare-fun y () Int)\n"
              "(define-fun .def_7 () Bool (<= x y))\n"
              "(assert .def_7)\n",
              written([&](std::ostream& out) { printer.print_formula(out, xy); }));
}

} // namespace
