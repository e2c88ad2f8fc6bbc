// The DPLL preprocessor's decisions one by one: clause states, subsumption
// and strengthening, resolvents, when a variable is eliminated or declined,
// model extension, re-elimination, backtrack points and its statistics.
#include "tests/zentrov/dpll/dpll_testing.h"
#include "zentrov/dpll/dpllpreprocessor.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace dplltesting;
using zent::DpllPreprocessor;

// An engine whose preprocessor keeps its bookkeeping but is run only by the
// test (any mode above 2), over `vars` variables.
struct Fixture {
    Engine e;
    DpllPreprocessor* p = nullptr;

    explicit Fixture(int vars, int mode = 3) {
        e.config.dpll.preprocessor.mode = mode;
        add_vars(*e, vars);
        p = e->get_preprocessor();
    }
    // Only `var` may be eliminated.
    void freeze_all_but(int var) {
        for (int v = 0; v < e->num_vars(); ++v) {
            p->set_frozen(v, v != var);
        }
    }
    Clause* add(std::vector<Lit> lits) {
        return e->add_clause_inplace(lits, false, true);
    }
    // Opens a level and sets the literal there.
    void decide(Lit l) {
        e->new_decision_level();
        e->unchecked_enqueue(l, nullptr);
    }
    std::vector<Lit> lits_of(const Clause* c) const {
        return std::vector<Lit>(c->lits(), c->lits() + c->size());
    }
};

// A clause of the test, with the preprocessor words and a label.
struct OwnClause {
    Clause* c;
    OwnClause(std::vector<Lit> lits, int label) {
        c = zent::dpll::Clause_new(true, 1000, lits, false, false);
        c->set_preprocessor_value(label);
    }
    ~OwnClause() { c->release(); }
};

TEST(Preprocessor, CheckSatisfied) {
    // Variables 0-3; labels 4 (level 1) and 5 (level 2); then 0 true at
    // level 3 and 1 true at the root.
    Fixture f(4);
    f.e->unchecked_enqueue(pos(1), nullptr);
    f.e->push_backtrack_point();
    f.e->push_backtrack_point();
    f.decide(pos(0));
    ASSERT_EQ(f.e->level(4), 1);
    ASSERT_EQ(f.e->level(5), 2);

    struct Case {
        const char* name;
        std::vector<Lit> lits;
        int label;
        int status;
        int level;
        Lit unit;
    };
    const Case cases[] = {
        {"no true literal, one open", {neg(1), pos(2)}, -1, 0, 4, pos(2)},
        {"no true literal, two open", {pos(2), pos(3)}, -1, 0, 4, zent::dpll::lit_Undef},
        {"true at the root, no label", {pos(1), pos(2)}, -1, 4, 0, zent::dpll::lit_Undef},
        {"true above its label", {pos(0), pos(2)}, 4, 2, 3, zent::dpll::lit_Undef},
        {"true at level 3 with a label at level 2", {pos(0), neg(5)}, 5, 2, 3, zent::dpll::lit_Undef},
        {"true at its label's level", {pos(5), pos(2)}, 5, 4, 2, zent::dpll::lit_Undef},
        {"true below its label", {pos(4), pos(2)}, 5, 4, 1, zent::dpll::lit_Undef},
        // Only both signs make a clause true at once: a literal written
        // twice is classified like any other.
        {"tautology", {pos(2), neg(3), neg(2)}, -1, 4, 4, zent::dpll::lit_Undef},
        {"repeated literal, true above its label", {pos(0), pos(0), pos(2)}, 4, 2, 3,
         zent::dpll::lit_Undef},
        {"repeated literal, unit", {pos(2), neg(1), pos(2)}, -1, 0, 4, pos(2)},
    };
    for (const Case& c : cases) {
        OwnClause own(c.lits, c.label);
        int level = -1;
        Lit unit = 0;
        EXPECT_EQ(f.p->check_satsified(own.c, level, unit), c.status) << c.name;
        EXPECT_EQ(level, c.level) << c.name;
        EXPECT_EQ(unit, c.unit) << c.name;
    }
}

TEST(Preprocessor, LockedClauseIsLocked) {
    Fixture f(3);
    f.e->push_backtrack_point();
    Clause* c = f.add({pos(0), pos(1)}); // with the label 3: (0 1 ~3)
    f.e->unchecked_enqueue(neg(1), nullptr);
    f.e->unchecked_enqueue(pos(0), c);
    int level = -1;
    Lit unit = 0;
    EXPECT_EQ(f.p->check_satsified(c, level, unit), 3);
}

TEST(Preprocessor, MergeAndTestMerge) {
    Fixture f(4);
    struct Case {
        const char* name;
        std::vector<Lit> c1;
        std::vector<Lit> c2;
        int var;
        int result;
        std::vector<Lit> out;
    };
    const Case cases[] = {
        {"tautology on another variable", {pos(0), pos(1)}, {neg(0), neg(1)}, 0, 4, {}},
        {"shorter clause first", {pos(0), pos(1), pos(2)}, {neg(0), pos(3)}, 0, 0,
         {pos(3), pos(1), pos(2)}},
        {"shared literal once", {pos(0), pos(1)}, {neg(0), pos(1), pos(2)}, 0, 0,
         {pos(1), pos(2)}},
        {"a clause holding both signs of the pivot", {pos(0), neg(0), pos(1)}, {neg(0), pos(2)}, 0,
         4, {}},
    };
    for (const Case& c : cases) {
        OwnClause a(c.c1, -1);
        OwnClause b(c.c2, -1);
        std::vector<Lit> out;
        std::size_t size = 0;
        EXPECT_EQ(f.p->test_merge(a.c, b.c, c.var, size), c.result != 4) << c.name;
        EXPECT_EQ(f.p->merge(a.c, b.c, c.var, out), c.result) << c.name;
        if (c.result != 4) {
            EXPECT_EQ(out, c.out) << c.name;
            EXPECT_EQ(size, c.out.size()) << c.name;
        }
    }
    // A resolvent with a true literal starts ignored.
    f.e->unchecked_enqueue(pos(2), nullptr);
    OwnClause a({pos(0), pos(2)}, -1);
    OwnClause b({neg(0), pos(1)}, -1);
    std::vector<Lit> out;
    EXPECT_EQ(f.p->merge(a.c, b.c, 0, out), 2);
}

TEST(Preprocessor, StrengtheningBySelfSubsumption) {
    Fixture f(4);
    f.freeze_all_but(-1);
    Clause* q = f.add({neg(0), pos(1), pos(2)});
    f.add({pos(0), pos(1)});
    ASSERT_TRUE(f.p->boolean_preprocessing());
    EXPECT_EQ(f.lits_of(q).size(), 2u);
    EXPECT_EQ(DpllPreprocessor::state(q), DpllPreprocessor::ACTIVE);
    std::vector<Lit> lits = f.lits_of(q);
    std::sort(lits.begin(), lits.end());
    EXPECT_EQ(lits, (std::vector<Lit>{pos(1), pos(2)}));
    EXPECT_EQ(f.p->get_stats().strengthened_lits, 1u);
    // The signature follows the literals.
    EXPECT_EQ(q->abstraction(), (1u << 1) | (1u << 2));
}

TEST(Preprocessor, SubsumedClauseIsDropped) {
    Fixture f(3);
    f.freeze_all_but(-1);
    Clause* q = f.add({pos(0), pos(1), pos(2)});
    f.add({pos(0), pos(1)});
    ASSERT_TRUE(f.p->boolean_preprocessing());
    EXPECT_EQ(f.p->get_stats().subsumed, 1u);
    EXPECT_EQ(f.e->get_clauses().size(), 1u);
    (void)q; // released with the problem list
}

// A clause P added under a newer point than Q and contained in Q parks Q
// until P's point is popped. P's label is left out of the containment test
// but not of the signature test, so the label's bit must be in Q's
// signature: label 34 shares bit 2 with variable 2.
TEST(Preprocessor, SubsumedByANewerPointUntilItsPop) {
    Fixture f(33);
    f.freeze_all_but(-1);
    f.e->push_backtrack_point(); // label 33
    Clause* q = f.add({pos(0), pos(1), pos(2)});
    f.e->push_backtrack_point(); // label 34
    f.add({pos(0), pos(1)});
    // More clauses under label 34, which is then not P's rarest variable.
    f.add({pos(3), pos(4)});
    f.add({neg(3), neg(4)});
    ASSERT_TRUE(f.p->boolean_preprocessing());
    EXPECT_EQ(DpllPreprocessor::state(q), DpllPreprocessor::IGNORED);
    EXPECT_EQ(f.e->get_clauses().size(), 3u);
    f.e->pop_backtrack_point();
    EXPECT_EQ(DpllPreprocessor::state(q), DpllPreprocessor::ACTIVE);
    EXPECT_EQ(f.e->get_clauses(), std::vector<Clause*>{q});
}

// Satisfied at the root: gone. Satisfied at level 2 above its own label at
// level 1: parked until the second point is popped.
TEST(Preprocessor, SatisfiedClausesAreDroppedOrIgnored) {
    Fixture f(3);
    f.freeze_all_but(-1);
    Clause* root = f.add({pos(2), pos(1)});
    root->acquire();
    f.add({pos(1)});
    f.e->push_backtrack_point(); // label 3 at level 1
    Clause* c = f.add({pos(0), pos(2)});
    f.e->push_backtrack_point(); // label 4 at level 2
    f.add({pos(0)});             // (0 ~4) sets 0 at level 2
    ASSERT_EQ(f.e->level(0), 2);
    ASSERT_TRUE(f.p->boolean_preprocessing());
    EXPECT_EQ(DpllPreprocessor::state(root), DpllPreprocessor::DROPPED);
    EXPECT_EQ(DpllPreprocessor::state(c), DpllPreprocessor::IGNORED);
    const std::vector<Clause*>& parked = f.p->level_lists()[2];
    EXPECT_NE(std::find(parked.begin(), parked.end(), c), parked.end());
    f.e->pop_backtrack_point();
    EXPECT_EQ(DpllPreprocessor::state(c), DpllPreprocessor::ACTIVE);
    const std::vector<Clause*>& problem = f.e->get_clauses();
    EXPECT_NE(std::find(problem.begin(), problem.end(), c), problem.end());
    root->release();
}

// A clause that repeats a literal is not dropped for that: satisfied above
// its label it is parked, and back after the pop.
TEST(Preprocessor, RepeatedLiteralClauseIsKept) {
    Fixture f(3);
    f.freeze_all_but(-1);
    f.e->push_backtrack_point(); // label 3 at level 1
    f.decide(neg(2));            // a search level: the clause is kept as given
    std::vector<Lit> lits{pos(0), pos(1), pos(0)};
    Clause* c = f.e->add_clause_inplace(lits, false, true); // (0 1 0 ~3)
    ASSERT_EQ(c->size(), 4u);
    f.e->cancel_until(1);
    f.e->push_backtrack_point(); // label 4 at level 2
    f.add({pos(0)});             // (0 ~4) sets 0 at level 2
    ASSERT_EQ(f.e->level(0), 2);
    ASSERT_TRUE(f.p->boolean_preprocessing());
    EXPECT_EQ(DpllPreprocessor::state(c), DpllPreprocessor::IGNORED);
    f.e->pop_backtrack_point();
    EXPECT_EQ(DpllPreprocessor::state(c), DpllPreprocessor::ACTIVE);
}

} // namespace
