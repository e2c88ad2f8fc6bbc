// An equality of arithmetic settled by a check while the atoms are all
// equalities of constants, then a pushed order atom that leaves that
// fragment, a check, a pop: the equality holds on in the next check.
#include "tests/zentrov/api/flatapi_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace flatapi_testing;

namespace {

// Used for declarations too, so a text that is just a declare-fun must also come back without an
// error term.
zent_term read(zent_env env, const std::string& text) {
    const zent_term t = zent_from_smtlib2(env, text.c_str());
    EXPECT_FALSE(ZENT_ERROR_TERM(t)) << text << ": " << zent_last_error_message(env);
    return t;
}

// True if the model gives the formula the value true, compared by repr with the environment's true
// term. An error value is reported and counts as not holding.
bool holds(zent_env env, zent_term formula) {
    const zent_term v = zent_get_model_value(env, formula);
    EXPECT_FALSE(ZENT_ERROR_TERM(v)) << zent_last_error_message(env);
    return !ZENT_ERROR_TERM(v) && v.repr == zent_make_true(env).repr;
}

TEST(EqualityFragmentScopes, EqualityBeforeAPushedScopeSurvivesItsPop) {
    struct Case {
        const char* sort;
        bool assume_in_scope;
        const char* last;
        zent_result expected;
    };
    // Satisfiable together with x1 = x3: take x0 = 1 and the others 0; the condition 0 >= 0 holds,
    // 0 >= 1 fails, and the negation makes it true.
    const char* const ite = "(not (ite (>= x2 x3) (>= x1 x0) (= (- x0 x3) 6)))";
    // The distinct cases contradict x1 = x3, so they come out unsatisfiable just when the equality
    // is still in force after the pop.
    const Case cases[] = {
        {"Int", true, ite, ZENT_SAT},
        {"Int", false, ite, ZENT_SAT},
        {"Real", true, ite, ZENT_SAT},
        {"Int", true, "(distinct x1 x3)", ZENT_UNSAT},
        {"Real", false, "(distinct x1 x3)", ZENT_UNSAT},
    };
    for (const Case& c : cases) {
        for (const char* substitute : {"false", "true"}) {
            const std::string where = std::string(c.sort) + ", " + c.last +
                                      (c.assume_in_scope ? ", assumptions" : "") +
                                      ", toplevel_propagation=" + substitute;
            zent_env env = make_env({{"model_generation", "true"},
                                     {"preprocessor.toplevel_propagation", substitute},
                                     {"theory.la.detect_euf_fragment", "true"}});
            for (const char* name : {"x0", "x1", "x2", "x3"}) {
                read(env, std::string("(declare-fun ") + name + " () " + c.sort + ")");
            }
            read(env, "(declare-fun p () Bool)");
            const zent_term eq = read(env, "(assert (= x1 x3))");
            ASSERT_EQ(zent_assert_formula(env, eq), 0);
            // This check has to come before the push, so that the equality is processed at the
            // outer level.
            ASSERT_EQ(zent_solve(env), ZENT_SAT) << where;
            ASSERT_EQ(zent_push_backtrack_point(env), 0);
            ASSERT_EQ(zent_assert_formula(env, read(env, "(assert (<= x2 x0))")), 0);
            // p occurs in no asserted formula, so assuming it changes the kind of call but not the
            // answer.
            zent_term p = zent_from_string(env, "p");
            EXPECT_EQ(c.assume_in_scope ? zent_solve_with_assumptions(env, &p, 1) : zent_solve(env),
                      ZENT_SAT)
                << where;
            ASSERT_EQ(zent_pop_backtrack_point(env), 0);
            const zent_term last = read(env, std::string("(assert ") + c.last + ")");
            ASSERT_EQ(zent_assert_formula(env, last), 0);
            const zent_result r = zent_solve(env);
            EXPECT_EQ(r, c.expected) << where << ": " << zent_last_error_message(env);
            if (r == ZENT_SAT) {
                // A satisfiable answer alone would not show a lost equality, so the model is asked
                // for it as well.
                EXPECT_TRUE(holds(env, eq)) << where;
                EXPECT_TRUE(holds(env, last)) << where;
            }
            zent_destroy_env(env);
        }
    }
}

} // namespace
