// The incremental constraint checker through its flat functions, and the
// values that models give to inputs removed by free-input elimination.
#include "zentrov/api/environment.h"
#include "zentrov/api/zentrov.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/qnumber.h"

#include "tests/zentrov/api/flatapi_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace flatapi_testing;

namespace {

class ConstraintChecker : public ::testing::Test {
protected:
    ConstraintChecker() : env(make_env({{"model_generation", "true"}})) {
        zent_type u = zent_get_simple_type(env, "U");
        for (const char* name : {"a", "b", "c", "d"}) {
            consts.push_back(zent_make_constant(env, zent_declare_function(env, name, u)));
        }
        tcc = zent_create_tcc_env(env);
    }
    ~ConstraintChecker() override {
        zent_destroy_tcc_env(tcc);
        zent_destroy_env(env);
    }
    zent_term eq(int i, int j) { return zent_make_equal(env, consts[i], consts[j]); }

    zent_env env;
    std::vector<zent_term> consts;
    zent_tcc_env tcc;
};

int stop(void*) {
    return 1;
}

// The checker's searches poll the parent's termination test; a search it stopped leaves the
// checker refusing every later search (-1, never an answer), while a fresh checker over the
// same parent answers again.
TEST_F(ConstraintChecker, StoppedByTheParentsTerminationTestItAnswersNoMore) {
    const zent_term ab = eq(0, 1);
    const zent_term bc = eq(1, 2);
    const zent_term ac = eq(0, 2);
    for (zent_term t : {ab, bc, ac}) {
        ASSERT_EQ(zent_tcc_add_constraint(tcc, t), 0);
    }
    ASSERT_EQ(zent_tcc_assume(tcc, ab, 1), 0);
    ASSERT_EQ(zent_tcc_assume(tcc, bc, 1), 0);
    ASSERT_EQ(zent_tcc_assume(tcc, ac, 0), 0);
    zent_term out = zent_error_term;
    ASSERT_EQ(zent_set_termination_test(env, stop, nullptr), 0);
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), -1);
    ASSERT_EQ(zent_set_termination_test(env, nullptr, nullptr), 0);
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), -1);
    EXPECT_EQ(zent_tcc_solve(tcc, &out), -1);

    zent_tcc_env fresh = zent_create_tcc_env(env);
    for (zent_term t : {ab, bc, ac}) {
        ASSERT_EQ(zent_tcc_add_constraint(fresh, t), 0);
    }
    ASSERT_EQ(zent_tcc_assume(fresh, ab, 1), 0);
    ASSERT_EQ(zent_tcc_assume(fresh, bc, 1), 0);
    ASSERT_EQ(zent_tcc_assume(fresh, ac, 0), 0);
    EXPECT_EQ(zent_tcc_check(fresh, 0, &out), 0);
    zent_destroy_tcc_env(fresh);
}

TEST_F(ConstraintChecker, BlamesTheFirstAssumptionAfterTheConsistentPrefix) {
    const zent_term ab = eq(0, 1);
    const zent_term bc = eq(1, 2);
    const zent_term ac = eq(0, 2);
    for (zent_term t : {ab, bc, ac}) {
        ASSERT_EQ(zent_tcc_add_constraint(tcc, t), 0);
    }
    zent_term out = zent_error_term;
    ASSERT_EQ(zent_tcc_assume(tcc, ab, 1), 0);
    ASSERT_EQ(zent_tcc_assume(tcc, bc, 1), 0);
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), 1);
    EXPECT_TRUE(ZENT_ERROR_TERM(out));
    ASSERT_EQ(zent_tcc_assume(tcc, ac, 0), 0);
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), 0);
    EXPECT_EQ(out.repr, ac.repr);
    EXPECT_EQ(zent_tcc_solve(tcc, &out), 0);
    EXPECT_EQ(out.repr, ac.repr);
    ASSERT_EQ(zent_tcc_undo(tcc, ac), 0);
    out = zent_error_term;
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), 1);
    EXPECT_EQ(zent_tcc_get_value(tcc, ab), ZENT_TRUE);
    EXPECT_EQ(zent_tcc_get_value(tcc, zent_make_not(env, ab)), ZENT_FALSE);

    // not (a = c) assumed true is a = c assumed false.
    ASSERT_EQ(zent_tcc_assume(tcc, zent_make_not(env, ac), 1), 0);
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), 0);
    EXPECT_EQ(zent_tcc_solve(tcc, &out), 0);
    ASSERT_EQ(zent_tcc_undo_all(tcc), 0);
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), 1);
}

TEST_F(ConstraintChecker, BackgroundFormulasAndCaseSplits) {
    // (a = b or a = c) and b != a and c != a needs no assumption to fail,
    // and only a search finds it.
    const zent_term ab = eq(0, 1);
    const zent_term ac = eq(0, 2);
    const zent_term bd = eq(1, 3);
    ASSERT_EQ(zent_tcc_add_constraint(tcc, ab), 0);
    ASSERT_EQ(zent_tcc_add_constraint(tcc, ac), 0);
    ASSERT_EQ(zent_tcc_add_constraint(tcc, bd), 0);
    ASSERT_EQ(zent_tcc_assert_formula(tcc, zent_make_or(env, ab, ac)), 0);
    zent_term out = zent_error_term;
    ASSERT_EQ(zent_tcc_assume(tcc, bd, 1), 0);
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), 1);
    ASSERT_EQ(zent_tcc_assume(tcc, ab, 0), 0);
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), 1);
    EXPECT_EQ(zent_tcc_solve(tcc, &out), 1);
    ASSERT_EQ(zent_tcc_assume(tcc, ac, 0), 0);
    EXPECT_EQ(zent_tcc_solve(tcc, &out), 0);
    EXPECT_EQ(out.repr, ac.repr);
}

// Background formulas that are false by themselves, whether the term manager folds them to
// false or the engine meets the clash: no check or search is consistent any more, with or
// without assumptions.
TEST_F(ConstraintChecker, BackgroundFormulasFalseByThemselves) {
    const zent_term ab = eq(0, 1);
    const zent_term cd = eq(2, 3);
    const std::vector<zent_term> backgrounds = {
        zent_make_false(env), zent_make_and(env, ab, zent_make_not(env, ab)),
        zent_make_and(env, zent_make_or(env, ab, cd),
                      zent_make_and(env, zent_make_not(env, ab), zent_make_not(env, cd)))};
    for (std::size_t i = 0; i < backgrounds.size(); ++i) {
        SCOPED_TRACE(i);
        zent_tcc_env checker = zent_create_tcc_env(env);
        ASSERT_EQ(zent_tcc_add_constraint(checker, cd), 0);
        ASSERT_EQ(zent_tcc_assert_formula(checker, backgrounds[i]), 0);
        zent_term out = zent_error_term;
        EXPECT_EQ(zent_tcc_check(checker, 0, &out), 0);
        EXPECT_EQ(zent_tcc_solve(checker, &out), 0);
        ASSERT_EQ(zent_tcc_assume(checker, cd, 1), 0);
        EXPECT_EQ(zent_tcc_check(checker, 0, &out), 0);
        EXPECT_EQ(zent_tcc_solve(checker, &out), 0);
        zent_destroy_tcc_env(checker);
    }
}

TEST_F(ConstraintChecker, RefusalsAndErrorValues) {
    const zent_term ab = eq(0, 1);
    const zent_term cd = eq(2, 3);
    ASSERT_EQ(zent_tcc_add_constraint(tcc, ab), 0);
    ASSERT_EQ(zent_tcc_assume(tcc, ab, 0), 0);
    // An atom without an engine variable is refused, and nothing changes.
    EXPECT_EQ(zent_tcc_assume(tcc, cd, 1), -1);
    zent_term out = zent_error_term;
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), 1);
    EXPECT_EQ(zent_tcc_get_value(tcc, ab), ZENT_FALSE);
    EXPECT_EQ(zent_tcc_get_value(tcc, cd), ZENT_UNDEF);
    EXPECT_EQ(zent_tcc_add_constraint(tcc, zent_error_term), -1);
    EXPECT_EQ(zent_tcc_check(nullptr, 0, &out), -1);
    EXPECT_EQ(zent_tcc_get_value(nullptr, ab), ZENT_UNDEF);
    EXPECT_EQ(zent_create_tcc_env(zent_error_env), nullptr);
    zent_destroy_tcc_env(nullptr);
}

// Linear arithmetic constraints: the theory solver finds the clash of
// x <= 0 and 1 <= x without case splitting.
TEST(ConstraintCheckerArithmetic, BoundsOnOneReal) {
    zent_env env = make_env({});
    const zent_term x =
        zent_make_constant(env, zent_declare_function(env, "x", zent_get_rational_type(env)));
    const zent_term low = zent_make_leq(env, x, zent_make_number(env, "0"));
    const zent_term high = zent_make_leq(env, zent_make_number(env, "1"), x);
    zent_tcc_env tcc = zent_create_tcc_env(env);
    ASSERT_NE(tcc, nullptr);
    ASSERT_EQ(zent_tcc_add_constraint(tcc, low), 0);
    ASSERT_EQ(zent_tcc_add_constraint(tcc, high), 0);
    zent_term out = zent_error_term;
    ASSERT_EQ(zent_tcc_assume(tcc, low, 1), 0);
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), 1);
    ASSERT_EQ(zent_tcc_assume(tcc, high, 1), 0);
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), 0);
    EXPECT_EQ(out.repr, high.repr);
    ASSERT_EQ(zent_tcc_undo(tcc, high), 0);
    EXPECT_EQ(zent_tcc_check(tcc, 0, &out), 1);
    const zent_term unknown = zent_make_leq(env, x, zent_make_number(env, "7"));
    EXPECT_EQ(zent_tcc_get_value(tcc, unknown), ZENT_UNDEF);
    zent_destroy_tcc_env(tcc);
    zent_destroy_tcc_env(nullptr);
    zent_destroy_env(env);
}

// Integers under the background x > 2: every polarity of x > 0, y > x,
// x + y < 10 and x = 3 is checked against a search of a box that holds a
// solution whenever there is one. The checks run without engine branching.
TEST(ConstraintCheckerArithmetic, IntegerPolaritiesAgainstBoxSearch) {
    zent_env env = make_env({});
    const zent_type integer = zent_get_integer_type(env);
    const zent_term x = zent_make_constant(env, zent_declare_function(env, "x", integer));
    const zent_term y = zent_make_constant(env, zent_declare_function(env, "y", integer));
    auto num = [&](const char* text) { return zent_make_number(env, text); };
    auto lt = [&](zent_term a, zent_term b) {
        return zent_make_not(env, zent_make_leq(env, b, a));
    };
    const zent_term predicates[] = {
        lt(num("0"), x),
        lt(x, y),
        lt(zent_make_plus(env, x, y), num("10")),
        zent_make_equal(env, x, num("3")),
    };
    auto holds = [](int k, long vx, long vy) {
        switch (k) {
        case 0:
            return vx > 0;
        case 1:
            return vy > vx;
        case 2:
            return vx + vy < 10;
        default:
            return vx == 3;
        }
    };
    zent_tcc_env tcc = zent_create_tcc_env(env);
    ASSERT_NE(tcc, nullptr);
    ASSERT_EQ(zent_tcc_assert_formula(tcc, lt(num("2"), x)), 0);
    for (zent_term p : predicates) {
        ASSERT_EQ(zent_tcc_add_constraint(tcc, p), 0);
    }
    // Whether some point of the box satisfies the first n predicates with
    // the signs' polarities.
    auto exists = [&](int signs, int n) {
        for (long vx = -30; vx <= 30; ++vx) {
            for (long vy = -30; vy <= 30; ++vy) {
                bool all = vx > 2;
                for (int k = 0; k < n; ++k) {
                    all = all && holds(k, vx, vy) == ((signs >> k & 1) != 0);
                }
                if (all) {
                    return true;
                }
            }
        }
        return false;
    };
    // Depth first, as an abstraction search assumes: each predicate both
    // ways, checked after each assumption and undone on the way back.
    std::function<void(int, int)> visit = [&](int signs, int n) {
        SCOPED_TRACE(std::to_string(signs) + " over " + std::to_string(n));
        zent_term out = zent_error_term;
        const bool consistent = exists(signs, n);
        EXPECT_EQ(zent_tcc_check(tcc, 0, &out), consistent ? 1 : 0);
        if (n == 4 || !consistent) {
            EXPECT_EQ(zent_tcc_solve(tcc, &out), consistent ? 1 : 0);
            return;
        }
        for (int value : {1, 0}) {
            ASSERT_EQ(zent_tcc_assume(tcc, predicates[n], value), 0);
            visit(signs | value << n, n + 1);
            ASSERT_EQ(zent_tcc_undo(tcc, predicates[n]), 0);
        }
    };
    visit(0, 0);
    zent_destroy_tcc_env(tcc);
    zent_destroy_env(env);
}

int stop_after_budget(void* data) {
    long* left = static_cast<long*>(data);
    return --*left < 0 ? 1 : 0;
}

// Integer systems whose rational relaxation is unbounded: a + 11*b is pinned to 2 by two
// inequalities (no equation to eliminate), c = floor(a / 11), and
// lo <= a - 11*c + 11*d <= lo + 10 with d <= dmax. Since a - 11*c is 2, d <= -1 leaves no
// integer solution while the rationals go on for ever; d <= 0 has a = 2, b = c = d = 0.
// Branching on variables alone never closes the first, so the checks must answer within a
// budget of termination polls that is far beyond what a closing search takes.
TEST(ConstraintCheckerArithmetic, PinnedSumsWithFloorsOverUnboundedRelaxations) {
    struct Case {
        const char* lo;
        const char* dmax;
        bool consistent;
    };
    const Case cases[] = {
        {"-8", "-1", false},
        {"-8", "0", true},
        {"-19", "-1", true},
        {"-30", "-2", true},
        {"-30", "-3", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("lo ") + k.lo + ", d <= " + k.dmax);
        zent_env env = make_env({});
        const zent_type integer = zent_get_integer_type(env);
        auto var = [&](const char* name) {
            return zent_make_constant(env, zent_declare_function(env, name, integer));
        };
        const zent_term a = var("a");
        const zent_term b = var("b");
        const zent_term d = var("d");
        auto num = [&](const char* text) { return zent_make_number(env, text); };
        auto times = [&](const char* c, zent_term t) { return zent_make_times(env, num(c), t); };
        auto plus = [&](zent_term x, zent_term y) { return zent_make_plus(env, x, y); };
        const zent_term c = zent_make_floor(env, times("1/11", a));
        const zent_term sum = plus(a, times("11", b));
        const zent_term rest = plus(plus(a, times("-11", c)), times("11", d));
        const std::string hi = std::to_string(std::stol(k.lo) + 10);
        const zent_term predicates[] = {
            zent_make_leq(env, num("2"), a),
            zent_make_leq(env, num("2"), sum),
            zent_make_leq(env, num(k.lo), rest),
            zent_make_leq(env, rest, num(hi.c_str())),
            zent_make_leq(env, d, num(k.dmax)),
        };
        long budget = 200000;
        ASSERT_EQ(zent_set_termination_test(env, stop_after_budget, &budget), 0);
        zent_tcc_env tcc = zent_create_tcc_env(env);
        ASSERT_NE(tcc, nullptr);
        ASSERT_EQ(zent_tcc_assert_formula(tcc, zent_make_leq(env, sum, num("2"))), 0);
        for (zent_term p : predicates) {
            ASSERT_EQ(zent_tcc_add_constraint(tcc, p), 0);
        }
        zent_term out = zent_error_term;
        for (std::size_t n = 0; n < sizeof predicates / sizeof predicates[0]; ++n) {
            ASSERT_EQ(zent_tcc_assume(tcc, predicates[n], 1), 0);
            const bool last = n + 1 == sizeof predicates / sizeof predicates[0];
            EXPECT_EQ(zent_tcc_check(tcc, 0, &out), !last || k.consistent ? 1 : 0) << n;
        }
        EXPECT_EQ(zent_tcc_solve(tcc, &out), k.consistent ? 1 : 0);
        EXPECT_GE(budget, 0);
        zent_destroy_tcc_env(tcc);
        zent_destroy_env(env);
    }
}

// zent_tcc_solve answers as a check of the same formulas under the same
// assumptions in the parent environment, which shares the terms.
TEST_F(ConstraintChecker, SolveAgreesWithAssumptionChecks) {
    std::mt19937 rng(77);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<zent_term> atoms;
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            atoms.push_back(eq(i, j));
        }
    }
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(zent_push_backtrack_point(env), 0);
        zent_env plain = env;
        zent_tcc_env checker = zent_create_tcc_env(env);
        for (zent_term a : atoms) {
            ASSERT_EQ(zent_tcc_add_constraint(checker, a), 0);
        }
        std::vector<zent_term> lits;
        for (int step = 0; step < 6; ++step) {
            zent_term a = atoms[static_cast<std::size_t>(pick(6))];
            if (pick(3) == 0) {
                zent_term clause = zent_make_or(env, a, atoms[static_cast<std::size_t>(pick(6))]);
                ASSERT_EQ(zent_tcc_assert_formula(checker, clause), 0);
                ASSERT_EQ(zent_assert_formula(plain, clause), 0);
                continue;
            }
            const int value = pick(2);
            ASSERT_EQ(zent_tcc_assume(checker, a, value), 0);
            lits.push_back(value ? a : zent_make_not(env, a));
            zent_term out = zent_error_term;
            const zent_result want = zent_solve_with_assumptions(plain, lits.data(), lits.size());
            ASSERT_NE(want, ZENT_UNKNOWN) << zent_last_error_message(plain);
            EXPECT_EQ(zent_tcc_solve(checker, &out), want == ZENT_SAT ? 1 : 0);
            // Propagation may miss what a search finds, never the reverse.
            const int quick = zent_tcc_check(checker, 0, &out);
            ASSERT_GE(quick, 0);
            if (quick == 0) {
                EXPECT_EQ(want, ZENT_UNSAT);
            }
        }
        zent_destroy_tcc_env(checker);
        ASSERT_EQ(zent_pop_backtrack_point(env), 0);
    }
}

// Values of free inputs behind proxies, computed by the calculators.
class FreeInputModels : public ::testing::Test {
protected:
    FreeInputModels() {
        config.model_generation = true;
        config.preprocessor.free_input_propagation = true;
        // Top-level propagation would take the extraction and the
        // comparison first.
        config.preprocessor.toplevel_propagation = false;
        env.reset(new zent::Environment(&config));
        tm = env->get_term_manager();
    }
    const zent::Term* bv_var(const char* name, unsigned long w) {
        return tm->make_constant(tm->make_symbol(name, tm->get_bv_type(w)));
    }
    // Built without construction-time simplification.
    const zent::Term* as_written(const std::function<const zent::Term*()>& build) {
        tm->enable_simplifications(false);
        const zent::Term* t = build();
        tm->enable_simplifications(true);
        return t;
    }
    const zent::Term* bv(long v, unsigned long w) {
        return tm->make_bv_number(zent::QNumber(v), w);
    }

    zent::Configuration config;
    std::unique_ptr<zent::Environment> env;
    zent::TermManager* tm;
};

TEST_F(FreeInputModels, CalculatorsOnRealProxies) {
    const zent::Term* a = bv_var("a", 8);
    const zent::Term* b = bv_var("b4", 4);
    const zent::Term* c = bv_var("c4", 4);
    const zent::Term* s = bv_var("s", 8);
    const zent::Term* e = bv_var("e", 8);
    struct Case {
        const char* what;
        const zent::Term* formula;
        // Input, width, value.
        std::vector<std::tuple<const zent::Term*, unsigned long, long>> values;
    };
    const std::vector<Case> cases = {
        {"a * 3 = 1", tm->make_equal(tm->make_bv_mul(a, bv(3, 8)), bv(1, 8)), {{a, 8, 171}}},
        {"e[5:2] = 11", tm->make_equal(tm->make_bv_extract(5, 2, e), bv(11, 4)), {{e, 8, 44}}},
        {"b ++ c = 165",
         tm->make_equal(tm->make_bv_concat(b, c), bv(165, 8)),
         {{b, 4, 10}, {c, 4, 5}}},
        {"s <s 0", as_written([&] { return tm->make_bv_slt(s, bv(0, 8)); }), {{s, 8, 255}}},
    };
    for (const Case& k : cases) {
        env->push_backtrack_point();
        env->assert_formula(k.formula);
        ASSERT_EQ(env->check(), 1) << k.what;
        for (const auto& v : k.values) {
            EXPECT_EQ(env->get_model_value(std::get<0>(v)), bv(std::get<2>(v), std::get<1>(v)))
                << k.what;
        }
        env->pop_backtrack_point();
    }
}

// An assumption over an input that elimination replaced sees its
// constraints: after a and b, the assumption not a is refuted.
TEST_F(FreeInputModels, AssumptionsOverReplacedInputs) {
    const zent::Term* p = tm->make_constant(tm->make_symbol("p", tm->get_bool_type()));
    const zent::Term* q = tm->make_constant(tm->make_symbol("q", tm->get_bool_type()));
    env->assert_formula(tm->make_and(p, q));
    ASSERT_EQ(env->check(), 1);
    EXPECT_EQ(env->get_model_value(p), tm->make_true());
    EXPECT_EQ(env->check_with_assumptions({zent::TheoryLit(p, true)}), 0);
    EXPECT_EQ(env->check_with_assumptions({zent::TheoryLit(q, false)}), 1);

    zent::Environment other(&config);
    zent::TermManager* m = other.get_term_manager();
    const zent::Term* x = m->make_constant(m->make_symbol("x", m->get_bool_type()));
    const zent::Term* y = m->make_constant(m->make_symbol("y", m->get_bool_type()));
    other.assert_formula(m->make_or(x, y));
    ASSERT_EQ(other.check(), 1);
    EXPECT_EQ(other.check_with_assumptions({zent::TheoryLit(x, true), zent::TheoryLit(y, true)}),
              0);
}

} // namespace
