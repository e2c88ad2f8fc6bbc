/*
 * Tests the compatibility layer directly on a solver environment created next to the one of the
 * base fixture. Terms are compared through repr, so equality means the same term inside zenv and
 * not merely an equivalent one. Printing needs both environments, which is why the fixture keeps
 * them alive together.
 */
#include "tests/addons/zentrov/enc/zent_enc_env.h"

#include "core/utils/entry_points.h"
#include "core/utils/word_number.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class ZentCompat : public ZentEncEnv {
protected:
    void SetUp() override {
        ZentEncEnv::SetUp();
        config = zent_create_config();
        zenv = zent_create_env(config);
        x = zent_make_constant(zenv,
                               zent_declare_variable(zenv, "x", zent_get_rational_type(zenv)));
    }
    void TearDown() override {
        // The environment goes before the configuration it was created from, and both go before
        // the base fixture.
        zent_destroy_env(zenv);
        zent_destroy_config(config);
        ZentEncEnv::TearDown();
    }

public:
    std::string pretty(zent_term t) {
        char* text = zent_term_pretty_repr(env, zenv, t);
        // The returned text is owned by the caller, so it is copied before being freed.
        std::string result = text;
        free(text);
        return result;
    }
    zent_term num(const char* text) { return zent_make_number(zenv, text); }

    zent_config config{};
    zent_env zenv{};
    zent_term x{};
};

TEST_F(ZentCompat, DivisionMultipliesByTheReciprocal) {
    struct Case {
        const char* divisor;
        const char* product;
    } cases[] = {{"-3/4", "-4/3"}, {"5", "1/5"}, {"-7", "-1/7"}, {"2/9", "9/2"}};
    // Dividing by -3/4 must give the very term for x * -4/3, with the sign kept in the numerator.
    // A divisor that is not a number, as in x / x, gives the error term.
    for (const Case& c : cases) {
        zent_term q = zent_make_divide(zenv, x, num(c.divisor));
        zent_term expected = zent_make_times(zenv, x, num(c.product));
        EXPECT_EQ(expected.repr, q.repr) << c.divisor;
    }
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_make_divide(zenv, x, x)));
}

TEST_F(ZentCompat, ExponentNumbersAreExact) {
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {{"1.5e-7", "3/20000000"}, {"25E2", "2500"}, {"2e0", "2"}};
    // 1.5e-7 is 15/100000000, which reduces to 3/20000000. A detour through floating point would
    // not give this exact fraction.
    for (const Case& c : cases) {
        node_ptr n = NodeMgr_find_node(nodes, NUMBER_EXP,
                                       (node_ptr)UStringMgr_find_string(strings, c.text), nullptr);
        zent_term t = zent_term_make_exp_number(env, zenv, n);
        EXPECT_EQ(num(c.value).repr, t.repr) << c.text;
    }
}

TEST_F(ZentCompat, TypeCodes) {
    EXPECT_EQ(0, zent_type_to_enum(zenv, zent_get_bool_type(zenv)));
    EXPECT_EQ(2, zent_type_to_enum(zenv, zent_get_integer_type(zenv)));
    EXPECT_EQ(3, zent_type_to_enum(zenv, zent_get_rational_type(zenv)));
    EXPECT_EQ(13, zent_type_to_enum(zenv, zent_get_bv_type(zenv, 8)));
    EXPECT_EQ(1, zent_type_to_enum(zenv, zent_get_array_type(zenv, zent_get_integer_type(zenv),
                                                             zent_get_integer_type(zenv))));
    EXPECT_EQ(1, zent_type_equals(zent_get_bv_type(zenv, 8), zent_enum_to_type(zenv, 13)));
    // Code 1 is what the array type gave above, yet it cannot be turned back into a type and
    // yields the error type.
    for (int code : {1, 4, 5, -1}) {
        EXPECT_TRUE(ZENT_ERROR_TYPE(zent_enum_to_type(zenv, code))) << code;
    }
}

TEST_F(ZentCompat, DerivedOperatorsAndPrinting) {
    zent_term three = num("3");
    EXPECT_EQ("!(x <= 3)", pretty(zent_make_not(zenv, zent_make_leq(zenv, x, three))));
    // Less-than is built as the negation of 3 <= x, and x >= 3 as 3 <= x. So no separate less-than
    // term exists, and zent_term_is_lt answers 0 even for a term just made by zent_make_lt.
    EXPECT_EQ(zent_make_not(zenv, zent_make_leq(zenv, three, x)).repr,
              zent_make_lt(zenv, x, three).repr);
    EXPECT_EQ(zent_make_leq(zenv, three, x).repr, zent_make_geq(zenv, x, three).repr);
    EXPECT_EQ(0, zent_term_is_lt(zenv, zent_make_lt(zenv, x, three)));
    zent_term p =
        zent_make_constant(zenv, zent_declare_variable(zenv, "p", zent_get_bool_type(zenv)));
    EXPECT_EQ(1, zent_term_is_boolean_var(zenv, p));
    EXPECT_EQ(0, zent_term_is_boolean_var(zenv, x));
    // The implication is stored as a disjunction with p negated, and the printed text has the
    // consequent first.
    EXPECT_EQ(
        "(!(x <= 3)) | (!(p))",
        pretty(zent_make_implies(zenv, p, zent_make_not(zenv, zent_make_leq(zenv, x, three)))));
    zent_term ite = zent_make_ite(zenv, p, x, three);
    EXPECT_EQ("ITE(p, x, 3)", pretty(ite));
    zent_term w =
        zent_make_constant(zenv, zent_declare_variable(zenv, "w", zent_get_bv_type(zenv, 4)));
    // A bit-vector negation can be built but not printed, and the attempt raises an error.
    std::string error = error_of([&] { pretty(zent_make_bv_not(zenv, w)); });
    EXPECT_NE(std::string::npos, error.find("reached invalid code")) << error;
}

TEST_F(ZentCompat, WordTextsAndUnsupportedEntries) {
    WordNumber_ptr w = zent_term_repr_bv(env, "123_8");
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(8, WordNumber_get_width(w));
    EXPECT_EQ(123u, WordNumber_get_unsigned_value(w));
    EXPECT_EQ(0, zent_add_theory(zenv, 5));
    EXPECT_EQ(-1, zent_to_zent_file(stdout, x));
    EXPECT_EQ(-1, zent_tcc_all_sat());
    // Without a registered reader the text gives the error term; the add-on's start registers it.
    ZentReaderEntryPoints saved = EntryPoints_zent_reader();
    EntryPoints_zent_reader().zent_from_zent_string = nullptr;
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_from_zent_string(zenv, "x <= 3")));
    Zentrov_init(env);
    EXPECT_EQ(zent_make_leq(zenv, x, num("3")).repr, zent_from_zent_string(zenv, "x <= 3").repr);
    Zentrov_quit(env);
    EntryPoints_zent_reader() = saved;
}

} // namespace
