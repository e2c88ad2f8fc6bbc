// The search loop's figures: restart schedules, reduction schedule, budgets,
// decisions and phases, and the settings the engine refuses.
#include "tests/zentrov/dpll/dpll_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dplltesting;

// Captures the engine's log lines.
struct Captured {
    // Declared ahead of logger, which writes into it, so the stream is destroyed after the logger.
    std::ostringstream out;
    zent::Logger logger;
    Captured(zent::DpllSolver& s, int verbosity) {
        logger.set_stream(out);
        logger.set_verbosity(verbosity);
        s.set_logger(&logger, "", "");
    }
    // The numbers of every match of the pattern's first group.
    std::vector<double> numbers(const std::string& pattern) const {
        std::vector<double> result;
        std::regex re(pattern);
        // The iterators point into this string, so it needs a name; iterating over the temporary
        // from out.str() would leave them dangling. No match gives an empty result, which is why
        // the callers check the size.
        const std::string text = out.str();
        for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
            result.push_back(std::stod((*it)[1]));
        }
        return result;
    }
};

// Polled by the search at every iteration before the first conflict of a
// run: runs an action once, at the first poll with a decision on the trail.
struct DuringSearch : zent::TerminationTest {
    zent::DpllSolver& engine;
    std::function<void()> action;
    mutable bool done = false;
    DuringSearch(zent::DpllSolver& engine, std::function<void()> action)
        : engine(engine), action(std::move(action)) {
        // The engine is given this object's address, so the object has to stay in place while the
        // engine solves.
        engine.set_termination_test(this);
    }
    void operator()() const override {
        if (!done && engine.decision_level() > 0) {
            // Set before the action, so a poll made from within it, or after it throws, does not
            // run it again. The tests read done to be sure the action ran at all.
            done = true;
            action();
        }
    }
};

TEST(Search, EmptyEngineAnswersTrueInOneRun) {
    Engine e;
    EXPECT_TRUE(e->solve());
    const zent::DpllSolver::Stats st = e->get_stats();
    EXPECT_EQ(st.checks, 1u);
    // The first run already counts as a restart.
    EXPECT_EQ(st.restarts, 1u);
    for (double d : st.reserved) {
        EXPECT_EQ(d, 0.0);
    }
}

// limits holds the conflicts expected in each successive run.
struct RunLimits {
    int strategy;
    std::vector<double> limits;
};

TEST(Search, RunLimitsOfTheGeometricAndLubyPolicies) {
    // Geometric: each limit is 1.5 times the last, 200, 300, 450, 675. Luby: the sequence 1, 1, 2,
    // 1, 1, 2, 4 times the initial 200.
    const RunLimits cases[] = {
        {0, {200, 300, 450, 675}},
        {1, {200, 200, 400, 200, 200, 400, 800}},
    };
    for (const RunLimits& c : cases) {
        Engine e;
        e.config.dpll.restart_strategy = c.strategy;
        e.config.dpll.restart_initial = 200;
        Captured log(*e, 2);
        add_vars(*e, 8 * 9);
        add_cnf(*e, pigeonhole(8));
        // 2500 conflicts cover the listed runs, which end after 1625 and 2400, so the start of the
        // following run is logged too.
        EXPECT_EQ(e->solve_limited({}, 2500, 0, 0), zent::l_Undef);
        const std::vector<double> starts = log.numbers("restarting \\(after (\\d+) conflicts");
        // The limits are differences of neighbouring starts, so n limits need at least n + 1
        // starts.
        ASSERT_GT(starts.size(), c.limits.size()) << "too few runs";
        for (std::size_t i = 0; i < c.limits.size(); ++i) {
            EXPECT_EQ(starts[i + 1] - starts[i], c.limits[i])
                << "strategy " << c.strategy << " run " << i;
        }
    }
}

// The unit doubles at an agility of 0.2 or more, halves (not below the
// initial limit) at 0.15 or less, and stays in between.
TEST(Search, AgilityAdjustsTheLubyUnit) {
    Engine e;
    e.config.dpll.restart_strategy = 2;
    e.config.dpll.restart_initial = 20;
    Captured log(*e, 2);
    add_vars(*e, 7 * 8);
    add_cnf(*e, pigeonhole(7));
    EXPECT_FALSE(e->solve());
    // The class admits an exponent too, since a small agility may be printed as 1e-05.
    const std::vector<double> agility = log.numbers("with agility ([0-9.e-]+) and");
    const std::vector<double> unit = log.numbers("and luby unit (\\d+)");
    ASSERT_EQ(agility.size(), unit.size());
    ASSERT_GT(unit.size(), 5u);
    EXPECT_EQ(unit[0], 20);
    int changes = 0;
    for (std::size_t i = 1; i < unit.size(); ++i) {
        const double a = agility[i];
        if (std::fabs(a - 0.2) < 0.001 || std::fabs(a - 0.15) < 0.001) {
            continue; // the printed three digits cannot tell
        }
        // The agility logged with a run decides that run's unit from the previous one: 20 at 0.25
        // becomes 40, 40 at 0.1 falls back to 20, and 20 at 0.1 stays, since 10 is below the
        // initial limit.
        double expected = unit[i - 1];
        if (a >= 0.2) {
            expected = 2 * unit[i - 1];
        } else if (a <= 0.15) {
            expected = std::max(std::floor(unit[i - 1] / 2), 20.0);
        }
        EXPECT_EQ(unit[i], expected) << "run " << i << " agility " << a;
        changes += unit[i] != unit[i - 1];
    }
    // Without this the loop would also pass on a unit that stayed at 20 with agilities in between.
    EXPECT_GT(changes, 0);
}

TEST(Search, LbdQueuePolicyWaitsForAHundredLearntClauses) {
    Engine e;
    e.config.dpll.restart_strategy = 3;
    Captured log(*e, 2);
    add_vars(*e, 7 * 8);
    add_cnf(*e, pigeonhole(7));
    EXPECT_FALSE(e->solve());
    const std::vector<double> starts = log.numbers("restarting \\(after (\\d+) conflicts");
    // Three starts give at least two gaps to compare.
    ASSERT_GT(starts.size(), 2u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 100) << "run " << i;
    }
}

// The number of problem clauses and the reduction figures expected after one solve.
struct Schedule {
    int clauses;
    std::uint64_t base, max_learnts, inc;
};

TEST(Search, ReductionScheduleFollowsTheProblemSize) {
    // 10 and 3000 clauses share the same figures, so the lowest base is 3000. Doubling 3000
    // clauses to 6000 doubles base and max_learnts but raises inc only from 500 to 600.
    const Schedule cases[] = {
        {10, 3000, 50000, 500},
        {3000, 3000, 50000, 500},
        {6000, 6000, 100000, 600},
    };
    for (const Schedule& c : cases) {
        Engine e;
        add_vars(*e, 2 * c.clauses);
        for (int i = 0; i < c.clauses; ++i) {
            // Clause i has variables 2i and 2i + 1 to itself, so the set is satisfiable and no two
            // clauses interact.
            std::vector<Lit> lits = {make_lit(2 * i), make_lit(2 * i + 1)};
            e->add_clause_inplace(lits, false, true);
        }
        EXPECT_TRUE(e->solve());
        EXPECT_EQ(e->reduce_base_, c.base) << c.clauses;
        EXPECT_EQ(e->max_learnts_, c.max_learnts) << c.clauses;
        EXPECT_EQ(e->reduce_inc_, c.inc) << c.clauses;
        EXPECT_EQ(e->reduce_round_, 1u);
    }
}

TEST(Search, ActivityIncrementsGrowWithEveryLearntClause) {
    Engine e;
    e.config.dpll.restart_initial = 1000;
    add_vars(*e, 6 * 7);
    add_cnf(*e, pigeonhole(6));
    EXPECT_EQ(e->solve_limited({}, 14, 0, 0), zent::l_Undef);
    ASSERT_EQ(e->get_stats().conflicts, 14u);
    // Multiplied step by step, as an increment that grows per conflict would be, so that rounding
    // agrees closely enough for EXPECT_DOUBLE_EQ. The closed form (1 / 0.95)^14, about 2.05,
    // rounds differently and gets a tolerance.
    double var_inc = 1.0;
    double cla_inc = 1.0;
    for (int i = 0; i < 14; ++i) {
        var_inc *= 1 / 0.95;
        cla_inc *= 1 / 0.999;
    }
    EXPECT_DOUBLE_EQ(e->var_inc_, var_inc);
    EXPECT_DOUBLE_EQ(e->cla_inc_, cla_inc);
    EXPECT_NEAR(e->var_inc_, std::pow(1 / 0.95, 14), 1e-9);
}

TEST(Search, Budgets) {
    {
        Engine e;
        add_vars(*e, 5 * 6);
        add_cnf(*e, pigeonhole(5));
        EXPECT_EQ(e->solve_limited({}, 1, 0, 0), zent::l_Undef);
        EXPECT_EQ(e->get_stats().conflicts, 1u);
        // Running out of budget brings the engine back to level 0, so the next call can follow
        // directly.
        EXPECT_EQ(e->decision_level(), 0);
        // All budgets 0: no budget.
        EXPECT_EQ(e->solve_limited({}, 0, 0, 0), zent::l_False);
    }
    {
        // The last decision attempt, which finds no variable, counts too.
        Engine e;
        EXPECT_EQ(e->solve_limited({}, 0, 0, 1), zent::l_True);
        EXPECT_EQ(e->get_stats().decisions, 1u);
        // Three free variables need more than one decision attempt, so the budget that was enough
        // for the empty engine now runs out.
        add_vars(*e, 3);
        EXPECT_EQ(e->solve_limited({}, 0, 0, 1), zent::l_Undef);
        EXPECT_EQ(e->solve_limited({}, 0, 1, 0), zent::l_Undef);
    }
}

// One step of a linear congruential generator with 48 bits of state, written apart from the engine
// to predict its state. The product may wrap at 64 bits, which leaves the low 48 bits that the
// mask keeps correct. From 5 the next state is 126074519596.
std::uint64_t lcg(std::uint64_t x) {
    return (25214903917ULL * x + 11) & ((1ULL << 48) - 1);
}

TEST(Search, EveryBranchingConsumesOneDrawWithoutRandomDecisions) {
    Engine e;
    e.config.dpll.branching_random_frequency = 0;
    e.config.random_seed = 5;
    add_vars(*e, 4);
    // The seed is the starting state as it stands, with no draw made yet.
    EXPECT_EQ(e->rng_state_, 5u);
    EXPECT_TRUE(e->solve());
    // Four decisions, the attempt that finds nothing, and the second
    // attempt at the complete assignment.
    EXPECT_EQ(e->get_stats().decisions, 5u);
    std::uint64_t x = 5;
    // Six draws against five counted decisions: the second attempt at the complete assignment
    // draws but does not show in the counter. A single draw more or less would give another state.
    for (int i = 0; i < 6; ++i) {
        x = lcg(x);
    }
    EXPECT_EQ(e->rng_state_, x);
    EXPECT_EQ(e->get_stats().random_decisions, 0u);
}

TEST(Search, InitialPhase) {
    // The phase setting and the value each variable should get. With no clauses and no random
    // decisions, the phase alone decides the model.
    const std::pair<int, zent::lbool> cases[] = {
        {0, zent::l_False}, {1, zent::l_True}, {2, zent::l_False}};
    for (const auto& c : cases) {
        Engine e;
        e.config.dpll.branching_initial_phase = c.first;
        e.config.dpll.branching_random_frequency = 0;
        add_vars(*e, 5);
        EXPECT_TRUE(e->solve());
        for (int v = 0; v < 5; ++v) {
            EXPECT_EQ(e->get_model_value(v), c.second) << "phase setting " << c.first;
        }
        // saved_phase_ holds the sign, so 0 stands for a positive literal and 1 for a negative
        // one.
        EXPECT_EQ(e->saved_phase_[0], c.second == zent::l_True ? 0 : 1);
    }
}

// Every decision random: without random polarity each takes the saved
// phase (here the initial, negative one); with it, the draws give both.
TEST(Search, RandomDecisionsKeepTheSavedPhaseUnlessAskedForARandomPolarity) {
    for (const bool random_polarity : {false, true}) {
        Engine e;
        e.config.dpll.branching_random_frequency = 1;
        e.config.dpll.branching_random_ignore_polarity = random_polarity;
        add_vars(*e, 40);
        EXPECT_TRUE(e->solve());
        int positive = 0;
        for (int v = 0; v < 40; ++v) {
            positive += e->get_model_value(v) == zent::l_True ? 1 : 0;
        }
        // Shows that random decisions took place; otherwise the count of positives would say
        // nothing about them.
        EXPECT_GT(e->get_stats().random_decisions, 0u);
        if (random_polarity) {
            // Strict on both sides: at least one variable came out true and at least one did not.
            EXPECT_GT(positive, 0);
            EXPECT_LT(positive, 40);
        } else {
            EXPECT_EQ(positive, 0);
        }
    }
}

// Every decision random, no clauses, the saved phase negative: a positive
// literal in the model is a random polarity that came out positive. Up to
// 1000 variables every random decision draws its polarity; above, it does
// with the chance 1000 / variables, so a descent through a large instance
// meets about as many random polarities as one through a small one.
TEST(Search, RandomPolaritiesOfADescentDoNotGrowWithTheInstance) {
    struct Case {
        int vars;
        double low, high; // bounds of positive literals per random decision
    };
    // With 1000 variables each random decision draws a polarity and half come out positive, about
    // 0.5. With 20000 the chance is 1000 / 20000 = 0.05, half of it positive, about 0.025. The
    // bounds leave room around both.
    const Case cases[] = {{1000, 0.4, 0.6}, {20000, 0.01, 0.04}};
    for (const Case& c : cases) {
        Engine e;
        e.config.dpll.branching_random_frequency = 1;
        add_vars(*e, c.vars);
        EXPECT_TRUE(e->solve());
        int positive = 0;
        for (int v = 0; v < c.vars; ++v) {
            positive += e->get_model_value(v) == zent::l_True ? 1 : 0;
        }
        const double random = static_cast<double>(e->get_stats().random_decisions);
        // More than half of the variables must come from random decisions, so the ratio below
        // rests on at least 500 samples, or 10000 for the large case.
        ASSERT_GT(random, c.vars / 2) << c.vars << " variables";
        EXPECT_GT(positive / random, c.low) << c.vars << " variables";
        EXPECT_LT(positive / random, c.high) << c.vars << " variables";
    }
}

TEST(Search, PreferredVariables) {
    Engine e;
    e.config.dpll.branching_random_frequency = 0;
    add_vars(*e, 3);
    // Without the decision flag and with no clause to force them, variables 1 and 2 are left open,
    // and the model shows them as l_Undef.
    e->set_decision_var(1, false);
    e->set_decision_var(2, false);
    EXPECT_TRUE(e->solve());
    EXPECT_EQ(e->get_model_value(1), zent::l_Undef);
    // Preferred, a variable is decided even without its decision flag.
    e->add_preferred_for_branching(1);
    EXPECT_TRUE(e->solve());
    EXPECT_EQ(e->get_model_value(1), zent::l_False);
    EXPECT_EQ(e->get_model_value(2), zent::l_Undef);
    // An assigned preferred variable is skipped.
    e->clear_preferred_for_branching();
    std::vector<Lit> unit = {make_lit(2)};
    e->add_clause_inplace(unit, false, true);
    // The unit clause has fixed variable 2, and it is listed first on purpose: the search has to
    // pass over it to reach variable 1.
    e->add_preferred_for_branching(2);
    e->add_preferred_for_branching(1);
    EXPECT_TRUE(e->solve());
    EXPECT_EQ(e->get_model_value(1), zent::l_False);
}

TEST(Search, Assumptions) {
    Engine e;
    add_vars(*e, 4);
    // a and b exclude c; d holds.
    const Cnf cnf = {{make_lit(0, true), make_lit(1, true), make_lit(2, true)}, {make_lit(3)}};
    add_cnf(*e, cnf);
    EXPECT_FALSE(e->solve({make_lit(0), make_lit(1), make_lit(2)}));
    // The conflict is a clause of negated assumptions, last assumption first; the comparison fixes
    // that order too.
    EXPECT_EQ(e->get_conflict(),
              (std::vector<Lit>{make_lit(2, true), make_lit(1, true), make_lit(0, true)}));
    // False from the start: the assumption alone.
    EXPECT_FALSE(e->solve({make_lit(1), make_lit(3, true)}));
    // The unit clause makes d true, so assuming its negation fails by itself and b is left out of
    // the conflict.
    EXPECT_EQ(e->get_conflict(), (std::vector<Lit>{make_lit(3)}));
    // -1 says that only the assumptions failed. The clause set itself is still satisfiable, as the
    // next solve shows.
    EXPECT_EQ(e->get_unsat_level(), -1);
    // True from the start: an empty level, then the next assumption.
    EXPECT_TRUE(e->solve({make_lit(3), make_lit(0)}));
    EXPECT_EQ(e->get_model_value(0), zent::l_True);
    // A satisfiable answer clears the conflict of the previous call.
    EXPECT_TRUE(e->get_conflict().empty());
}

TEST(Search, ClausesAddedDuringSearchWaitForLevelZero) {
    Engine e;
    add_vars(*e, 3);
    std::vector<Lit> unit = {make_lit(0)};
    e->add_clause_inplace(unit, false, true);
    // The unit fixes variable 0, so the poll that triggers this finds a decision on variable 1 or
    // 2. Variable 1 may therefore be assigned already, which is why its value is compared with the
    // one before and not with l_Undef.
    DuringSearch hook(*e, [&] {
        const zent::lbool before = e->var_value(1);
        std::vector<Lit> late = {make_lit(1)};
        EXPECT_NE(e->add_clause_inplace(late, false, true), nullptr);
        EXPECT_EQ(e->var_value(1), before); // not enqueued at once
        EXPECT_EQ(e->pending_clauses_.size(), 1u);
        // This one contradicts the unit at level 0.
        std::vector<Lit> contra = {make_lit(0, true)};
        e->add_clause_inplace(contra, false, true);
    });
    EXPECT_FALSE(e->solve());
    EXPECT_TRUE(hook.done);
    // 0 marks the clause set itself as unsatisfiable, in contrast to the -1 that failed
    // assumptions leave.
    EXPECT_EQ(e->get_unsat_level(), 0);
    // The waiting clauses were taken in before the answer, so none is left for a later call.
    EXPECT_TRUE(e->pending_clauses_.empty());
}

TEST(Search, EmptyClauseAddedDuringSearchMakesTheSetUnsatisfiable) {
    Engine e;
    add_vars(*e, 2);
    DuringSearch hook(*e, [&] {
        // No literal can satisfy this clause. It is accepted with a non-null result during the
        // search, and the contradiction shows only in the answer of solve.
        std::vector<Lit> empty;
        EXPECT_NE(e->add_clause_inplace(empty, false, true), nullptr);
    });
    EXPECT_FALSE(e->solve());
    EXPECT_TRUE(hook.done);
    EXPECT_EQ(e->get_unsat_level(), 0);
}

TEST(Search, TerminationPassesThroughAndLeavesAUsableEngine) {
    struct Stop : zent::TerminationTest {
        mutable int calls = 0;
        void operator()() const override {
            // Throws at the third poll only; the count goes on, so a fourth poll would pass.
            if (++calls == 3) {
                throw terminated("enough");
            }
        }
    } stop;
    Engine e;
    add_vars(*e, 4 * 5);
    add_cnf(*e, pigeonhole(4));
    e->set_termination_test(&stop);
    EXPECT_THROW(e->solve(), zent::TerminationTest::terminated);
    e->set_termination_test(nullptr);
    // The exception leaves solve in the middle of its search, so the trail is taken back to level
    // 0 before the next one.
    e->cancel_until(0);
    EXPECT_FALSE(e->solve());
}

// Builds a learnt clause of three consecutive variables by hand, with the LBD and activity that
// reduce_db judges by. The variables must exist already. The clause is both listed in learnts_ and
// attached, as reduce_db works on the engine's own list.
Clause* learnt(Probe& s, int first_var, unsigned lbd, float activity, bool theory) {
    std::vector<Lit> lits = {make_lit(first_var), make_lit(first_var + 1), make_lit(first_var + 2)};
    Clause* c = s.new_clause(lits, true, theory);
    c->set_lbd(lbd);
    c->set_activity(activity);
    s.learnts_.push_back(c);
    s.attach_clause(c);
    return c;
}

TEST(Search, ReduceDbRemovesTheLowerHalfAndInactiveRest) {
    Engine e;
    Captured log(*e, 2);
    add_vars(*e, 200);
    // Activities 0..49: the lower half goes, and of the upper half those
    // below cla_inc_ / 50 = 30.
    e->cla_inc_ = 50 * 30.0;
    // LBD 3 lies above the 2 of a glue clause, so none is exempt. Clause i uses variables 3i to 3i
    // + 2, at most 149 of the 200.
    for (int i = 0; i < 50; ++i) {
        learnt(*e, 3 * i, 3, static_cast<float>(i), false);
    }
    // 25 clauses go as the lower half (0 to 24) and 5 more for being below 30 (25 to 29), which
    // leaves the 20 with activities 30 to 49.
    EXPECT_EQ(e->reduce_db(), 30);
    ASSERT_EQ(e->learnts_.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(e->learnts_[i]->activity(), 30.0f + static_cast<float>(i));
    }
    EXPECT_NE(log.out.str().find("reduced clause db (removed 30 / 50 learnt clauses)"),
              std::string::npos);
}

TEST(Search, ReduceDbKeepsGlueClausesAndWeighsTheoryLemmas) {
    Engine e;
    add_vars(*e, 30);
    // LBD 2 makes this a glue clause: it has the lowest activity of the four and would otherwise
    // be the first to go.
    Clause* glue = learnt(*e, 0, 2, 0.0f, false);
    Clause* low = learnt(*e, 3, 3, 1.5f, false);
    Clause* mid = learnt(*e, 6, 3, 1.55f, false);
    // 1.0 weighs 1.6 and sorts after 1.5 and 1.55.
    Clause* theory = learnt(*e, 9, 3, 1.0f, true);
    // The first half (glue, low) faces removal; the glue clause stays.
    EXPECT_EQ(e->reduce_db(), 1);
    // The order is by weighed activity: 0, 1.55, 1.6. mid and theory are in the upper half, where
    // the limit is cla_inc_ / 4 = 0.25 with the increment still at 1. low has been removed, so its
    // pointer is not followed again.
    EXPECT_EQ(e->learnts_, (std::vector<Clause*>{glue, mid, theory}));
    (void)low;
}

TEST(Search, RefusedSettings) {
    struct Case {
        std::function<void(zent::Configuration&)> set;
        const char* message;
    };
    const Case cases[] = {
        {[](zent::Configuration& c) {
             c.dpll.preprocessor.mode = 1;
             c.proof_generation = true;
         },
         "proof generation is not compatible with SAT-level preprocessing"},
        // A phase below 1 would divide by zero at every preprocessing run.
        {[](zent::Configuration& c) {
             c.dpll.preprocessor.mode = 2;
             c.dpll.preprocessor.elimination_phase = 0;
         },
         "invalid dpll.preprocessor.elimination_phase: 0 (must be at least 1)"},
        {[](zent::Configuration& c) {
             c.dpll.preprocessor.mode = 1;
             c.dpll.preprocessor.elimination_phase = -3;
         },
         "invalid dpll.preprocessor.elimination_phase: -3 (must be at least 1)"},
    };
    for (const Case& c : cases) {
        Engine e;
        c.set(e.config);
        try {
            // The settings are checked here and not when config is filled in: both the Engine and
            // the setter stand outside the try block, so a throw from either would fail the test.
            e.get();
            ADD_FAILURE() << c.message;
        } catch (const zent::Exception& ex) {
            EXPECT_EQ(ex.get_msg(), c.message);
        }
    }
}

TEST(Search, GhostFilterAndProofLoggingFollowTheSettings) {
    struct Case {
        std::function<void(zent::Configuration&)> set;
        bool ghost_filter;
    };
    // Each of the three middle settings is enough by itself to get a ghost filter. Proof
    // generation alone brings none and only switches proof_logging_ on.
    const Case cases[] = {
        {[](zent::Configuration&) {}, false},
        {[](zent::Configuration& c) { c.dpll.ghost_filtering = true; }, true},
        {[](zent::Configuration& c) { c.dpll.minimize_model = true; }, true},
        {[](zent::Configuration& c) { c.dpll.allsat_minimize_model = true; }, true},
        {[](zent::Configuration& c) { c.proof_generation = true; }, false},
    };
    for (const Case& c : cases) {
        Engine e;
        c.set(e.config);
        EXPECT_EQ(e->get_ghost_filter() != nullptr, c.ghost_filter);
        EXPECT_EQ(e->proof_logging_, e.config.proof_generation);
    }
}

TEST(Search, LoggersAreReplacedNotShared) {
    Engine e;
    zent::Logger a;
    zent::Logger b;
    e->set_logger(&a, "DPLL", "pre: ");
    // The second call takes the place of the first. Logger b gets its stream and verbosity only
    // afterwards, and the engine's line still reaches it with the prefix.
    e->set_logger(&b, "", "pre: ");
    std::ostringstream out;
    b.set_stream(out);
    b.set_verbosity(2);
    e->log(2) << "hello" << zent::endlog;
    // endlog closes the line with a newline, while flushlog further down adds none.
    EXPECT_EQ(out.str(), "pre: hello\n");
    std::ostringstream a_out;
    a.set_stream(a_out);
    // Logger a belongs to the test and still writes after the engine has moved on to b.
    a << "still usable" << zent::flushlog;
    EXPECT_EQ(a_out.str(), "still usable");
}

TEST(Search, BooleanModelDump) {
    Engine e;
    e.config.dpll.branching_random_frequency = 0;
    std::ostringstream out;
    zent::Logger logger;
    logger.set_stream(out);
    logger.set_verbosity(4);
    logger.enable_section("DPLL");
    e->set_logger(&logger, "DPLL", "");
    const zent::Term* x = e.tm.make_constant(e.tm.make_symbol("x", e.tm.get_bool_type()));
    int vx = -1;
    // Takes variable 0, so the proxy for x becomes variable 1, the number the expected text names.
    add_vars(*e, 1);
    EXPECT_TRUE(e->make_proxy(x, vx));
    std::vector<Lit> unit = {make_lit(vx)};
    e->add_clause_inplace(unit, false, true);
    EXPECT_TRUE(e->solve());
    const std::string text = out.str();
    EXPECT_NE(text.find("proxied term: x, with var: 1\n"), std::string::npos) << text;
    // Variable 0 stands for no term and takes the negative initial phase, so it prints as ~0 with
    // nothing after the colon. Variable 1 is true through the unit clause and prints with its
    // term. Random decisions are off to keep the sign of variable 0 fixed.
    EXPECT_NE(text.find("BOOLEAN MODEL:\n ~0 : \n  1 : x\n"), std::string::npos) << text;
}

} // namespace
