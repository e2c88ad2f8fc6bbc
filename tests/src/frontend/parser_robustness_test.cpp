// Malformed input of every kind ends in a syntax error or a model, never in a crash.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "src/frontend/ast.h"
#include "src/frontend/ast_printer.h"
#include "tests/src/frontend/ast_builders.h"
#include "tests/src/frontend/parse_helpers.h"

namespace tarnwick {
namespace {

using namespace tarnwick::testing;

// Whatever the parse gives is walked, printed, copied and freed.
void use(const Parsed& parsed) {
    if (parsed.ok) {
        ASSERT_NE(parsed.unit, nullptr);
        const ASTTranslationUnit copy(*parsed.unit);
        EXPECT_FALSE(printed(copy).empty());
    } else {
        // Holds when the phrase occurs once, as both searches give the same index, or not at all,
        // as both give npos; a second message would move rfind past find.
        EXPECT_EQ(parsed.errors.rfind("syntax error"), parsed.errors.find("syntax error"))
            << "one syntax error at most: " << parsed.errors;
    }
}

TEST(ParserRobustness, TruncatedModels) {
    for (const char* name : {"counter.bip", "mutex.bip"}) {
        const std::string text = read_fixture(name);
        // Cuts after 0, 7, 14 and so on characters; the empty cut parses as an empty model, so use
        // accepts either outcome.
        for (std::size_t length = 0; length < text.size(); length += 7) {
            const Parsed parsed = parse_text(text.substr(0, length), name);
            use(parsed);
            // Cut before its target, a model that has begun is incomplete.
            if (text.find("package") < length && text.find("BIPTARGET") > length) {
                EXPECT_FALSE(parsed.ok) << length;
            }
        }
    }
}

TEST(ParserRobustness, BinaryBytes) {
    // The fixed seed repeats the same inputs on each run, so a failing round can be reproduced.
    std::mt19937 random(20261216);
    const std::string model = read_fixture("counter.bip");
    for (int round = 0; round < 200; ++round) {
        std::string text = model;
        // Overwrite a few bytes with arbitrary ones, NUL and high bytes included.
        const int changes = 1 + round % 8;
        // Rounds 0 to 7 make 1 to 8 changes, then the count starts over; two changes may hit the
        // same position.
        for (int i = 0; i < changes; ++i) {
            text[random() % text.size()] = static_cast<char>(random() % 256);
        }
        use(parse_text(text));
    }
    std::string noise(4096, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random() % 256);
    }
    use(parse_text(noise));
}

TEST(ParserRobustness, VeryLongNames) {
    const std::string name(200000, 'v');
    const Parsed parsed = parse_text("package " + name + " port type " + name +
                                     "() end BIPTARGET (" + name + "." + name + ")");
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.unit->package_name()->name(), name);
    const ASTDefinition* port = parsed.unit->definitions()[0].get();
    // The word package and its space fill columns 1 to 8 and the name 9 to 200008, so port opens
    // at 200010. The closing parenthesis is at 400021, and last_column is one past it.
    EXPECT_EQ(port->first_column(), 200010u);
    EXPECT_EQ(port->last_column(), 400022u);
}

TEST(ParserRobustness, NestingIsBounded) {
    const auto repeat = [](const std::string& piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += piece;
        }
        return text;
    };
    const std::string too_deep = "syntax error, nesting deeper than 1000 levels\n";
    struct Case {
        std::string text;
        bool ok;
    };
    // A chain of 999 additions has 1000 levels with its innermost operand and is accepted; one
    // more addition exceeds the limit. Prefix operators and nested if statements are held to the
    // same limit.
    const Case cases[] = {
        {model_with_guard(repeat("a+", 999) + "a"), true},
        {model_with_guard(repeat("a+", 1000) + "a"), false},
        {model_with_guard(repeat("a-", 100000) + "a"), false},
        {model_with_guard(repeat("a||", 100000) + "a"), false},
        {model_with_guard(repeat("-(", 1000) + "a" + repeat(")", 1000)), false},
        // Parentheses alone make no node.
        {model_with_guard(repeat("(", 100000) + "a" + repeat(")", 100000)), true},
        {"package m atom type A() place l initial to l do { " + repeat("if (x) then ", 2000) +
             "x = 1;" + repeat(" fi", 2000) + " } on p from l to l end end BIPTARGET (a.l)",
         false},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse_text(c.text);
        EXPECT_EQ(parsed.ok, c.ok) << c.text.substr(0, 120);
        if (!c.ok) {
            // Without this check a shorter message would make the unsigned subtraction below wrap
            // and substr throw.
            ASSERT_GE(parsed.errors.size(), too_deep.size());
            // Only the tail is compared, which leaves the text in front of it, such as a position,
            // open.
            EXPECT_EQ(parsed.errors.substr(parsed.errors.size() - too_deep.size()), too_deep);
        }
        use(parsed);
    }
    // A deep expression followed by a syntax error is freed with the parser stack.
    use(parse_text(model_with_guard(repeat("a*b-", 900) + "a") + " )"));
}

} // namespace
} // namespace tarnwick
