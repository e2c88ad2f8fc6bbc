/*
 * Tests the SMT-LIB 1 reader by giving it small benchmarks and comparing the result with terms
 * built directly through the same TermManager. Because terms are compared by pointer, both sides
 * have to come from one manager, and symbols registered there beforehand can be used in a
 * benchmark without a declaration. Most texts pass through bench, which fixes the line on which
 * the body starts and so the line numbers in the expected errors. The later tests cover exact
 * messages, the scanner's tokens, line ends and very long input.
 */
#include "zentrov/parser/smtlib1parser.h"

#include "tests/support/line_ends.h"
#include "tests/zentrov/parser/parsertesting.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using parsertesting::constant;
using parsertesting::error1;
using parsertesting::read1;
using zent::QNumber;
using zent::SmtLib1Parser;
using zent::Term;
using zent::TermManager;

namespace {

std::string bench(const std::string& body) {
    return "(benchmark b\n" + body + "\n)";
}

class SmtLib1Benchmark : public ::testing::Test {
protected:
    // Registers p, q and x in tm, so formula texts can use them undeclared and the expected terms
    // can be built from the same pointers.
    SmtLib1Benchmark() {
        p = constant(tm, "p", tm.get_bool_type());
        q = constant(tm, "q", tm.get_bool_type());
        x = constant(tm, "x", tm.get_integer_type());
    }

    const Term* formula(const std::string& text) { return read1(tm, bench(":formula " + text)); }

    TermManager tm;
    const Term* p;
    const Term* q;
    const Term* x;
};

// Without a :formula the result starts from true. The assumptions are then joined one by one in
// their order, but the formula comes first even when it is written after an assumption: p, (not
// p), q gives ((not p) and p) and q.
TEST_F(SmtLib1Benchmark, FormulaAndAssumptions) {
    EXPECT_EQ(tm.make_true(), read1(tm, bench(":logic QF_UF")));
    EXPECT_EQ(tm.make_and(tm.make_and(tm.make_true(), p), q),
              read1(tm, bench(":assumption p :assumption q")));
    EXPECT_EQ(tm.make_and(tm.make_and(tm.make_not(p), p), q),
              read1(tm, bench(":assumption p :formula (not p) :assumption q")));
}

TEST_F(SmtLib1Benchmark, StatusLogicAndAttributes) {
    const char* statuses[] = {"unknown", "unsat", "sat"};
    // The index in statuses is the expected code: unknown is 0, unsat 1 and sat 2. The :source
    // value contains an escaped closing brace, which must not end it; otherwise the rest would be
    // read as attributes.
    for (int code = 0; code < 3; ++code) {
        SmtLib1Parser reader(&tm);
        std::istringstream in(bench(std::string(":status ") + statuses[code] +
                                    " :logic QF_BV[32] :source { a \\} b } :note \"s\""));
        reader.parse(in);
        EXPECT_EQ(code, reader.get_status());
        EXPECT_EQ("QF_BV[32]", reader.get_logic());
    }
    // Each read starts afresh.
    SmtLib1Parser reader(&tm);
    // The same reader object is used twice. The second benchmark sets neither status nor logic, so
    // a value left from the first would show up as 2 or "L".
    std::istringstream first(bench(":status sat :logic L"));
    reader.parse(first);
    std::istringstream second(bench(":formula p"));
    EXPECT_EQ(p, reader.parse(second));
    EXPECT_EQ(0, reader.get_status());
    EXPECT_EQ("", reader.get_logic());
}

TEST_F(SmtLib1Benchmark, WrongFirstWordIsReportedAfterTheAttributes) {
    SmtLib1Parser reader(&tm);
    std::istringstream in("(bench b :status sat\n:formula p)");
    EXPECT_EQ("syntax error (line: 2)", parsertesting::error_of([&] { reader.parse(in); }));
    EXPECT_EQ(2, reader.get_status());
}

TEST_F(SmtLib1Benchmark, Declarations) {
    const Term* t = read1(tm, bench(":extrasorts (S T)\n:extrafuns ((c S) (d T) (g S T Int) (w "
                                    "BitVec[8]))\n:extrapreds ((r) (pr S Int))\n"
                                    ":formula (and r (pr c (g c d)) (= w bv5[8]))"));
    // read1's reader no longer exists here; the declared sorts and symbols are looked up in tm,
    // where they remain.
    const zent::DataType* s = tm.get_simple_type("S", true);
    const zent::DataType* tt = tm.get_simple_type("T", true);
    ASSERT_NE(nullptr, s);
    ASSERT_NE(nullptr, tt);
    const zent::Signature* sig = tm.get_signature();
    EXPECT_EQ(s, sig->get_symbol("c")->get_type());
    EXPECT_EQ(tm.get_function_type({s, tt}, tm.get_integer_type()),
              sig->get_symbol("g")->get_type());
    // A predicate without arguments, (r), is a plain Bool constant, while (pr S Int) has a
    // function type with Bool as its result.
    EXPECT_EQ(tm.get_bool_type(), sig->get_symbol("r")->get_type());
    EXPECT_EQ(tm.get_function_type({s, tm.get_integer_type()}, tm.get_bool_type()),
              sig->get_symbol("pr")->get_type());
    EXPECT_EQ(tm.get_bv_type(8), sig->get_symbol("w")->get_type());
    EXPECT_NE(nullptr, t);
}

TEST_F(SmtLib1Benchmark, Sorts) {
    // U appears in no :extrasorts, yet it is accepted and becomes a simple type. An Array without
    // widths maps Int to Int here, and Array[32:8] gives the index width first, then the element
    // width.
    read1(tm, bench(":extrafuns ((a1 Array) (a2 Array[32:8]) (b32 BitVec[32]) (u U) (r Real))"));
    const zent::Signature* sig = tm.get_signature();
    const zent::DataType* integer = tm.get_integer_type();
    EXPECT_EQ(tm.get_array_type(integer, integer), sig->get_symbol("a1")->get_type());
    EXPECT_EQ(tm.get_array_type(tm.get_bv_type(32), tm.get_bv_type(8)),
              sig->get_symbol("a2")->get_type());
    EXPECT_EQ(tm.get_bv_type(32), sig->get_symbol("b32")->get_type());
    EXPECT_EQ(tm.get_simple_type("U", true), sig->get_symbol("u")->get_type());
    EXPECT_EQ(tm.get_rational_type(), sig->get_symbol("r")->get_type());
    // Under the logic QF_AX a bare Array maps Index to Element instead, and these two sorts can be
    // used without being declared.
    read1(tm, bench(":logic QF_AX\n:extrafuns ((ax Array) (i Index) (e Element))"));
    EXPECT_EQ(
        tm.get_array_type(tm.get_simple_type("Index", true), tm.get_simple_type("Element", true)),
        sig->get_symbol("ax")->get_type());
}

// The expected terms show how the reader rewrites operators that have no direct counterpart: (~ x)
// becomes -1 * x, (- x x) becomes x + -1 * x, (implies p q) becomes (or (not p) q), and (IsInt x)
// becomes x = floor(x).
TEST_F(SmtLib1Benchmark, Terms) {
    const zent::Symbol* wsym = tm.make_symbol("w", tm.get_bv_type(8));
    const Term* w = tm.make_constant(wsym);
    EXPECT_EQ(tm.make_equal(w, tm.make_bv_number(5, 8)), formula("(= w bv5[8])"));
    // The width of bvbin and bvhex numerals follows from their digits: 0101 is 5 in 4 bits, and FF
    // is 255 in 8 bits. Bits 3 to 0 of w are also 4 bits wide, so the two sides fit.
    EXPECT_EQ(tm.make_equal(tm.make_bv_number(5, 4), tm.make_bv_extract(3, 0, w)),
              formula("(= bvbin0101 (extract[3:0] w))"));
    EXPECT_EQ(tm.make_equal(w, tm.make_bv_number(255, 8)), formula("(= w bvhexFF)"));
    // The index of zero_extend is the number of bits added, not the final width: 8 + 8 = 16.
    EXPECT_EQ(tm.make_equal(tm.make_bv_zero_extend(8, w), tm.make_bv_number(0, 16)),
              formula("(= (zero_extend[8] w) bv0[16])"));
    EXPECT_EQ(tm.make_equal(x, tm.make_times(tm.make_number(-1), x)), formula("(= x (~ x))"));
    EXPECT_EQ(tm.make_leq(x, tm.make_number(QNumber(3, 2))), formula("(<= x 1.5)"));
    EXPECT_EQ(tm.make_iff(p, q), formula("(iff p q)"));
    EXPECT_EQ(tm.make_or(tm.make_not(p), q), formula("(implies p q)"));
    // if_then_else on formulas becomes two clauses, (not p or q) and (p or p). The second one
    // keeps its repeated p, as no simplification takes place.
    EXPECT_EQ(tm.make_and(tm.make_or(tm.make_not(p), q), tm.make_or(p, p)),
              formula("(if_then_else p q p)"));
    EXPECT_EQ(tm.make_leq(tm.make_term_ite(p, x, tm.make_number(1)), x),
              formula("(<= (ite p x 1) x)"));
    EXPECT_EQ(tm.make_equal(x, tm.make_floor(x)), formula("(IsInt x)"));
    EXPECT_EQ(tm.make_equal(tm.make_plus(x, tm.make_times(tm.make_number(-1), x)), x),
              formula("(= (- x x) x)"));
    // let and flet bind their variables with the sigil; parentheses around a term.
    EXPECT_EQ(tm.make_and(p, tm.make_equal(x, x)), formula("(flet ($f p) (let (?v x) (and $f "
                                                           "((= ?v ?v)))))"));
    EXPECT_EQ(tm.make_equal(tm.make_bv_number(0, 1), tm.make_bv_number(1, 1)),
              formula("(= bit0 bit1)"));
}

TEST_F(SmtLib1Benchmark, ExactMessages) {
    struct Row {
        const char* body;
        const char* message;
    };
    // The messages are compared in full, including the line. Operators are named as the term
    // builder knows them, so implies is reported as => and IsInt as is_int. The value "(no error)"
    // marks a body that must be accepted, such as a let that binds ?v again inside another let of
    // ?v.
    const Row rows[] = {
        {":status maybe", "unrecognized status: maybe (line: 2)"},
        {":extrasorts (Int)", "a sort with name `Int' is already present (line: 2)"},
        {":extrasorts (S S)", "a sort with name `S' is already present (line: 2)"},
        {":extrafuns ((i Index))", "unknown sort: Index (line: 2)"},
        {":extrafuns ((i Int[3]))", "only BitVec sort can have a width (line: 2)"},
        {":extrafuns ((i BitVec[1:2]))", "only Array sort can have [w1:w2] widths (line: 2)"},
        {":extrafuns ((i BitVec[99999999999]))", "numeral out of range: 99999999999 (line: 2)"},
        {":formula p :formula p", "only one :formula section can be present (line: 2)"},
        {":formula x", "formula must be a predicate (term: x) (line: 2)"},
        {":assumption (+ x x)", "assumptions must be predicates (term: (`+_int` _ _)) (line: 2)"},
        {":formula\n(nofun x)", "unknown symbol: nofun (line: 3)"},
        {":formula (implies p)", "ERROR: => takes at least 2 arguments (1 given) (line: 2)"},
        {":formula (IsInt x x)", "ERROR: is_int takes exactly 1 arguments (2 given) (line: 2)"},
        {":formula (= x (- x))", "ERROR: - takes at least 2 arguments (1 given) (line: 2)"},
        {":formula (let (?v x) (let (?v x) p))", "(no error)"},
        {":formula (let (?p x) (let (?q ?p) (let (?q x) p)))", "(no error)"},
        {":formula +", "syntax error (line: 2)"},
        {":note ident", "syntax error (line: 2)"},
        {":formula (p)", "(no error)"},
        {":formula RNE", "unknown symbol: RNE (line: 2)"},
        // The SMT-LIB 1 "=" is the term manager's equality, which refuses Booleans.
        {":formula (= p p)", "Equality arguments can't be Boolean (line: 2)"},
    };
    // Each row gets its own manager because declarations outlive a read: a sort or symbol left by
    // one row could change the message of the next. Only p and x are registered, so the rows
    // cannot use q.
    for (const Row& row : rows) {
        TermManager fresh;
        constant(fresh, "p", fresh.get_bool_type());
        constant(fresh, "x", fresh.get_integer_type());
        EXPECT_EQ(row.message, error1(fresh, bench(row.body))) << row.body;
    }
    // A benchmark needs at least one attribute, nothing may follow its closing parenthesis, and
    // input that ends inside a term is a syntax error as well.
    EXPECT_EQ("syntax error (line: 1)", error1(tm, "(benchmark b)"));
    EXPECT_EQ("syntax error (line: 2)", error1(tm, "(benchmark b :formula p)\n(x)"));
    EXPECT_EQ("syntax error (line: 1)", error1(tm, "(benchmark b :formula (and p"));
}

TEST_F(SmtLib1Benchmark, TokensOfTheScanner) {
    // Identifiers may hold apostrophes, dots and dashes; a+b and <= are symbols.
    read1(tm, bench(":extrafuns ((x' Int) (a-b.c Int))"));
    EXPECT_NE(nullptr, tm.get_signature()->get_symbol("x'"));
    EXPECT_NE(nullptr, tm.get_signature()->get_symbol("a-b.c"));
    EXPECT_EQ(tm.make_leq(x, x), formula("(<= x x) ; trailing comment"));
    // The message names a+b as a whole, which shows that it was scanned as one symbol and not as
    // a, + and b.
    EXPECT_EQ("unknown symbol: a+b (line: 2)", error1(tm, bench(":formula (a+b x)")));
    testing::internal::CaptureStdout();
    // These characters begin no token and are skipped, leaving p as the formula. Capturing stdout
    // makes sure that the scanner doesn't echo them.
    EXPECT_EQ(p, read1(tm, bench(":formula #%&,@\\^`| p")));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

// A line ends with CR, LF or CRLF: a comment ends at each, and each counts as one line in the
// line of an error, inside strings and user values too.
TEST_F(SmtLib1Benchmark, LineEndsAreCrLfOrCrlf) {
    const std::string benchmark = "(benchmark b ; the name\n:note \"two\nlines\"\n; (\n\n"
                                  ":source { a\nb }\n:formula\n(nofun x)\n)";
    for (const test_support::LineEnds& form : test_support::line_end_forms()) {
        SCOPED_TRACE(form.name);
        EXPECT_EQ("unknown symbol: nofun (line: 9)",
                  error1(tm, test_support::with_line_ends(benchmark, form)));
    }
    // Run to an LF, the comment would take the formula with it.
    EXPECT_EQ(p, read1(tm, "(benchmark b ; c\r:formula p)"));
}

// Identifiers and numerals far longer than a refill of the scanner are read whole.
TEST_F(SmtLib1Benchmark, LongTokensAreReadWhole) {
    // The two names agree in their first 200000 characters and differ only in the final m. If
    // tokens were cut short, both would become the same symbol.
    const std::string name(200000, 'n');
    const std::string digits(200000, '7');
    const Term* t = read1(tm, bench(":extrafuns ((" + name + " Int) (" + name + "m Int))\n" +
                                    ":formula (= " + name + "m " + digits + ")"));
    const zent::Symbol* n = tm.get_signature()->get_symbol(name.c_str());
    const zent::Symbol* m = tm.get_signature()->get_symbol((name + "m").c_str());
    ASSERT_NE(nullptr, n);
    ASSERT_NE(nullptr, m);
    QNumber value;
    // The numeral has 200000 digits, so it is compared as an exact QNumber; no machine integer
    // could hold it.
    ASSERT_TRUE(tm.is_number(t->get_child(1)->get_symbol(), &value));
    EXPECT_EQ(QNumber::from_str(digits), value);
    EXPECT_EQ(m, t->get_child(0)->get_symbol());
}

} // namespace
