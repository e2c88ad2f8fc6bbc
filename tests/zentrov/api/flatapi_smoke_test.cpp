/*
 * Drives the flat interface end to end on two problems small enough to check by hand, one Boolean
 * and one with an uninterpreted function. Each test builds its environment through env_with,
 * asserts, solves, and destroys the environment at the end.
 */
#include "zentrov/api/zentrov.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The configuration is needed only until the environment is created, so it is destroyed here; the
// caller owns the returned environment.
zent_env env_with(std::initializer_list<std::pair<const char*, const char*>> options) {
    zent_config cfg = zent_create_config();
    for (const auto& o : options) {
        EXPECT_EQ(zent_set_option(cfg, o.first, o.second), 0) << o.first;
    }
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    return env;
}

TEST(FlatApi, BooleanEndToEnd) {
    zent_env env = env_with({{"model_generation", "true"}});
    ASSERT_FALSE(ZENT_ERROR_ENV(env));
    zent_type b = zent_get_bool_type(env);
    zent_term p = zent_make_constant(env, zent_declare_function(env, "p", b));
    zent_term q = zent_make_constant(env, zent_declare_function(env, "q", b));
    ASSERT_EQ(zent_assert_formula(env, zent_make_or(env, p, q)), 0);
    ASSERT_EQ(zent_assert_formula(env, zent_make_not(env, p)), 0);
    EXPECT_EQ(zent_solve(env), ZENT_SAT) << zent_last_error_message(env);
    // With p false, p or q leaves true as the one possible value of q.
    zent_term v = zent_get_model_value(env, q);
    EXPECT_TRUE(zent_term_is_true(env, v)) << zent_last_error_message(env);
    ASSERT_EQ(zent_push_backtrack_point(env), 0);
    // Contradicts the q that was forced above. The formula belongs to the pushed level, so the pop
    // makes the problem satisfiable again.
    ASSERT_EQ(zent_assert_formula(env, zent_make_not(env, q)), 0);
    EXPECT_EQ(zent_solve(env), ZENT_UNSAT);
    ASSERT_EQ(zent_pop_backtrack_point(env), 0);
    EXPECT_EQ(zent_solve(env), ZENT_SAT);
    zent_destroy_env(env);
}

TEST(FlatApi, UfEndToEnd) {
    zent_env env = env_with({{"model_generation", "true"}});
    zent_type u = zent_get_simple_type(env, "U");
    zent_type ft = zent_get_function_type(env, &u, 1, u);
    zent_decl f = zent_declare_function(env, "f", ft);
    zent_term a = zent_make_constant(env, zent_declare_function(env, "a", u));
    zent_term c = zent_make_constant(env, zent_declare_function(env, "c", u));
    zent_term fa = zent_make_uf(env, f, &a);
    zent_term fc = zent_make_uf(env, f, &c);
    // a = c forces f(a) = f(c) by congruence, so denying the latter is unsatisfiable.
    ASSERT_EQ(zent_assert_formula(env, zent_make_equal(env, a, c)), 0);
    ASSERT_EQ(zent_assert_formula(env, zent_make_not(env, zent_make_equal(env, fa, fc))), 0);
    EXPECT_EQ(zent_solve(env), ZENT_UNSAT) << zent_last_error_message(env);
    zent_destroy_env(env);
}

} // namespace
