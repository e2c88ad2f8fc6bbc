// The reader of the solver's own infix text: each text reads as the term the flat interface builds
// for it; malformed texts give the error term with the last error set, and the next parse starts
// clean.

#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "addons/src/addons/zentrov/enc/zent_zentrov_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// Declares a small set of symbols in a bare solver environment, without a model or an encoder. The
// short helpers build expected terms from them through the flat interface.
class ZentrovReader : public testing::Test {
protected:
    void SetUp() override {
        config = zent_create_config();
        z = zent_create_env(config);
        zent_type boolean = zent_get_bool_type(z);
        zent_type rational = zent_get_rational_type(z);
        // The names test the scanner's limits: And differs from the keywords AND and and only by
        // case, the quotes belong to the name of the quoted one, and the last mixes in the
        // punctuation that a name may contain.
        for (const char* name : {"a", "b", "c", "And", "\"a b\"", "m.x$1?@:y"}) {
            vars[name] = zent_make_constant(z, zent_declare_variable(z, name, boolean));
        }
        for (const char* name : {"x", "y", "w"}) {
            vars[name] = zent_make_constant(z, zent_declare_variable(z, name, rational));
        }
        zent_type args[] = {rational, rational};
        f = zent_declare_uif(z, "f", boolean, 2, args);
    }
    void TearDown() override {
        // The environment was made from the configuration, so it goes first.
        zent_destroy_env(z);
        zent_destroy_config(config);
    }

public:
    // An unknown name throws here, so a typing error in a test cannot pass as a solver term.
    zent_term v(const char* name) { return vars.at(name); }
    zent_term n(const char* text) { return zent_make_number(z, text); }
    // Negation is a product with -1, the form in which the reader builds a minus sign.
    zent_term neg(zent_term t) { return zent_make_times(z, n("-1"), t); }
    std::string last_error() {
        // The solver gives null when it has no message. An empty string stands for that, so the
        // tests can compare without a check.
        const char* message = zent_last_error_message(z);
        return message != nullptr ? message : "";
    }

    zent_config config{};
    zent_env z{};
    std::map<std::string, zent_term> vars;
    zent_decl f{};
};

TEST_F(ZentrovReader, TextsReadAsTheFlatConstruction) {
    // The expected term is given as a function, so it is built in the loop, where a failure can be
    // reported with its text.
    struct Case {
        const char* text;
        std::function<zent_term()> expected;
    };
    // The expected terms also fix grouping and rewriting. Implication and equivalence group to the
    // right, and a -> b becomes !a | b. Subtraction groups to the left, so x - y - w is (x + -1 *
    // y) + -1 * w. The strict x < y is the negation of y <= x.
    const Case cases[] = {
        {"a & b | c", [&] { return zent_make_or(z, zent_make_and(z, v("a"), v("b")), v("c")); }},
        {"a -> b -> c",
         [&] {
             return zent_make_or(z, zent_make_not(z, v("a")),
                                 zent_make_or(z, zent_make_not(z, v("b")), v("c")));
         }},
        {"a <-> b <-> c",
         [&] { return zent_make_iff(z, v("a"), zent_make_iff(z, v("b"), v("c"))); }},
        {"a IMPLIES b", [&] { return zent_make_or(z, zent_make_not(z, v("a")), v("b")); }},
        {"a xor b", [&] { return zent_make_not(z, zent_make_iff(z, v("a"), v("b"))); }},
        {"a NAND b", [&] { return zent_make_not(z, zent_make_and(z, v("a"), v("b"))); }},
        {"not a OR !b",
         [&] { return zent_make_or(z, zent_make_not(z, v("a")), zent_make_not(z, v("b"))); }},
        {"x - y - w = 0",
         [&] {
             zent_term d = zent_make_plus(z, zent_make_plus(z, v("x"), neg(v("y"))), neg(v("w")));
             return zent_make_equal(z, d, n("0"));
         }},
        {"- - x = y", [&] { return zent_make_equal(z, neg(neg(v("x"))), v("y")); }},
        {"x < y", [&] { return zent_make_not(z, zent_make_leq(z, v("y"), v("x"))); }},
        {"x > y", [&] { return zent_make_not(z, zent_make_leq(z, v("x"), v("y"))); }},
        {"x >= y", [&] { return zent_make_leq(z, v("y"), v("x")); }},
        {"x != 2 * y",
         [&] {
             return zent_make_not(z,
                                  zent_make_equal(z, v("x"), zent_make_times(z, n("2"), v("y"))));
         }},
        {"And AND a and b",
         [&] { return zent_make_and(z, zent_make_and(z, v("And"), v("a")), v("b")); }},
        {"\"a b\"", [&] { return v("\"a b\""); }},
        {"m.x$1?@:y", [&] { return v("m.x$1?@:y"); }},
        {"x <= 1.5", [&] { return zent_make_leq(z, v("x"), n("1.5")); }},
        {"f(x, y + 1)",
         [&] {
             zent_term args[] = {v("x"), zent_make_plus(z, v("y"), n("1"))};
             return zent_make_uif(z, f, args);
         }},
        {"(TRUE & true) iff (FALSE | false)",
         [&] {
             return zent_make_iff(z, zent_make_and(z, zent_make_true(z), zent_make_true(z)),
                                  zent_make_or(z, zent_make_false(z), zent_make_false(z)));
         }},
        {"\ta &\n b", [&] { return zent_make_and(z, v("a"), v("b")); }},
    };
    for (const Case& c : cases) {
        zent_term expected = c.expected();
        // Two error terms could compare as equal, so the expected one is checked first.
        ASSERT_FALSE(ZENT_ERROR_TERM(expected)) << c.text;
        zent_term got = zent_zentrov_read(z, c.text);
        EXPECT_EQ(expected.repr, got.repr) << c.text << ": " << last_error();
    }
}

// Each malformed text is followed by a good one in the same environment, so leftover input, a
// stuck error or a full stack from the first parse would spoil the second.
TEST_F(ZentrovReader, MalformedTextsGiveTheErrorTermAndTheNextParseStartsClean) {
    struct Case {
        std::string text;
        const char* message; // null: any message of the flat interface
        int newlines;
    };
    // The texts fail at different stages: some in the scanner or the grammar, the 20000 open
    // brackets by outgrowing the parser's stack, and the last three only when the term is built,
    // for an undeclared name or a call that does not fit. For those three the wording is left
    // open.
    const Case cases[] = {
        {"1.", "unknown character", 0}, {"a &", "syntax error", 0},
        {"a &\n\n", "syntax error", 2}, {"a # b", "unknown character", 0},
        {"(a", "syntax error", 0},      {"a b", "syntax error", 0},
        {"", "syntax error", 0},        {std::string(20000, '('), "memory exhausted", 0},
        {"nope & a", nullptr, 0},       {"f(x)", nullptr, 0},
        {"g(x, y)", nullptr, 0},
    };
    for (const Case& c : cases) {
        // The line count runs on from one parse to the next, so it is read before each text and
        // only the text's own newlines are added. For two newlines after a &, the message starts
        // with line + 2.
        int line = zent_zentrov_get_line();
        zent_term got = zent_zentrov_read(z, c.text.c_str());
        EXPECT_TRUE(ZENT_ERROR_TERM(got)) << c.text.substr(0, 20);
        if (c.message != nullptr) {
            EXPECT_EQ(std::to_string(line + c.newlines) + ": " + c.message, last_error())
                << c.text.substr(0, 20);
        } else {
            EXPECT_NE("", last_error()) << c.text;
        }
        EXPECT_EQ(zent_make_and(z, v("a"), v("b")).repr, zent_zentrov_read(z, "a & b").repr)
            << "after " << c.text.substr(0, 20);
    }
}

// The first text has two newlines and the second has one, so the error in the second is reported
// at line + 3, although it is on the second line of its own text.
TEST_F(ZentrovReader, NewlinesCountLinesAcrossParses) {
    int line = zent_zentrov_get_line();
    zent_zentrov_read(z, "a\n&\nb");
    EXPECT_EQ(line + 2, zent_zentrov_get_line());
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_zentrov_read(z, "a\n&")));
    EXPECT_EQ(std::to_string(line + 3) + ": syntax error", last_error());
}

} // namespace
