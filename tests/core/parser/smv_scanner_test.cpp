// The model scanner: tokens as the grammar sees them, lexical errors, lines and comments.

#include "tests/core/parser/parser_env.h"
#include "tests/support/line_ends.h"

#include "core/utils/word_number.h"

#include <cstring>

namespace {

// Fixture for tests that look at the scanner mostly through the trees and reports of small
// expressions. Batch mode is off so that syntax errors return null; lexical errors throw all the
// same, and lexical_error is there to catch them.
class SmvScannerTest : public ParserEnv {
protected:
    void SetUp() override {
        ParserEnv::SetUp();
        unset_batch(opts);
    }

    // The report of a lexical error, which always leaves through the error manager.
    std::string lexical_error(const std::string& text) {
        // Parses the text, expects an exception and returns the report. The handler is registered
        // first and cancelled only if the parse returns normally, in which case the check on
        // thrown fails and names the text.
        bool thrown = false;
        ErrorMgr_new_long_jmp(errors);
        try {
            simple(text);
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown) << text;
        brannoc_yylineno = 1;
        return take_error();
    }
};

// Pairs an expression with its printed tree, from which the token boundaries can be read.
struct ScanTreeCase {
    const char* text;
    const char* tree;
};

TEST_F(SmvScannerTest, LongestMatchAndRuleOrder) {
    // A name may contain dashes, $ and #, so x-1 is one atom while x - 1 is a subtraction, and
    // a->b splits into a- and >, not into an implication. In a--b the dashes belong to the name;
    // after a blank they open a comment. In 1..5 the first dot isn't taken as a decimal point.
    // Integers are stored by value, so 007 is 7, while reals keep their spelling, as in 00.50.
    const ScanTreeCase cases[] = {
        {"x-1", "(ATOM x-1)"},
        {"x - 1", "(MINUS (ATOM x) (NUMBER 1))"},
        {"a->b", "(GT (ATOM a-) (ATOM b))"},
        {"a--b", "(ATOM a--b)"},
        {"a --b", "(ATOM a)"},
        {"a.1 .5", "(DOT (DOT (ATOM a) (NUMBER 1)) (NUMBER 5))"},
        {"1..5", "(TWODOTS (NUMBER 1) (NUMBER 5))"},
        {"EBF1 & nextstate & MODULEx & word12",
         "(AND (AND (AND (ATOM EBF1) (ATOM nextstate)) (ATOM MODULEx)) (ATOM word12))"},
        {"_a$#-1", "(ATOM _a$#-1)"},
        {"007", "(NUMBER 7)"},
        {"2147483647", "(NUMBER 2147483647)"},
        {"F'1/2", "(NUMBER_FRAC f'1/2)"},
        {"f'1/3", "(NUMBER_FRAC f'1/3)"},
        {"0.25 + 00.50", "(PLUS (NUMBER_REAL 0.25) (NUMBER_REAL 00.50))"},
        {"1e5 + 1.5E-3", "(PLUS (NUMBER_EXP 1e5) (NUMBER_EXP 1.5E-3))"},
        {"TRUE | FALSE", "(OR (TRUE) (FALSE))"},
        {"\"a b\"", "(ATOM \"a b\")"},
        {"\"x\".y", "(DOT (ATOM \"x\") (ATOM y))"},
    };
    for (const ScanTreeCase& c : cases) {
        SCOPED_TRACE(c.text);
        node_ptr tree = simple(c.text);
        ASSERT_NE(nullptr, tree) << take_error();
        EXPECT_EQ(c.tree, sexp(tree));
        // Each parsed string moves the line counter on by one, so it is set back for the next
        // case.
        brannoc_yylineno = 1;
    }
    EXPECT_EQ("", take_error());
}

TEST_F(SmvScannerTest, KeywordsThatEndTokens) {
    // Here the token named in the report shows where the scanner cut the text. 1E has no exponent
    // digits, so it is the number 1 followed by E; 0x10 is 0 followed by the name x10. F alone is
    // an operator still waiting for its operand when the added semicolon arrives.
    const struct {
        const char* text;
        const char* token;
    } cases[] = {
        {"1E", "E"},
        {"0x10", "x10"},
        {"F", ";"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nullptr, simple(c.text));
        EXPECT_EQ(std::string("\nfile <command-line>: line 1: at token \"") + c.token +
                      "\": syntax error\n",
                  take_error());
        brannoc_yylineno = 1;
    }
}

TEST_F(SmvScannerTest, WordConstants) {
    struct WordCase {
        const char* text;
        int type;
        int width;
        unsigned long long value;
    };
    // Without a width the digits decide it: ff is two hexadecimal digits of 4 bits, so 8, and
    // 1_0_1 is three binary digits, so 3, since underscores between digits don't count. With a
    // width, 0o6_17 is octal 17, which is 15, in 6 bits.
    const WordCase cases[] = {
        {"0ud8_255", NUMBER_UNSIGNED_WORD, 8, 255}, {"0sd8_10", NUMBER_SIGNED_WORD, 8, 10},
        {"0h_ff", NUMBER_UNSIGNED_WORD, 8, 255},    {"0b_1_0_1", NUMBER_UNSIGNED_WORD, 3, 5},
        {"0B3_101", NUMBER_UNSIGNED_WORD, 3, 5},    {"0o6_17", NUMBER_UNSIGNED_WORD, 6, 15},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.text);
        node_ptr tree = simple(c.text);
        ASSERT_NE(nullptr, tree) << take_error();
        EXPECT_EQ(c.type, node_get_type(tree));
        // The left child of a word constant is not a node but a WordNumber, hence the cast.
        auto number = (WordNumber_ptr)car(tree);
        EXPECT_EQ(c.width, WordNumber_get_width(number));
        EXPECT_EQ(c.value, (unsigned long long)WordNumber_get_unsigned_value(number));
        brannoc_yylineno = 1;
    }
}

TEST_F(SmvScannerTest, LexicalErrors) {
    // 2147483648 is one more than the largest 32-bit int. $ and # are refused here although they
    // may occur inside a name, because they can't start one. An unclosed quote is reported as the
    // quote character alone, and a character of several bytes by its first byte.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"2147483648", "illegal integer: \"2147483648\""},
        {"99999999999999999999999", "illegal integer: \"99999999999999999999999\""},
        {"0ud8_256", "value of a Word constant 0ud8_256 is outside of its width"},
        {"0b_a", "erroneous character 'a' in a Word constant value"},
        {"a $ b", "illegal character : \"$\""},
        {"a # b", "illegal character : \"#\""},
        {"\"open", "illegal character : \"\"\""},
        {"a ~ b", "illegal character : \"~\""},
        {"a ^ b", "illegal character : \"^\""},
        {"a % b", "illegal character : \"%\""},
        {"a ' b", "illegal character : \"'\""},
        {"a \\ b", "illegal character : \"\\\""},
        {"a \v b", "illegal character : \"\v\""},
        {"a \xC3\xA9", "illegal character : \"\xC3\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string("\nfile <command-line>: line 1: ") + c.message + "\n",
                  lexical_error(c.text));
    }
}

// Every form of word constant at the ends of its width: the largest value is read, one more is
// refused. A signed decimal constant of 2^(width-1) is the magnitude of the least value, in range
// only under a unary minus; anywhere else it would wrap to that least value.
TEST_F(SmvScannerTest, WordConstantsOutsideTheirWidthAreRefused) {
    // For 8 bits the signed limit is 2^7 = 128: 127 is read anywhere, 128 only directly under a
    // minus, 129 nowhere. For 1 bit the limit is 2^0 = 1, so even 1 needs the minus. The slice in
    // -0sd8_128[3:0] binds tighter than the minus, so the constant is the operand of the slice and
    // is refused. 18446744073709551616 is 2^64 and gets the overflow message in place of the one
    // about the width.
    const struct {
        const char* text;
        const char* message; // null when the text is read
    } cases[] = {
        {"0ud8_255", nullptr},
        {"0ud8_256", "value of a Word constant 0ud8_256 is outside of its width"},
        {"0ub8_11111111", nullptr},
        {"0ub8_100000000", "value of a Word constant 0ub8_100000000 is outside of its width"},
        {"0uh8_ff", nullptr},
        {"0uh8_100", "value of a Word constant 0uh8_100 is outside of its width"},
        {"0uo8_377", nullptr},
        {"0uo8_400", "value of a Word constant 0uo8_400 is outside of its width"},
        {"0ud64_18446744073709551615", nullptr},
        {"0ud64_18446744073709551616", "overflow or underflow in the value of a Word constant"},
        {"0sd8_127", nullptr},
        {"-0sd8_128", nullptr},
        {"- 0sd8_128", nullptr},
        {"- -0sd8_128", nullptr},
        {"-0sD8_128", nullptr},
        {"0sd8_128", "value of a decimal Signed Word constant 0sd8_128 is outside of its width"},
        {"0sD8_128", "value of a decimal Signed Word constant 0sD8_128 is outside of its width"},
        {"0sd8_129", "value of a decimal Signed Word constant 0sd8_129 is outside of its width"},
        {"-0sd8_129", "value of a decimal Signed Word constant 0sd8_129 is outside of its width"},
        {"-0sd1_1", nullptr},
        {"0sd1_1", "value of a decimal Signed Word constant 0sd1_1 is outside of its width"},
        {"0sd64_9223372036854775807", nullptr},
        {"-0sd64_9223372036854775808", nullptr},
        {"0sd64_9223372036854775808",
         "value of a decimal Signed Word constant 0sd64_9223372036854775808 is outside of its "
         "width"},
        // Binary, octal and hexadecimal signed constants give the bits of the value.
        {"0sb8_10000000", nullptr},
        {"0sb8_100000000", "value of a Word constant 0sb8_100000000 is outside of its width"},
        {"0sh8_80", nullptr},
        {"0sh8_ff", nullptr},
        {"0sh8_100", "value of a Word constant 0sh8_100 is outside of its width"},
        {"0so8_377", nullptr},
        {"0so8_400", "value of a Word constant 0so8_400 is outside of its width"},
        // Without a width, a binary, octal or hexadecimal constant has the width of its digits.
        {"0sb_1", nullptr},
        {"0so_7", nullptr},
        {"0sh_ff", nullptr},
        {"0ub_1", nullptr},
        {"0sd_1", "decimal Word constant without width specifier"},
        {"0ud_1", "decimal Word constant without width specifier"},
        {"0d_5", "decimal Word constant without width specifier"},
        // The magnitude is refused wherever it is not the operand of a unary minus.
        {"0sd8_128 + 0sd8_1",
         "value of a decimal Signed Word constant 0sd8_128 is outside of its width"},
        {"0sd8_1 - 0sd8_128",
         "value of a decimal Signed Word constant 0sd8_128 is outside of its width"},
        {"!0sd8_128", "value of a decimal Signed Word constant 0sd8_128 is outside of its width"},
        {"-0sd8_128[3:0]",
         "value of a decimal Signed Word constant 0sd8_128 is outside of its width"},
        {"(0sd8_128)", "value of a decimal Signed Word constant 0sd8_128 is outside of its width"},
        {"0sd8_128 :: 0ud1_0",
         "value of a decimal Signed Word constant 0sd8_128 is outside of its width"},
        {"case TRUE : 0sd8_128; esac",
         "value of a decimal Signed Word constant 0sd8_128 is outside of its width"},
        {"-0sd8_128 + 0sd8_1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A null message marks a text that must be read. It has to give a tree and also leave no
        // report.
        if (c.message == nullptr) {
            EXPECT_NE(nullptr, simple(c.text));
            EXPECT_EQ("", take_error());
        } else {
            EXPECT_EQ(std::string("\nfile <command-line>: line 1: ") + c.message + "\n",
                      lexical_error(c.text));
        }
        // Needed after the texts that are read, as lexical_error already resets the counter for
        // the refused ones.
        brannoc_yylineno = 1;
    }
}

// The refusal names the line of the constant, also when the parse has read beyond it.
TEST_F(SmvScannerTest, AnUnnegatedSignedMinimumIsRefusedAtItsLine) {
    std::string path = write_file("model.smv", "MODULE main\nVAR w : signed word[8];\n"
                                               "INVARSPEC w != -0sd8_128 &\n  w != 0sd8_128\n"
                                               "  & w != 0sd8_1\n");
    ErrorMgr_new_long_jmp(errors);
    EXPECT_THROW(Parser_ReadSMVFromFile(env, path.c_str()), BrannocError);
    // Compares only the start of the report, since more text may follow the message. A position of
    // 0 means that the report begins with it.
    EXPECT_EQ(0u, take_error().find("\nfile stdin: line 4: value of a decimal Signed Word "
                                    "constant 0sd8_128 is outside of its width\n"));
}

TEST_F(SmvScannerTest, LexicalErrorsAreNotSoftenedByLaxParsing) {
    OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, true);
    // Even in lax mode the error is printed and thrown, and the list of recorded syntax errors
    // stays empty: recovery works on tokens, and here there is none.
    EXPECT_EQ("\nfile <command-line>: line 1: illegal character : \"$\"\n", lexical_error("$"));
    EXPECT_EQ(nullptr, Parser_get_syntax_errors_list(env));
}

TEST_F(SmvScannerTest, LineDirectives) {
    node_ptr modules = model("MODULE main\n# 40 \"model.smv\"\nINIT a\n\nTRANS b\n");
    ASSERT_NE(nullptr, modules) << take_error();
    node_ptr sections = cdr(car(modules));
    EXPECT_EQ(42, node_get_lineno(car(sections)));      // TRANS
    EXPECT_EQ(40, node_get_lineno(car(cdr(sections)))); // INIT

    // A number beyond the counter stops at its largest value, and so does the counting.
    modules = model("MODULE main\n# 99999999999\nINIT a\n\n\n");
    ASSERT_NE(nullptr, modules) << take_error();
    // The three line ends behind INIT would carry the counter past the largest int if it did not
    // stop there.
    EXPECT_EQ(2147483647, node_get_lineno(car(cdr(car(modules)))));
}

// CR, LF and CRLF each end a line, a one-line comment and a line directive, and start a line for
// the next directive.
TEST_F(SmvScannerTest, EveryLineEndEndsALine) {
    const std::string text = "MODULE main -- one\nVAR x : boolean; /-- two\nthree --/ \"q\nr\" : "
                             "boolean;\nINIT x -- & FALSE\n\n# 40 \"model.smv\"\nTRANS x\n"
                             "INVAR \"q\nr\" -- last";
    for (const test_support::LineEnds& style : test_support::line_end_forms()) {
        SCOPED_TRACE(style.name);
        node_ptr modules = model(test_support::with_line_ends(text, style));
        ASSERT_NE(nullptr, modules) << take_error();
        std::vector<node_ptr> sections;
        for (node_ptr s = cdr(car(modules)); s != nullptr; s = cdr(s)) {
            // The parser lists the sections newest first; inserting at the front restores the
            // order of the text, which the lines below are given in.
            sections.insert(sections.begin(), car(s));
        }
        // ASSERT guards the fixed indexes used below, the highest of which is 3.
        ASSERT_EQ(4u, sections.size());
        const int lines[] = {2, 5, 40, 41};
        for (size_t i = 0; i < sections.size(); ++i) {
            EXPECT_EQ(lines[i], node_get_lineno(sections[i])) << i;
        }
        EXPECT_EQ("(INIT (ATOM x) Nil)", sexp(sections[1]));
        // The line end inside INVAR's quoted name is the ninth of the text, index 8. The remainder
        // picks the form it was given when a style goes through several in turn: with three forms,
        // 8 % 3 = 2. The name must keep exactly that form, so a CRLF is not shortened.
        const std::string quoted = "\"q" + style.ends[8 % style.ends.size()] + "r\"";
        EXPECT_EQ(quoted, UStringMgr_get_string_text((string_ptr)car(car(sections[3]))));
    }
}

TEST_F(SmvScannerTest, OtherHashLinesAreUnexpectedDirectives) {
    std::string path = write_file("model.smv", "MODULE main\n#line 5\nINIT a\n");
    ErrorMgr_new_long_jmp(errors);
    EXPECT_THROW(Parser_ReadSMVFromFile(env, path.c_str()), BrannocError);
    EXPECT_EQ("\nfile stdin: line 3: Unexpected preprocessor directive:\n #line 5\n\n\n"
              "\nfile stdin: line 3: Parser error\n",
              take_error());
}

TEST_F(SmvScannerTest, QuotedNamesKeepTheirQuotesAndCountTheirLines) {
    node_ptr tree = simple("\"a\nb\" & c");
    ASSERT_NE(nullptr, tree);
    // The quotes and the line break are part of the atom's text, so a quoted name can't be
    // mistaken for a plain one with the same letters.
    EXPECT_EQ("\"a\nb\"", std::string(UStringMgr_get_string_text((string_ptr)car(car(tree)))));
    // The & follows the line break inside the name, so the AND node shows that the break was
    // counted.
    EXPECT_EQ(2, node_get_lineno(tree));
}

TEST_F(SmvScannerTest, OperatorsAreLinedByTheirToken) {
    node_ptr tree = simple("a\n& b");
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(2, node_get_lineno(tree));
    EXPECT_EQ(1, node_get_lineno(car(tree)));

    // V is rewritten: the inner negations take their operands' lines, the rest the operator's.
    brannoc_yylineno = 1;
    node_ptr result = command("LTLWFF a\nV\n\nb ;");
    ASSERT_NE(nullptr, result);
    // Skips the command node and its CONTEXT to reach the formula. Below the outer node lies the
    // rewritten operator, whose children stand for a and b.
    node_ptr outer = cdr(car(result));
    EXPECT_EQ(2, node_get_lineno(outer));
    EXPECT_EQ(2, node_get_lineno(car(outer)));
    EXPECT_EQ(1, node_get_lineno(car(car(outer))));
    EXPECT_EQ(4, node_get_lineno(cdr(car(outer))));
}

TEST_F(SmvScannerTest, FramedStringsAdvanceTheLineCounter) {
    // No reset on purpose: parsing a string of one line leaves the counter at 2, and the next
    // string is numbered from there. This is why other tests set the counter back to 1 between
    // parses.
    ASSERT_NE(nullptr, simple("a"));
    EXPECT_EQ(2, brannoc_yylineno);
    node_ptr tree = simple("a & b");
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(2, node_get_lineno(tree));
}

TEST_F(SmvScannerTest, UnclosedCommentsEndTheInput) {
    testing::internal::CaptureStdout();
    // The open comment swallows everything behind a, including the semicolon that the string
    // reader adds. The expression is complete without it, so the result is a warning and a valid
    // tree, not an error.
    node_ptr tree = simple("a /-- never closed");
    std::fflush(stdout);
    EXPECT_EQ("\n Warning: There is no terminator for multiline comment!\n",
              testing::internal::GetCapturedStdout());
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ("(ATOM a)", sexp(tree));

    testing::internal::CaptureStdout();
    node_ptr modules = model("MODULE main INIT a /-- open\n\n");
    std::fflush(stdout);
    EXPECT_EQ("\n Warning: There is no terminator for multiline comment!\n",
              testing::internal::GetCapturedStdout());
    ASSERT_NE(nullptr, modules) << take_error();

    // A comment that closes counts its lines.
    brannoc_yylineno = 1;
    tree = simple("a /-- one\ntwo --/ &\n b");
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(2, node_get_lineno(tree));
}

TEST_F(SmvScannerTest, StreamsAreReadOneWordAtATime) {
    // The two blanks after VAR matter: the stream's position then shows whether the scanner took
    // one of them or both.
    std::string path = write_file("words", "VAR  x y\n");
    Parser_OpenInput(env, path.c_str());
    // The test calls the scanner directly, without a reader function, so it sets the environment
    // that the scanner uses itself.
    __brannoc_parser_env__ = env;
    // A word ends only when the next character is seen, so one character beyond it is consumed.
    // The position stays at 4 of 9 bytes, which shows that the scanner does not fetch the stream
    // in large blocks.
    EXPECT_NE(0, brannoc_yylex());
    // "VAR" and the blank behind it, nothing more.
    EXPECT_EQ(4, std::ftell(brannoc_yyin));
    EXPECT_NE(0, brannoc_yylex());
    // Then the second blank, "x" and the blank behind it.
    EXPECT_EQ(7, std::ftell(brannoc_yyin));
    Parser_CloseInput();
}

TEST_F(SmvScannerTest, ScanBufferNeedsTwoNulBytes) {
    // The size passed counts the closing bytes. Here the last byte is b, so the buffer is refused
    // with null; the array below ends in two NUL bytes and is accepted.
    char text[] = {'a', '\0', 'b'};
    EXPECT_EQ(nullptr, brannoc_yy_scan_buffer(text, sizeof text));
    char good[] = {'a', '\0', '\0'};
    YY_BUFFER_STATE buffer = brannoc_yy_scan_buffer(good, sizeof good);
    ASSERT_NE(nullptr, buffer);
    __brannoc_parser_env__ = env;
    EXPECT_NE(0, brannoc_yylex());
    // Zero marks the end of the input, and asking again must give zero again instead of reading
    // past the buffer.
    EXPECT_EQ(0, brannoc_yylex());
    EXPECT_EQ(0, brannoc_yylex());
    brannoc_yy_delete_buffer(buffer);
}

TEST_F(SmvScannerTest, DestroyResetsTheScanner) {
    // An odd value, so the check below proves that destroying the scanner really sets the counter
    // back to 1.
    brannoc_yylineno = 17;
    EXPECT_EQ(0, brannoc_yylex_destroy());
    EXPECT_EQ(1, brannoc_yylineno);
    EXPECT_EQ(nullptr, brannoc_yyin);
    EXPECT_EQ(nullptr, smv_scanner_current_buffer());
    // The scanner must set itself up again on the next parse after being destroyed.
    EXPECT_NE(nullptr, simple("a"));
}

// Takes the pointer by reference and moves it on, so the caller can see how much was read. At the
// end it returns -1 without moving, and so does each further call. The cast keeps a byte above 127
// from turning negative and being taken for the end.
int next_char_from(const char*& text) {
    return *text != '\0' ? (unsigned char)*text++ : -1;
}

// The read function has no parameters, so the text reaches it through this variable. A test has to
// set it before each skip and can look afterwards at what was left unread.
const char* comment_text = nullptr;

int read_comment_char() {
    return next_char_from(comment_text);
}

TEST(ParserComments, MultilineCommentNeedsTwoDashesAndASlash) {
    // Each text starts just behind the comment's opening mark. A slash alone or after a single
    // dash does not close the comment, and neither do two dashes with a blank between them. In
    // a---/ the last two dashes count, so an extra dash in front does no harm.
    const struct {
        const char* after_opener;
        const char* left;
    } cases[] = {
        {"/ x --/rest", "rest"}, {"-/ x --/rest", "rest"}, {"--/rest", "rest"},
        {"a---/rest", "rest"},   {"- -/ x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after_opener);
        comment_text = c.after_opener;
        testing::internal::CaptureStdout();
        // The result is 0 whether or not the comment was closed; only the warning and the text
        // left over tell the two apart.
        EXPECT_EQ(0, Parser_skip_multiline_comment(read_comment_char));
        std::string warning = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.left, std::string(comment_text));
        // An empty rest stands for the unclosed case here, which works because each closed comment
        // in the table is followed by text.
        EXPECT_EQ(*c.left == '\0' ? "\n Warning: There is no terminator for multiline comment!\n"
                                  : "",
                  warning);
    }
}

TEST(ParserComments, OneLineCommentEndsAfterItsNewline) {
    comment_text = "comment\nnext";
    // The newline is consumed with the comment, so reading resumes at the first character of the
    // next line. A comment that meets the end of the input first ends there with the same result
    // and leaves nothing unread.
    EXPECT_EQ(0, Parser_skip_one_line_comment(read_comment_char));
    EXPECT_STREQ("next", comment_text);
    comment_text = "no newline";
    EXPECT_EQ(0, Parser_skip_one_line_comment(read_comment_char));
    EXPECT_STREQ("", comment_text);
}

} // namespace
