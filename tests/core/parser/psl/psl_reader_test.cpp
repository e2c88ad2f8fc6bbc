// The PSL reader: texts against the trees the node constructors build, the grammar's precedence
// and error paths, and the two readers of the parser package.

#include "core/parser/psl/psl_expr.h"
#include "core/parser/psl/psl_node.h"
#include "core/parser/psl/psl_parser.h"
#include "core/utils/word_number.h"
#include "tests/core/parser/parser_env.h"
#include "tests/support/line_ends.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture with builders for expected trees and two ways into the grammar. Tests compare trees as
// plain pointers, which works because the builders and the reader take their nodes from the same
// manager, where equal type and children give the same node.
class PslReaderTest : public ParserEnv {
protected:
    // Looks the node up rather than allocating a private one. A node built here is therefore the
    // very one the reader returns for the same shape, and EXPECT_EQ on two pointers compares whole
    // trees.
    node_ptr n(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    node_ptr a(const char* name) { return atom(name); }
    node_ptr num(int value) { return psl_node_make_number(nodes, value); }
    node_ptr br(node_ptr e) { return n(PSL_OP_SERE_BRACES, e); }
    // COLON packs two operands into one child where an operator needs more than two: the condition
    // and first branch of "p ? q : r", premise and consequence of a suffix implication, or count
    // and condition of next_event.
    node_ptr colon(node_ptr l, node_ptr r) { return n(COLON, l, r); }
    // Goes through the environment's own word manager, so the constant is the object the reader
    // puts into its tree and pointer comparison still holds.
    WordNumber_ptr word(const char* text) {
        auto words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
        return WordNumberMgr_parsed_string_to_word_number(words, text, nullptr);
    }

    // The tree of the text read as one word, or null when the reader refused it.
    node_ptr read(const std::string& text, int* status_out = nullptr) {
        const char* words[] = {text.c_str()};
        node_ptr tree = nullptr;
        int status = 1;
        // The handler is registered before the try block and cancelled only on the path where
        // nothing was thrown. The other handlers in these tests follow the same order.
        ErrorMgr_new_long_jmp(errors);
        try {
            status = Parser_read_psl_from_string(env, 1, words, &tree);
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            status = -1;
        }
        if (status_out != nullptr) {
            *status_out = status;
        }
        // A tree counts only with status 0, so whatever the reader may have left in the variable
        // on failure is not handed to a test.
        return status == 0 ? tree : nullptr;
    }

    // The grammar straight on a text in memory, with no ";" added.
    int parse_text(const std::string& text) {
        // No reader function runs here, so the globals the scanner and grammar work with are set
        // by hand. Both line counters restart at 1 for the reports, and clearing the parsed tree
        // keeps one from an earlier parse from passing as this one's result.
        __psl_parser_env__ = env;
        psl_yylineno = 1;
        brannoc_yylineno = 1;
        psl_parsed_tree = nullptr;
        YY_BUFFER_STATE buffer = psl_yy_scan_string(text.c_str());
        int status = psl_yyparse();
        // The buffer that psl_yy_scan_string made belongs to the caller, so it is released once
        // the parse has returned. The tree stays reachable through psl_parsed_tree.
        psl_yy_delete_buffer(buffer);
        return status;
    }
};

// Each row pins one decision of the grammar. "always p -> q" puts the implication under always,
// while "next p -> q" puts next under the implication. "p-q" is a single name, but "p - q" with
// blanks is a subtraction.
TEST_F(PslReaderTest, TextsAndTheirTrees) {
    struct Case {
        const char* text;
        node_ptr tree;
    };
    node_ptr p = a("p"), q = a("q"), r = a("r"), s = a("s");
    node_ptr i = a("i");
    // Shapes worth knowing before adding a row: a set is consed in front, so {1, 2, 3} is stored
    // as 3, 2, 1. Propositions inside a SERE get their own braces node, though the operand of
    // [=1:3] does not. A suffix implication carries a bare NOT on its right when written with "!"
    // or in the "{p}(f)" form, and null otherwise.
    const Case cases[] = {
        {"always p -> q", n(PSL_OP_ALWAYS, n(IMPLIES, p, q))},
        {"next p -> q", n(IMPLIES, n(PSL_OP_NEXT, p), q)},
        {"X p until q", n(PSL_OP_UNTIL, n(PSL_OP_X, p), q)},
        {"p until q before r", n(PSL_OP_BEFORE, n(PSL_OP_UNTIL, p, q), r)},
        {"forall i in {1, 2, 3} : p[i]",
         n(PSL_OP_REPLICATED,
           n(PSL_OP_FORALL, i,
             n(SETIN, nullptr, n(CONS, num(3), n(CONS, num(2), n(CONS, num(1)))))),
           n(ARRAY, p, i))},
        {"forall i in {1, 2} : p -> q",
         n(IMPLIES,
           n(PSL_OP_REPLICATED,
             n(PSL_OP_FORALL, i, n(SETIN, nullptr, n(CONS, num(2), n(CONS, num(1))))), p),
           q)},
        {"forany i in boolean : p",
         n(PSL_OP_REPLICATED, n(PSL_OP_FORANY, i, n(SETIN, nullptr, n(BOOLEAN))), p)},
        {"{p ; q ; r} |-> {s}",
         n(PSL_OP_SUFFIX_OVERLAP,
           colon(n(PSL_OP_SERE_CONCAT, br(p), n(PSL_OP_SERE_CONCAT, br(q), br(r))), br(s)))},
        {"{p}(always q)", n(PSL_OP_SUFFIX_OVERLAP, colon(br(p), n(PSL_OP_ALWAYS, q)), n(NOT))},
        {"{p} |=> {q} !", n(PSL_OP_SUFFIX_NEXT, colon(br(p), br(q)), n(NOT))},
        {"p || q", n(OR, p, q)},
        {"p && q", n(AND, p, q)},
        {"p ^ q", n(PSL_OP_CARET, p, q)},
        {"p-q", a("p-q")},
        {"p - q", n(MINUS, p, q)},
        {"-1 < p", n(LT, n(UMINUS, num(1)), p)},
        {"+p = q", n(EQUAL, p, q)},
        {"p == q", n(EQUAL, p, q)},
        {"p ? q : r", n(PSL_OP_ITE, colon(p, q), r)},
        {"case p : q; TRUE : r; esac",
         psl_node_make_case(
             nodes, p, q,
             psl_node_make_case(
                 nodes, n(TRUE), r,
                 psl_node_make_failure(nodes, "case conditions are not exhaustive", 1, 1)))},
        {"next_event!(p)[2](q)", n(PSL_OP_NEXT_EVENT_S, q, colon(num(2), p))},
        {"next_event(p)(q)", n(PSL_OP_NEXT_EVENT, q, colon(nullptr, p))},
        {"next_a[1:3](p)", n(PSL_OP_NEXT_A, p, colon(n(PSL_OP_RANGE, num(1), num(3)), nullptr))},
        // "inf" is scanned as an identifier.
        {"next_event_e(p)[1:inf](q)",
         n(PSL_OP_NEXT_EVENT_E, q, colon(n(PSL_OP_RANGE, num(1), a("inf")), p))},
        {"X![2](p)", n(PSL_OP_X_S, p, colon(num(2), nullptr))},
        {"[p U q]", n(U, p, q)},
        {"[p W q]", n(PSL_OP_W, p, q)},
        {"AG (p -> AX q)", n(AG, n(IMPLIES, p, n(AX, q)))},
        {"A [p U q]", n(AU, p, q)},
        {"E [p U q]", n(EU, p, q)},
        {"p abort q", n(PSL_OP_ABORT, p, q)},
        {"within!({p}, q) {r}", n(PSL_OP_WITHIN_S, n(COMMA, br(p), q), br(r))},
        {"whilenot_(p) {q}", n(PSL_OP_WHILENOT_I, p, br(q))},
        {"always {p} |-> {q}", n(PSL_OP_ALWAYS, n(PSL_OP_SUFFIX_OVERLAP, colon(br(p), br(q))))},
        {"never {p ; q}", n(PSL_OP_NEVER, n(PSL_OP_SERE_CONCAT, br(p), br(q)))},
        {"{p[*2] ; q[+] ; r[=1:3] ; [*]} |-> {s}",
         n(PSL_OP_SUFFIX_OVERLAP,
           colon(n(PSL_OP_SERE_CONCAT, n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_STAR, br(p)), num(2)),
                   n(PSL_OP_SERE_CONCAT, n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_PLUS, br(q))),
                     n(PSL_OP_SERE_CONCAT,
                       n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_EQ, r), n(PSL_OP_RANGE, num(1), num(3))),
                       n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_STAR))))),
                 br(s)))},
        {"{{p} : {q}} |-> {{r} && {s}}",
         n(PSL_OP_SUFFIX_OVERLAP, colon(n(PSL_OP_SERE_FUSION, br(p), br(q)),
                                        psl_node_make_sere_2ampersand(nodes, br(r), br(s))))},
        {"p.q[2] = s.0", n(EQUAL, n(ARRAY, n(DOT, p, q), num(2)), n(DOT, s, num(0)))},
        {"select(p, 3, 0) = q", n(EQUAL, n(PSL_OP_SELECT, p, colon(num(3), num(0))), q)},
        {"p :: q << 2 = r", n(EQUAL, n(LSHIFT, n(CONCATENATION, p, q), num(2)), r)},
        {"bool(p) & word1(q) = r", n(AND, n(CAST_BOOL, p), n(EQUAL, n(CAST_WORD1, q), r))},
        {"0ud4_5 = p", n(EQUAL, n(NUMBER_UNSIGNED_WORD, NODE_PTR(word("0ud4_5"))), p)},
        {"p IN q", n(CONTEXT, n(DOT, nullptr, q), p)},
        {"\"quoted name\" -> TRUE", n(IMPLIES, a("\"quoted name\""), n(TRUE))},
        {"1.5 < p", n(LT, n(NUMBER_REAL, NODE_PTR(UStringMgr_find_string(strings, "1.5"))), p)},
    };
    for (const Case& c : cases) {
        // Drops messages left by the previous row, so that the text printed on a failure belongs
        // to this row alone.
        take_error();
        int status = 0;
        node_ptr tree = read(c.text, &status);
        EXPECT_EQ(0, status) << c.text << "\n" << take_error();
        // Compares pointers. The printed forms serve the failure message, and a null tree needs
        // its own text because the read may have been refused.
        EXPECT_EQ(c.tree, tree) << c.text << "\n got " << (tree ? sexp(tree) : "null")
                                << "\n wanted " << sexp(c.tree);
    }
}

// Covers what surrounds a property: its optional name, the terminating ";", the joining of
// separate words, and the heads that the grammar accepts when it is called directly.
TEST_F(PslReaderTest, NamedPropertiesAndStopAfterTheSemicolon) {
    // The flattener reads property texts through the parser package's entry point.
    EXPECT_EQ(&Parser_read_psl_from_string, EntryPoints_parser().Parser_read_psl_from_string);
    // The name leaves no trace in the tree. It is handed out through the global psl_property_name,
    // so a caller has to pick it up before the next read resets it.
    EXPECT_EQ(n(PSL_OP_ALWAYS, a("p")), read("NAME prop := always p"));
    EXPECT_EQ(a("prop"), psl_property_name);
    // A second read starts without a name.
    EXPECT_EQ(a("p"), read("p"));
    EXPECT_EQ(nullptr, psl_property_name);
    // The parse ends at the first ";", whatever follows.
    EXPECT_EQ(n(PSL_OP_ALWAYS, a("p")), read("always p ; junk @@ ("));
    // "@" is reported as an invalid character when it is scanned, so an empty report shows that
    // nothing after the ";" was looked at.
    EXPECT_EQ("", take_error());
    // From words: every word, the first included; no words read ";".
    const char* words[] = {"always", nullptr, "p"};
    node_ptr tree = nullptr;
    // The null word in the middle is passed over, and the remaining words stay apart: run together
    // they would read as the single name "alwaysp".
    EXPECT_EQ(0, Parser_read_psl_from_string(env, 3, words, &tree));
    EXPECT_EQ(n(PSL_OP_ALWAYS, a("p")), tree);
    // With a count of 0 the array is not consulted. The text is then just ";", which is no
    // property, hence a syntax error rather than an empty tree.
    EXPECT_EQ(1, Parser_read_psl_from_string(env, 0, words, &tree));
    EXPECT_EQ("PSL parse error line 1: syntax error\n", take_error());
    // "grsequence" and "PSLSPEC" heads need the end of the input after ";".
    EXPECT_EQ(0, parse_text("grsequence {p ; q};"));
    // The head itself gets no node: the result is the bare concatenation, just as "PSLSPEC always
    // p;" below gives the tree of "always p".
    EXPECT_EQ(n(PSL_OP_SERE_CONCAT, br(a("p")), br(a("q"))), psl_parsed_tree);
    EXPECT_EQ(0, parse_text("PSLSPEC always p;"));
    EXPECT_EQ(n(PSL_OP_ALWAYS, a("p")), psl_parsed_tree);
}

// Errors the grammar detects itself end as status 1 with a report, without an exception. The
// reports are compared in full, including the line number.
TEST_F(PslReaderTest, SyntaxErrorsAndTheirReports) {
    struct Case {
        const char* text;
        const char* report;
    };
    const Case cases[] = {
        {"{p} |-> always q", "PSL parse error line 1: syntax error\n"},
        {"p or q", "PSL parse error line 1: syntax error\n"},
        {"~p", "PSL parse error line 1: syntax error\n"},
        {"p === q", "PSL parse error line 1: syntax error\n"},
        {"p ** q", "PSL parse error line 1: syntax error\n"},
        {"-- a comment\n/-- two\nlines --/\n p or q", "PSL parse error line 4: syntax error\n"},
        {"always", "PSL parse error line 1: syntax error\n"},
        // The scanner skips an invalid character, but the property with it is refused.
        {"always @p", "PSL parse error line 1: Invalid character: @\n"},
        {"always (p $ -> next p)", "PSL parse error line 1: Invalid character: $\n"},
    };
    for (const Case& c : cases) {
        take_error();
        int status = 0;
        EXPECT_EQ(nullptr, read(c.text, &status)) << c.text;
        EXPECT_EQ(1, status) << c.text;
        EXPECT_EQ(c.report, take_error()) << c.text;
    }
    // Without the ";" the end of the input is unexpected.
    EXPECT_EQ(1, parse_text("always p"));
    EXPECT_EQ(
        "PSL parse error line 1: Unexpected end of file (did you forget a semicolon ';' ?)\n\n",
        take_error());
    // Recovery that meets the end of the input ends the parse.
    EXPECT_EQ(1, parse_text("always (p"));
    // Only the status matters for this text. The messages are drained so that the next comparison
    // does not see them.
    take_error();
    // The error rules report and let the parse go on past the next ",".
    EXPECT_EQ(0, parse_text("forall i in {1, @, 2} : p;"));
    EXPECT_EQ(2, psl_yynerrs);
    EXPECT_EQ("PSL parse error line 1: Invalid character: @\n"
              "PSL parse error line 1: syntax error\n"
              "PSL parse error line 1: \n",
              take_error());
}

// The grammar recovers from some syntax errors to report more of them, but what it then built is
// not the property written: every reader refuses it.
TEST_F(PslReaderTest, ARecoveredPropertyIsRefused) {
    // Each text is put through three ways in: as a string, as a file and inside a model. A
    // recovered tree that slipped through any of them would stand for a different property than
    // the one written.
    for (const char* text :
         {"forall i in {1, @, 2} : p", "forall i in {0:} : p", "forall i [)] in boolean : p"}) {
        take_error();
        int status = 0;
        EXPECT_EQ(nullptr, read(text, &status)) << text;
        EXPECT_EQ(1, status) << text;
        // The message with nothing after the line number comes from an error rule. Finding it
        // shows that the text took the recovery path and was not merely refused at its first
        // error.
        EXPECT_NE(std::string::npos, take_error().find("PSL parse error line 1: \n")) << text;
        // A recognisable value in the output place, to show that a failed file read does not write
        // to it.
        node_ptr place = a("untouched");
        // The file has to bring its own ";", which the string reader supplies by itself.
        const std::string path = write_file("recovered.psl", std::string(text) + ";\n");
        EXPECT_EQ(1, Parser_read_psl_from_file(env, path.c_str(), &place)) << text;
        EXPECT_EQ(a("untouched"), place);
        take_error();
        // A valid INVARSPEC follows the property, so the null result comes from the PSL error and
        // not from a model that breaks off.
        EXPECT_EQ(nullptr, model("MODULE main\nVAR p : boolean;\nPSLSPEC " + std::string(text) +
                                 ";\nINVARSPEC p\n"))
            << text;
        take_error();
    }
}

// Operand classes are checked while the tree is being built, and a mismatch is raised through the
// error manager. That is why these rows expect -1, where the syntax errors above give 1.
TEST_F(PslReaderTest, TypeErrorsEndThroughTheErrorManager) {
    struct Case {
        const char* text;
        const char* report;
    };
    // Most mismatches end with the "wrong type" line that carries the line number. The one about
    // an operator's operands does not: its report stops after the operator list, without a line
    // end.
    const Case cases[] = {
        {"toint(w) + 1", "\nType error: expected 'Numeric or Word', got 'Boolean' instead.\n"
                         "PSL parse error line 1: wrong type.\n"},
        {"{always p} |-> {q}", "\nType error: expected 'Sequence', got 'FL Property' instead.\n"
                               "PSL parse error line 1: wrong type.\n"},
        {"(always p) = q",
         "\nType error: unexpected expression type 'FL Property', used with operator '=' or '!=' "
         "or '=='."},
        {"p[always q] = r", "\nType error: expected 'Numeric or Word', got 'FL Property' instead.\n"
                            "PSL parse error line 1: wrong type.\n"},
    };
    for (const Case& c : cases) {
        take_error();
        int status = 0;
        read(c.text, &status);
        EXPECT_EQ(-1, status) << c.text;
        EXPECT_EQ(c.report, take_error()) << c.text;
    }
    // 2147483648 does not fit.
    take_error();
    // The largest 32-bit signed int is 2147483647, so this literal is one too large. The report
    // quotes the digits as written, not a wrapped value.
    int status = 0;
    read("p = 2147483648", &status);
    EXPECT_EQ(-1, status);
    EXPECT_NE(std::string::npos, take_error().find("illegal integer: \"2147483648\""));
    // Based numbers have no conversion: an error, never the end of the program.
    ErrorMgr_new_long_jmp(errors);
    bool raised = false;
    try {
        psl_expr_make_base_number(env, "'h1f");
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_NE(std::string::npos, take_error().find("based numbers are not supported"));
}

// A signed decimal word constant of 2^(width-1) is in range only as the operand of a unary minus;
// elsewhere it would wrap to the least value of its width.
TEST_F(PslReaderTest, AnUnnegatedSignedMinimumIsRefused) {
    // A signed word of width 8 runs from -128 to 127, so 0sd8_128 has a meaning only as the
    // operand of a minus. At width 1 the range is -1 to 0, which makes 0sd1_1 the same case.
    // Hexadecimal 0sh8_80 is accepted unnegated, while a plus sign or parentheses do not excuse
    // the decimal form.
    const struct {
        const char* text;
        // True when the text must be accepted, false when it must be refused with the range error.
        bool read;
    } cases[] = {
        {"w = -0sd8_128", true},      {"w = (-0sd8_128)", true},
        {"w = 0sd8_127", true},       {"w = 0sh8_80", true},
        {"w = 0sd8_128", false},      {"w = +0sd8_128", false},
        {"!0sd8_128 = w", false},     {"w = 0sd8_128 + 0sd8_1", false},
        {"w = (0sd8_128)", false},    {"always w = 0sd1_1", false},
        {"always w = -0sd1_1", true}, {"w = extend(0sd8_1, 0sd8_128)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        take_error();
        int status = 0;
        read(c.text, &status);
        if (c.read) {
            // Accepted rows end here, since the checks below expect a raised error and its
            // message.
            EXPECT_EQ(0, status) << take_error();
            continue;
        }
        // The range error is raised through the error manager, so the status is -1 and not the 1
        // of a syntax error.
        EXPECT_EQ(-1, status);
        EXPECT_NE(std::string::npos,
                  take_error().find("PSL parse error line 1: value of a decimal Signed Word "
                                    "constant 0sd"))
            << c.text;
    }
}

// Exercises the semantic builders without the grammar, so that operand classes can be combined
// that a text may not be able to produce.
TEST_F(PslReaderTest, TheClassesOfTheBuilders) {
    // No parse is running to set this global, so it is filled in before the builders are called.
    __psl_parser_env__ = env;
    // 0 and 1 stand for Booleans; 2 does not.
    PslExpr zero = psl_expr_make_number(env, 0);
    // Has class Numeric without standing for a Boolean. This makes it the operand that a SERE has
    // to refuse, while 0 passes as a proposition.
    PslExpr two = psl_expr_make_number(env, 2);
    PslExpr sequence = psl_expr_make_sere(env, zero);
    EXPECT_EQ(SC_SEQUENCE, sequence.klass);
    take_error();
    ErrorMgr_new_long_jmp(errors);
    try {
        psl_expr_make_sere(env, two);
        ErrorMgr_cancel_long_jmp(errors);
        // Reached only if the builder returned normally. The exception skips it, so arriving here
        // means the check is gone.
        ADD_FAILURE() << "2 is no Boolean";
    } catch (const BrannocError&) {
    }
    EXPECT_EQ("\nType error: expected 'Sequence', got 'Numeric' instead.\n"
              "PSL parse error line 1: wrong type.\n",
              take_error());
    // A standalone repetition takes no check.
    PslExpr empty = psl_expr_make_empty();
    // Body and count are both the empty expression, giving a repeat node with neither. This is the
    // tree the reader builds for a bare [*].
    EXPECT_EQ(n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_STAR)),
              psl_expr_make_repeated_sere(env, 478, empty, empty).psl_node);
    PslExpr unary;
    // For this operator the operand's node is passed through unchanged and only the class differs:
    // the result takes the last argument's class, not the operand's own Numeric.
    psl_expr_make_unary_op(env, &unary, two, 470, SC_NUM_EXPR, SC_NUM_WORD_EXPR);
    EXPECT_EQ(two.psl_node, unary.psl_node);
    EXPECT_EQ(SC_NUM_WORD_EXPR, unary.klass);
    // A context of class Range names Identifier as expected.
    ErrorMgr_new_long_jmp(errors);
    try {
        // A range is no valid context. The test pins the class named as expected in the message,
        // because several classes may be acceptable there and the report mentions one.
        psl_expr_make_context(env, psl_expr_make_range(env, two, two), two);
        ErrorMgr_cancel_long_jmp(errors);
        ADD_FAILURE();
    } catch (const BrannocError&) {
    }
    EXPECT_EQ("\nType error: expected 'Identifier', got 'Range' instead.\n"
              "PSL parse error line 1: wrong type.\n",
              take_error());

    // The printer writes to a FILE, so its output goes into a temporary one and is read back for
    // comparison.
    FILE* file = std::tmpfile();
    // The first four values have names. 17 and -1 lie outside the named classes on either side and
    // must both print as Unknown.
    for (int klass : {0, 4, 9, 16, 17, -1}) {
        psl_expr_print_klass(file, klass);
        // The names contain blanks, so a bar marks where one ends and the next begins.
        std::fputc('|', file);
    }
    std::rewind(file);
    char text[200] = {0};
    // One byte less than the buffer is read. As the buffer starts out zeroed, the text stays
    // terminated even if it fills it.
    std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    EXPECT_STREQ("Numeric|Numeric or Boolean or Word|FL Property|Numeric or Range|Unknown|Unknown|",
                 text);
}

TEST_F(PslReaderTest, TheParseStackIsBounded) {
    // None of the opening parentheses can be reduced before its partner arrives, so 12000 of them
    // pile up on the parse stack and pass its limit. The outcome must be an ordinary refusal with
    // status 1.
    std::string deep(12000, '(');
    deep += "p";
    deep += std::string(12000, ')');
    int status = 0;
    EXPECT_EQ(nullptr, read(deep, &status));
    EXPECT_EQ(1, status);
    EXPECT_EQ("PSL parse error line 1: memory exhausted\n", take_error());
    // The next parse starts afresh.
    EXPECT_EQ(a("p"), read("((p))"));
}

// The file reader differs from the string reader in two ways: text after the property is an error,
// and a file that cannot be opened throws.
TEST_F(PslReaderTest, FromAFile) {
    node_ptr tree = nullptr;
    // Comments before the property and blank lines after it are allowed. Only real text behind the
    // ";" counts as left over.
    std::string path = write_file("prop.psl", "-- first line\nalways p;\n\n  \n");
    EXPECT_EQ(0, Parser_read_psl_from_file(env, path.c_str(), &tree));
    EXPECT_EQ(n(PSL_OP_ALWAYS, a("p")), tree);

    // Text behind the property fails the read and leaves the place alone.
    node_ptr place = a("untouched");
    path = write_file("junk.psl", "always p ;\n junk");
    EXPECT_EQ(1, Parser_read_psl_from_file(env, path.c_str(), &place));
    EXPECT_EQ(a("untouched"), place);
    // The report is kept in a variable because taking it empties the store, and two searches are
    // made in it.
    std::string report = take_error();
    EXPECT_NE(std::string::npos, report.find("unexpected text left after parsing done : \"junk\"."))
        << report;
    EXPECT_NE(std::string::npos, report.find("line 1")) << report;
    // "input_file" is put back.
    EXPECT_EQ(nullptr, get_input_file(opts));

    path = write_file("bad.psl", "always (p;\n");
    EXPECT_EQ(1, Parser_read_psl_from_file(env, path.c_str(), &place));
    EXPECT_EQ(a("untouched"), place);
    take_error();

    // A stream that fails to read stops the scanner through the error manager, which the
    // reader's handler turns into a failed read.
    EXPECT_EQ(1, Parser_read_psl_from_file(env, dir.c_str(), &place));
    EXPECT_EQ(a("untouched"), place);
    take_error();

    ErrorMgr_new_long_jmp(errors);
    bool raised = false;
    try {
        // Opening fails before anything is parsed, and this error reaches the caller as an
        // exception instead of status 1. Whoever calls the file reader therefore needs a handler
        // of their own.
        Parser_read_psl_from_file(env, (dir + "/missing.psl").c_str(), &place);
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_NE(std::string::npos, take_error().find("cannot open input file"));
}

// The model reader hands its stream to the PSL reader at each "PSLSPEC" and goes on after the
// property's ";", also when no blank separates the keyword from the property.
TEST_F(PslReaderTest, PropertiesInsideAModel) {
    // Three placements of the keyword: followed by a name and a property that runs over two lines,
    // directly by "{", and alone on its line. The second property is followed by VAR without a
    // blank, so the model reader must resume exactly behind the ";".
    node_ptr modules = model("MODULE main\n"
                             "VAR a : boolean;\n"
                             "PSLSPEC NAME p1 := always (a ->\n next a) IN m;\n"
                             "INVARSPEC a\n"
                             "PSLSPEC{a} |-> {!a};VAR b : boolean;\n"
                             "PSLSPEC\n"
                             "  never a;\n"
                             "VAR c : boolean;\n");
    // An assertion rather than an expectation, since the walk below would have nothing to inspect.
    ASSERT_NE(nullptr, modules) << take_error();
    std::vector<node_ptr> specs;
    std::vector<node_ptr> vars;
    std::function<void(node_ptr)> walk = [&](node_ptr node) {
        // Atoms and numbers hold a string or a value where other nodes have children, so
        // descending into them would treat that as a node pointer.
        if (node == nullptr || node_get_type(node) == ATOM || node_get_type(node) == NUMBER) {
            return;
        }
        if (node_get_type(node) == PSLSPEC) {
            specs.push_back(node);
            // A property is collected as a whole. Its inside is compared by pointer later and need
            // not be walked.
            return;
        }
        if (node_get_type(node) == VAR) {
            vars.push_back(node);
        }
        walk(car(node));
        walk(cdr(node));
    };
    walk(modules);
    ASSERT_EQ(3u, specs.size());
    const node_ptr never = n(PSL_OP_NEVER, a("a"));
    const node_ptr suffix = n(PSL_OP_SUFFIX_OVERLAP, colon(br(a("a")), br(n(NOT, a("a")))));
    const node_ptr named = n(CONTEXT, n(DOT, nullptr, a("m")),
                             n(PSL_OP_ALWAYS, n(IMPLIES, a("a"), n(PSL_OP_NEXT, a("a")))));
    // The specifications are told apart by their trees and not by position, so the test does not
    // depend on the order in which the model keeps its declarations.
    for (node_ptr spec : specs) {
        if (car(spec) == never) {
            EXPECT_EQ(nullptr, cdr(spec));
            EXPECT_EQ(7, node_get_lineno(spec));
        } else if (car(spec) == suffix) {
            EXPECT_EQ(nullptr, cdr(spec));
            EXPECT_EQ(6, node_get_lineno(spec));
        } else {
            // "IN m" wraps the whole property in a CONTEXT node, and the name travels as the right
            // child of the PSLSPEC node.
            EXPECT_EQ(named, car(spec)) << sexp(car(spec));
            EXPECT_EQ(a("p1"), cdr(spec));
            EXPECT_EQ(3, node_get_lineno(spec));
        }
    }
    // The count includes b, which is declared on the same line right after a property's ";". It
    // would be missing if the PSL reader had consumed text past its own end.
    EXPECT_EQ(3u, vars.size());
    EXPECT_EQ("", take_error());

    // A PSL syntax error ends the model's parse, on the model's line.
    EXPECT_EQ(nullptr, model("MODULE main\nVAR a : boolean;\nPSLSPEC always\n (a or b);\n"));
    EXPECT_EQ("PSL parse error line 4: syntax error\n", take_error());
}

// CR, LF and CRLF each end a line and a comment inside a property, and the model's lines go on
// from the property's last line, also where a CR and its LF fall to the two scanners.
TEST_F(PslReaderTest, EveryLineEndEndsALineInsideAModel) {
    // The line ends fall in the delicate places: after a "--" comment inside a property, within a
    // block comment, and between the keyword and its property. Any one that is miscounted shifts
    // the line numbers of the later declarations.
    const std::string text = "MODULE main\nVAR a : boolean; -- one\nPSLSPEC always -- two\n"
                             "(a -> /-- three\nfour --/ next a);\nINVARSPEC a\nPSLSPEC\n never "
                             "a;\nINVARSPEC\n!a\n";
    for (const test_support::LineEnds& style : test_support::line_end_forms()) {
        SCOPED_TRACE(style.name);
        node_ptr modules = model(test_support::with_line_ends(text, style));
        ASSERT_NE(nullptr, modules) << take_error();
        std::vector<std::pair<int, int>> specs;
        for (node_ptr s = cdr(car(modules)); s != nullptr; s = cdr(s)) {
            // The module's list holds the latest declaration first, so inserting at the front
            // restores the order of the text. Each pair is the node type and its line.
            specs.insert(specs.begin(), {node_get_type(car(s)), node_get_lineno(car(s))});
        }
        EXPECT_EQ((std::vector<std::pair<int, int>>{
                      {VAR, 2}, {PSLSPEC, 3}, {INVARSPEC, 6}, {PSLSPEC, 7}, {INVARSPEC, 9}}),
                  specs);
        EXPECT_EQ(nullptr,
                  model(test_support::with_line_ends(
                      "MODULE main\nVAR a : boolean;\nPSLSPEC always -- x\n (a or b);\n", style)));
        EXPECT_EQ("PSL parse error line 4: syntax error\n", take_error());
    }
}

} // namespace
