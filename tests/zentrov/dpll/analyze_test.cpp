// Conflict analysis on hand-made trails: the learnt clause, its backjump
// level, minimisation, bumping and the special conflicts.
#include "tests/zentrov/dpll/dpll_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace dplltesting;

// A trail built by hand: decisions and implications with their reasons.
class AnalyzeTest : public ::testing::Test {
protected:
    Probe& s() { return e.get(); }

    // The n-th call on a fresh engine opens level n. The null reason marks the literal as a
    // decision, which analysis cannot resolve any further.
    void decide(Lit p) {
        s().new_decision_level();
        s().unchecked_enqueue(p, nullptr);
    }

    // p implied by the clause (p, rest...).
    Clause* imply(Lit p, std::vector<Lit> rest, bool learnt = false) {
        // The implied literal has to stand first, because a walk over a reason starts at index 1
        // to skip it, as the oracle below does with take(*reasons[v], 1).
        rest.insert(rest.begin(), p);
        Clause* c = s().new_clause(rest, learnt, false);
        (learnt ? s().learnts_ : s().clauses_).push_back(c);
        // Nothing here checks that the clause is unit, so the caller must pass only literals that
        // are already false in rest: imply(pos(1), {neg(0)}) fits only once x0 is true.
        s().unchecked_enqueue(p, c);
        return c;
    }

    // A clause kept by the engine, false under the trail.
    Clause* kept(const std::vector<Lit>& lits) {
        // The clause is stored but not attached, so analyze reaches it through the returned
        // pointer. A test that also needs it watched attaches it itself, as BinaryMinimisation
        // does.
        Clause* c = s().new_clause(lits, false, false);
        s().clauses_.push_back(c);
        return c;
    }

    Engine e;
};

TEST_F(AnalyzeTest, BackjumpGoesToTheSecondHighestLevel) {
    add_vars(s(), 6);
    for (int v = 0; v < 3; ++v) {
        decide(pos(v)); // levels 1, 2, 3
    }
    decide(pos(3));                  // level 4
    imply(pos(5), {neg(3), neg(2)}); // level 4, needs the level-3 decision
    decide(pos(4));                  // level 5
    Clause* confl = kept({neg(4), neg(1), neg(3), neg(5)});
    std::vector<Lit> out;
    int btlevel = -1;
    s().analyze(confl, out, btlevel);
    // Only ~x4 is of level 5, so it leads the clause without any resolution. ~x3 of level 4 trades
    // places with ~x1 of level 2 to reach index 1; ~x5 is of level 4 too, but comes later. ~x5
    // also stays, since its reason needs x2, a decision of level 3 that the clause does not
    // mention.
    EXPECT_EQ(out, (std::vector<Lit>{neg(4), neg(3), neg(1), neg(5)}));
    EXPECT_EQ(btlevel, 4);
}

TEST_F(AnalyzeTest, ImpliedLiteralsAreMinimisedAway) {
    add_vars(s(), 4);
    decide(pos(0));
    imply(pos(1), {neg(0)});
    decide(pos(2));
    decide(pos(3));
    Clause* confl = kept({neg(3), neg(0), neg(1)});
    std::vector<Lit> out;
    int btlevel = -1;
    s().analyze(confl, out, btlevel);
    // The reason of x1 holds just ~x0 besides x1, and ~x0 is in the clause already, so ~x1 adds
    // nothing. The remaining literals are of levels 3 and 1, so the backjump skips level 2.
    EXPECT_EQ(out, (std::vector<Lit>{neg(3), neg(0)}));
    EXPECT_EQ(btlevel, 1);
}

TEST_F(AnalyzeTest, RootLiteralsEnterLearntClausesOnlyWhenTheoryLemmasAreStored) {
    for (bool store : {false, true}) {
        // The options are set after the old engine is dropped and before s() is called again, so
        // that the engine of this round works with them.
        e.engine.reset();
        e.config.dpll.store_tlemmas = store;
        add_vars(s(), 4);
        std::vector<Lit> unit = {neg(2)};
        // x2 becomes false at level 0, which makes pos(2) in the conflict below a literal that is
        // false without any decision.
        s().add_clause_inplace(unit, false, true);
        decide(pos(0));
        decide(pos(1));
        Clause* confl = kept({neg(1), neg(0), pos(2)});
        std::vector<Lit> out;
        int btlevel = -1;
        s().analyze(confl, out, btlevel);
        const std::vector<Lit> expected =
            store ? std::vector<Lit>{neg(1), neg(0), pos(2)} : std::vector<Lit>{neg(1), neg(0)};
        EXPECT_EQ(out, expected) << store;
    }
}

TEST_F(AnalyzeTest, ConflictBelowTheCurrentLevelIsAnalysedThere) {
    add_vars(s(), 8);
    decide(pos(0));
    decide(pos(1));
    imply(pos(2), {neg(1)});
    for (int v = 3; v < 6; ++v) {
        decide(pos(v)); // up to level 5
    }
    // The literals are of levels 2, 2 and 1 while the trail stands at level 5, so the analysis has
    // to take place at level 2. Resolving ~x2 with its reason (x2 | ~x1) leaves (~x1 | ~x0), which
    // asserts ~x1 at level 1.
    Clause* confl = s().new_clause({neg(2), neg(1), neg(0)}, true, true);
    EXPECT_TRUE(s().backjump_and_learn(confl));
    EXPECT_EQ(s().decision_level(), 1);
    EXPECT_EQ(s().value(pos(1)), zent::l_False);
    // The test did not put the conflict clause into learnts_, so the one entry is the clause that
    // was derived from it.
    ASSERT_EQ(s().learnts_.size(), 1u);
    EXPECT_EQ(clause_text(*s().learnts_[0]), "C2L(~1 ~0 S:A L:-1 lrnt:1)");
    EXPECT_EQ(s().reason(1), s().learnts_[0]);
    // The two literals were of levels 2 and 1 when the clause was learnt, hence two distinct
    // levels.
    EXPECT_EQ(s().learnts_[0]->lbd(), 2u);
    EXPECT_EQ(s().get_stats().conflicts, 1u);
}

TEST_F(AnalyzeTest, UnitConflictClauseGoesToLevelZeroWithoutDecay) {
    add_vars(s(), 3);
    decide(pos(0));
    decide(pos(1));
    decide(neg(2));
    Clause* confl = s().new_clause({pos(2)}, true, true);
    EXPECT_TRUE(s().backjump_and_learn(confl));
    EXPECT_EQ(s().decision_level(), 0);
    EXPECT_EQ(s().value(pos(2)), zent::l_True);
    // A unit clause is not stored, so the literal it asserts at level 0 has no clause to name as
    // its reason.
    EXPECT_EQ(s().reason(2), nullptr);
    EXPECT_EQ(s().var_inc_, 1.0);
    EXPECT_TRUE(s().learnts_.empty());
}

TEST_F(AnalyzeTest, ConflictAtLevelZeroIsUnsatisfiability) {
    add_vars(s(), 2);
    std::vector<Lit> a = {neg(0)};
    std::vector<Lit> b = {neg(1)};
    s().add_clause_inplace(a, false, true);
    s().add_clause_inplace(b, false, true);
    Clause* confl = s().new_clause({pos(0), pos(1)}, true, true);
    EXPECT_FALSE(s().backjump_and_learn(confl));
    EXPECT_EQ(s().get_unsat_level(), 0);
    EXPECT_FALSE(s().solve());
}

TEST_F(AnalyzeTest, EmptyConflictClauseIsUnsatisfiabilityAtAnyLevel) {
    add_vars(s(), 2);
    decide(pos(0));
    // There is no literal to take a conflict level from, so the result must not depend on the open
    // decision.
    Clause* confl = s().new_clause({}, true, true);
    EXPECT_FALSE(s().backjump_and_learn(confl));
    EXPECT_EQ(s().get_unsat_level(), 0);
}

// One run of BinaryMinimisation: how many literals join the three basic ones, and how long the
// learnt clause is afterwards.
struct BinaryCase {
    int extra_levels; // decisions beyond b, c and p
    std::size_t learnt_size;
};

// Two learnt literals rest on one implied literal that rests on a decision
// outside the clause: both stay, and the literal resting only on the clause
// goes.
TEST_F(AnalyzeTest, LiteralsRestingOnADecisionOutsideTheClauseStay) {
    add_vars(s(), 8);
    decide(pos(0));                  // level 1
    decide(pos(1));                  // level 2, outside the clause
    imply(pos(2), {neg(1), neg(0)}); // rests on x1
    imply(pos(3), {neg(2)});
    // x4 leads to x2 just as x3 does. Marks left by a failed walk from one of them must not make
    // x2 look redundant when the other is tested.
    imply(pos(4), {neg(2)});
    // x5 sits at level 2 although its reason needs only x0 of level 1, so it can go by way of ~x0
    // in the clause.
    imply(pos(5), {neg(0)});
    decide(pos(6)); // level 3
    Clause* confl = kept({neg(6), neg(3), neg(4), neg(5), neg(0)});
    std::vector<Lit> out;
    int btlevel = -1;
    s().analyze(confl, out, btlevel);
    EXPECT_EQ(out, (std::vector<Lit>{neg(6), neg(3), neg(4), neg(0)}));
    EXPECT_EQ(btlevel, 2);
    // The marks must be gone after each analysis, including those set on walks that failed. A
    // leftover mark would make the next analysis treat the variable as already visited.
    for (int v = 0; v < s().num_vars(); ++v) {
        EXPECT_EQ(s().seen_[v], 0) << v;
    }
}

// Random trails against a second algorithm: the first-UIP clause by plain
// resolution, then every literal dropped whose reasons lead only to clause
// literals and level 0 through implied literals of the clause's levels.
TEST(AnalyzeOracle, MinimisedClausesMatchAPlainRedundancyTest) {
    // A fixed seed and plain remainders, instead of library distributions, give the same trails on
    // every run, so a failing round number can be reproduced.
    std::mt19937 rng(38000001u);
    for (int round = 0; round < 400; ++round) {
        Engine e;
        Probe& s = e.get();
        const int vars = 12 + static_cast<int>(rng() % 30);
        add_vars(s, vars);
        std::vector<Lit> trail;
        std::vector<Clause*> reasons(vars, nullptr);
        std::vector<int> level(vars, -1);
        const int levels = 2 + static_cast<int>(rng() % 8);
        int next = 0;
        // A level takes at most five variables, one decision and up to four implications, so they
        // can run out early: with 12 variables and two full levels, the third gets only x10 and
        // x11.
        for (int l = 1; l <= levels && next < vars; ++l) {
            s.new_decision_level();
            const Lit d = make_lit(next++, rng() % 2 == 1);
            s.unchecked_enqueue(d, nullptr);
            trail.push_back(d);
            level[lit_var(d)] = l;
            const int implied = static_cast<int>(rng() % 5);
            for (int k = 0; k < implied && next < vars; ++k) {
                const Lit p = make_lit(next++, rng() % 2 == 1);
                std::vector<Lit> c{p};
                const int width = 1 + static_cast<int>(rng() % 3);
                for (int w = 0; w < width; ++w) {
                    // The newest literals of the level come first, so that
                    // the level's implications chain.
                    const std::size_t back = rng() % std::min<std::size_t>(trail.size(), 4);
                    // One draw in three takes any earlier literal, the others one of the last
                    // four. The literals on the trail are true, so their negations are false and
                    // the new clause is unit for p.
                    const Lit q = rng() % 3 == 0 ? trail[rng() % trail.size()]
                                                 : trail[trail.size() - 1 - back];
                    // Duplicates are skipped, so a reason has two to four literals. The first draw
                    // always adds one, because the variable of p is not on the trail yet.
                    if (std::find(c.begin(), c.end(), lit_neg(q)) == c.end()) {
                        c.push_back(lit_neg(q));
                    }
                }
                Clause* r = s.new_clause(c, false, false);
                s.clauses_.push_back(r);
                s.unchecked_enqueue(p, r);
                reasons[lit_var(p)] = r;
                trail.push_back(p);
                level[lit_var(p)] = l;
            }
        }
        const int current = level[lit_var(trail.back())];
        // The negation of the newest literal guarantees a literal of the current level, without
        // which the search for the first UIP below would have no start.
        std::vector<Lit> conflict{lit_neg(trail.back())};
        for (int k = 0; k < 4; ++k) {
            const Lit q = lit_neg(trail[rng() % trail.size()]);
            if (std::find(conflict.begin(), conflict.end(), q) == conflict.end()) {
                conflict.push_back(q);
            }
        }
        Clause* confl = s.new_clause(conflict, false, false);
        s.clauses_.push_back(confl);

        // First UIP by resolution along the trail.
        std::vector<char> in(vars, 0);
        // Index 0 is reserved for the first UIP, which is known only when the walk over the trail
        // ends.
        std::vector<Lit> expected{zent::dpll::lit_Undef};
        int open = 0;
        auto take = [&](const Clause& c, std::uint32_t from) {
            for (std::uint32_t j = from; j < c.size(); ++j) {
                const int v = lit_var(c[j]);
                if (in[v] == 0 && level[v] > 0) {
                    in[v] = 1;
                    if (level[v] == current) {
                        ++open;
                    } else {
                        expected.push_back(c[j]);
                    }
                }
            }
        };
        take(*confl, 0);
        // Going from newest to oldest means that a variable is reached only after all the clauses
        // that could bring it in have been resolved.
        for (std::size_t t = trail.size(); t-- > 0;) {
            const int v = lit_var(trail[t]);
            if (in[v] == 0 || level[v] != current) {
                continue;
            }
            // With d deciding p and p implying q, the conflict (~q | ~p) opens two variables.
            // Resolving q leaves one open, and at p the count falls to 0, so ~p is the first UIP.
            if (--open == 0) {
                expected[0] = lit_neg(trail[t]);
                break;
            }
            // The reason is never null here: the decision is the oldest literal of its level, so
            // the count reaches 0 there at the latest.
            take(*reasons[v], 1);
        }
        std::uint32_t abstract = 0;
        for (std::size_t i = 1; i < expected.size(); ++i) {
            // One bit per level, modulo 32; levels 2 and 5 give 36. There are at most nine levels
            // here, so no two share a bit.
            abstract |= 1u << (level[lit_var(expected[i])] & 31);
        }
        std::vector<char> clause_var(vars, 0);
        for (Lit l : expected) {
            clause_var[lit_var(l)] = 1;
        }
        // Implied by the clause: every reason literal is a clause literal,
        // of level 0, or itself so implied, with a reason and a level of the
        // clause.
        std::function<bool(int)> implied = [&](int v) {
            for (std::uint32_t j = 1; j < reasons[v]->size(); ++j) {
                const int u = lit_var((*reasons[v])[j]);
                if (clause_var[u] != 0 || level[u] <= 0) {
                    continue;
                }
                // The null test comes first because implied(u) dereferences the reason. The level
                // test can change the result: an implied literal here may sit at a higher level
                // than its reason needs, and then it blocks removal if the clause has no other
                // literal of that level.
                if (!reasons[u] || ((abstract >> (level[u] & 31)) & 1) == 0 || !implied(u)) {
                    return false;
                }
            }
            return true;
        };
        std::vector<Lit> kept{expected[0]};
        for (std::size_t i = 1; i < expected.size(); ++i) {
            const int v = lit_var(expected[i]);
            // Each literal is tested against the whole clause, including literals that are dropped
            // themselves. Reasons point only to earlier trail entries, so two literals cannot
            // justify each other's removal.
            if (!reasons[v] || !implied(v)) {
                kept.push_back(expected[i]);
            }
        }

        std::vector<Lit> out;
        int btlevel = -1;
        s.analyze(confl, out, btlevel);
        ASSERT_FALSE(out.empty()) << round;
        EXPECT_EQ(out[0], kept[0]) << round;
        // Only the first literal has a fixed place. The rest is compared sorted, because analyze
        // moves a literal of the backjump level to index 1.
        std::vector<Lit> got(out.begin() + 1, out.end());
        std::vector<Lit> want(kept.begin() + 1, kept.end());
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << round;
        for (int v = 0; v < vars; ++v) {
            ASSERT_EQ(s.seen_[v], 0) << round << " " << v;
        }
    }
}

// Learnt (~p | ~b | ~c ...) with the binary clause (~p | b) and b true: ~b
// goes, unless the clause has more than 30 literals or an LBD above 6.
TEST_F(AnalyzeTest, BinaryMinimisation) {
    // The full clauses have 3, 7 and 31 literals. The second spans seven levels and exceeds the
    // LBD limit; the third spans only three, so its length alone stops the removal.
    const BinaryCase cases[] = {{0, 2}, {4, 7}, {28, 31}};
    for (const BinaryCase& c : cases) {
        e.engine.reset();
        e.config.dpll.glucose_learnt_minimization = true;
        const int vars = 3 + c.extra_levels;
        add_vars(s(), vars);
        const int b = 0, cc = 1, p = 2;
        Clause* binary = kept({neg(p), pos(b)});
        s().attach_clause(binary);
        std::vector<Lit> conflict = {neg(p), neg(b), neg(cc)};
        // b is a decision without a reason, so the ordinary minimisation cannot remove ~b and only
        // the binary clause can.
        decide(pos(b));
        decide(pos(cc));
        if (c.extra_levels == 28) {
            // Many literals on one level: the length limit applies.
            for (int v = 3; v < vars; ++v) {
                s().unchecked_enqueue(pos(v), nullptr);
                conflict.push_back(neg(v));
            }
        } else {
            for (int v = 3; v < vars; ++v) {
                decide(pos(v));
                conflict.push_back(neg(v));
            }
        }
        decide(pos(p));
        std::vector<Lit> out;
        int btlevel = -1;
        s().analyze(kept(conflict), out, btlevel);
        EXPECT_EQ(out.size(), c.learnt_size) << c.extra_levels;
        if (c.extra_levels == 0) {
            EXPECT_EQ(out, (std::vector<Lit>{neg(p), neg(cc)}));
        }
    }
}

struct GlucoseCase {
    bool wide; // the new clause gets LBD 3, else 2
    double activity;
};

TEST_F(AnalyzeTest, LearntReasonsOfTheConflictLevelGetASecondBump) {
    const GlucoseCase cases[] = {{true, 2.0}, {false, 1.0}};
    for (const GlucoseCase& c : cases) {
        e.engine.reset();
        e.config.dpll.glucose_var_activity = true;
        add_vars(s(), 4);
        const int a = 0, b = 1, d = 2, x = 3;
        decide(pos(a));
        decide(pos(b));
        decide(pos(d));
        Clause* r = imply(pos(x), {neg(d), neg(a)}, true);
        // The literals of r are of levels 3 and 1. The second bump for x needs a new clause with a
        // larger LBD: 3 with ~b in it, but only 2 without.
        r->set_lbd(2);
        s().attach_clause(r);
        std::vector<Lit> conflict = {neg(x), neg(d)};
        if (c.wide) {
            conflict.push_back(neg(b));
        }
        Clause* confl = s().new_clause(conflict, false, false);
        EXPECT_TRUE(s().backjump_and_learn(confl));
        EXPECT_EQ(s().get_activity(x), c.activity) << c.wide;
    }
}

TEST_F(AnalyzeTest, ClauseActivitiesAreRescaledTogether) {
    add_vars(s(), 6);
    Clause* a = s().new_clause({pos(0), pos(1)}, true, false);
    Clause* b = s().new_clause({pos(2), pos(3)}, true, false);
    // Rescaling has to reach a through this list, since only b is passed to the bump.
    s().learnts_ = {a, b};
    a->set_activity(4.0f);
    b->set_activity(1e20f);
    s().cla_inc_ = 1e19;
    // The bump takes b to 1.1e20, which triggers a scaling by 1e-20 of both activities and of the
    // increment: 1.1, 4e-20 and 0.1. Their ratios, and so the order of the clauses, stay the same.
    s().cla_bump_activity(b);
    EXPECT_FLOAT_EQ(b->activity(), 1.1f);
    EXPECT_FLOAT_EQ(a->activity(), 4e-20f);
    EXPECT_DOUBLE_EQ(s().cla_inc_, 0.1);
}

} // namespace

#include "tests/zentrov/dpll/proof_checking.h"

namespace {

// x0 implies x1; deciding x0, x2 and x3 falsifies (~x3 | ~x0 | ~x1). The
// learnt clause (~x3 | ~x0) drops ~x1, and its proof resolves it away.
TEST(AnalyzeProofs, LearntClausesAreDerivedByTheirChains) {
    Engine e;
    e.config.proof_generation = true;
    add_vars(*e, 4);
    const Cnf cnf = {{make_lit(1), make_lit(0, true)},
                     {make_lit(3, true), make_lit(0, true), make_lit(1, true)}};
    ProofChecker checker;
    for (const std::vector<Lit>& c : cnf) {
        checker.allow(lit_set(c));
    }
    add_cnf(*e, cnf);
    for (int v : {0, 2, 3}) {
        e->new_decision_level();
        e->unchecked_enqueue(make_lit(v), nullptr);
        Clause* confl = e->propagate();
        if (v != 3) {
            ASSERT_EQ(confl, nullptr);
            continue;
        }
        ASSERT_NE(confl, nullptr);
        EXPECT_TRUE(e->backjump_and_learn(confl));
    }
    ASSERT_EQ(e->learnts_.size(), 1u);
    Clause* learnt = e->learnts_[0];
    EXPECT_EQ(clause_text(*learnt), "C2L(~3 ~0 S:A L:-1 lrnt:1)");
    std::string fault;
    EXPECT_TRUE(
        checker.derives(e->get_proof_of(learnt), {make_lit(3, true), make_lit(0, true)}, &fault))
        << fault;
    // The learnt clause is neither of the two input clauses, so a proof that was really checked
    // contains at least one step.
    EXPECT_GT(checker.steps_checked(), 0u);
}

} // namespace
