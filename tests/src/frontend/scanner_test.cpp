/*
 * Feeds short texts to Scanner and compares the token codes, token texts, locations and error
 * messages with expected values. lex_all calls the scanner until the end of the input or a syntax
 * error and collects each token with its location; tokens_of keeps only the tokens, while
 * lex_error keeps only the message and the place where lexing stopped. The scanner updates the one
 * location object it is handed call after call, so a helper must pass the same object for a whole
 * text. For random texts a second, much simpler lexer, reference_lex, works out the expected
 * result.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "src/frontend/scanner.h"

namespace tarnwick {
namespace {

using token = Parser::token;

// A token as the tests compare it. Equality takes the text as well as the code, so a keyword that
// came with an unexpected text would not match an entry such as {code, ""}.
struct Token {
    int code;
    std::string text; // empty for tokens without a value
    bool operator==(const Token& other) const { return code == other.code && text == other.text; }
};

// GoogleTest finds this operator through the namespace of Token and uses it to print both sides of
// a failed comparison; without it a mismatch would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const Token& t) {
    return out << t.code << " '" << t.text << "'";
}

struct Lexed {
    Token token;
    // A copy of the location as it stood right after the token, since the scanner goes on changing
    // the original.
    location where;
};

// Every token of `text` up to the end of the input, or up to a syntax error, which `error` then
// receives as "location: message" (without `error`, a syntax error fails the test).
std::vector<Lexed> lex_all(const std::string& text, const std::string* file = nullptr,
                           std::string* error = nullptr) {
    // Declared before the scanner, which gets its address, so that the stream is destroyed after
    // it.
    std::istringstream in(text);
    Scanner scanner(&in);
    // With a null file the location has no name, and a printed error begins with the line number.
    location where(file);
    std::vector<Lexed> tokens;
    for (;;) {
        Parser::semantic_type value;
        // Cleared before each call, so that a pointer found afterwards belongs to this token and
        // null means that it has no text.
        value.text = nullptr;
        int code = 0;
        try {
            code = scanner.lex(&value, &where);
        } catch (const Parser::syntax_error& failure) {
            std::ostringstream shown;
            shown << failure.location << ": " << failure.what();
            // The tokens read before the error are returned in both cases; only the reporting
            // differs.
            if (error == nullptr) {
                ADD_FAILURE() << shown.str();
            } else {
                *error = shown.str();
            }
            return tokens;
        }
        // Code 0 marks the end of the input. It ends the loop and is not stored as a token.
        if (code == 0) {
            EXPECT_EQ(value.text, nullptr);
            return tokens;
        }
        Token t{code, ""};
        if (value.text != nullptr) {
            // The string belongs to the caller once lex has returned, so it is copied and then
            // deleted here.
            t.text = *value.text;
            delete value.text;
        }
        tokens.push_back({t, where});
    }
}

// No error receiver is passed on, so a syntax error in the text fails the calling test even where
// the tokens before it match.
std::vector<Token> tokens_of(const std::string& text) {
    std::vector<Token> tokens;
    for (const Lexed& lexed : lex_all(text)) {
        tokens.push_back(lexed.token);
    }
    return tokens;
}

TEST(Scanner, KeywordsAreReservedAndCaseSensitive) {
    // Keywords that are expected to yield a code and no text. Each is lexed as a text of its own.
    const std::vector<std::pair<std::string, int>> keywords = {
        {"float", token::CT_FLOAT},
        {"int", token::CT_INT},
        {"bool", token::CT_BOOL},
        {"package", token::PACKAGE_T},
        {"port", token::PORT_T},
        {"atom", token::ATOM_T},
        {"connector", token::CONNECTOR_T},
        {"type", token::TYPE_T},
        {"end", token::END_T},
        {"compound", token::COMPOUND_T},
        {"component", token::COMPONENT_T},
        {"data", token::DATA_T},
        {"export", token::EXPORT_T},
        {"place", token::PLACE_T},
        {"initial", token::INITIAL_T},
        {"on", token::ON_T},
        {"to", token::TO_T},
        {"from", token::FROM_T},
        {"provided", token::PROVIDED_T},
        {"do", token::DO_T},
        {"if", token::IF_T},
        {"then", token::THEN_T},
        {"else", token::ELSE_T},
        {"fi", token::FI_T},
        {"define", token::DEFINE_T},
        {"down", token::DOWN_ACTION},
        {"BIPTARGET", token::TARGET_STATE},
    };
    for (const auto& [text, code] : keywords) {
        EXPECT_EQ(tokens_of(text), (std::vector<Token>{{code, ""}})) << text;
    }
    // The three keywords that carry their text.
    EXPECT_EQ(tokens_of("internal true false"),
              (std::vector<Token>{{token::INTERNAL_T, "internal"},
                                  {token::TRUE_LITERAL, "true"},
                                  {token::FALSE_LITERAL, "false"}}));
    // The longest match wins: "atomic" is one identifier, not "atom" followed by "ic". A different
    // case, as in "Atom" or "biptarget", makes an identifier of a keyword.
    EXPECT_EQ(tokens_of("atom Atom atomic biptarget integer _x9"),
              (std::vector<Token>{{token::ATOM_T, ""},
                                  {token::IDENTIFIER, "Atom"},
                                  {token::IDENTIFIER, "atomic"},
                                  {token::IDENTIFIER, "biptarget"},
                                  {token::IDENTIFIER, "integer"},
                                  {token::IDENTIFIER, "_x9"}}));
}

TEST(Scanner, NumericLiterals) {
    // Literals keep their spelling, with prefix, suffix and leading zeros; nothing is converted,
    // so "089" passes although 8 and 9 are no octal digits. An exponent needs a decimal point
    // before it: "2.E+4" is one float, but "1e5" falls apart into 1 and e5. In the same way "0x"
    // without a digit gives 0 and x, and "1.2.3" ends its first number where the second point
    // begins another.
    const std::vector<std::pair<std::string, std::vector<Token>>> cases = {
        {"0x1Fu", {{token::INT_LITERAL, "0x1Fu"}}},
        {"0XabLu", {{token::INT_LITERAL, "0XabLu"}}},
        {"017", {{token::INT_LITERAL, "017"}}},
        {"089", {{token::INT_LITERAL, "089"}}},
        {"10UL", {{token::INT_LITERAL, "10UL"}}},
        {"0", {{token::INT_LITERAL, "0"}}},
        {".5", {{token::FLOAT_LITERAL, ".5"}}},
        {"5.", {{token::FLOAT_LITERAL, "5."}}},
        {"1.5e-3f", {{token::FLOAT_LITERAL, "1.5e-3f"}}},
        {"2.E+4", {{token::FLOAT_LITERAL, "2.E+4"}}},
        {"1e5", {{token::INT_LITERAL, "1"}, {token::IDENTIFIER, "e5"}}},
        {"0x", {{token::INT_LITERAL, "0"}, {token::IDENTIFIER, "x"}}},
        {"1.2.3", {{token::FLOAT_LITERAL, "1.2"}, {token::FLOAT_LITERAL, ".3"}}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(tokens_of(text), expected) << text;
    }
}

TEST(Scanner, Operators) {
    // No blanks are needed around an operator.
    EXPECT_EQ(tokens_of("a&&b"),
              (std::vector<Token>{
                  {token::IDENTIFIER, "a"}, {token::AND_OP, ""}, {token::IDENTIFIER, "b"}}));
    const std::vector<std::pair<std::string, int>> operators = {
        {"||", token::OR_OP},    {"<=", token::LE_OP},   {">=", token::GE_OP},
        {"==", token::EQ_OP},    {"!=", token::NE_OP},   {";", token::SEMICOL_T},
        {"{", token::LBRACE_T},  {"}", token::RBRACE_T}, {",", token::COMMA_T},
        {"=", token::ASSIGN_OP}, {"(", token::LPAREN_T}, {")", token::RPAREN_T},
        {".", token::DOT_T},     {"!", token::NOT_OP},   {"-", token::MINUS_OP},
        {"+", token::PLUS_OP},   {"*", token::MULT_OP},  {"/", token::DIV_OP},
        {"<", token::LT_OP},     {">", token::GT_OP},
    };
    for (const auto& [text, code] : operators) {
        EXPECT_EQ(tokens_of(text), (std::vector<Token>{{code, ""}})) << text;
    }
    // Shows longest match without separators: "<=" is taken first, then "=" alone because "=>" is
    // no operator, then ">=", and "!" is left over.
    EXPECT_EQ(
        tokens_of("<==>=!"),
        (std::vector<Token>{
            {token::LE_OP, ""}, {token::ASSIGN_OP, ""}, {token::GE_OP, ""}, {token::NOT_OP, ""}}));
}

// The white space between tokens: blank, tab, line break, carriage return, form feed and
// vertical tab.
TEST(Scanner, WhiteSpaceSeparatesTokens) {
    // In the literal the letter after each escape is the next identifier: "\ff" is a form feed and
    // then f, "\vg" a vertical tab and then g.
    EXPECT_EQ(tokens_of("a b\tc\nd\re\ff\vg"), (std::vector<Token>{{token::IDENTIFIER, "a"},
                                                                   {token::IDENTIFIER, "b"},
                                                                   {token::IDENTIFIER, "c"},
                                                                   {token::IDENTIFIER, "d"},
                                                                   {token::IDENTIFIER, "e"},
                                                                   {token::IDENTIFIER, "f"},
                                                                   {token::IDENTIFIER, "g"}}));
}

// The error that lexing `text` ends in, or "" when it ends normally.
std::string lex_error(const std::string& text, location& where) {
    std::istringstream in(text);
    Scanner scanner(&in);
    try {
        for (;;) {
            Parser::semantic_type value;
            value.text = nullptr;
            const int code = scanner.lex(&value, &where);
            // Deleting null does nothing, so tokens without a text need no test, and the end of
            // the input may pass here too.
            delete value.text;
            if (code == 0) {
                return "";
            }
        }
    } catch (const Parser::syntax_error& error) {
        where = error.location;
        // The location carried by the exception has been copied to the caller's object, which lets
        // a test check the position next to the message.
        return error.what();
    }
}

// A byte that is neither part of a token nor white space is refused at its own position: the
// text never reads as if the byte were not there (x == ~0 is not x == 0, @1 is not 1).
TEST(Scanner, IllegalCharacterIsASyntaxErrorAtItsPosition) {
    const std::string file = "m.bip";
    // Columns start at 1 and count bytes, so a two-byte character is refused at its first byte:
    // "x\xc3\xa9" fails at column 2 with 0xC3. The literal "\x01" stands apart from "1" because a
    // hex escape would otherwise take the digit as part of itself.
    const struct {
        std::string text;
        // The character as the message spells it: printable ones in single quotes, others as hex.
        // The single quote and the backslash are shown as hex too.
        std::string shown;
        std::uint32_t line, column;
    } cases[] = {
        {"x == ~0", "'~'", 1, 6},
        {"@1", "'@'", 1, 1},
        {"$1", "'$'", 1, 1},
        {"#1", "'#'", 1, 1},
        {"a&b", "'&'", 1, 2},
        {"a | b", "'|'", 1, 3},
        {"x\n  %", "'%'", 2, 3},
        {"\"s\"", "'\"'", 1, 1},
        {"'c'", "0x27", 1, 1},
        {"a\\b", "0x5C", 1, 2},
        {":", "':'", 1, 1},
        {"?", "'?'", 1, 1},
        {"[0]", "'['", 1, 1},
        {"^", "'^'", 1, 1},
        {"`", "'`'", 1, 1},
        {"x = \xe9;", "0xE9", 1, 5},
        {"x\xc3\xa9", "0xC3", 1, 2},
        {"\x01"
         "1",
         "0x01", 1, 1},
        {"\x7f", "0x7F", 1, 1},
        {"\xff", "0xFF", 1, 1},
        {"/* ~ @ */ b ~", "'~'", 1, 6},
    };
    for (const auto& c : cases) {
        location where(&file);
        EXPECT_EQ(lex_error(c.text, where), "syntax error, illegal character " + c.shown) << c.text;
        EXPECT_EQ(where.begin.line, c.line) << c.text;
        EXPECT_EQ(where.begin.column, c.column) << c.text;
        EXPECT_EQ(where.end.line, c.line) << c.text;
        // The end column is exclusive, so a single byte at column 6 ends at column 7.
        EXPECT_EQ(where.end.column, c.column + 1) << c.text;
    }
    // Comments take every byte.
    location where(&file);
    EXPECT_EQ(lex_error("// ~ @ $ # \xe9 \x01\n/* & | \xff */ x", where), "");
}

// A NUL byte is no text: outside comments it is a syntax error at its own position (inside a
// comment, as every character there, it is skipped).
TEST(Scanner, NulByteIsASyntaxErrorAtItsPosition) {
    const std::string file = "m.bip";
    const struct {
        std::string text;
        std::uint32_t line, begin_column, end_column;
    } cases[] = {
        {std::string("a\0b", 3), 1, 2, 3},
        {std::string("\0", 1), 1, 1, 2},
        {std::string("atom\n  \0\0", 9), 2, 3, 4},
        {std::string("/* \0 */ x \0", 11), 1, 6, 7},
    };
    for (const auto& c : cases) {
        location where(&file);
        // The byte count names the failing case; the four texts are 3, 1, 9 and 11 bytes long.
        EXPECT_EQ(lex_error(c.text, where), "syntax error, unexpected NUL byte")
            << c.text.size() << " bytes";
        EXPECT_EQ(where.begin.line, c.line);
        EXPECT_EQ(where.begin.column, c.begin_column);
        EXPECT_EQ(where.end.column, c.end_column);
    }
}

TEST(Scanner, LocationsFollowLinesAndColumns) {
    const std::string file = "m.bip";
    struct Case {
        std::string text;
        std::uint32_t begin_line, begin_column, end_line, end_column; // of the last token
    };
    // Worked through for the second case: a takes column 1, the blank column 2, the comment
    // opening columns 3 and 4, the inner text nothing, and the blank after it column 5, so b
    // stands at 6. A line break inside a comment still starts a new line at column 1. A tab counts
    // as one column.
    const Case cases[] = {
        {"x // note\ny", 2, 1, 2, 2},
        // Only the two opening characters of a comment count.
        {"a /* inner text */ b", 1, 6, 1, 7},
        {"a /*x\n  y */ b", 2, 2, 2, 3},
        {"\tabc", 1, 2, 1, 5},
        {"one\r\n  two", 2, 3, 2, 6},
        {"a//", 1, 1, 1, 2},
    };
    for (const Case& c : cases) {
        const std::vector<Lexed> tokens = lex_all(c.text, &file);
        // Stops the test here, as back() on an empty vector is undefined.
        ASSERT_FALSE(tokens.empty()) << c.text;
        const location& where = tokens.back().where;
        // Compares pointers, not names: the location must still refer to the caller's own string,
        // which therefore has to outlive it.
        EXPECT_EQ(where.begin.filename, &file);
        EXPECT_EQ(where.begin.line, c.begin_line) << c.text;
        EXPECT_EQ(where.begin.column, c.begin_column) << c.text;
        EXPECT_EQ(where.end.line, c.end_line) << c.text;
        EXPECT_EQ(where.end.column, c.end_column) << c.text;
    }
}

TEST(Scanner, CommentsYieldNothing) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(tokens_of("  // only a comment\n/* and\n another */\n\t\r\f ").empty());
    EXPECT_TRUE(tokens_of("/**/").empty());
    EXPECT_TRUE(tokens_of("/***/").empty());
    EXPECT_EQ(tokens_of("/* a ** b */ x /* *//"),
              (std::vector<Token>{{token::IDENTIFIER, "x"}, {token::DIV_OP, ""}}));
    EXPECT_EQ(tokens_of(std::string("/* \0 */y", 8)),
              (std::vector<Token>{{token::IDENTIFIER, "y"}}));
    // The capture spans all the lexing above, so anything the scanner wrote to standard error
    // would show here.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(Scanner, UnterminatedCommentIsAnErrorAtItsOpening) {
    const std::string file = "m.bip";
    std::istringstream in("a\n  /* never closed\n b c *");
    Scanner scanner(&in);
    location where(&file);
    Parser::semantic_type value;
    ::testing::internal::CaptureStderr();
    // Takes the identifier a first, so that the next call starts at the blanks before the comment.
    EXPECT_EQ(scanner.lex(&value, &where), token::IDENTIFIER);
    delete value.text;
    try {
        scanner.lex(&value, &where);
        ADD_FAILURE() << "the comment is not closed";
    } catch (const Parser::syntax_error& error) {
        std::ostringstream shown;
        shown << error.location << ": " << error.what();
        EXPECT_EQ(shown.str(), "m.bip:2.3-4: syntax error, end of file in the comment opened here");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The failed call has used up the input, so later calls give 0 again and again, not the error
    // a second time.
    EXPECT_EQ(scanner.lex(&value, &where), 0) << "the end of the input is final";
    EXPECT_EQ(scanner.lex(&value, &where), 0);
}

TEST(Scanner, LongTokensGrowTheBuffer) {
    const std::string name(100000, 'n');
    // Four tokens come out: x, the name of 100000 letters, a number of 1 and 40000 zeros, and y.
    // The comment between the last two is itself 50000 stars long.
    const std::string text =
        "x " + name + " 1" + std::string(40000, '0') + " /*" + std::string(50000, '*') + "*/ y";
    const std::vector<Token> tokens = tokens_of(text);
    // Ends the test on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[1].text, name);
    EXPECT_EQ(tokens[2].text.size(), 40001u);
    EXPECT_EQ(tokens[3].text, "y");
}

// Tokens and locations by the rules of the language, for text over "a", blanks, line breaks,
// "/" and "*": runs of "a" are identifiers, a lone "/" or "*" an operator.
struct Reference {
    // On an error these are the tokens that came before it, as lex_all returns them.
    std::vector<Lexed> tokens;
    std::string error; // at the opening of a block comment that the input ends in
};

Reference reference_lex(const std::string& text) {
    Reference result;
    location where;
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r'; };
    // Inside a comment: a line break starts a new line, a blank moves the start to the end.
    const auto inside = [&](char c) {
        if (c == '\n') {
            where.lines(1);
            where.step();
        } else if (blank(c)) {
            where.step();
        }
    };
    where.step();
    while (i < text.size()) {
        const char c = text[i];
        // NUL stands for "no next character"; it equals neither '/' nor '*', so a slash at the
        // very end is an operator.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '/' && next == '*') {
            where.columns(2);
            // Copied before the comment's inner characters move the location, since an error must
            // point to the opening.
            const location opening = where;
            const std::size_t close = text.find("*/", i + 2);
            const std::size_t end = close == std::string::npos ? text.size() : close + 2;
            for (std::size_t k = i + 2; k < end; ++k) {
                inside(text[k]);
            }
            if (close == std::string::npos) {
                std::ostringstream shown;
                shown << opening << ": syntax error, end of file in the comment opened here";
                result.error = shown.str();
                return result;
            }
            i = end;
        } else if (c == '/' && next == '/') {
            where.columns(2);
            // Stops in front of the line break and leaves it to the branch that starts a new line.
            for (i += 2; i < text.size() && text[i] != '\n'; ++i) {
                inside(text[i]);
            }
        } else if (c == 'a') {
            const std::size_t end = text.find_first_not_of('a', i);
            const std::size_t length = (end == std::string::npos ? text.size() : end) - i;
            where.columns(static_cast<std::uint32_t>(length));
            result.tokens.push_back({{token::IDENTIFIER, text.substr(i, length)}, where});
            where.step();
            i += length;
        } else if (c == '/' || c == '*') {
            where.columns(1);
            result.tokens.push_back({{c == '/' ? token::DIV_OP : token::MULT_OP, ""}, where});
            where.step();
            ++i;
        } else if (c == '\n') {
            where.columns(1);
            where.lines(1);
            where.step();
            ++i;
        } else {
            where.columns(1);
            where.step();
            // In the texts generated below, what gets here is a blank or a tab, one column each.
            ++i;
        }
    }
    return result;
}

// Comments and blanks are read in bounded pieces: runs across the piece boundaries change no
// token, location or message.
TEST(Scanner, LongRunsMatchTheReference) {
    // The seed is fixed and the engine's sequence is laid down by the standard, so each run tests
    // the same 400 texts. The plain remainders keep that true, as the library's distributions may
    // differ between implementations.
    std::mt19937 random(11);
    // Pieces may join into something new: "/" followed by "*" opens a comment, and "/" twice
    // starts a line comment.
    const std::vector<std::string> pieces = {"a", " ", "\t", "\n", "/", "*", "/*", "*/", "//"};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        // One to twelve pieces, each repeated 1 to 3 or 60 to 199 times, so a text has at most 12
        // * 199 * 2 = 4776 bytes.
        const int count = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k) {
            const std::string& piece = pieces[random() % pieces.size()];
            // Short runs and runs around the bound of one piece.
            const std::size_t repeat = random() % 2 == 0 ? 1 + random() % 3 : 60 + random() % 140;
            for (std::size_t r = 0; r < repeat; ++r) {
                text += piece;
            }
        }
        const Reference expected = reference_lex(text);
        std::string error;
        // No file name is given, as the reference has none either; the two error texts could not
        // match otherwise.
        const std::vector<Lexed> tokens = lex_all(text, nullptr, &error);
        EXPECT_EQ(error, expected.error) << text;
        // Guards the loop below, which indexes both vectors with the same k.
        ASSERT_EQ(tokens.size(), expected.tokens.size()) << text;
        for (std::size_t k = 0; k < tokens.size(); ++k) {
            const location& got = tokens[k].where;
            const location& want = expected.tokens[k].where;
            EXPECT_EQ(tokens[k].token, expected.tokens[k].token) << text;
            EXPECT_EQ(got.begin.line, want.begin.line) << k << ": " << text;
            EXPECT_EQ(got.begin.column, want.begin.column) << k << ": " << text;
            EXPECT_EQ(got.end.line, want.end.line) << k << ": " << text;
            EXPECT_EQ(got.end.column, want.end.column) << k << ": " << text;
        }
    }
}

TEST(Scanner, EngineEntryPointIsNotForBipText) {
    std::istringstream in("atom");
    Scanner scanner(&in);
    ::testing::internal::CaptureStderr();
    // Calling yylex directly reads no token, although the input holds one; it returns 0 and writes
    // a message. Bip text has to go through lex.
    EXPECT_EQ(scanner.yylex(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "in BIPFlexLexer::yylex() !\n");
}

TEST(Scanner, TraceWritesAcceptedRules) {
    std::istringstream in("atom");
    Scanner scanner(&in);
    // Tracing is switched on before the first call, so that the rule for "atom" is reported as
    // well.
    scanner.set_debug(1);
    location where;
    Parser::semantic_type value;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(scanner.lex(&value, &where), token::ATOM_T);
    EXPECT_EQ(scanner.lex(&value, &where), 0);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    // Just the fixed beginning of each trace line is looked for; the number that follows it may
    // change with the scanner's rules.
    EXPECT_NE(trace.find("--accepting rule at line "), std::string::npos) << trace;
    EXPECT_NE(trace.find("--EOF (start condition "), std::string::npos) << trace;
}

// A stream buffer that fails hard on its first read.
class BrokenBuffer : public std::streambuf {
protected:
    // std::istream catches what its buffer throws and sets badbit, so the scanner meets a broken
    // stream, not this exception.
    int_type underflow() override { throw std::runtime_error("device gone"); }
};

TEST(ScannerDeathTest, FailedInputEndsTheProcessWithStatusTwo) {
    // The statement runs in a child process, because the failure ends the process instead of
    // reaching the caller. Both the status 2 and the message on standard error have to match.
    EXPECT_EXIT(
        {
            BrokenBuffer buffer;
            std::istream in(&buffer);
            Scanner scanner(&in);
            location where;
            Parser::semantic_type value;
            scanner.lex(&value, &where);
        },
        ::testing::ExitedWithCode(2), "input in flex scanner failed");
}

} // namespace
} // namespace tarnwick
