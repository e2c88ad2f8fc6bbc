// Typing with constants that DEFINEs give, and the types of DEFINEs, on the library's own
// flattener.

#include "tests/core/compile/flatten_env.h"

namespace {

// The fixture gives DEFINEs that build on one another from the literal 3, so the type checker must
// resolve names to numbers before it can work out a width. The chain yields N = 3, M = 3 + 2 = 5,
// BIG = 3 * 30 = 90 and, inside m, k = 3 + 1 = 4.
class DefineConstantsTest : public FlattenEnv {
protected:
    void SetUp() override {
        FlattenEnv::SetUp();
        state_var("w", word(8));
        state_var("s", word(8, true));
        state_var("b", boolean());
        state_var("n", integer());
        define("N", "", "3");
        define("M", "", "N + 2");
        define("BIG", "", "N * 30");
        parameter("m.k", "", "N + 1");
        state_var("m.u", word(8));
        tc = SymbTable_get_type_checker(st);
    }
    // Types the text as seen from the given context; an empty ctx stands for the top level, where
    // the DEFINEs live.
    std::string type_of(const std::string& text, const std::string& ctx = "") {
        return type_text(TypeChecker_get_expression_type(tc, parse(text), context(ctx)));
    }
    TypeChecker_ptr tc = nullptr;
};

// Widths are worked out from the DEFINE values: w[M:N] is w[5:3], so 5 - 3 + 1 = 3 bits, and
// extend(w, N) has 8 + 3 = 11. A selection from the signed s comes out unsigned, while resize
// keeps the sign.
TEST_F(DefineConstantsTest, WidthsRangesAndAmountsFromDefines) {
    const struct {
        const char* text;
        const char* context;
        const char* type;
    } rows[] = {
        {"w[N:0]", "", "unsigned word[4]"},
        {"w[M:N]", "", "unsigned word[3]"},
        {"s[N:0]", "", "unsigned word[4]"},
        {"extend(w, N)", "", "unsigned word[11]"},
        {"resize(s, M)", "", "signed word[5]"},
        {"uwconst(N, M)", "", "unsigned word[5]"},
        {"swconst(-N, M)", "", "signed word[5]"},
        {"w << N", "", "unsigned word[8]"},
        {"u[k:0]", "m", "unsigned word[5]"},
        {"N + n", "", "integer"},
        {"M = 5", "", "boolean"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.type, type_of(row.text, row.context));
    }
    // Checked once after the loop, so a stray message from any accepted row fails here, and the
    // search below sees only what BIG caused.
    EXPECT_EQ("", take_errors());
    // A width from a DEFINE beyond the word is refused like a literal one.
    EXPECT_EQ("error-type", type_of("w[BIG:0]"));
    EXPECT_NE(std::string::npos, take_errors().find("TYPE ERROR"));
}

TEST_F(DefineConstantsTest, TypesCategoriesAndBodiesOfDefines) {
    // w[N:N] is the single bit 3, which matches the one-bit constant it is compared with.
    define("d", "", "b & w[N:N] = 0ud1_1");
    define("m.e", "m", "k * 2");
    define("nxt", "", "next(b)");
    array_define("ad", "", {"b", "!b"});
    EXPECT_EQ("boolean", type_text(SymbTable_get_symbol_type(st, qname("d"))));
    EXPECT_EQ("integer", type_text(SymbTable_get_symbol_type(st, qname("m.e"))));
    EXPECT_EQ("integer", type_text(SymbTable_get_symbol_type(st, qname("N"))));
    EXPECT_EQ("boolean", type_of("d"));
    EXPECT_EQ("array 0..1 of boolean", type_of("ad"));
    EXPECT_EQ(SYMBOL_STATE_DEFINE, SymbTable_get_symbol_category(st, qname("d")));
    EXPECT_EQ(SYMBOL_CONSTANT, SymbTable_get_symbol_category(st, qname("m.e")));
    // k alone is constant, as m.e shows, but reading the variable u makes the whole body a state
    // DEFINE. u[4:0] has the five bits of 0ud5_0.
    define("m.f", "m", "u[k:0] = 0ud5_0");
    EXPECT_EQ(SYMBOL_STATE_DEFINE, SymbTable_get_symbol_category(st, qname("m.f")));
    EXPECT_EQ("boolean", type_text(SymbTable_get_symbol_type(st, qname("m.f"))));
    EXPECT_EQ(SYMBOL_CONSTANT, SymbTable_get_symbol_category(st, qname("M")));
    EXPECT_EQ(SYMBOL_NEXT_DEFINE, SymbTable_get_symbol_category(st, qname("nxt")));
    // Bodies flattened with DEFINEs and parameters expanded.
    EXPECT_EQ("(3 + 1) * 2", shown(SymbTable_get_define_flatten_body(st, qname("m.e"))));
    EXPECT_EQ("[b, !b]", shown(SymbTable_get_array_define_flatten_body(st, qname("ad"))));
}

} // namespace
