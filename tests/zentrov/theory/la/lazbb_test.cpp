// The integer layer's equality substitution with bound tightening, its
// internal branch and bound and the integral models it leaves, over a
// simplex of the test's own.
#include "tests/zentrov/dpll/dpll_testing.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/lazproof.h"
#include "zentrov/theory/la/lazsolver.h"
#include "zentrov/utils/terminationtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zent::QNumber;
using zent::Term;
using zent::la::LinearTerm;

class LazBBTest : public ::testing::Test {
protected:
    LazBBTest() : simplex(false, 0), mapper(tm()), cmap(mapper) {
        engine.config.theory.la.laz_internal_branch_and_bound = true;
        logger.set_stream(log_text);
        logger.set_verbosity(4);
        logger.enable_all_sections(true);
    }

    // Made on first use, after the test has set the options.
    zent::laz::Solver& laz() {
        if (!laz_) {
            simplex.set_proofs_enabled(engine.config.proof_generation);
            cmap.set_proof_logging(engine.config.proof_generation);
            laz_.reset(new zent::laz::Solver(&engine.config.theory.la, &tm(), &logger, &simplex,
                                             &mapper, &cmap));
        }
        return *laz_;
    }

    zent::TermManager& tm() { return engine.tm; }
    const Term* integer(const std::string& n) {
        return tm().make_constant(tm().make_symbol(n, tm().get_integer_type()));
    }
    const Term* num(long n) { return tm().make_number(QNumber(n)); }
    const Term* times(long c, const Term* t) { return tm().make_times(num(c), t); }
    const Term* plus(const Term* a, const Term* b) { return tm().make_plus(a, b); }
    const Term* leq(const Term* a, const Term* b) { return tm().make_leq(a, b); }

    int assert_atom(const Term* atom) {
        laz();
        LinearTerm lt;
        const int c = mapper.map_term(atom, false, &lt, true);
        cmap.tell_constraint(simplex, c, lt, true);
        simplex.push_constraint(c);
        laz().notify_pushed_constraint(c);
        return c;
    }

    // The integral model's x and y, a point of the strip 1 <= a x - b y <= hi
    // with x >= 0.
    void read_strip_point(const Term* x, const Term* y, long a, long b, long hi, QNumber& vx,
                          QNumber& vy) {
        laz().build_model({});
        ASSERT_TRUE(laz().get_model_value(mapper.variable(x, true), vx));
        ASSERT_TRUE(laz().get_model_value(mapper.variable(y, true), vy));
        ASSERT_TRUE(vx.is_integer() && vy.is_integer());
        const QNumber value = QNumber(a) * vx - QNumber(b) * vy;
        EXPECT_TRUE(value >= QNumber(1L) && value <= QNumber(hi)) << value.to_str();
        EXPECT_TRUE(vx >= QNumber(0L));
    }

    // 1 <= 3x - 3y <= 2 without bounds on x and y, asserted in a fresh
    // solver: each branch moves the rational point one unit along x = y.
    void assert_creeping_strip(const Term* x, const Term* y) {
        laz_.reset();
        const Term* d = plus(times(3, x), times(-3, y));
        assert_atom(leq(num(1), d));
        assert_atom(leq(d, num(2)));
        ASSERT_TRUE(simplex.check(false));
        ASSERT_TRUE(laz().check_equalities());
    }

    bool logged(const std::string& line) const {
        return log_text.str().find(line) != std::string::npos;
    }

    dplltesting::Engine engine;
    std::ostringstream log_text;
    zent::Logger logger;
    zent::la::Solver simplex;
    zent::la::LinearTermMapper mapper;
    zent::la::ConstraintMapper cmap;
    std::unique_ptr<zent::laz::Solver> laz_;
};

// x = 2y eliminates x; a bound on x becomes a bound on y moved inward to
// an integer: floor for <=, ceiling for >=, an integral one unchanged.
TEST_F(LazBBTest, SubstitutedBoundsAreTightenedToIntegers) {
    engine.config.theory.la.laz_internal_branch_and_bound = false;
    const Term* x = integer("x");
    const Term* y = integer("y");
    const int eq = assert_atom(tm().make_equal(x, times(2, y)));
    // The mapper writes a lower bound on x as an upper bound on -x.
    struct Case {
        const Term* atom;
        long coeff;
        long bound;
    };
    const Case cases[] = {
        {leq(x, num(5)), 1, 2},   // 2y <= 5: y <= 2
        {leq(num(-5), x), -1, 2}, // -2y <= 5: -y <= 2
        {leq(num(-3), x), -1, 1}, // -2y <= 3: -y <= 1
        {leq(x, num(6)), 1, 3},   // integral: unchanged
    };
    std::vector<int> ids;
    for (const Case& c : cases) {
        ids.push_back(assert_atom(c.atom));
    }
    ASSERT_TRUE(simplex.check(false));
    ASSERT_TRUE(laz().check_equalities());
    ASSERT_TRUE(laz().get_dioph().has_substitution(mapper.variable(x, true)));
    const std::size_t stack_size = simplex.get_constraint_stack().size();
    // The internal branch and bound is off: nothing decided.
    EXPECT_EQ(laz().check_substitute_equalities({}, true), zent::l_Undef);
    const int vy = mapper.variable(y, true);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int t = laz().find_in_tightening_cache(ids[i]);
        ASSERT_GT(t, 0) << i;
        const LinearTerm& lt = laz().get_linear_term(t);
        EXPECT_EQ(lt.op, LinearTerm::LE) << i;
        EXPECT_EQ(lt.constant, QNumber(cases[i].bound)) << i;
        ASSERT_EQ(lt.equation.size(), 1u);
        EXPECT_EQ(lt.equation[0].var, vy);
        EXPECT_EQ(lt.equation[0].coeff, QNumber(cases[i].coeff)) << i;
        // The tightened constraints have no literal: the simplex derives
        // nothing onto them.
        EXPECT_TRUE(simplex.get_constraint(t)->internal());
    }
    EXPECT_EQ(laz().find_in_tightening_cache(eq), -1);
    // A second call reuses the cache.
    EXPECT_EQ(laz().check_substitute_equalities({}, true), zent::l_Undef);
    EXPECT_TRUE(logged("LAZ - substitution found in cache: "));
    // The pushed tightened constraints are gone again.
    EXPECT_EQ(simplex.get_constraint_stack().size(), stack_size);
}

// A substitution that changes gives an unchanged bound its tightened
// constraint again: x = 2y makes x <= 5 into y <= 2; after z = 3w joins the
// equations the form is the same, and it refutes 5 <= x with the asserted
// constraints of its own making.
TEST_F(LazBBTest, AFormMadeAgainAfterTheSubstitutionChangesKeepsItsConstraint) {
    engine.config.theory.la.laz_internal_branch_and_bound = false;
    const Term* x = integer("x");
    const Term* y = integer("y");
    const Term* z = integer("z");
    const Term* w = integer("w");
    const int eq = assert_atom(tm().make_equal(x, times(2, y)));
    const int hi = assert_atom(leq(x, num(5)));
    ASSERT_TRUE(simplex.check(false));
    ASSERT_TRUE(laz().check_equalities());
    EXPECT_EQ(laz().check_substitute_equalities({}, true), zent::l_Undef);
    const int t = laz().find_in_tightening_cache(hi);
    ASSERT_GT(t, 0);
    assert_atom(tm().make_equal(z, times(3, w)));
    const int lo = assert_atom(leq(num(5), x));
    ASSERT_TRUE(simplex.check(false));
    ASSERT_TRUE(laz().check_equalities());
    EXPECT_EQ(laz().check_substitute_equalities({}, true), zent::l_False);
    EXPECT_EQ(laz().find_in_tightening_cache(hi), t);
    std::vector<int> conflict;
    ASSERT_TRUE(laz().get_conflict(conflict));
    std::sort(conflict.begin(), conflict.end());
    conflict.erase(std::unique(conflict.begin(), conflict.end()), conflict.end());
    EXPECT_EQ(conflict, (std::vector<int>{eq, hi, lo}));
    for (int i = 0; i < 4; ++i) {
        simplex.pop_constraint();
    }
}

// Two tightened bounds that exclude each other: 1 <= x <= 1 with x = 2y
// gives y >= 1 and y <= 0; the conflict is over the asserted constraints.
TEST_F(LazBBTest, TightenedBoundsInConflictRefuteTheAssertedOnes) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    for (bool proofs : {false, true}) {
        SCOPED_TRACE(proofs);
        engine.config.proof_generation = proofs;
        laz_.reset();
        const int eq = assert_atom(tm().make_equal(x, times(2, y)));
        const int lo = assert_atom(leq(num(1), x));
        const int hi = assert_atom(leq(x, num(1)));
        ASSERT_TRUE(simplex.check(false));
        ASSERT_TRUE(laz().check_equalities());
        EXPECT_EQ(laz().check_substitute_equalities({}, true), zent::l_False);
        std::vector<int> conflict;
        ASSERT_TRUE(laz().get_conflict(conflict));
        std::sort(conflict.begin(), conflict.end());
        conflict.erase(std::unique(conflict.begin(), conflict.end()), conflict.end());
        EXPECT_EQ(conflict, (std::vector<int>{eq, lo, hi}));
        zent::proof::Proof* p = laz().get_conflict_proof();
        EXPECT_EQ(p != nullptr, proofs);
        if (p) {
            // The hypotheses of tightened constraints are replaced.
            EXPECT_NE(dynamic_cast<zent::la::LaComb*>(p), nullptr);
            p->unref();
        }
        zent::laz::Solver::Stats stats;
        laz().get_stats(stats);
        EXPECT_EQ(stats[1].second, "1");
        for (int i = 0; i < 3; ++i) {
            simplex.pop_constraint();
        }
    }
}

// x - 2y <= -1 with x = 2y: all variables cancel and 0 <= -1 fails at once;
// later calls answer the same from the cache.
TEST_F(LazBBTest, ASubstitutionWithoutVariablesThatFailsIsAConflictAtOnce) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    const int eq = assert_atom(tm().make_equal(x, times(2, y)));
    const int c = assert_atom(leq(plus(x, times(-2, y)), num(-1)));
    ASSERT_TRUE(laz().check_equalities());
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(laz().check_substitute_equalities({}, true), zent::l_False) << call;
        EXPECT_EQ(laz().find_in_tightening_cache(c), 0);
        std::vector<int> conflict;
        ASSERT_TRUE(laz().get_conflict(conflict));
        EXPECT_EQ(conflict, (std::vector<int>{eq, c}));
    }
    EXPECT_TRUE(logged("LAZ - conflict found while substituting equalities"));
}

// A variable bounded from one side only is dropped with its constraints and
// valued after the internal search, one step past the tightest bound. The
// abstract model, on which the equalities with other theories are agreed,
// has that value before any model is built, and every model built after
// keeps it, also after a complete check that finds the model still holding.
TEST_F(LazBBTest, OneSidedVariablesGetValuesPastTheirBounds) {
    struct Case {
        const char* name;
        long a1;
        long k1; // a1*v + y <= k1
        long a2;
        long k2; // a2*v - y <= k2
        long expected;
    };
    const Case cases[] = {
        // 2v + y <= 10, v - y <= 3, y = 4: min(floor(6/2), floor(7/1)) = 3.
        {"from above", 2, 10, 1, 3, 3},
        // -2v + y <= -1, -v - y <= -8, y = 4: max(floor(5/2), floor(4/1)) + 1 = 5.
        {"from below", -2, -1, -1, -8, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        laz_.reset();
        const Term* v = integer(std::string("v") + c.name[5]);
        const Term* y = integer("y");
        assert_atom(leq(plus(times(c.a1, v), y), num(c.k1)));
        assert_atom(leq(plus(times(c.a2, v), times(-1, y)), num(c.k2)));
        assert_atom(leq(y, num(4)));
        assert_atom(leq(num(4), y));
        ASSERT_TRUE(simplex.check(false));
        ASSERT_TRUE(laz().check_equalities());
        ASSERT_EQ(laz().check_substitute_equalities({}, true), zent::l_True);
        EXPECT_EQ(laz().get_model_state(), 3);
        ASSERT_EQ(laz().get_one_sided().size(), 1u);
        EXPECT_EQ(laz().get_one_sided()[0].second.size(), 2u);
        zent::la::DNumber abstract;
        ASSERT_TRUE(laz().get_abstract_model_value(mapper.variable(v, true), abstract));
        EXPECT_EQ(zent::la::cmp(abstract, zent::la::DNumber(QNumber(c.expected))), 0);
        for (int build = 0; build < 2; ++build) {
            SCOPED_TRACE(build);
            if (build == 1) {
                ASSERT_TRUE(laz().model_is_integral());
                EXPECT_EQ(laz().get_model_state(), 3);
            }
            laz().build_model({});
            QNumber value;
            ASSERT_TRUE(laz().get_model_value(mapper.variable(v, true), value));
            EXPECT_EQ(value, QNumber(c.expected));
            ASSERT_TRUE(laz().get_model_value(mapper.variable(y, true), value));
            EXPECT_EQ(value, QNumber(4L));
        }
        EXPECT_TRUE(logged("LAZ - internal BB: found integral model"));
        for (int i = 0; i < 4; ++i) {
            simplex.pop_constraint();
        }
    }
}

// 1 <= 3x - 3y <= 2 has rational points only: without a limit the internal
// search refutes it; with a limit of 2 branches it stops undecided.
TEST_F(LazBBTest, InternalSearchRefutesOrStopsAtItsLimit) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    for (int limit : {0, 2}) {
        SCOPED_TRACE(limit);
        engine.config.theory.la.laz_internal_branch_and_bound_limit = limit;
        laz_.reset();
        // 3x - 3y >= 1 and 3x - 3y <= 2 with 0 <= x, y <= 3.
        const Term* d = plus(times(3, x), times(-3, y));
        const int c1 = assert_atom(leq(num(1), d));
        const int c2 = assert_atom(leq(d, num(2)));
        std::vector<int> box;
        for (const Term* v : {x, y}) {
            box.push_back(assert_atom(leq(num(0), v)));
            box.push_back(assert_atom(leq(v, num(3))));
        }
        ASSERT_TRUE(simplex.check(false));
        ASSERT_TRUE(laz().check_equalities());
        const zent::lbool r = laz().check_substitute_equalities({}, true);
        zent::laz::Solver::Stats stats;
        laz().get_stats(stats);
        if (limit == 0) {
            EXPECT_EQ(r, zent::l_False);
            std::vector<int> conflict;
            ASSERT_TRUE(laz().get_conflict(conflict));
            // A conflict over asserted constraints only, c1 and c2 among them.
            for (int id : conflict) {
                EXPECT_TRUE(id == c1 || id == c2 || std::count(box.begin(), box.end(), id)) << id;
            }
            EXPECT_EQ(stats[4].second, "1");
            EXPECT_TRUE(logged("LAZ - internal BB: final conflict!"));
        } else {
            EXPECT_EQ(r, zent::l_Undef);
            EXPECT_EQ(stats[3].second, "1");
            EXPECT_GE(std::stoi(stats[5].second), 2);
            EXPECT_TRUE(logged("LAZ - internal BB: reached limit on branches"));
        }
        EXPECT_EQ(stats[2].second, "1");
        for (int i = 0; i < 6; ++i) {
            simplex.pop_constraint();
        }
    }
}

// Under mode 2 the internal search cuts only after a run that crept to its
// limit, moving floors by one; mode 1 always, mode 0 never.
TEST_F(LazBBTest, CutsInTheInternalSearchFollowARunThatCrept) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    struct Case {
        int mode;
        bool first;
        bool second;
    };
    for (const Case& k : {Case{0, false, false}, Case{1, true, true}, Case{2, false, true}}) {
        SCOPED_TRACE(k.mode);
        engine.config.theory.la.laz_cuts_from_proofs_mode = k.mode;
        engine.config.theory.la.laz_internal_branch_and_bound_limit = 10;
        ASSERT_NO_FATAL_FAILURE(assert_creeping_strip(x, y));
        for (bool expected : {k.first, k.second}) {
            log_text.str("");
            EXPECT_EQ(laz().check_substitute_equalities({}, true), zent::l_Undef);
            EXPECT_TRUE(logged("LAZ - internal BB: reached limit on branches"));
            EXPECT_EQ(logged("LAZ - alpha = "), expected);
        }
        for (int i = 0; i < 2; ++i) {
            simplex.pop_constraint();
        }
    }
}

// From its polls'th call on the termination test throws: the time limit,
// or an allocation that fails.
class StopAfter : public zent::TerminationTest {
public:
    StopAfter(int polls, bool out_of_memory) : polls_(polls), out_of_memory_(out_of_memory) {}
    void operator()() const override {
        if (--polls_ < 0) {
            if (out_of_memory_) {
                throw std::bad_alloc();
            }
            throw terminated("user-requested termination");
        }
    }

private:
    mutable int polls_;
    bool out_of_memory_;
};

// Without a limit the search on the creeping strip goes down one level
// after another. Stopped by the termination test or by an allocation that
// fails, it keeps none of its levels: neither the private simplex nor the
// ids of its branches. Out of memory it is undecided.
TEST_F(LazBBTest, AStoppedEndlessSearchKeepsNoneOfItsLevels) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    engine.config.theory.la.laz_cuts_from_proofs_mode = 0;
    engine.config.theory.la.laz_internal_branch_and_bound_limit = 0;
    for (bool out_of_memory : {false, true}) {
        SCOPED_TRACE(out_of_memory);
        ASSERT_NO_FATAL_FAILURE(assert_creeping_strip(x, y));
        const int first = mapper.get_next_constraint();
        StopAfter stop(400, out_of_memory);
        laz().set_termination_test(&stop);
        if (out_of_memory) {
            EXPECT_EQ(laz().check_substitute_equalities({}, true), zent::l_Undef);
        } else {
            EXPECT_THROW(laz().check_substitute_equalities({}, true),
                         zent::TerminationTest::terminated);
        }
        laz().set_termination_test(nullptr);
        EXPECT_TRUE(logged("LAZ - internal BB: going left"));
        EXPECT_EQ(laz().get_bb_solver(), nullptr);
        EXPECT_EQ(mapper.get_next_constraint(), first);
        for (int i = 0; i < 2; ++i) {
            simplex.pop_constraint();
        }
    }
}

// Without a limit, the search on the creeping strip stops at its depth
// bound long before a termination test that would end it: undecided, its
// levels let go.
TEST_F(LazBBTest, AnEndlessSearchStopsAtItsDepthBound) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    engine.config.theory.la.laz_cuts_from_proofs_mode = 0;
    engine.config.theory.la.laz_internal_branch_and_bound_limit = 0;
    ASSERT_NO_FATAL_FAILURE(assert_creeping_strip(x, y));
    const int first = mapper.get_next_constraint();
    StopAfter stop(4000000, false);
    laz().set_termination_test(&stop);
    EXPECT_EQ(laz().check_substitute_equalities({}, true), zent::l_Undef);
    laz().set_termination_test(nullptr);
    EXPECT_TRUE(logged("LAZ - internal BB: reached limit on branches or depth"));
    EXPECT_EQ(laz().get_bb_solver(), nullptr);
    EXPECT_EQ(mapper.get_next_constraint(), first);
}

// Beside the creeping strip, x0 <= x1 - 1 <= ... <= x100 - 100 <= 900: the
// private simplex needs a pivot for nearly every link. Without an equation
// in dioph the searches share a budget of pivots: the first stops
// undecided inside its first check, and later checks run none. With an
// equation elsewhere every check searches.
TEST_F(LazBBTest, SearchesWithoutAnEquationShareABudgetOfPivots) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    for (const bool equation : {false, true}) {
        SCOPED_TRACE(equation);
        ASSERT_NO_FATAL_FAILURE(assert_creeping_strip(x, y));
        int pushed = 2;
        std::vector<const Term*> chain{integer("x0")};
        assert_atom(leq(num(0), chain[0]));
        for (int i = 1; i <= 100; ++i) {
            chain.push_back(integer("x" + std::to_string(i)));
            assert_atom(leq(num(1), plus(chain[i], times(-1, chain[i - 1]))));
            assert_atom(leq(chain[i], num(1000)));
            pushed += 2;
        }
        ++pushed;
        if (equation) {
            assert_atom(tm().make_equal(integer("w"), num(0)));
            ++pushed;
        }
        ASSERT_TRUE(simplex.check(false));
        ASSERT_TRUE(laz().check_equalities());
        std::vector<zent::laz::Solver::Stats> stats(2);
        for (zent::laz::Solver::Stats& after : stats) {
            EXPECT_EQ(laz().check_substitute_equalities({}, true), zent::l_Undef);
            laz().get_stats(after);
        }
        const int calls = std::stoi(stats[0][2].second);
        EXPECT_EQ(std::stoi(stats[1][2].second) > calls, equation);
        if (!equation) {
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(stats[1][3].second, "1");
            EXPECT_EQ(stats[1][5].second, "0");
        }
        for (int i = 0; i < pushed; ++i) {
            simplex.pop_constraint();
        }
    }
}

// 1 <= a x - b y <= 3 with a, b near 2^30 and x >= 0: the relaxation is
// unbounded along (b, a), and branches on x or y alone walk along it one
// unit at a time past any small limit. Branching on the reduced forms
// finds an integral point within a few branches.
TEST_F(LazBBTest, SlantedRelaxationsAreSearchedOverAReducedBasis) {
    struct Case {
        long a;
        long b;
    };
    for (const Case& k : {Case{1073741827, 1073741789}, Case{4294967311, 4294967291}}) {
        SCOPED_TRACE(k.a);
        engine.config.theory.la.laz_internal_branch_and_bound_limit = 30;
        laz_.reset();
        log_text.str("");
        const Term* x = integer("x");
        const Term* y = integer("y");
        const Term* d = plus(times(k.a, x), times(-k.b, y));
        assert_atom(leq(num(1), d));
        assert_atom(leq(d, num(3)));
        assert_atom(leq(num(0), x));
        ASSERT_TRUE(simplex.check(false));
        ASSERT_TRUE(laz().check_equalities());
        ASSERT_EQ(laz().check_substitute_equalities({}, true), zent::l_True);
        EXPECT_TRUE(logged("LAZ - internal BB: branching on 2 reduced forms"));
        QNumber vx;
        QNumber vy;
        ASSERT_NO_FATAL_FAILURE(read_strip_point(x, y, k.a, k.b, 3, vx, vy));
        for (int i = 0; i < 3; ++i) {
            simplex.pop_constraint();
        }
    }
}

// The same strip with a row of far larger coefficients that bounds it from
// one side only: the narrow sum a x - b y must stay a form of its own, or
// every form moves the rational point one unit along the strip.
TEST_F(LazBBTest, ANarrowSumAmongRowsOfLargerCoefficientsIsAFormOfItsOwn) {
    struct Case {
        long a;
        long b;
        const char* p;
        const char* q;
        const char* k;
    };
    for (const Case& c : {Case{1073741827, 1073741789, "1267650600228229401496703205653",
                               "2535301200456458802993406410833", "-7"},
                          Case{715827883, 715827881, "84317401944301404108007550791",
                               "196740605444122921374520187853",
                               "-48619318237992538982288148097134312849664543249213"}}) {
        SCOPED_TRACE(c.a);
        engine.config.theory.la.laz_internal_branch_and_bound_limit = 30;
        laz_.reset();
        log_text.str("");
        const Term* x = integer("x");
        const Term* y = integer("y");
        const Term* d = plus(times(c.a, x), times(-c.b, y));
        const Term* p = tm().make_number(QNumber::from_str(c.p));
        const Term* q = tm().make_number(QNumber::from_str(c.q));
        const Term* k = tm().make_number(QNumber::from_str(c.k));
        const Term* large = plus(tm().make_times(p, x), tm().make_times(q, y));
        assert_atom(leq(num(1), d));
        assert_atom(leq(d, num(2)));
        assert_atom(leq(num(0), x));
        assert_atom(leq(k, large));
        ASSERT_TRUE(simplex.check(false));
        ASSERT_TRUE(laz().check_equalities());
        ASSERT_EQ(laz().check_substitute_equalities({}, true), zent::l_True);
        EXPECT_FALSE(logged("LAZ - internal BB: again on the variables"));
        QNumber vx;
        QNumber vy;
        ASSERT_NO_FATAL_FAILURE(read_strip_point(x, y, c.a, c.b, 2, vx, vy));
        EXPECT_TRUE(QNumber::from_str(c.p) * vx + QNumber::from_str(c.q) * vy >=
                    QNumber::from_str(c.k));
        for (int i = 0; i < 4; ++i) {
            simplex.pop_constraint();
        }
    }
}

// A run over the reduced forms that stops at its limit is made again on
// the variables: 5 <= a x - b y + c z and a x - b y + (c + 1) z <= 6 over
// x, y, z >= 0 at a limit of one branch, undecided both times. The
// equation w = 0 keeps the runs off the budget of searches without one;
// its substitution gives a third run, over the rows as asserted.
TEST_F(LazBBTest, AnUndecidedRunOverReducedFormsIsMadeAgainOnTheVariables) {
    engine.config.theory.la.laz_internal_branch_and_bound_limit = 1;
    const Term* x = integer("x");
    const Term* y = integer("y");
    const Term* z = integer("z");
    const Term* d = plus(plus(times(982451653, x), times(-961748941, y)), times(899809343, z));
    const Term* e = plus(plus(times(982451653, x), times(-961748941, y)), times(899809344, z));
    assert_atom(leq(num(5), d));
    assert_atom(leq(e, num(6)));
    for (const Term* v : {x, y, z}) {
        assert_atom(leq(num(0), v));
    }
    assert_atom(tm().make_equal(integer("w"), num(0)));
    ASSERT_TRUE(simplex.check(false));
    ASSERT_TRUE(laz().check_equalities());
    EXPECT_EQ(laz().check_substitute_equalities({}, true), zent::l_Undef);
    EXPECT_TRUE(logged("LAZ - internal BB: branching on 3 reduced forms"));
    EXPECT_TRUE(logged("LAZ - internal BB: again on the variables"));
    EXPECT_TRUE(logged("LAZ - internal BB: again without the substitution"));
    zent::laz::Solver::Stats stats;
    laz().get_stats(stats);
    EXPECT_EQ(stats[2].second, "3");
    EXPECT_EQ(stats[3].second, "3");
    for (int i = 0; i < 6; ++i) {
        simplex.pop_constraint();
    }
}

// The rows that the substitution leaves over the Diophantine system's
// artificial variables are integer rows, so they may be defining.
TEST_F(LazBBTest, TightenedRowsOverArtificialVariablesHaveEquations) {
    engine.config.theory.la.laz_internal_branch_and_bound = false;
    engine.config.proof_generation = false;
    const Term* x = integer("x");
    const Term* y = integer("y");
    // 3x + 5y = 7: x = 4 - 5s, y = 3s - 1 over an artificial s.
    assert_atom(tm().make_equal(plus(times(3, x), times(5, y)), num(7)));
    const int c = assert_atom(leq(x, num(-1)));
    ASSERT_TRUE(simplex.check(false));
    ASSERT_TRUE(laz().check_equalities());
    EXPECT_EQ(laz().check_substitute_equalities({}, false), zent::l_Undef);
    const int t = laz().find_in_tightening_cache(c);
    ASSERT_GT(t, 0);
    const zent::laz::Equation* e = laz().get_equation(t);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->eq.size(), 1u);
    EXPECT_TRUE(laz().get_dioph().is_artificial_var(e->eq.begin()->var));
}

// x + z <= 1, x + 2w >= 1, x + t <= 0 and x - 2v >= 0, then z = 2w,
// t = -2v and v <= 9: the substitution pins x + 2w = 1 and x - 2v = 0
// below the last equation of dioph, and with them 2v + 2w = 1 has no
// integer solution. The pins ride on the constraint of the last equation
// and leave dioph with it.
TEST_F(LazBBTest, PinsBelowTheLastEquationRideOnItsConstraint) {
    engine.config.theory.la.laz_internal_branch_and_bound = false;
    engine.config.proof_generation = false;
    const Term* x = integer("x");
    const Term* z = integer("z");
    const Term* w = integer("w");
    const Term* t = integer("t");
    const Term* v = integer("v");
    std::vector<int> expected = {
        assert_atom(leq(plus(x, z), num(1))),
        assert_atom(leq(num(1), plus(x, times(2, w)))),
        assert_atom(leq(plus(x, t), num(0))),
        assert_atom(leq(num(0), plus(x, times(-2, v)))),
        assert_atom(tm().make_equal(z, times(2, w))),
        assert_atom(tm().make_equal(t, times(-2, v))),
    };
    assert_atom(leq(v, num(9)));
    ASSERT_TRUE(simplex.check(false));
    ASSERT_TRUE(laz().check_equalities());
    ASSERT_EQ(laz().get_dioph().size(), 2u);
    EXPECT_EQ(laz().check_substitute_equalities({}, false), zent::l_False);
    EXPECT_TRUE(logged("LAZ - substituted rows pinned at one value: "));
    std::vector<int> conflict;
    ASSERT_TRUE(laz().get_conflict(conflict));
    std::sort(conflict.begin(), conflict.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(conflict, expected);
    EXPECT_EQ(laz().get_dioph().size(), 4u);
    for (std::size_t size : {4u, 1u}) {
        const int top = simplex.pop_constraint();
        laz().pop_constraint(top);
        EXPECT_EQ(laz().get_dioph().size(), size);
    }
}

TEST_F(LazBBTest, ScoresPreferFewerViolatedVariables) {
    zent::laz::Solver::BBVarScore none;
    EXPECT_EQ(none(), 0.0);
    zent::laz::Solver::BBVarScore left_only{4, 0, 2, 0};
    EXPECT_EQ(left_only(), -2.0);
    zent::laz::Solver::BBVarScore both{4, 1, 2, 1};
    EXPECT_EQ(both(), -1.0);
}

TEST_F(LazBBTest, AProofNodeOfNoKnownKindIsRefused) {
    try {
        laz().get_tightening_proof(new zent::proof::Proof());
        ADD_FAILURE() << "no exception";
    } catch (const zent::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Unrecognized proof rule: PN4zent5proof5ProofE");
    }
}

// Fractional coefficients are scaled away with the bound: the Diophantine
// reasoning and the tightening see integral rows only.
TEST_F(LazBBTest, IntegerEquationsHaveIntegralCoefficients) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    const Term* half = tm().make_number(QNumber(1L, 2L));
    const Term* third = tm().make_number(QNumber(1L, 3L));
    // x/2 + y/3 <= 1 is 3x + 2y - 6 <= 0.
    const int c =
        assert_atom(leq(plus(tm().make_times(half, x), tm().make_times(third, y)), num(1)));
    const zent::laz::Equation* e = laz().get_equation(c);
    ASSERT_NE(e, nullptr);
    for (const auto& p : e->eq) {
        EXPECT_TRUE(p.coeff.is_integer()) << p.coeff.to_str();
    }
    EXPECT_TRUE(e->eq.get_const().is_integer());
    QNumber cx;
    QNumber cy;
    for (const auto& p : e->eq) {
        (p.var == mapper.variable(x, true) ? cx : cy) = p.coeff;
    }
    EXPECT_EQ(e->eq.get_const(), cx * QNumber(-2L));
    EXPECT_EQ(cy * QNumber(3L), cx * QNumber(2L));
}

} // namespace
