// The abstraction-problem reader: a table of texts with the trees they give (node kinds, lines,
// list orders, the printed formula), a table of errors with their exact reports, the line
// counter across parses, and problems written by the package's ".aprob" output read back.

#include "addons/src/addons/qe/parser/parser_aprob.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/word_number.h"
#include "tests/addons/qe/qe_env.h"
#include "tests/support/line_ends.h"

#include <map>
#include <string>
#include <unistd.h>

namespace {

// Fixture that turns parse results into strings the tables below can compare. `parsed` is for
// texts that must be accepted and `parse` for texts that may fail; both use the string reader in
// the environment inherited from QeEnv. `tree` then renders the lists and formulas, so one string
// pins both node kinds and nesting.
class ParserAprobTest : public QeEnv {
public:
    // The node kinds of the trees, with leaves as text: "ATOM" and "NUMBER" leaves print as
    // themselves, other kinds as KIND(left, right).
    std::string tree(node_ptr n) {
        // A missing child prints too, so a one-operand node shows its empty right side: "!a" gives
        // NOT(a, nil).
        if (n == nullptr) {
            return "nil";
        }
        static const std::map<int, const char*> kinds = {
            {CONS, "CONS"},     {VAR, "VAR"},       {COLON, "COLON"},
            {PRED, "PRED"},     {EQDEF, "EQDEF"},   {MIRROR, "MIRROR"},
            {BOOLEAN, "BOOL"},  {INT, "INT"},       {REAL, "REAL"},
            {DOT, "DOT"},       {ARRAY, "ARRAY"},   {TWODOTS, "TWODOTS"},
            {SCALAR, "SCALAR"}, {CASE, "CASE"},     {NOT, "NOT"},
            {AND, "AND"},       {OR, "OR"},         {IMPLIES, "IMPLIES"},
            {IFF, "IFF"},       {XOR, "XOR"},       {XNOR, "XNOR"},
            {EQUAL, "EQUAL"},   {LT, "LT"},         {SETIN, "SETIN"},
            {UNION, "UNION"},   {PLUS, "PLUS"},     {MINUS, "MINUS"},
            {TIMES, "TIMES"},   {UMINUS, "UMINUS"}, {EXISTS, "EXISTS"},
            {NEXT, "NEXT"},     {SELF, "SELF"},     {LSHIFT, "LSHIFT"},
            {CONCATENATION, "CONCAT"}, {BIT_SELECTION, "BITS"},
            {UNSIGNED_WORD, "UWORD"}, {SIGNED_WORD, "SWORD"}, {WORDARRAY, "WORDARRAY"},
            {WAREAD, "READ"},   {WAWRITE, "WRITE"}, {EXTEND, "EXTEND"},
            {CAST_BOOL, "BOOLCAST"}, {FLOOR, "FLOOR"}, {MOD, "MOD"}};
        // Leaves are handled before the general case, because what they hold is not a pair of
        // child nodes to recurse into. A word constant keeps a WordNumber in its car, printed as
        // width and value: 0ud5_2 becomes UW5_2.
        switch (node_get_type(n)) {
        case ATOM:
        case NUMBER:
        case TRUE:
        case FALSE:
        case NUMBER_REAL:
        case NUMBER_FRAC:
        case NUMBER_EXP:
            return shown(n);
        case FAILURE:
            return "FAILURE";
        case NUMBER_UNSIGNED_WORD:
            return "UW" + std::to_string(WordNumber_get_width((WordNumber_ptr)car(n))) + "_" +
                   std::to_string((unsigned long long)WordNumber_get_unsigned_value((WordNumber_ptr)car(n)));
        default:
            break;
        }
        auto kind = kinds.find(node_get_type(n));
        // A kind absent from the table prints as its number, so an unexpected node shows up in the
        // mismatch message instead of stopping the test.
        std::string name =
            kind != kinds.end() ? kind->second : std::to_string(node_get_type(n));
        // A list cell with no tail prints in brackets, and so does the last cell of a longer list:
        // two declarations read CONS(second, [first]). A cell whose own element is null keeps the
        // general form, as the empty VAR section shows with VAR(nil, nil) one level down.
        if (node_get_type(n) == CONS && car(n) != nullptr && cdr(n) == nullptr) {
            return "[" + tree(car(n)) + "]";
        }
        return name + "(" + tree(car(n)) + ", " + tree(cdr(n)) + ")";
    }

    // 0, 1, or -1 when the parse left through a library error; the errors reported go to
    // `report`.
    int parse(const std::string& text, node_ptr* problem, std::string* report) {
        // Stays -1 only if the parser leaves by an exception before the assignment in the lambda.
        // That is how the two sources of the report are told apart: the text caught by `error_of`
        // for -1, the collected error output otherwise.
        int status = -1;
        std::string error = error_of(
            [&] { status = ParserAProb_parse_from_string(env, problem, text.c_str()); });
        *report = status == -1 ? error : take_errors();
        return status;
    }
    node_ptr parsed(const std::string& text) {
        node_ptr problem = nullptr;
        std::string report;
        // A failure is recorded without ending the test, and the returned pointer is then still
        // null, so callers check it before walking the tree.
        EXPECT_EQ(0, parse(text, &problem, &report)) << text << "\n" << report;
        return problem;
    }
};

// A null `vars` or `formula` means that side of the row is not compared. Expected lists are
// written in the parser's order, newest element first.
TEST_F(ParserAprobTest, TextsAndTheirTrees) {
    struct Row {
        const char* text;
        const char* vars;
        const char* formula;
    } rows[] = {
        // The shortest problem: every list empty.
        {"ABSTRACT a;", "nil", "a"},
        // Sections and declarations, last first.
        {"VAR a : boolean; b : integer; VAR VAR c : 0..3; ABSTRACT a;",
         "CONS(VAR([COLON(c, TWODOTS(0, 3))], nil), CONS(VAR(nil, nil), "
         "[VAR(CONS(COLON(b, INT(nil, nil)), [COLON(a, BOOL(nil, nil))]), nil)]))",
         nullptr},
        {"VAR w : word[4]; s : signed word[2]; u : unsigned word[3]; r : real; ABSTRACT a;",
         "[VAR(CONS(COLON(r, REAL(nil, nil)), CONS(COLON(u, UWORD(3, nil)), "
         "CONS(COLON(s, SWORD(2, nil)), [COLON(w, UWORD(4, nil))]))), nil)]",
         nullptr},
        {"VAR e : {idle, m.busy, -1, TRUE}; m : array word[2] of word[3]; "
         "t : array -1..+1 of boolean; x.y[2].3 : boolean; ABSTRACT a;",
         "[VAR(CONS(COLON(DOT(ARRAY(DOT(x, y), 2), 3), BOOL(nil, nil)), "
         "CONS(COLON(t, ARRAY(TWODOTS(-1, 1), BOOL(nil, nil))), "
         "CONS(COLON(m, WORDARRAY(2, 3)), "
         "[COLON(e, SCALAR(CONS(TRUE, CONS(-1, CONS(DOT(m, busy), [idle]))), nil))]))), nil)]",
         nullptr},
        // Precedence: "&" over "|" over "<->" over "->", which groups to the right.
        {"ABSTRACT a | b & c -> d <-> e -> f;", nullptr,
         "IMPLIES(OR(a, AND(b, c)), IMPLIES(IFF(d, e), f))"},
        {"ABSTRACT a xor b xnor c;", nullptr, "XNOR(XOR(a, b), c)"},
        {"ABSTRACT x + 2 * y - 1 = z mod 3;", nullptr,
         "EQUAL(MINUS(PLUS(x, TIMES(2, y)), 1), MOD(z, 3))"},
        {"ABSTRACT x in {1, 2, 3} union 4..5;", nullptr,
         "SETIN(x, UNION(UNION(UNION(1, 2), 3), TWODOTS(4, 5)))"},
        {"ABSTRACT -x < - 2 & !a;", nullptr, "AND(LT(UMINUS(x, nil), UMINUS(2, nil)), NOT(a, nil))"},
        // "exists" reaches over a comparison: a wider body takes parentheses.
        {"ABSTRACT exists x, next(y) : x = y & b;", nullptr,
         "AND(EXISTS(CONS(x, [NEXT(y, nil)]), EQUAL(x, y)), b)"},
        {"ABSTRACT exists x : (x = y & b);", nullptr, "EXISTS([x], AND(EQUAL(x, y), b))"},
        {"ABSTRACT !exists x : exists y : x < y;", nullptr,
         "NOT(EXISTS([x], EXISTS([y], LT(x, y))), nil)"},
        // Case chains end in a FAILURE.
        {"ABSTRACT case a : x; b : y; esac = 1;", nullptr,
         "EQUAL(CASE(COLON(a, x), CASE(COLON(b, y), FAILURE)), 1)"},
        {"ABSTRACT case a : x; esac;", nullptr, "CASE(COLON(a, x), FAILURE)"},
        // DOT and ARRAY forms.
        {"ABSTRACT m.v[2].3 & self.q;", nullptr,
         "AND(DOT(ARRAY(DOT(m, v), 2), 3), DOT(SELF(nil, nil), q))"},
        {"ABSTRACT w[3:1] :: 0ub2_01 << 1 = 0ud5_2;", nullptr,
         "EQUAL(LSHIFT(CONCAT(BITS(w, COLON(3, 1)), UW2_1), 1), UW5_2)"},
        {"ABSTRACT READ(WRITE(m, 1, v), 1) = extend(v, 2) & bool(w1) & floor(1.5) = f'3/2;",
         nullptr,
         "AND(AND(EQUAL(READ(WRITE(m, WRITE(1, v)), 1), EXTEND(v, 2)), BOOLCAST(w1, nil)), "
         "EQUAL(FLOOR(1.5, nil), f'3/2))"},
        // Identifiers take "-", "$" and "#"; spaced, "-" is a subtraction.
        {"ABSTRACT a-b$#c = a - b;", nullptr, "EQUAL(a-b$#c, MINUS(a, b))"},
        {"ABSTRACT x = 1e3 & y = \"q r\";", nullptr, "AND(EQUAL(x, 1e3), EQUAL(y, \"q r\"))"},
        // Comments of both kinds.
        {"-- one\nABSTRACT /-- two\n lines --/ a;", nullptr, "a"},
    };
    for (const Row& row : rows) {
        node_ptr problem = parsed(row.text);
        // The failure has already been recorded by `parsed`; the remaining rows still run.
        if (problem == nullptr) {
            continue;
        }
        if (row.vars != nullptr) {
            EXPECT_EQ(row.vars, tree(aprob_get_vars(problem))) << row.text;
        }
        // The rows with a formula contain no PRED or MIRROR, so both of those lists must be null
        // and not merely empty-looking nodes.
        if (row.formula != nullptr) {
            EXPECT_EQ(row.formula, tree(aprob_get_problem(problem))) << row.text;
            EXPECT_EQ(nullptr, aprob_get_preds(problem));
            EXPECT_EQ(nullptr, aprob_get_mirrors(problem));
        }
    }
}

TEST_F(ParserAprobTest, PredicatesMirrorsAndLines) {
    node_ptr problem = parsed("# 10\nVAR a : boolean;\nPRED x < 3;\nPRED <p.q[1]> := a;\n"
                              "MIRROR a; MIRROR m.b;\nABSTRACT m\n.v & n.2;");
    ASSERT_NE(nullptr, problem);
    // Without a name, the name is the printed formula.
    EXPECT_EQ("CONS(PRED(EQDEF(ARRAY(DOT(p, q), 1), a), 0), "
              "[PRED(EQDEF(DOT(nil, x < 3), LT(x, 3)), 0)])",
              tree(aprob_get_preds(problem)));
    // The list is newest first, so the unnamed predicate, written first, is the second element. It
    // and both of its children carry its own line, 11.
    node_ptr unnamed = car(cdr(aprob_get_preds(problem)));
    EXPECT_EQ(11, node_get_lineno(unnamed));
    EXPECT_EQ(11, node_get_lineno(car(unnamed)));
    EXPECT_EQ(11, node_get_lineno(cdr(unnamed)));
    EXPECT_EQ("CONS(MIRROR(DOT(m, b), nil), [MIRROR(a, nil)])", tree(aprob_get_mirrors(problem)));
    EXPECT_EQ(13, node_get_lineno(car(aprob_get_mirrors(problem))));
    EXPECT_EQ(10, node_get_lineno(car(aprob_get_vars(problem))));
    node_ptr formula = aprob_get_problem(problem);
    EXPECT_EQ("AND(DOT(m, v), DOT(n, 2))", tree(formula));
    EXPECT_EQ(15, node_get_lineno(car(formula)));
    EXPECT_EQ(15, node_get_lineno(cdr(formula)));
    EXPECT_EQ(15, node_get_lineno(formula));
}

// CR, LF and CRLF each end a line, a one-line comment and a line directive, and start a line for
// the next directive.
TEST_F(ParserAprobTest, EveryLineEndEndsALine) {
    // Counting from the directive: VAR is on 10, the block comment covers 11 and 12 with MIRROR
    // after it on 12, and the second directive puts ABSTRACT on 20. The quoted string spans 21 and
    // 22, so the conjunction is on 22. The declaration of b sits in a one-line comment and must
    // not appear among the variables.
    const std::string text = "# 10\nVAR a : boolean; -- b : boolean;\n/-- x\ny --/ MIRROR a;\n"
                             "# 20\nABSTRACT\n\"q\n\" & a;";
    for (const test_support::LineEnds& style : test_support::line_end_forms()) {
        SCOPED_TRACE(style.name);
        node_ptr problem = parsed(test_support::with_line_ends(text, style));
        ASSERT_NE(nullptr, problem);
        EXPECT_EQ("[VAR([COLON(a, BOOL(nil, nil))], nil)]", tree(aprob_get_vars(problem)));
        EXPECT_EQ(10, node_get_lineno(car(aprob_get_vars(problem))));
        EXPECT_EQ(12, node_get_lineno(car(aprob_get_mirrors(problem))));
        EXPECT_EQ(22, node_get_lineno(aprob_get_problem(problem)));
    }
}

// Later parses go on counting from where the earlier ones stopped.
TEST_F(ParserAprobTest, TheLineCounterIsNeverReset) {
    parsed("# 100\nABSTRACT a;\n\n");
    EXPECT_EQ(102, parser_aprob_lineno);
    node_ptr problem = parsed("ABSTRACT\na = b;");
    ASSERT_NE(nullptr, problem);
    EXPECT_EQ(103, node_get_lineno(aprob_get_problem(problem)));
}

// Status 1 is a parse that returned a failure, -1 one that left through a library error. Rows with
// an expected report open with a line directive, because the counter carries over from earlier
// parses and the reported line would otherwise depend on what ran before. A null report means only
// the status and the untouched slot are checked.
TEST_F(ParserAprobTest, Errors) {
    struct Row {
        const char* text;
        int status;
        const char* report;
    } rows[] = {
        {"# 5\nABSTRACT a <<< b;", 1, "\nfile stdin: line 5: at token \"<<<\": syntax error\n"},
        {"# 7\nABSTRACT (a & b).c;", 1, "\nfile stdin: line 7: : incorrect DOT expression\n"},
        {"# 7\nABSTRACT (a & b)[1];", 1, "\nfile stdin: line 7: : incorrect ARRAY expression\n"},
        {"# 3\n#  40\nABSTRACT a;", -1,
         "\nfile stdin: line 4: Unexpected preprocessor directive:\n #  40\n\n"},
        {"# 3\n#line 40\nABSTRACT a;", -1,
         "\nfile stdin: line 4: Unexpected preprocessor directive:\n #line 40\n\n"},
        {"# 3\nABSTRACT a # b;", -1, "\nfile stdin: line 3: illegal character : \"#\""},
        {"# 3\nABSTRACT a = 99999999999;", -1,
         "\nfile stdin: line 3: illegal integer: \"99999999999\""},
        {"ABSTRACT", 1, nullptr},
    };
    // Outside batch mode a syntax error ends the parse with 1; in batch mode (below) it leaves
    // as a library error.
    set_option(OPT_BATCH, "0");
    for (const Row& row : rows) {
        // The fixture's address serves only as a recognisable non-null value and is not followed.
        // If a failed parse wrote to the slot, even a null, the comparison below would notice.
        node_ptr problem = (node_ptr)this;
        std::string report;
        EXPECT_EQ(row.status, parse(row.text, &problem, &report)) << row.text;
        // A failed parse leaves the slot alone.
        EXPECT_EQ((node_ptr)this, problem) << row.text;
        if (row.report == nullptr) {
            continue;
        }
        // The library-error reports are matched by their start and by one later phrase, since more
        // text follows the lexical error. The syntax errors outside batch mode are compared whole.
        if (row.status == -1) {
            // The lexical error, then the parse's own report.
            EXPECT_EQ(0u, report.find(row.report)) << row.text << "\n" << report;
            EXPECT_NE(std::string::npos, report.find("Parser error")) << report;
        } else {
            EXPECT_EQ(row.report, report) << row.text;
        }
    }
    // The same kind of syntax error that gave status 1 above now gives -1, with "Parser error"
    // added after the message.
    set_option(OPT_BATCH, "1");
    node_ptr problem = nullptr;
    std::string report;
    EXPECT_EQ(-1, parse("# 9\nABSTRACT a <<< b;", &problem, &report));
    EXPECT_EQ(0u, report.find("\nfile stdin: line 9: at token \"<<<\": syntax error\n")) << report;
    EXPECT_NE(std::string::npos, report.find("Parser error")) << report;
    // A line directive makes the next line that line.
    problem = parsed("# 40\nABSTRACT a & b;");
    ASSERT_NE(nullptr, problem);
    EXPECT_EQ(40, node_get_lineno(aprob_get_problem(problem)));
}

// A problem written by the package's ".aprob" output reads back as the same variables and
// formula.
TEST_F(ParserAprobTest, WrittenProblemsReadBack) {
    state_var("x", range(0, 3));
    state_var("b", boolean());
    state_var("w", word(3));
    ready();
    node_ptr formula =
        exists(find(CONS, qname("x"), nullptr), flat("(x > 1 & b) | w = 0ud3_2 | x + 1 = 3"));
    // mkstemp writes the chosen name over the X characters, so the path has to be a writable
    // array.
    char path[] = "/tmp/parser_aprob_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The stream takes over the descriptor, so closing the stream later closes both.
    FILE* file = fdopen(fd, "w+");
    ASSERT_NE(nullptr, file);
    qe_write_aprob_file(env, formula, file);
    // The file is written and read through one stream: the rewind returns to the start and is also
    // the repositioning C requires between output and input.
    std::rewind(file);
    node_ptr problem = nullptr;
    int status = -1;
    std::string error =
        error_of([&] { status = ParserAprob_parse_from_file(env, &problem, file); });
    std::fclose(file);
    // Unlinked before the status is asserted, so a failed read does not leave the file behind.
    unlink(path);
    ASSERT_EQ(0, status) << error << take_errors();
    // Collecting the declarations by name makes the check independent of how the writer orders
    // them or groups them into sections.
    std::map<std::string, std::string> declared;
    for (node_ptr sections = aprob_get_vars(problem); sections != nullptr;
         sections = cdr(sections)) {
        // Each section cell holds a VAR node whose left child is its declaration list; each
        // declaration is a COLON with the name on the left and the type on the right.
        for (node_ptr decls = car(car(sections)); decls != nullptr; decls = cdr(decls)) {
            declared[shown(car(car(decls)))] = tree(cdr(car(decls)));
        }
    }
    // The range 0..3 comes back as a list of its four values, newest first, and not as a TWODOTS
    // node.
    EXPECT_EQ((std::map<std::string, std::string>{
                  {"b", "BOOL(nil, nil)"}, {"w", "UWORD(3, nil)"},
                  {"x", "SCALAR(CONS(3, CONS(2, CONS(1, [0]))), nil)"}}),
              declared);
    node_ptr read = aprob_get_problem(problem);
    // The formulas are compared as printed text, so a difference in tree shape that does not print
    // would pass.
    EXPECT_EQ(shown(formula), shown(read));
}

} // namespace
