// What the SMT-LIB 2 scanner and grammar report, call by call.
#include "zentrov/parser/grammarsupport.h"
#include "zentrov/parser/smtlib2parser.h"

#include "tests/support/line_ends.h"
#include "tests/zentrov/parser/parsertesting.h"

#include "zentrov/terms/scriptnames.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

using parsertesting::constant;
using parsertesting::error2;
using parsertesting::read2;
using zent::DataType;
using zent::QNumber;
using zent::SmtLib2Parser;
using zent::Term;
using zent::TermManager;

namespace {

// Brackets around each text keep the borders visible, so a text with blanks in it still counts as
// one: x and (Array Int Int) give [x][(Array Int Int)].
std::string joined(const std::vector<char*>& texts) {
    std::string s;
    for (char* t : texts) {
        s += std::string("[") + t + "]";
    }
    return s;
}

// A reader that logs the callbacks it is given, then acts as the reader.
class Recorder : public SmtLib2Parser {
public:
    // With false the reader collects no named terms; the tests here look at the callbacks instead.
    explicit Recorder(TermManager* tm) : SmtLib2Parser(tm, false) {}

    using SmtLib2Parser::define_function;
    using SmtLib2Parser::generic_command;
    using SmtLib2Parser::make_number_term;
    using SmtLib2Parser::make_term;
    using SmtLib2Parser::set_option;

    // Opens a script; each read_one reads at most one command of it.
    void open(std::istream& in) { scanner_.reset(new ScriptScanner(*this, in)); }
    // Hands on the result of parse_command: 0 when a command was read, 1 at the end of the input.
    // Errors come out as exceptions. Call it between open and close.
    int read_one() { return parse_command(); }
    // The scanner is built on the caller's stream, while the reader belongs to the fixture and
    // outlives that stream. Call this before the stream goes out of scope.
    void close() { scanner_.reset(); }

    // The entry names the overload, since the type the grammar picks for a value is what the tests
    // check. The four overloads only log, so no option reaches the base class.
    void set_option(const std::string& k, const std::string& v) override {
        log.push_back("set_option string " + k + " " + v);
    }
    void set_option(const std::string& k, int v) override {
        log.push_back("set_option int " + k + " " + std::to_string(v));
    }
    // std::to_string writes six decimals, so 2.5 is logged as 2.500000.
    void set_option(const std::string& k, double v) override {
        log.push_back("set_option double " + k + " " + std::to_string(v));
    }
    void set_option(const std::string& k, bool v) override {
        log.push_back("set_option bool " + k + (v ? " true" : " false"));
    }
    void set_info(const std::string& k, const std::string& v) override {
        log.push_back("set_info " + k + " " + v);
    }
    void check_sat() override { log.push_back("check_sat"); }
    // Leaves no log entry: an assertion shows up through the terms it builds. The pointer is
    // stored so that a test driving read_one, which returns only a status, can still look at the
    // formula.
    void assert_formula(const Term* t) override {
        last_assertion = t;
        SmtLib2Parser::assert_formula(t);
    }
    void exit() override {
        log.push_back("exit");
        SmtLib2Parser::exit();
    }
    // Only the number is logged, because the terms have already left their own entries by the time
    // this is called.
    void check_allsat(const std::vector<const Term*>& terms) override {
        log.push_back("check_allsat " + std::to_string(terms.size()));
    }
    void get_value(const std::vector<char*>& texts) override {
        log.push_back("get_value " + joined(texts));
    }
    // Does not forward, so a command the grammar has no rule of its own for is logged here instead
    // of being refused as unsupported.
    void generic_command(const std::string& name, const std::vector<char*>& texts) override {
        log.push_back("generic " + name + " " + joined(texts));
    }
    // Logging comes before forwarding here and in the callbacks below, so that the entry is there
    // even if the base class throws.
    void push_let_namespace() override {
        log.push_back("push_let");
        SmtLib2Parser::push_let_namespace();
    }
    void pop_let_namespace() override {
        log.push_back("pop_let");
        SmtLib2Parser::pop_let_namespace();
    }
    // The flag tells the two users of a namespace apart: a let binding is logged as bind a, a
    // parameter of define-fun or forall as bind v parameter.
    void define_let_binding(const std::string& name, const Term* t, bool parameter) override {
        log.push_back("bind " + name + (parameter ? " parameter" : ""));
        SmtLib2Parser::define_let_binding(name, t, parameter);
    }
    void define_function(const std::string& name, const std::vector<const Term*>& params,
                         const DataType* sort, const Term* body) override {
        log.push_back("define " + name);
        SmtLib2Parser::define_function(name, params, sort, body);
    }
    // Stands in for the base class, which refuses quantifiers. Handing back the body lets the
    // enclosing assertion be finished, so the entries behind forall can be checked too.
    const Term* make_forall_term(const std::vector<const Term*>&, const Term* body) override {
        log.push_back("forall");
        return body;
    }
    const Term* make_term(const std::string& name, const DataType* sort,
                          const std::vector<QNumber>& indices,
                          const std::vector<const Term*>& args) override {
        // One entry holds the name, each index behind an underscore, and a mark if a sort was
        // given: (_ bv5 32) becomes term bv5 _32.
        std::string entry = "term " + name;
        for (const QNumber& i : indices) {
            entry += " _" + i.to_str();
        }
        entry += sort ? " as" : "";
        log.push_back(entry);
        return SmtLib2Parser::make_term(name, sort, indices, args);
    }
    // Receives the digits without their prefix, the width in bits and the base. Plain numerals do
    // not pass through here: the 0 of (= a 0) leaves no entry.
    const Term* make_number_term(const std::string& text, std::size_t width,
                                 unsigned base) override {
        log.push_back("number " + text + " " + std::to_string(width) + " " + std::to_string(base));
        return SmtLib2Parser::make_number_term(text, width, base);
    }
    void annotate_term(const Term* t, const AttributeList& attributes) override {
        for (const Attribute& a : attributes) {
            log.push_back("attribute " + a.first + " " + a.second);
        }
        SmtLib2Parser::annotate_term(t, attributes);
    }

    // Entries pile up in call order. log_of clears them before each script; tests that use open
    // start from the empty log of a new fixture.
    std::vector<std::string> log;
    // Holds the latest assertion only, and null until there is one.
    const Term* last_assertion = nullptr;

private:
    // Set between open and close only; log_of goes through parse and leaves it null.
    std::unique_ptr<ScriptScanner> scanner_;
};

class SmtLib2Grammar : public ::testing::Test {
protected:
    // Declares p and x in the term manager up front, so scripts can use them without a declaration
    // of their own.
    SmtLib2Grammar() : reader(&tm) {
        p = constant(tm, "p", tm.get_bool_type());
        x = constant(tm, "x", tm.get_integer_type());
    }

    // The log of reading a script up to its end or its first error.
    std::vector<std::string> log_of(const std::string& script) {
        // Without this, the entries of an earlier script in the same test would stand in front of
        // the new ones.
        reader.log.clear();
        std::istringstream in(script);
        try {
            // An error ends the script but not the test: the entries made up to that point are the
            // result. The text of the error is dropped, so tests that need it read the script
            // again with error2.
            reader.parse(in);
        } catch (const zent::Exception&) {
        }
        return reader.log;
    }

    // Must stay above reader: members are built in the order of their declaration, and the reader
    // is given a pointer to this manager. It is also destroyed after the reader for the same
    // reason.
    TermManager tm;
    Recorder reader;
    const Term* p;
    const Term* x;
};

TEST_F(SmtLib2Grammar, OneCommandPerCallStopsRightBehindItsParenthesis) {
    std::istringstream in("(check-sat)(exit) (assert p)");
    reader.open(in);
    EXPECT_EQ(0, reader.read_one());
    // (check-sat) has 11 characters and (exit) has 6, hence 11 and then 17. The stream stands
    // there while the scanner is still open, so nothing behind the parenthesis has been taken from
    // it.
    EXPECT_EQ(11, in.tellg());
    EXPECT_EQ(std::vector<std::string>{"check_sat"}, reader.log);
    EXPECT_EQ(0, reader.read_one());
    EXPECT_EQ(17, in.tellg());
    reader.close();
    EXPECT_EQ((std::vector<std::string>{"check_sat", "exit"}), reader.log);
}

// Only the end of the input, blanks and comments aside, gives 1 without a callback; any other
// token that opens no command is a syntax error, and the commands after it are not read.
TEST_F(SmtLib2Grammar, TokenOutsideACommandIsASyntaxError) {
    std::istringstream in("  (check-sat) ; end\n\r\n");
    reader.open(in);
    EXPECT_EQ(0, reader.read_one());
    // Blanks, a comment and line ends are all that is left, which is the end of the input and no
    // error.
    EXPECT_EQ(1, reader.read_one());
    reader.close();
    EXPECT_EQ(std::vector<std::string>{"check_sat"}, reader.log);

    // The second column is the token's name in the error text. A reserved word such as assert goes
    // by its own name, while a quoted symbol is a SYMBOL like a plain one.
    const struct {
        const char* script;
        const char* token;
    } cases[] = {
        {"sym (check-sat)", "SYMBOL"}, {"12", "NUMERAL"},       {")", "')'"},
        {"1.5", "RATCONSTANT"},        {"#x0f", "HEXCONSTANT"}, {"#b01", "BINCONSTANT"},
        {"\"s\"", "STRING"},           {":k", "KEYWORD"},       {"|q q|", "SYMBOL"},
        {"assert", "assert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string script = std::string("(check-sat)\n") + c.script + " (check-sat)";
        EXPECT_EQ(std::vector<std::string>{"check_sat"}, log_of(script));
        EXPECT_EQ(std::string("syntax error, unexpected ") + c.token + ", expecting '(' (line: 2)",
                  error2(tm, script));
    }
}

TEST_F(SmtLib2Grammar, SetOptionForms) {
    // The value alone picks the overload: true and false give bool, none gives the double 0, 42
    // gives int and 2.5 gives double. Other symbols and strings go to the string overload, where a
    // quoted symbol keeps its bars but a string loses its quotes.
    std::vector<std::string> expected = {
        "set_option bool :a true",       "set_option bool :b false",
        "set_option double :c 0.000000", "set_option string :d |q s|",
        "set_option string :e other",    "set_option int :f 42",
        "set_option double :g 2.500000", "set_option string :h a \"b\"",
        "set_option string :i ",
    };
    EXPECT_EQ(expected,
              log_of("(set-option :a true)(set-option :b false)(set-option :c none)"
                     "(set-option :d |q s|)(set-option :e other)(set-option :f 42)"
                     "(set-option :g 2.5)(set-option :h \"a \\\"b\\\"\")(set-option :i \"\")"));
}

// Two double quotes inside a string stand for one; the backslash form is kept.
TEST_F(SmtLib2Grammar, DoubledQuotesInsideAStringAreOneQuote) {
    // In the last case the doubled quotes do not close the string, so the parenthesis behind them
    // is part of the value: "a"")" is read as a").
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {R"("a""b")", R"(a"b)"}, {R"("""")", R"(")"},    {R"("""""")", R"("")"},
        {R"("x""")", R"(x")"},   {R"("""y")", R"("y)"},  {R"("")", ""},
        {R"("a\"b")", R"(a"b)"}, {"\"a\"\")\"", "a\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::vector<std::string>{std::string("set_option string :s ") + c.value},
                  log_of(std::string("(set-option :s ") + c.text + ")"));
    }
}

TEST_F(SmtLib2Grammar, VerbatimTextsOfCommands) {
    // The texts are put together again from tokens, so (_ bv 007) comes out as (_ bv 7). get-value
    // takes its items as texts and builds no term, while check-allsat builds each one, and p given
    // twice counts as two.
    std::vector<std::string> expected = {
        "generic declare-const [x][(Array Int Int)]",
        "get_value [p][(f (g x) ())][:k][(_ bv 7)][let]",
        "check_allsat 0",
        "term p",
        "term p",
        "check_allsat 2",
    };
    EXPECT_EQ(expected, log_of("(declare-const x (Array Int Int))"
                               "(get-value (p (f (g x) ()) :k (_ bv 007) let))"
                               "(check-allsat ())(check-allsat (p p))"));
    // :a/b is the keyword :a and the symbol /b.
    EXPECT_EQ(std::vector<std::string>{"set_info :a /b"}, log_of("(set-info :a/b)"));
}

// The bindings of a let are made once all its bound terms are read, so that they are parallel;
// parameters are bound as they are read.
TEST_F(SmtLib2Grammar, BindingsComeBeforeTheTermsThatUseThem) {
    // The values x and p are both read before bind a and bind x. In the body, x then means the
    // constant p, while a means the outer x. The last entry is the outer equality, which is built
    // after the namespace is closed.
    std::vector<std::string> expected = {
        "term p", "push_let", "term x", "term p",   "bind a",  "bind x",
        "term a", "term =",   "term x", "term and", "pop_let", "term ="};
    EXPECT_EQ(expected, log_of("(assert (= p (let ((a x) (x p)) (and (= a 0) x))))"));
    // A bound term that names a binder of its own let is the name outside the let.
    EXPECT_EQ("unknown symbol: a",
              error2(tm, "(declare-fun x () Int)(assert (let ((a x) (b a)) (= b 0)))"));
    // The namespace of the parameters is closed before f is defined, so f itself lands outside it.
    expected = {"push_let", "bind v parameter", "term v", "pop_let", "define f"};
    EXPECT_EQ(expected, log_of("(define-fun f ((v Int)) Int v)"));
    // For a quantifier the order is the other way round: the term is made while its variables are
    // still bound.
    expected = {"push_let", "bind v parameter", "term v", "term =",
                "term p",   "term and",         "forall", "pop_let"};
    EXPECT_EQ(expected, log_of("(assert (forall ((v Int)) (and (= v 0) p)))"));
}

TEST_F(SmtLib2Grammar, ConstantsReachTheBuilderAsWritten) {
    // An indexed constant arrives as a term named bv5 with the index 32. Hex digits count four
    // bits each, so #x0F is 8 wide; #b10101 is 5 wide. The case of the digits is kept.
    std::vector<std::string> expected = {"term bv5 _32", "number 0F 8 16", "number 10101 5 2",
                                         "term ="};
    // The widths differ: the term manager refuses the equality after the constants.
    EXPECT_EQ(expected, log_of("(assert (= (_ bv5 32) #x0F #b10101))"));
}

TEST_F(SmtLib2Grammar, AttributeValuesAsTexts) {
    // The term is built first and its attributes follow in script order. Numerals lose their
    // leading zeros (007 becomes 7), but 1.50 keeps its last digit. Strings lose their quotes,
    // quoted symbols keep their bars, and a reserved word is allowed as a value.
    std::vector<std::string> expected = {"term p",
                                         "attribute :a 1.50",
                                         "attribute :b let",
                                         "attribute :c ()",
                                         "attribute :d (_ bv 7 8)",
                                         "attribute :e (x (y s) |q|)",
                                         "attribute :named |n m|"};
    EXPECT_EQ(expected, log_of("(assert (! p :a 1.50 :b let :c () :d (_ bv 007 8) "
                               ":e (x (y \"s\") |q|) :named |n m|))"));
}

TEST_F(SmtLib2Grammar, TokensAndSymbols) {
    // Symbols that look like numbers, quoted symbols and their escapes.
    const Term* t = read2(tm, "(declare-fun -1 () Int)(declare-fun 1.5.2 () Int)"
                              "(declare-fun 12abc () Int)(declare-fun 0. () Int)"
                              "(declare-fun |a\\|b| () Int)(declare-fun |two\nlines| () Int)"
                              "(assert (= -1 1.5.2 12abc 0. |a\\|b| |two\nlines| 007))");
    // script_symbol_name turns the name in the script into the name used in the signature. A plain
    // lookup of -1 could meet the symbol of the number instead, as the check below shows.
    for (const char* name : {"-1", "1.5.2", "12abc", "0.", "a|b", "two\nlines"}) {
        EXPECT_NE(nullptr, tm.get_signature()->get_symbol(zent::script_symbol_name(name).c_str()))
            << name;
    }
    // The symbol -1 is not the numeral -1, which is named like it.
    EXPECT_NE(tm.make_number(-1)->get_symbol(),
              tm.get_signature()->get_symbol(zent::script_symbol_name("-1").c_str()));
    EXPECT_NE(nullptr, t);
    // Leading zeros do not make a symbol of a numeral: 007 is the number 7.
    EXPECT_EQ(tm.make_equal(x, tm.make_number(7)), read2(tm, "(assert (= x 007))"));
    // A quoted symbol spanning lines counts them.
    EXPECT_EQ("unknown sort: S (line: 3)", error2(tm, "(declare-fun |a\nb\n| () S)"));
    // Reserved words are case-sensitive and whole.
    EXPECT_NE(nullptr, read2(tm, "(declare-fun assertx () Bool)(assert assertx)"));
}

TEST_F(SmtLib2Grammar, CommentsEndAtLineBreakOrEndOfInput) {
    EXPECT_EQ(p, read2(tm, "(assert p) ; (assert (not p))"));
    EXPECT_EQ(p, read2(tm, "; (assert x)\n(assert p)\n;"));
    EXPECT_EQ("unknown symbol: q", error2(tm, "; c\n(assert q)"));
    EXPECT_EQ("syntax error, unexpected $end (line: 3)", error2(tm, "; one\n; two\n(assert"));
}

// A line ends with CR, LF or CRLF: a comment ends at each, and each counts as one line in the
// line of an error, outside and inside comments, strings and quoted symbols alike.
TEST_F(SmtLib2Grammar, LineEndsAreCrLfOrCrlf) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"; (assert false)\n(declare-fun y () S)", "unknown sort: S (line: 2)"},
        {"(assert p) ; (assert false)\n\n(declare-fun y () S)", "unknown sort: S (line: 3)"},
        {"(set-info :s \"a\nb\n\")\n(declare-fun y () S)", "unknown sort: S (line: 4)"},
        {"(set-info :s |a\n\nb|)(declare-fun y () S)", "unknown sort: S (line: 3)"},
        {"\n;\n;x\n\n(assert\n(and p\n", "syntax error, unexpected $end (line: 7)"},
        {"(assert p)\n; c\nstray", "syntax error, unexpected SYMBOL, expecting '(' (line: 3)"},
    };
    for (const auto& c : cases) {
        for (const test_support::LineEnds& form : test_support::line_end_forms()) {
            SCOPED_TRACE(std::string(c.script) + ", " + form.name);
            EXPECT_EQ(c.error, error2(tm, test_support::with_line_ends(c.script, form)));
        }
    }
    // Run to an LF, the comment would take the assertion with it.
    for (const char* script : {"; c\r(assert p)", "; c\r\n(assert p)", "; c\n\r(assert p)"}) {
        EXPECT_EQ(p, read2(tm, script)) << script;
    }
    // A CRLF that a refill of the scanner cuts in two is one line end.
    for (std::size_t length = 16370; length < 16390; ++length) {
        // The loop moves the line end across the 16384th character. With length 16382 the CR is
        // character 16384 and the LF is the next one. Counted as two ends, a split pair would give
        // a line above 3.
        const std::string script = ";" + std::string(length, 'c') + "\r\n\r\n(declare-fun y () S)";
        EXPECT_EQ("unknown sort: S (line: 3)", error2(tm, script)) << length;
    }
}

TEST_F(SmtLib2Grammar, UnmatchedCharactersAreSkippedSilently) {
    // A flex scanner by default echoes text that no rule matches to the standard output. Capturing
    // it shows that nothing is echoed.
    testing::internal::CaptureStdout();
    // A # without digits behind it is skipped on its own, so the parenthesis after it still closes
    // the assertion.
    const Term* t = read2(tm, "[],{}'`#:\x01\x7f\xc3\xa9 (assert [ p #) # ,");
    std::string written = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p, t);
    EXPECT_EQ("", written);
}

TEST_F(SmtLib2Grammar, DeepNestingHasNoLimit) {
    const int depth = 20000;
    std::string script = "(assert ";
    for (int i = 0; i < depth; ++i) {
        script += "(not ";
    }
    // One parenthesis for each not and one more for assert.
    script += "p" + std::string(depth, ')') + ")";
    const Term* t = read2(tm, script);
    // Walks down in a loop, so the check itself needs no deep stack. ASSERT_EQ stops before a
    // child is taken from a term that is no negation.
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(tm.get_not_symbol(), t->get_symbol());
        t = t->get_child(0);
    }
    EXPECT_EQ(p, t);
}

TEST_F(SmtLib2Grammar, ErrorInsideACommandClosesItsNamespaces) {
    std::istringstream in("(define-fun f ((x Int)) Int (g x))(assert (= x 0))");
    // The same scanner stays open over both errors, so each call goes on where the failed one
    // stopped.
    reader.open(in);
    EXPECT_EQ("unknown symbol: g", parsertesting::error_of([&] { reader.read_one(); }));
    // The rest of the failed command opens no command; then x is the
    // declared constant again, not the parameter.
    EXPECT_EQ("syntax error, unexpected ')', expecting '(' (line: 1)",
              parsertesting::error_of([&] { reader.read_one(); }));
    EXPECT_EQ(0, reader.read_one());
    reader.close();
    // Had the namespace of the failed definition stayed open, x would be its parameter here and
    // the terms would differ.
    EXPECT_EQ(tm.make_equal(x, tm.make_number(0)), reader.last_assertion);
}

// A stream that fails, without reaching its end, once its text is taken.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(const std::string& text) : text(text) {
        // The read area points into the member, not into the argument of the same name, so it
        // stays valid as long as the buffer lives. The whole text is available at once, and
        // underflow is first called when it is used up.
        setg(&this->text[0], &this->text[0], &this->text[0] + this->text.size());
    }

protected:
    // A std::istream catches what its buffer throws and sets badbit, and with the default
    // exception mask it does not throw again. The end-of-file bit stays unset.
    int_type underflow() override { throw std::runtime_error("device failure"); }

private:
    std::string text;
};

TEST_F(SmtLib2Grammar, StreamFailureEndsTheScript) {
    FailingBuffer buffer("(assert p)");
    std::istream in(&buffer);
    SmtLib2Parser plain(&tm, false);
    // What was read before the failure counts, and parse itself reports nothing. A caller who
    // needs to tell a failed read from a complete one has to ask the stream afterwards.
    EXPECT_EQ(p, plain.parse(in));
    EXPECT_TRUE(in.bad());
    EXPECT_FALSE(in.eof());
}

// The scanner's own fatal errors never end the process.
TEST(SmtLibScannerFailure, FatalErrorsAreExceptions) {
    // Both messages about memory become std::bad_alloc, whatever part of the scanner ran out.
    EXPECT_THROW(zent::scanner::fail("out of dynamic memory in yy_get_next_buffer()", nullptr),
                 std::bad_alloc);
    EXPECT_THROW(zent::scanner::fail("out of memory expanding start-condition stack", nullptr),
                 std::bad_alloc);
    // A message that is not about memory comes back as the text of the exception, unchanged.
    EXPECT_EQ("fatal flex scanner internal error--no action found", parsertesting::error_of([] {
                  zent::scanner::fail("fatal flex scanner internal error--no action found",
                                      nullptr);
              }));
}

} // namespace
