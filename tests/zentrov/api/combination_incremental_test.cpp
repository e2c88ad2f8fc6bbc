// An equality that a check has settled, then an atom over terms that it makes
// congruent: the congruence reaches the arithmetic, whether the next check
// follows at once or after a push, with or without interpolation (which
// keeps the equality from being substituted away before the search).
#include "tests/zentrov/api/flatapi_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace flatapi_testing;

namespace {

TEST(IncrementalCombination, CongruenceOfTermsNewerThanTheirEquality) {
    struct Case {
        bool integer;
        bool push;
        bool interpolation;
    };
    std::vector<Case> cases;
    for (bool integer : {true, false}) {
        for (bool push : {false, true}) {
            for (bool interpolation : {false, true}) {
                cases.push_back(Case{integer, push, interpolation});
            }
        }
    }
    for (const Case& c : cases) {
        const std::string where = std::string(c.integer ? "integer" : "real") +
                                  (c.push ? ", push" : "") +
                                  (c.interpolation ? ", interpolation" : "");
        Options options = {{"preprocessor.toplevel_propagation", "false"}};
        if (c.interpolation) {
            options.push_back({"interpolation", "true"});
        }
        zent_env env = make_env(options);
        zent_type t = c.integer ? zent_get_integer_type(env) : zent_get_rational_type(env);
        zent_term s0 = zent_make_constant(env, zent_declare_function(env, "s0", t));
        zent_term s1 = zent_make_constant(env, zent_declare_function(env, "s1", t));
        zent_type one[] = {t};
        zent_decl f = zent_declare_function(env, "f", zent_get_function_type(env, one, 1, t));
        if (c.interpolation) {
            zent_set_itp_group(env, zent_create_itp_group(env));
        }
        ASSERT_EQ(zent_assert_formula(env, zent_make_equal(env, s0, s1)), 0);
        ASSERT_EQ(zent_solve(env), ZENT_SAT) << where;
        // f(s1) - f(s0) >= 1
        zent_term minus_one = zent_make_number(env, "-1");
        zent_term f0 = zent_make_uf(env, f, &s0);
        zent_term f1 = zent_make_uf(env, f, &s1);
        zent_term diff = zent_make_plus(env, f1, zent_make_times(env, minus_one, f0));
        ASSERT_EQ(zent_assert_formula(env, zent_make_leq(env, zent_make_number(env, "1"), diff)),
                  0);
        if (c.push) {
            ASSERT_EQ(zent_push_backtrack_point(env), 0);
        }
        EXPECT_EQ(zent_solve(env), ZENT_UNSAT) << where;
        zent_destroy_env(env);
    }
}

} // namespace
