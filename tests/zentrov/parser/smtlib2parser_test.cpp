/*
 * Reads whole scripts with the reader as it is and checks what comes out: the conjunction of the
 * assertions, the exact error text, the logic, the named terms and the annotations. Expected terms
 * are built by calls to the same TermManager and compared as pointers, so both sides must share
 * one manager. Most tests go through read2 and error2; those that look at a reader's state, or at
 * what it keeps from one script to the next, hold a SmtLib2Parser themselves. Where leftovers of
 * one script could disturb another, each script gets a manager of its own.
 */
#include "zentrov/parser/smtlib2parser.h"

#include "tests/zentrov/parser/parsertesting.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using parsertesting::constant;
using parsertesting::error2;
using parsertesting::read2;
using zent::SmtLib2Parser;
using zent::Term;
using zent::TermManager;

namespace {

// Declares two Bool constants and one Int constant for the scripts. GoogleTest builds a new
// fixture for each test, so symbols declared by one test are gone in the next.
class SmtLib2Script : public ::testing::Test {
protected:
    SmtLib2Script() {
        p = constant(tm, "p", tm.get_bool_type());
        q = constant(tm, "q", tm.get_bool_type());
        x = constant(tm, "x", tm.get_integer_type());
    }

    TermManager tm;
    const Term* p;
    const Term* q;
    const Term* x;
};

// Every error of a script, with its exact text.
TEST_F(SmtLib2Script, ExactMessages) {
    struct Row {
        const char* script;
        const char* message;
    };
    // Syntax, sort and command errors end with the line, while errors from building a term, such
    // as an unknown symbol or a division by zero, come without it. Numerals are checked before the
    // command is refused: (push 1) is unsupported, but (push 2147483648), one above the largest
    // 32-bit int, is out of range.
    const Row rows[] = {
        {"(push)", "syntax error, unexpected ')', expecting NUMERAL (line: 1)"},
        {"(set-option :k)",
         "syntax error, unexpected ')', expecting RATCONSTANT or NUMERAL or STRING or SYMBOL "
         "(line: 1)"},
        {"(assert\n(and p\n", "syntax error, unexpected $end (line: 3)"},
        {"(assert (and p \"open string", "syntax error, unexpected $end (line: 1)"},
        {"(assert |open\nsymbol", "syntax error, unexpected $end (line: 2)"},
        {"(check-sat-assumptions ())", "syntax error, unexpected ')' (line: 1)"},
        {"(declare-fun exit () Bool)", "syntax error, unexpected exit, expecting SYMBOL (line: 1)"},
        {"(assert p) foo ) (assert q)", "syntax error, unexpected SYMBOL, expecting '(' (line: 1)"},
        {"(assert p)\n) (assert q)", "syntax error, unexpected ')', expecting '(' (line: 2)"},
        {"(assert (> x 0))\r(< x 0))", "unsupported command: < (line: 2)"},
        {"(push 1)", "unsupported command: push (line: 1)"},
        {"\n(pop 2)", "unsupported command: pop (line: 2)"},
        {"(foo a b)", "unsupported command: foo (line: 1)"},
        {"(Assert p)", "unsupported command: Assert (line: 1)"},
        {"(|quoted cmd|)", "unsupported command: |quoted cmd| (line: 1)"},
        {"(assert (forall ((y Int)) (> y 0)))", "unsupported command: forall (line: 1)"},
        {"(assert (exists ((y Int)) (> y 0)))", "unsupported command: exists (line: 1)"},
        {"(set-logic QF_LIA)(set-logic QF_LIA)", "set-logic is invalid at this point (line: 1)"},
        {"(declare-fun y () (_ BitVec 8 8))", "Unknown indexed sort BitVec 8 8 (line: 1)"},
        {"(declare-fun y () (_ Foo 1))", "Unknown indexed sort Foo 1 (line: 1)"},
        {"(assert (! p :named a1))\n(assert (! q :named a1))", "name `a1' already used (line: 2)"},
        {"(assert (! x :named x))", "symbol `x' already defined"},
        {"(assert y)", "unknown symbol: y"},
        {"(assert (+ x))", "ERROR: + takes at least 2 arguments (1 given)"},
        {"(declare-fun y () Foo)", "unknown sort: Foo (line: 1)"},
        {"(declare-fun y () (Array Int))", "wrong number of parameters for sort Array (line: 1)"},
        {"(declare-fun y () (Int Int))", "sort Int is not parametric (line: 1)"},
        {"(push 2147483648)", "numeral out of range: 2147483648 (line: 1)"},
        {"(declare-sort S 99999999999)", "numeral out of range: 99999999999 (line: 1)"},
        {"(declare-sort S 65536)", "numeral out of range: 65536 (line: 1)"},
        {"(declare-fun y () (_ BitVec 4294967296))", "numeral out of range: 4294967296 (line: 1)"},
        {"(assert (= (_ bvz 8) (_ bv1 8)))", "bad value for number in base 10: z"},
        {"(assert (= x (/ x 0)))", "division by zero"},
    };
    for (const Row& row : rows) {
        // A manager for each row keeps symbols and sorts left by one script from changing the
        // message of the next. It needs the same three constants as the fixture.
        TermManager fresh;
        constant(fresh, "p", fresh.get_bool_type());
        constant(fresh, "q", fresh.get_bool_type());
        constant(fresh, "x", fresh.get_integer_type());
        EXPECT_EQ(row.message, error2(fresh, row.script)) << row.script;
    }
}

TEST_F(SmtLib2Script, EmptyScriptsAreTrue) {
    // Without an assertion the result is the start value of the conjunction.
    for (const char* script : {"", "  \n\t", "; only a comment\n", "; last line comment"}) {
        EXPECT_EQ(tm.make_true(), read2(tm, script)) << script;
    }
}

TEST_F(SmtLib2Script, AssertionsAreConjoinedFromTrue) {
    EXPECT_EQ(p, read2(tm, "(assert p)"));
    // The expected term repeats the reader's steps, from true and from the left. Another grouping
    // could give another term and so another pointer.
    EXPECT_EQ(tm.make_and(tm.make_and(tm.make_true(), p), q), read2(tm, "(assert p)(assert q)"));
    // Nothing behind exit is read.
    EXPECT_EQ(p, read2(tm, "(assert p)(exit)(assert q)"));
    // A token outside a command is no command.
    EXPECT_EQ("syntax error, unexpected SYMBOL, expecting '(' (line: 1)",
              error2(tm, "(assert p) stray 12 ) (assert q)"));
    // A lone assertion is handed back as it is, even if it is not Boolean.
    EXPECT_EQ(tm.make_number(5), read2(tm, "(assert 5)"));
}

TEST_F(SmtLib2Script, IgnoredCommandsChangeNothing) {
    // The result is still p although reset-assertions comes after the assertion: it is accepted
    // and drops nothing. check-sat-assumptions needs at least one entry here, since an empty list
    // is a syntax error.
    const char* script = "(set-option :produce-models true)(assert p)(check-sat)(get-model)"
                         "(reset-assertions)(get-info :name)(set-info :status sat)"
                         "(get-value (p (q x) :k))(get-assignment)(get-assertions)"
                         "(get-unsat-core)(get-proof)(get-interpolant ())(check-allsat ())"
                         "(check-allsat (p q))(check-sat-assumptions (p))"
                         "(get-unsat-assumptions)(set-option :seed 7)(set-option :r 1.5)"
                         "(set-option :s \"text\")(set-option :t none)";
    EXPECT_EQ(p, read2(tm, script));
}

TEST_F(SmtLib2Script, LogicIsKeptAndNeverChecked) {
    SmtLib2Parser reader(&tm, false);
    // Holds its own reader because the logic is asked for after parsing. The script sets the logic
    // behind an assertion and under a made-up name, and both are accepted.
    std::istringstream in("(assert p)(set-logic FOO)");
    reader.parse(in);
    EXPECT_EQ("FOO", reader.get_logic());
    EXPECT_EQ(0, reader.get_status());
    // A second read of the same reader keeps the logic closed.
    std::istringstream again("(set-logic QF_UF)");
    EXPECT_EQ("set-logic is invalid at this point (line: 1)",
              parsertesting::error_of([&] { reader.parse(again); }));
}

TEST_F(SmtLib2Script, InternalParseTermsReplacesTheAssertions) {
    const Term* c = constant(tm, "c", tm.get_bool_type());
    // p was asserted first and is gone; the listed terms are conjoined from true just like
    // assertions.
    EXPECT_EQ(tm.make_and(tm.make_and(tm.make_true(), q), c),
              read2(tm, "(assert p)(.internal-parse-terms (q c))"));
    EXPECT_EQ(q, read2(tm, "(.internal-parse-terms (q))"));
}

TEST_F(SmtLib2Script, DefinitionsAndDeclarations) {
    EXPECT_EQ(tm.make_true(), read2(tm, "(define-fun f () Int true)(assert f)"));
    // Declared symbols outlive the reader.
    const Term* yy = read2(tm, "(declare-fun y () Int)(assert (= y y))");
    const zent::Symbol* y = tm.get_signature()->get_symbol("y");
    ASSERT_NE(nullptr, y);
    EXPECT_EQ(tm.make_equal(tm.make_constant(y), tm.make_constant(y)), yy);
    // A defined function is replaced by its body: (h x 1) sets a to x and b to 1, so (g b a)
    // becomes g(1, x) and no h is left in the term.
    const Term* fy = read2(tm, "(declare-fun g (Int Int) Int)(define-fun h ((a Int) (b Int)) Int "
                               "(g b a))(assert (= (h x 1) 0))");
    const zent::Symbol* g = tm.get_signature()->get_symbol("g");
    ASSERT_NE(nullptr, g);
    const Term* gx = tm.make_uninterpreted_function(g, {tm.make_number(1), x});
    EXPECT_EQ(tm.make_equal(gx, tm.make_number(0)), fy);
}

TEST_F(SmtLib2Script, NamedTermsAndAnnotations) {
    // With true the reader collects named terms, which parse_named hands out.
    SmtLib2Parser reader(&tm, true);
    std::istringstream in("(assert (! (> x 0) :named a1))\n(assert (not a1))\n"
                          "(assert (! (> x 0) :named a1 :weight 3))\n(assert (! p :k (a (b c))))");
    const std::vector<SmtLib2Parser::NamedTerm>& named = reader.parse_named(in);
    // The reader turns x > 0 into the negation of x <= 0, and this is the term that carries the
    // name.
    const Term* gt = tm.make_not(tm.make_leq(x, tm.make_number(0)));
    // Using a1 again for the same term is no error and adds no second entry. For a different term
    // it would be refused as already used.
    ASSERT_EQ(1u, named.size());
    EXPECT_EQ("a1", named[0].name);
    EXPECT_EQ(gt, named[0].term);
    const SmtLib2Parser::AttributeList* pairs = reader.get_annotations(gt);
    ASSERT_NE(nullptr, pairs);
    // Unlike the names, annotations are not merged: the pairs of both assertions are kept in
    // script order, with :named twice.
    SmtLib2Parser::AttributeList expected = {{":named", "a1"}, {":named", "a1"}, {":weight", "3"}};
    EXPECT_EQ(expected, *pairs);
    ASSERT_NE(nullptr, reader.get_annotations(p));
    EXPECT_EQ((SmtLib2Parser::AttributeList{{":k", "(a (b c))"}}), *reader.get_annotations(p));
    std::vector<const Term*> annotated;
    reader.get_annotated_terms(annotated);
    ASSERT_EQ(2u, annotated.size());
    // The terms come out ordered by their id, which gives a fixed order to rely on.
    EXPECT_LT(annotated[0]->get_id(), annotated[1]->get_id());
    EXPECT_EQ(nullptr, reader.get_annotations(q));
}

// A quoted symbol is a symbol: :named |a b| names the symbol a b, which later terms use quoted,
// and |a1| is the same symbol as a1. The annotation keeps the value as it was written.
TEST_F(SmtLib2Script, QuotedNamesNameTheirSymbol) {
    // name is the symbol itself, without bars; written is the annotation's text, with the bars if
    // the script had them. In the third case the first spelling comes first in the list, so
    // front() still shows |a1|.
    const struct {
        const char* script;
        const char* name;
        const char* written;
    } cases[] = {
        {"(assert (! (> x 0) :named |a b|))(assert (and |a b| p))", "a b", "|a b|"},
        {"(assert (! (> x 0) :named |a1|))(assert (and a1 p))", "a1", "|a1|"},
        {"(assert (! (> x 0) :named |a1|))(assert (! (> x 0) :named a1))(assert (and |a1| p))",
         "a1", "|a1|"},
        {"(assert (! (> x 0) :named ||))(assert (and || p))", "", "||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Cases share names such as a1, so each gets its own manager.
        TermManager own;
        const Term* own_x = constant(own, "x", own.get_integer_type());
        constant(own, "p", own.get_bool_type());
        const Term* own_gt = own.make_not(own.make_leq(own_x, own.make_number(0)));
        SmtLib2Parser reader(&own, true);
        std::istringstream in(c.script);
        const std::vector<SmtLib2Parser::NamedTerm>& named = reader.parse_named(in);
        ASSERT_EQ(1u, named.size());
        EXPECT_EQ(c.name, named[0].name);
        EXPECT_EQ(own_gt, named[0].term);
        ASSERT_NE(nullptr, reader.get_annotations(own_gt));
        EXPECT_EQ(":named", reader.get_annotations(own_gt)->front().first);
        EXPECT_EQ(c.written, reader.get_annotations(own_gt)->front().second);
        // The name is still bound when the same reader takes a second script, and the quoted
        // spelling finds it in each case. The result holds the new assertion only, not those of
        // the first script.
        std::istringstream again("(assert (and |" + std::string(c.name) + "| p))");
        EXPECT_EQ(read2(own, "(assert (and (> x 0) p))"), reader.parse(again));
    }
    // The message shows the symbol without its bars.
    EXPECT_EQ("name `a b' already used (line: 1)",
              error2(tm, "(assert (! (> x 0) :named |a b|))(assert (! p :named |a b|))"));
    EXPECT_EQ("the value of :named is not a symbol: (a b) (line: 1)",
              error2(tm, "(assert (! (> x 0) :named (a b)))"));
}

TEST_F(SmtLib2Script, NamesAreBoundWithoutCollection) {
    SmtLib2Parser reader(&tm, false);
    std::istringstream in("(assert (! p :named n))(assert (and n q))");
    // n is usable although names are not collected: the second assertion becomes the conjunction
    // of p and q.
    EXPECT_EQ(tm.make_and(tm.make_and(tm.make_true(), p), tm.make_and(p, q)), reader.parse(in));
    std::istringstream none("");
    // The n of the earlier script does not turn up here either.
    EXPECT_TRUE(reader.parse_named(none).empty());
}

} // namespace
