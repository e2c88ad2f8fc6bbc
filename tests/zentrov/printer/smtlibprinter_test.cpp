/*
 * Checks whole documents and terms as the SMT-LIB printers write them to a stream, comparing exact
 * text. A formula goes out as a header, then declarations, then one labelled definition per
 * compound term, and last the assertion, with children defined before the terms that use them.
 * Labels contain term ids, so tests that spell labels out first fix the ids through pad_ids_to and
 * the order in which terms are made. Several tests use one printer repeatedly, to show what it
 * keeps between calls (the numbering of user sorts) and what it must put back (the output mode).
 */
#include "zentrov/printer/smtlibprinter.h"

#include "tests/zentrov/printer/printertesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using printertesting::constant;
using printertesting::expect_cases;
using printertesting::pad_ids_to;
using printertesting::written;
using zent::SmtLib1TermPrinter;
using zent::SmtLib2TermPrinter;
using zent::Term;
using zent::TermManager;

namespace {

// x, y and z are Int constants; (<= x y) has id 7, (<= y z) id 8 and their
// conjunction id 9.
class ZentSmtLibWorkedExample : public ::testing::Test {
protected:
    // The order of these statements fixes the labels in the expected texts. After padding, the
    // next id is 4, so x, y and z take 4, 5 and 6 and the compound terms follow. A term created in
    // between would shift the later labels.
    ZentSmtLibWorkedExample() {
        pad_ids_to(tm, 4);
        x = constant(tm, "x", tm.get_integer_type());
        y = constant(tm, "y", tm.get_integer_type());
        z = constant(tm, "z", tm.get_integer_type());
        xy = tm.make_leq(x, y);
        yz = tm.make_leq(y, z);
        conj = tm.make_and(xy, yz);
    }

    TermManager tm;
    const Term* x;
    const Term* y;
    const Term* z;
    const Term* xy;
    const Term* yz;
    const Term* conj;
};

// Guards the numbering on its own, so that a change in how ids are given out shows up here and not
// merely as label differences in the long texts below.
TEST_F(ZentSmtLibWorkedExample, IdsAreThoseOfTheExample) {
    EXPECT_EQ(7u, xy->get_id());
    EXPECT_EQ(8u, yz->get_id());
    EXPECT_EQ(9u, conj->get_id());
}

TEST_F(ZentSmtLibWorkedExample, Documents) {
    // The boolean argument picks how subterms are named: true writes define-fun commands ahead of
    // the assertion, false nests let bindings inside it.
    SmtLib2TermPrinter defines(&tm, nullptr, "QF_LIA", "sat", true, nullptr);
    SmtLib2TermPrinter lets(&tm, nullptr, "QF_LIA", "sat", false, nullptr);
    SmtLib1TermPrinter v1(&tm, nullptr, "QF_LIA", "sat");
    // Both SMT-LIB 2 modes share this header; they differ from the first definition on.
    const std::string header = "(set-logic QF_LIA)\n"
                               "(set-info :status sat)\n"
                               "(set-info :source |printed by Zentrov|)\n"
                               "(declare-fun x () Int)\n"
                               "(declare-fun y () Int)\n"
                               "(declare-fun z () Int)\n";
    // Label 8 comes before label 7 because the later child is handled first; either order is
    // valid, as neither refers to the other. In let mode the closing line has four parentheses,
    // three for the lets and one for the assert. print_term uses bindings even on the printer
    // built for define mode, since a lone term has no place for commands. Its SMT-LIB 2 text ends
    // with a line break, its one-line SMT-LIB 1 text does not.
    expect_cases({
        {"define mode",
         [&] { return written([&](std::ostream& out) { defines.print_formula(out, conj); }); },
         header + "(define-fun .def_8 () Bool (<= y z))\n"
                  "(define-fun .def_7 () Bool (<= x y))\n"
                  "(define-fun .def_9 () Bool (and .def_7 .def_8))\n"
                  "(assert .def_9)\n"},
        {"let mode",
         [&] { return written([&](std::ostream& out) { lets.print_formula(out, conj); }); },
         header + "(assert (let ((.def_8 (<= y z)))\n"
                  "(let ((.def_7 (<= x y)))\n"
                  "(let ((.def_9 (and .def_7 .def_8)))\n"
                  ".def_9))))\n"},
        {"SMT-LIB 1",
         [&] { return written([&](std::ostream& out) { v1.print_formula(out, conj); }); },
         "(benchmark unnamed\n"
         ":status sat\n"
         ":logic QF_LIA\n"
         ":source { printed by Zentrov }\n"
         ":extrafuns ((x Int))\n"
         ":extrafuns ((y Int))\n"
         ":extrafuns ((z Int))\n"
         "\n"
         ":formula\n"
         "(flet ($def_8 (<= y z))\n"
         "(flet ($def_7 (<= x y))\n"
         "(flet ($def_9 (and $def_7 $def_8))\n"
         "\n"
         "$def_9\n"
         ")))\n"
         ")\n"},
        {"one-line term, SMT-LIB 2",
         [&] { return written([&](std::ostream& out) { defines.print_term(out, conj, false); }); },
         "(let ((.def_8 (<= y z))) (let ((.def_7 (<= x y))) "
         "(let ((.def_9 (and .def_7 .def_8))) .def_9)))\n"},
        {"one-line term, SMT-LIB 1",
         [&] { return written([&](std::ostream& out) { v1.print_term(out, conj, false); }); },
         "(flet ($def_8 (<= y z)) (flet ($def_7 (<= x y)) "
         "(flet ($def_9 (and $def_7 $def_8)) $def_9)))"},
        {"term with line breaks, SMT-LIB 2",
         [&] { return written([&](std::ostream& out) { lets.print_term(out, xy, true); }); },
         "(let ((.def_7 (<= x y)))\n.def_7)\n"},
    });
}

// print_term switches a define-mode printer to let bindings for the length of the call. If the
// switch were not undone, the formula printed next would come out with lets.
TEST_F(ZentSmtLibWorkedExample, PrintTermLeavesThePrinterInDocumentMode) {
    SmtLib2TermPrinter printer(&tm, nullptr, "", "", true, nullptr);
    std::ostringstream out;
    printer.print_term(out, xy, false);
    // Drops the term's text, so that the comparison sees the formula alone.
    out.str("");
    printer.print_formula(out, xy);
    EXPECT_EQ("(set-info :source |printed by Zentrov|)\n"
              "(declare-fun x () Int)\n"
              "(declare-fun y () Int)\n"
              "(define-fun .def_7 () Bool (<= x y))\n"
              "(assert .def_7)\n",
              out.str());
}

// A constant stands for itself: it gets no definition and is asserted by name. An empty logic or
// status leaves out the matching header line.
TEST(ZentSmtLibPrinter, ConstantFormulaWithoutLogicOrStatus) {
    TermManager tm;
    const Term* p = constant(tm, "p", tm.get_bool_type());
    SmtLib2TermPrinter v2(&tm, nullptr, "", "", true, nullptr);
    SmtLib1TermPrinter v1(&tm, nullptr, "", "");
    EXPECT_EQ("(set-info :source |printed by Zentrov|)\n"
              "(declare-fun p () Bool)\n"
              "(assert p)\n",
              written([&](std::ostream& out) { v2.print_formula(out, p); }));
    // The line after p is where the closing parentheses of the flet bindings go; with no bindings
    // it is empty but still written. A Bool constant is declared under :extrapreds, without a
    // sort.
    EXPECT_EQ("(benchmark unnamed\n"
              ":source { printed by Zentrov }\n"
              ":extrapreds ((p))\n"
              "\n"
              ":formula\n"
              "\n"
              "p\n"
              "\n"
              ")\n",
              written([&](std::ostream& out) { v1.print_formula(out, p); }));
}

// The mode must also be put back when printing throws midway. SMT-LIB 1 has no floating-point
// operators, so print_term on f fails after it has begun.
TEST(ZentSmtLibPrinter, FailedPrintRestoresTheMode) {
    TermManager tm;
    const Term* f = tm.make_fp_iszero(constant(tm, "f", tm.get_fp_type(8, 23)));
    const Term* p = constant(tm, "p", tm.get_bool_type());
    SmtLib1TermPrinter v1(&tm, nullptr, "", "");
    // Taken before the failure as the reference text; the same call afterwards has to reproduce it
    // exactly.
    std::string document = written([&](std::ostream& out) { v1.print_formula(out, p); });
    std::ostringstream out;
    EXPECT_THROW(v1.print_term(out, f, false), zent::TermPrinter::error);
    EXPECT_EQ(document, written([&](std::ostream& o) { v1.print_formula(o, p); }));
}

// A label must not equal a name known to the term manager, or the definition would clash with a
// declaration. Underscores are appended until the label is free.
TEST(ZentSmtLibPrinter, LabelsStepAroundDeclaredNames) {
    TermManager tm;
    pad_ids_to(tm, 5);
    const Term* x = constant(tm, "x", tm.get_integer_type());
    const Term* y = constant(tm, "y", tm.get_integer_type());
    const Term* xy = tm.make_leq(x, y);
    ASSERT_EQ(7u, xy->get_id());
    SmtLib2TermPrinter v2(&tm, nullptr, "", "", true, nullptr);
    SmtLib1TermPrinter v1(&tm, nullptr, "", "");
    std::string label;
    // Made just to register the name; the returned term is not needed. It also uses up id 8, and
    // the next such constant id 9.
    constant(tm, ".def_7", tm.get_integer_type());
    v2.get_define_label(xy, label);
    EXPECT_EQ(".def_7_", label);
    constant(tm, ".def_7_", tm.get_integer_type());
    // The same term now gets a longer label, so labels are worked out from the names known at the
    // time of the call.
    v2.get_define_label(xy, label);
    EXPECT_EQ(".def_7__", label);
    // SMT-LIB 1 labels start with $ for formulas and ? for other terms, so the names registered
    // above do not collide with them. The sum is created here and takes id 10.
    v1.get_define_label(xy, label);
    EXPECT_EQ("$def_7", label);
    v1.get_define_label(tm.make_plus(x, y), label);
    EXPECT_EQ("?def_10", label);
    // An empty label means that the term is not defined and is written by its own name.
    v2.get_define_label(x, label);
    EXPECT_EQ("", label);
}

// User sorts are declared under generated names, U and a running number. The count belongs to the
// printer and goes on from one document to the next: A and B are U0 and U1 at first, then U2 and
// U3.
TEST(ZentSmtLibPrinter, UserSortsAreNumberedAcrossDocuments) {
    TermManager tm;
    const zent::DataType* a = tm.get_simple_type("A", false);
    const zent::DataType* b = tm.get_simple_type("B", false);
    const Term* a1 = constant(tm, "a1", a);
    const Term* a2 = constant(tm, "a2", a);
    const Term* b1 = constant(tm, "b1", b);
    const Term* b2 = constant(tm, "b2", b);
    const Term* f = tm.make_and(tm.make_equal(a1, a2), tm.make_equal(b1, b2));
    SmtLib2TermPrinter v2(&tm, nullptr, "", "", true, nullptr);
    std::string first = written([&](std::ostream& out) { v2.print_formula(out, f); });
    std::string second = written([&](std::ostream& out) { v2.print_formula(out, f); });
    // The comparison stops at the first definition, because the labels from there on depend on ids
    // that this test does not fix.
    EXPECT_EQ("(set-info :source |printed by Zentrov|)\n"
              "(declare-sort U0 0)\n"
              "(declare-sort U1 0)\n"
              "(declare-fun a1 () U0)\n"
              "(declare-fun a2 () U0)\n"
              "(declare-fun b1 () U1)\n"
              "(declare-fun b2 () U1)\n",
              first.substr(0, first.find("(define-fun")));
    EXPECT_NE(std::string::npos, second.find("(declare-sort U2 0)\n(declare-sort U3 0)\n"));
    EXPECT_NE(std::string::npos, second.find("(declare-fun b2 () U3)\n"));

    // A new printer starts its own count, so the numbers begin at U0 again.
    SmtLib1TermPrinter v1(&tm, nullptr, "", "");
    std::string benchmark = written([&](std::ostream& out) { v1.print_formula(out, f); });
    EXPECT_NE(std::string::npos, benchmark.find(":extrasorts (U0)\n:extrasorts (U1)\n"
                                                ":extrafuns ((a1 U0))\n"));
}

// A constant normally has no label, but an annotation needs a term to wrap, so an annotated one is
// defined like a compound term and the assertion uses its label.
TEST(ZentSmtLibPrinter, AnnotatedConstantIsDefined) {
    TermManager tm;
    pad_ids_to(tm, 4);
    const Term* x = constant(tm, "x", tm.get_integer_type());
    ASSERT_EQ(4u, x->get_id());
    SmtLib2TermPrinter::Annotations annotations;
    // The pair is keyword and value; the printer adds the colon, giving :named n.
    annotations[x].push_back({"named", "n"});
    SmtLib2TermPrinter v2(&tm, nullptr, "", "", true, &annotations);
    EXPECT_EQ("(set-info :source |printed by Zentrov|)\n"
              "(declare-fun x () Int)\n"
              "(define-fun .def_4 () Int (! x :named n))\n"
              "(assert .def_4)\n",
              written([&](std::ostream& out) { v2.print_formula(out, x); }));
}

// Interpreted symbols such as "and" belong to the language, so asking for their declaration writes
// nothing.
TEST(ZentSmtLibPrinter, SymbolDeclarations) {
    TermManager tm;
    const zent::DataType* i = tm.get_integer_type();
    const zent::Symbol* p = tm.make_symbol("p", tm.get_function_type({i}, tm.get_bool_type()));
    const zent::Symbol* f = tm.make_symbol("f", tm.get_function_type({i, i}, i));
    const zent::Symbol* q = tm.make_symbol("q", tm.get_bool_type());
    SmtLib2TermPrinter v2(&tm, nullptr, "", "", true, nullptr);
    SmtLib1TermPrinter v1(&tm, nullptr, "", "");
    auto v2_decl = [&](const zent::Symbol* s) {
        return written([&](std::ostream& out) { v2.print_symbol_declaration(out, s); });
    };
    auto v1_decl = [&](const zent::Symbol* s) {
        return written([&](std::ostream& out) { v1.print_symbol_declaration(out, s); });
    };
    // SMT-LIB 1 splits declarations by result: a Bool result goes to :extrapreds and is not
    // written, which leaves the blank after the argument sort in "p Int ". Other results go to
    // :extrafuns with the result sort last, so f shows three Ints for two arguments.
    expect_cases({
        {"predicate, SMT-LIB 2", [&] { return v2_decl(p); }, "(declare-fun p (Int) Bool)\n"},
        {"function, SMT-LIB 2", [&] { return v2_decl(f); }, "(declare-fun f (Int Int) Int)\n"},
        {"constant, SMT-LIB 2", [&] { return v2_decl(q); }, "(declare-fun q () Bool)\n"},
        {"interpreted, SMT-LIB 2", [&] { return v2_decl(tm.get_and_symbol()); }, ""},
        {"predicate, SMT-LIB 1", [&] { return v1_decl(p); }, ":extrapreds ((p Int ))\n"},
        {"function, SMT-LIB 1", [&] { return v1_decl(f); }, ":extrafuns ((f Int Int Int))\n"},
        {"constant, SMT-LIB 1", [&] { return v1_decl(q); }, ":extrapreds ((q))\n"},
    });
}

TEST(ZentSmtLibPrinter, ConversionsAndCongruencesInTermText) {
    TermManager tm;
    const Term* r = constant(tm, "r", tm.get_rational_type());
    const Term* i = constant(tm, "i", tm.get_integer_type());
    const Term* a = constant(tm, "a", tm.get_integer_type());
    const Term* b = constant(tm, "b", tm.get_integer_type());
    // A sum over mixed sorts: r is real and i is an integer. SMT-LIB 2 text needs an explicit
    // to_real around i, while the SMT-LIB 1 text leaves i as it is.
    const Term* sum = tm.make_plus(r, i);
    // Congruence modulo 3 is written as divisibility of the difference: 7 and 1 are congruent
    // because 7 - 1 = 6 is divisible by 3.
    const Term* congruence = tm.make_int_modular_congruence(zent::QNumber(3), a, b);
    SmtLib2TermPrinter v2(&tm, nullptr, "", "", true, nullptr);
    SmtLib1TermPrinter v1(&tm, nullptr, "", "");
    // The children arrive as finished texts in argument order; the printer adds the operator and
    // any conversion around them.
    auto text = [&](zent::SmtLibTermPrinter& p, const Term* t, std::vector<std::string> args) {
        return written([&](std::ostream& out) { p.print_term_and_children(out, t, args); });
    };
    expect_cases({
        {"to_real, SMT-LIB 2",
         [&] {
             return text(v2, sum, {"r", "i"});
         },
         "(+ r (to_real i))"},
        {"no to_real, SMT-LIB 1",
         [&] {
             return text(v1, sum, {"r", "i"});
         },
         "(+ r i)"},
        {"congruence, SMT-LIB 2",
         [&] {
             return text(v2, congruence, {"a", "b"});
         },
         "((_ divisible 3) (- a b))"},
        {"congruence, SMT-LIB 1",
         [&] {
             return text(v1, congruence, {"a", "b"});
         },
         "(divisible[3] (- a b))"},
        {"constant", [&] { return text(v2, a, {}); }, "a"},
    });
}

} // namespace
