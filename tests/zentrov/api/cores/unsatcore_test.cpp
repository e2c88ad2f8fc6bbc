// Unsat cores through the flat interface: random unsatisfiable problems whose
// cores are checked to be subsets of the assertions that are unsatisfiable on
// their own, the external extractor protocol, and trivially false assertions.
#include "tests/zentrov/api/flatapi_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace flatapi_testing;

namespace {

// ---- A second SAT procedure for the test's own core extractor ---------------------

using Clauses = std::vector<std::vector<int>>;

bool dpll_sat(Clauses clauses) {
    for (;;) {
        // Unit propagation to a fixpoint.
        int unit = 0;
        for (const auto& c : clauses) {
            if (c.empty()) {
                return false;
            }
            if (c.size() == 1) {
                unit = c[0];
                break;
            }
        }
        if (unit == 0) {
            break;
        }
        Clauses next;
        for (const auto& c : clauses) {
            if (std::find(c.begin(), c.end(), unit) != c.end()) {
                continue;
            }
            std::vector<int> d;
            for (int l : c) {
                if (l != -unit) {
                    d.push_back(l);
                }
            }
            next.push_back(d);
        }
        clauses = std::move(next);
    }
    if (clauses.empty()) {
        return true;
    }
    const int branch = clauses[0][0];
    for (int l : {branch, -branch}) {
        Clauses with = clauses;
        with.push_back({l});
        if (dpll_sat(with)) {
            return true;
        }
    }
    return false;
}

// What the extractor saw, and how it answers.
struct Extractor {
    enum Mode { MINIMAL, FAIL, OUT_OF_RANGE_LOW, OUT_OF_RANGE_HIGH, TOO_MANY, EMPTY };
    Mode mode = MINIMAL;
    int calls = 0;
    Clauses clauses;
    std::vector<int> groups;
};

// Deletion-based minimisation: a group stays only when the problem without
// it is satisfiable. Fails on a satisfiable problem.
int extract(int* lits, int* core, size_t* size, void* data) {
    Extractor& x = *static_cast<Extractor*>(data);
    ++x.calls;
    x.clauses.assign(*size, {});
    x.groups.assign(core, core + *size);
    for (std::size_t i = 0; i < *size; ++i) {
        while (*lits != 0) {
            x.clauses[i].push_back(*lits++);
        }
        ++lits;
    }
    const int num_groups =
        x.groups.empty() ? 0 : *std::max_element(x.groups.begin(), x.groups.end());
    switch (x.mode) {
    case Extractor::FAIL:
        return 1;
    case Extractor::OUT_OF_RANGE_LOW:
        core[0] = 0;
        *size = 1;
        return 0;
    case Extractor::OUT_OF_RANGE_HIGH:
        core[0] = num_groups + 1;
        *size = 1;
        return 0;
    case Extractor::TOO_MANY:
        *size = x.clauses.size() + 1;
        return 0;
    case Extractor::EMPTY:
        *size = 0;
        return 0;
    case Extractor::MINIMAL:
        break;
    }
    std::set<int> kept;
    for (int g = 1; g <= num_groups; ++g) {
        kept.insert(g);
    }
    auto sat_with = [&](const std::set<int>& groups) {
        Clauses cs;
        for (std::size_t i = 0; i < x.clauses.size(); ++i) {
            if (x.groups[i] == 0 || groups.count(x.groups[i])) {
                cs.push_back(x.clauses[i]);
            }
        }
        return dpll_sat(cs);
    };
    if (sat_with(kept)) {
        return 1;
    }
    for (int g = 1; g <= num_groups; ++g) {
        std::set<int> without = kept;
        without.erase(g);
        if (!sat_with(without)) {
            kept = without;
        }
    }
    std::size_t n = 0;
    for (int g : kept) {
        core[n++] = g;
    }
    *size = n;
    return 0;
}

// ---- Random problems ----------------------------------------------------------------

enum class Logic { BOOL, LRA, LIA };

// A literal: a Boolean constant, or the atom sum(coeffs[i] * x_i) <= bound.
struct Literal {
    bool arith;
    int var;
    std::vector<int> coeffs;
    int bound;
    bool negated;
};

// A formula: the disjunction of its literals, or with iff set the
// equivalence of its two literals.
struct Formula {
    std::vector<Literal> lits;
    bool iff;
};

struct Problem {
    Logic logic;
    int num_bools;
    int num_nums;
    std::vector<Formula> formulas;
};

Problem random_problem(Logic logic, std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Problem p{logic, logic == Logic::BOOL ? 5 : 2, logic == Logic::BOOL ? 0 : 3, {}};
    const int n = pick(5, 10);
    for (int i = 0; i < n; ++i) {
        Formula f;
        f.iff = pick(0, 4) == 0;
        const int len = f.iff ? 2 : pick(1, 3);
        for (int k = 0; k < len; ++k) {
            Literal l{false, 0, {}, 0, pick(0, 1) == 1};
            if (p.num_nums > 0 && pick(0, 2) != 0) {
                l.arith = true;
                for (int v = 0; v < p.num_nums; ++v) {
                    l.coeffs.push_back(pick(-2, 2));
                }
                l.bound = pick(-3, 3);
            } else {
                l.var = pick(0, p.num_bools - 1);
            }
            f.lits.push_back(l);
        }
        p.formulas.push_back(f);
    }
    return p;
}

// The terms of a problem in one environment.
class Builder {
public:
    Builder(zent_env env, const Problem& p) : env_(env) {
        zent_type b = zent_get_bool_type(env);
        for (int i = 0; i < p.num_bools; ++i) {
            bools_.push_back(zent_make_constant(
                env, zent_declare_function(env, ("p" + std::to_string(i)).c_str(), b)));
        }
        zent_type num =
            p.logic == Logic::LIA ? zent_get_integer_type(env) : zent_get_rational_type(env);
        for (int i = 0; i < p.num_nums; ++i) {
            nums_.push_back(zent_make_constant(
                env, zent_declare_function(env, ("x" + std::to_string(i)).c_str(), num)));
        }
        for (const Formula& f : p.formulas) {
            formulas.push_back(build(f));
        }
    }

    std::vector<zent_term> formulas;

private:
    zent_term number(int k) { return zent_make_number(env_, std::to_string(k).c_str()); }

    zent_term build(const Literal& l) {
        zent_term t;
        if (l.arith) {
            zent_term sum = number(0);
            for (std::size_t i = 0; i < l.coeffs.size(); ++i) {
                if (l.coeffs[i] != 0) {
                    sum = zent_make_plus(env_, sum,
                                         zent_make_times(env_, number(l.coeffs[i]), nums_[i]));
                }
            }
            t = zent_make_leq(env_, sum, number(l.bound));
        } else {
            t = bools_[l.var];
        }
        return l.negated ? zent_make_not(env_, t) : t;
    }

    zent_term build(const Formula& f) {
        if (f.iff) {
            return zent_make_iff(env_, build(f.lits[0]), build(f.lits[1]));
        }
        zent_term t = build(f.lits[0]);
        for (std::size_t i = 1; i < f.lits.size(); ++i) {
            t = zent_make_or(env_, t, build(f.lits[i]));
        }
        return t;
    }

    zent_env env_;
    std::vector<zent_term> bools_;
    std::vector<zent_term> nums_;
};

// Brute force over the Boolean constants: no assignment satisfies the
// formulas picked.
bool bool_unsat(const Problem& p, const std::vector<std::size_t>& picked) {
    for (int m = 0; m < (1 << p.num_bools); ++m) {
        auto value = [&](const Literal& l) { return (((m >> l.var) & 1) != 0) != l.negated; };
        bool all = true;
        for (std::size_t i : picked) {
            const Formula& f = p.formulas[i];
            bool v = false;
            if (f.iff) {
                v = value(f.lits[0]) == value(f.lits[1]);
            } else {
                for (const Literal& l : f.lits) {
                    v = v || value(l);
                }
            }
            all = all && v;
        }
        if (all) {
            return false;
        }
    }
    return true;
}

// Solves the formulas picked in a fresh environment without cores.
zent_result solve_fresh(const Problem& p, const std::vector<std::size_t>& picked) {
    zent_env env = make_env({});
    Builder b(env, p);
    for (std::size_t i : picked) {
        EXPECT_EQ(zent_assert_formula(env, b.formulas[i]), 0);
    }
    const zent_result r = zent_solve(env);
    zent_destroy_env(env);
    return r;
}

// The positions of the core's formulas; every entry must be an assertion.
std::vector<std::size_t> positions(const std::vector<zent_term>& formulas, zent_term* core,
                                   std::size_t size) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < size; ++i) {
        std::size_t k = 0;
        while (k < formulas.size() && formulas[k].repr != core[i].repr) {
            ++k;
        }
        EXPECT_LT(k, formulas.size()) << "core entry is no assertion";
        if (k < formulas.size()) {
            out.push_back(k);
        }
    }
    std::sort(out.begin(), out.end());
    EXPECT_EQ(std::unique(out.begin(), out.end()), out.end()) << "core entry listed twice";
    return out;
}

Options core_options(int mode) {
    return {{"unsat_core_generation", std::to_string(mode)}};
}

// Gets the core in mode 1 from the proof, in mode 2 from the test's extractor.
zent_term* get_core(zent_env env, int mode, Extractor& x, std::size_t* size) {
    return mode == 1 ? zent_get_unsat_core(env, size)
                     : zent_get_unsat_core_ext(env, size, extract, &x);
}

// The positions of the core's formulas after an unsatisfiable check; a
// failed request is a test failure.
std::vector<std::size_t> core_positions(zent_env env, int mode,
                                        const std::vector<zent_term>& formulas) {
    Extractor x;
    std::size_t size = 0;
    zent_term* core = get_core(env, mode, x, &size);
    if (!core) {
        ADD_FAILURE() << "no core: " << zent_last_error_message(env);
        return {};
    }
    const std::vector<std::size_t> picked = positions(formulas, core, size);
    zent_free(core);
    return picked;
}

TEST(UnsatCoreOracle, CoresOfRandomProblemsAreUnsatisfiableSubsets) {
    struct Case {
        Logic logic;
        int problems;
    };
    for (const Case& c : {Case{Logic::BOOL, 25}, Case{Logic::LRA, 15}, Case{Logic::LIA, 10}}) {
        for (int mode : {1, 2}) {
            std::mt19937 rng(17 + 100 * static_cast<int>(c.logic) + mode);
            int unsat = 0;
            for (int n = 0; n < c.problems * 4 && unsat < c.problems; ++n) {
                const Problem p = random_problem(c.logic, rng);
                zent_env env = make_env(core_options(mode));
                Builder b(env, p);
                for (zent_term f : b.formulas) {
                    ASSERT_EQ(zent_assert_formula(env, f), 0);
                }
                const zent_result r = zent_solve(env);
                ASSERT_NE(r, ZENT_UNKNOWN) << zent_last_error_message(env);
                std::vector<std::size_t> all(p.formulas.size());
                for (std::size_t i = 0; i < all.size(); ++i) {
                    all[i] = i;
                }
                if (c.logic == Logic::BOOL) {
                    EXPECT_EQ(bool_unsat(p, all), r == ZENT_UNSAT);
                }
                if (r == ZENT_UNSAT) {
                    ++unsat;
                    const std::vector<std::size_t> picked = core_positions(env, mode, b.formulas);
                    EXPECT_EQ(solve_fresh(p, picked), ZENT_UNSAT)
                        << "logic " << static_cast<int>(c.logic) << " mode " << mode << " problem "
                        << n;
                    if (c.logic == Logic::BOOL) {
                        EXPECT_TRUE(bool_unsat(p, picked));
                    }
                }
                zent_destroy_env(env);
            }
            EXPECT_GT(unsat, c.problems / 4) << "too few unsatisfiable problems";
        }
    }
}

// Assertions split over backtrack points: popped formulas never enter the
// core, and a formula asserted again above a backtrack point keeps the
// clauses of its first assertion when the second one is popped.
TEST(UnsatCoreOracle, CoresAfterPopsAreUnsatisfiableSubsets) {
    for (int mode : {1, 2}) {
        std::mt19937 rng(5 + mode);
        for (int n = 0; n < 40; ++n) {
            const Problem p = random_problem(Logic::LRA, rng);
            zent_env env = make_env(core_options(mode));
            Builder b(env, p);
            const std::size_t half = p.formulas.size() / 2;
            for (std::size_t i = 0; i < half; ++i) {
                ASSERT_EQ(zent_assert_formula(env, b.formulas[i]), 0);
            }
            ASSERT_EQ(zent_push_backtrack_point(env), 0);
            // Asserted twice, then popped: everything of the lower half again.
            for (std::size_t i = 0; i < p.formulas.size(); ++i) {
                ASSERT_EQ(zent_assert_formula(env, b.formulas[i]), 0);
            }
            zent_solve(env);
            ASSERT_EQ(zent_pop_backtrack_point(env), 0);
            for (std::size_t i = half; i < p.formulas.size(); ++i) {
                ASSERT_EQ(zent_assert_formula(env, b.formulas[i]), 0);
            }
            if (zent_solve(env) == ZENT_UNSAT) {
                const std::vector<std::size_t> picked = core_positions(env, mode, b.formulas);
                EXPECT_EQ(solve_fresh(p, picked), ZENT_UNSAT)
                    << "mode " << mode << " problem " << n;
            }
            zent_destroy_env(env);
        }
    }
}

// The core with named assumptions: each formula is guarded by its own
// Boolean constant, which the check assumes true.
TEST(UnsatCoreOracle, CoresUnderAssumptionsFollowTheLastCheck) {
    std::mt19937 rng(91);
    int checked = 0;
    for (int n = 0; n < 80 && checked < 20; ++n) {
        const Problem p = random_problem(Logic::BOOL, rng);
        zent_env env = make_env(core_options(1));
        Builder b(env, p);
        std::vector<zent_term> names;
        std::vector<zent_term> guarded;
        zent_type bt = zent_get_bool_type(env);
        for (std::size_t i = 0; i < b.formulas.size(); ++i) {
            zent_term a = zent_make_constant(
                env, zent_declare_function(env, ("a" + std::to_string(i)).c_str(), bt));
            names.push_back(a);
            guarded.push_back(zent_make_or(env, zent_make_not(env, a), b.formulas[i]));
            ASSERT_EQ(zent_assert_formula(env, guarded.back()), 0);
        }
        if (zent_solve_with_assumptions(env, names.data(), names.size()) == ZENT_UNSAT) {
            ++checked;
            std::size_t size = 0;
            zent_term* blamed = zent_get_unsat_assumptions(env, &size);
            ASSERT_NE(blamed, nullptr);
            const std::vector<std::size_t> picked = positions(names, blamed, size);
            zent_free(blamed);
            EXPECT_TRUE(bool_unsat(p, picked));
            // The assumption units of the proof are no part of the core; with
            // the assumptions the core's formulas are unsatisfiable.
            EXPECT_TRUE(bool_unsat(p, core_positions(env, 1, guarded)));
            // A later satisfiable check leaves no core of the earlier one.
            EXPECT_EQ(zent_solve_with_assumptions(env, nullptr, 0), ZENT_SAT);
            EXPECT_EQ(zent_get_unsat_core(env, &size), nullptr);
            EXPECT_STREQ(zent_last_error_message(env),
                         "no unsatisfiability proof, impossible to compute unsat core");
        }
        zent_destroy_env(env);
    }
    EXPECT_GT(checked, 5);
}

// ---- Fixed cases ----------------------------------------------------------------------

struct Env {
    explicit Env(int mode) : env(make_env(core_options(mode))) {
        zent_type b = zent_get_bool_type(env);
        for (const char* n : {"p", "q", "r"}) {
            v.push_back(zent_make_constant(env, zent_declare_function(env, n, b)));
        }
    }
    ~Env() { zent_destroy_env(env); }
    zent_term neg(int i) { return zent_make_not(env, v[i]); }
    zent_term disj(zent_term a, zent_term b) { return zent_make_or(env, a, b); }
    std::string error() const { return zent_last_error_message(env); }
    // The core as a set of term handles, or "null" with the message.
    std::set<void*> core(int mode, Extractor& x) {
        std::size_t size = 0;
        zent_term* c = get_core(env, mode, x, &size);
        std::set<void*> out;
        if (!c) {
            failed = true;
            return out;
        }
        failed = false;
        for (std::size_t i = 0; i < size; ++i) {
            out.insert(c[i].repr);
        }
        zent_free(c);
        return out;
    }

    zent_env env;
    std::vector<zent_term> v;
    bool failed = false;
};

TEST(UnsatCore, ATriviallyFalseAssertionIsTheCoreUntilPopped) {
    for (int mode : {1, 2}) {
        Env e(mode);
        Extractor x;
        zent_term f = zent_make_false(e.env);
        ASSERT_EQ(zent_assert_formula(e.env, e.v[0]), 0);
        ASSERT_EQ(zent_assert_formula(e.env, e.neg(0)), 0);
        ASSERT_EQ(zent_push_backtrack_point(e.env), 0);
        ASSERT_EQ(zent_assert_formula(e.env, e.v[1]), 0);
        ASSERT_EQ(zent_assert_formula(e.env, f), 0);
        ASSERT_EQ(zent_solve(e.env), ZENT_UNSAT);
        EXPECT_EQ(e.core(mode, x), std::set<void*>{f.repr}) << mode;
        EXPECT_EQ(x.calls, 0) << "a trivial core needs no extractor";
        // Further assertions and checks keep it.
        ASSERT_EQ(zent_assert_formula(e.env, e.v[2]), 0);
        ASSERT_EQ(zent_solve(e.env), ZENT_UNSAT);
        EXPECT_EQ(e.core(mode, x), std::set<void*>{f.repr});
        // Popped: the next request computes the core of what is left.
        ASSERT_EQ(zent_pop_backtrack_point(e.env), 0);
        ASSERT_EQ(zent_solve(e.env), ZENT_UNSAT);
        EXPECT_EQ(e.core(mode, x), (std::set<void*>{e.v[0].repr, e.neg(0).repr})) << e.error();
    }
}

TEST(UnsatCore, TheFirstOfTwoFalseAssertionsStaysTheCore) {
    Env e(1);
    Extractor x;
    zent_term f = zent_make_false(e.env);
    ASSERT_EQ(zent_assert_formula(e.env, e.v[0]), 0);
    ASSERT_EQ(zent_assert_formula(e.env, f), 0);
    ASSERT_EQ(zent_push_backtrack_point(e.env), 0);
    ASSERT_EQ(zent_assert_formula(e.env, f), 0);
    ASSERT_EQ(zent_solve(e.env), ZENT_UNSAT);
    EXPECT_EQ(e.core(1, x), std::set<void*>{f.repr});
    // Popping the second leaves the first in place.
    ASSERT_EQ(zent_pop_backtrack_point(e.env), 0);
    ASSERT_EQ(zent_solve(e.env), ZENT_UNSAT);
    EXPECT_EQ(e.core(1, x), std::set<void*>{f.repr});
}

// A failed computation is not remembered as a computed (empty) core: every
// request computes again, and fails again while the cause stays.
TEST(UnsatCore, AFailedComputationIsRetriedByTheNextRequest) {
    struct Case {
        const char* name;
        Extractor::Mode failing;
        const char* message;
    };
    const char* const extractor_failed = "failure in computing unsat core with external extractor";
    for (const Case& c :
         {Case{"extractor fails", Extractor::FAIL, extractor_failed},
          Case{"group 0 in the answer", Extractor::OUT_OF_RANGE_LOW, extractor_failed},
          Case{"group beyond the formulas", Extractor::OUT_OF_RANGE_HIGH, extractor_failed},
          Case{"size beyond the clauses", Extractor::TOO_MANY, extractor_failed}}) {
        Env e(2);
        ASSERT_EQ(zent_assert_formula(e.env, e.disj(e.v[0], e.v[1])), 0);
        ASSERT_EQ(zent_assert_formula(e.env, e.v[2]), 0);
        ASSERT_EQ(zent_assert_formula(e.env, e.neg(0)), 0);
        ASSERT_EQ(zent_assert_formula(e.env, e.neg(1)), 0);
        ASSERT_EQ(zent_solve(e.env), ZENT_UNSAT);
        Extractor bad;
        bad.mode = c.failing;
        for (int attempt = 0; attempt < 2; ++attempt) {
            e.core(2, bad);
            EXPECT_TRUE(e.failed) << c.name;
            EXPECT_EQ(e.error(), c.message) << c.name;
        }
        EXPECT_EQ(bad.calls, 2) << c.name;
        Extractor good;
        const std::set<void*> core = e.core(2, good);
        EXPECT_FALSE(e.failed) << c.name << ": " << e.error();
        EXPECT_EQ(core,
                  (std::set<void*>{e.disj(e.v[0], e.v[1]).repr, e.neg(0).repr, e.neg(1).repr}))
            << c.name;
    }
    // From the proof: a satisfiable check leaves none, on every request.
    Env e(1);
    Extractor unused;
    ASSERT_EQ(zent_assert_formula(e.env, e.v[0]), 0);
    ASSERT_EQ(zent_solve(e.env), ZENT_SAT);
    for (int attempt = 0; attempt < 2; ++attempt) {
        e.core(1, unused);
        EXPECT_TRUE(e.failed);
        EXPECT_EQ(e.error(), "no unsatisfiability proof, impossible to compute unsat core");
    }
}

TEST(UnsatCore, ExtractorProtocol) {
    Env e(2);
    zent_term pq = e.disj(e.v[0], e.v[1]);
    ASSERT_EQ(zent_push_backtrack_point(e.env), 0);
    ASSERT_EQ(zent_assert_formula(e.env, pq), 0);
    ASSERT_EQ(zent_assert_formula(e.env, e.neg(0)), 0);
    ASSERT_EQ(zent_assert_formula(e.env, e.neg(1)), 0);
    ASSERT_EQ(zent_assert_formula(e.env, e.v[2]), 0);
    ASSERT_EQ(zent_solve(e.env), ZENT_UNSAT);
    Extractor x;
    EXPECT_EQ(e.core(2, x), (std::set<void*>{pq.repr, e.neg(0).repr, e.neg(1).repr}));
    // One group per formula, numbered 1, 2, ... by first appearance; the
    // clauses are those of the formulas alone, without the backtrack
    // point's label.
    ASSERT_EQ(x.calls, 1);
    ASSERT_FALSE(x.groups.empty());
    std::vector<int> firsts;
    for (int g : x.groups) {
        if (std::find(firsts.begin(), firsts.end(), g) == firsts.end()) {
            firsts.push_back(g);
        }
    }
    for (std::size_t i = 0; i < firsts.size(); ++i) {
        EXPECT_EQ(firsts[i], static_cast<int>(i) + 1);
    }
    EXPECT_EQ(firsts.size(), 4u);
    for (const auto& c : x.clauses) {
        EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
    }
    EXPECT_FALSE(dpll_sat(x.clauses));
    // A second request in the same state does not call the extractor.
    EXPECT_EQ(e.core(2, x).size(), 3u);
    EXPECT_EQ(x.calls, 1);
    // The extractor is not kept after the request: without one the core
    // comes from the proof, which this mode does not make.
    ASSERT_EQ(zent_pop_backtrack_point(e.env), 0);
    ASSERT_EQ(zent_assert_formula(e.env, e.v[0]), 0);
    ASSERT_EQ(zent_assert_formula(e.env, e.neg(0)), 0);
    ASSERT_EQ(zent_solve(e.env), ZENT_UNSAT);
    std::size_t size = 7;
    EXPECT_EQ(zent_get_unsat_core(e.env, &size), nullptr);
    EXPECT_EQ(e.error(), "no unsatisfiability proof, impossible to compute unsat core");
    // An empty answer is an empty core, still handed out as an array.
    Extractor empty;
    empty.mode = Extractor::EMPTY;
    zent_term* core = zent_get_unsat_core_ext(e.env, &size, extract, &empty);
    ASSERT_NE(core, nullptr) << e.error();
    EXPECT_EQ(size, 0u);
    zent_free(core);
}

TEST(UnsatCore, RequestsWithoutCoreGeneration) {
    zent_env env = make_env({});
    std::size_t size = 0;
    Extractor x;
    EXPECT_EQ(zent_get_unsat_core(env, &size), nullptr);
    EXPECT_STREQ(zent_last_error_message(env), "unsat core generation not enabled");
    EXPECT_EQ(zent_get_unsat_core_ext(env, &size, extract, &x), nullptr);
    EXPECT_STREQ(zent_last_error_message(env), "unsat core generation not enabled");
    EXPECT_EQ(x.calls, 0);
    zent_destroy_env(env);
}

} // namespace
