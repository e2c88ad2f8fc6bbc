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
    Clause* add(std::vector<Lit> lits) { return e->add_clause_inplace(lits, false, true); }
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
        {"true at level 3 with a label at level 2",
         {pos(0), neg(5)},
         5,
         2,
         3,
         zent::dpll::lit_Undef},
        {"true at its label's level", {pos(5), pos(2)}, 5, 4, 2, zent::dpll::lit_Undef},
        {"true below its label", {pos(4), pos(2)}, 5, 4, 1, zent::dpll::lit_Undef},
        // Only both signs make a clause true at once: a literal written
        // twice is classified like any other.
        {"tautology", {pos(2), neg(3), neg(2)}, -1, 4, 4, zent::dpll::lit_Undef},
        {"repeated literal, true above its label",
         {pos(0), pos(0), pos(2)},
         4,
         2,
         3,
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
        {"shorter clause first",
         {pos(0), pos(1), pos(2)},
         {neg(0), pos(3)},
         0,
         0,
         {pos(3), pos(1), pos(2)}},
        {"shared literal once", {pos(0), pos(1)}, {neg(0), pos(1), pos(2)}, 0, 0, {pos(1), pos(2)}},
        {"a clause holding both signs of the pivot",
         {pos(0), neg(0), pos(1)},
         {neg(0), pos(2)},
         0,
         4,
         {}},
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

// Whether v is eliminated from the clauses, all other variables frozen.
TEST(Preprocessor, EliminationAcceptedOrDeclined) {
    // Variables: v = 0, then 1.. as needed.
    auto clauses = [](int pos_count, int neg_count, bool tautologies) {
        Cnf cnf;
        int next = 1;
        const int shared = next++;
        for (int i = 0; i < pos_count; ++i) {
            std::vector<Lit> c{pos(0), pos(next++)};
            if (tautologies) {
                c.push_back(pos(shared));
            }
            cnf.push_back(c);
        }
        for (int i = 0; i < neg_count; ++i) {
            std::vector<Lit> c{neg(0), pos(next++)};
            if (tautologies) {
                c.push_back(neg(shared));
            }
            cnf.push_back(c);
        }
        return cnf;
    };
    struct Case {
        const char* name;
        Cnf cnf;
        bool eliminated;
        std::uint64_t resolvents;
    };
    const Case cases[] = {
        {"2 resolvents for 3 occurrences", clauses(2, 1, false), true, 2},
        {"6 resolvents for 5 occurrences", clauses(3, 2, false), false, 0},
        // Every resolvent is a tautology; counting would accept.
        {"11 and 11 occurrences are not tried", clauses(11, 11, true), false, 0},
        {"10 and 11 occurrences are tried", clauses(10, 11, true), true, 0},
        {"only positive occurrences", clauses(4, 0, false), true, 0},
    };
    for (const Case& c : cases) {
        Fixture f(25);
        f.freeze_all_but(0);
        add_cnf(*f.e, c.cnf);
        ASSERT_TRUE(f.p->boolean_preprocessing()) << c.name;
        EXPECT_EQ(f.p->has_been_eliminated(0), c.eliminated) << c.name;
        EXPECT_EQ(f.p->is_declined(0), !c.eliminated) << c.name;
        if (c.eliminated) {
            ASSERT_EQ(f.p->elimination_steps().size(), 1u) << c.name;
            EXPECT_EQ(f.p->elimination_steps()[0]->resolvents.size(), c.resolvents) << c.name;
            EXPECT_EQ(f.e->get_clauses().size(), c.resolvents) << c.name;
        } else {
            EXPECT_EQ(f.e->get_clauses().size(), c.cnf.size()) << c.name;
        }
    }
}

// v eliminated from (v a) and (~v b): the model gives v the value that its
// clauses need.
TEST(Preprocessor, ModelExtension) {
    struct Case {
        std::vector<Lit> assumptions;
        zent::lbool v;
    };
    const Case cases[] = {
        {{neg(1), pos(2)}, zent::l_True},
        {{pos(1), neg(2)}, zent::l_False},
    };
    for (const Case& c : cases) {
        Engine e;
        e.config.dpll.preprocessor.mode = 1;
        add_vars(*e, 3);
        add_cnf(*e, {{pos(0), pos(1)}, {neg(0), pos(2)}});
        ASSERT_TRUE(e->solve(c.assumptions));
        ASSERT_TRUE(e->get_preprocessor()->has_been_eliminated(0));
        EXPECT_EQ(e->get_model_value(0), c.v);
    }
}

// Subsumption runs at every preprocessing, elimination at every other solve
// call. (The runs are the test's: an engine simplifies only after enough
// propagation.)
TEST(Preprocessor, EliminationPhase) {
    Fixture f(4);
    f.e.config.dpll.preprocessor.elimination_phase = 2;
    add_cnf(*f.e, {{pos(0), pos(1)}, {neg(0), pos(2)}, {pos(1), pos(2), pos(3)}});
    ASSERT_TRUE(f.e->solve());
    ASSERT_TRUE(f.p->boolean_preprocessing());
    EXPECT_EQ(f.p->get_stats().elimination_calls, 0u);
    EXPECT_GT(f.p->get_stats().half_checks + f.p->get_stats().full_checks, 0u);
    EXPECT_TRUE(f.p->elimination_steps().empty());
    ASSERT_TRUE(f.e->solve());
    ASSERT_TRUE(f.p->boolean_preprocessing());
    EXPECT_FALSE(f.p->elimination_steps().empty());
}

// A clause added after v was eliminated mentions v: the next preprocessing
// eliminates it again with the new clause, or with try_reelimination off
// brings its clauses back.
TEST(Preprocessor, ReappearingVariable) {
    for (bool again : {true, false}) {
        Engine e;
        e.config.dpll.preprocessor.mode = 1;
        e.config.dpll.preprocessor.try_reelimination = again;
        add_vars(*e, 4);
        zent::DpllPreprocessor* p = e->get_preprocessor();
        for (int v = 1; v < 4; ++v) {
            p->set_frozen(v, true);
        }
        add_cnf(*e, {{pos(0), pos(1)}, {neg(0), pos(2)}});
        ASSERT_TRUE(e->solve());
        ASSERT_TRUE(p->has_been_eliminated(0));
        add_cnf(*e, {{neg(0), pos(3)}});
        EXPECT_TRUE(p->has_reappeared_vars());
        ASSERT_TRUE(e->solve({neg(1)}));
        EXPECT_FALSE(p->has_reappeared_vars());
        EXPECT_EQ(p->has_been_eliminated(0), again) << again;
        EXPECT_TRUE(model_satisfies(*e, {{pos(0), pos(1)}, {neg(0), pos(2)}, {neg(0), pos(3)}}));
        EXPECT_EQ(e->get_model_value(0), zent::l_True);
        EXPECT_FALSE(e->solve({neg(1), neg(3)}));
    }
}

// Every elimination step is re-examined; a variable the clause mentions comes
// back with its clauses, the others stay eliminated, compacted in order.
TEST(Preprocessor, RefineFormulaOnConflict) {
    Fixture f(6);
    for (int v = 3; v < 6; ++v) {
        f.p->set_frozen(v, true);
    }
    add_cnf(*f.e, {{pos(0), pos(3)}, {pos(1), pos(4)}, {pos(2), pos(5)}});
    ASSERT_TRUE(f.p->boolean_preprocessing());
    ASSERT_EQ(f.p->elimination_steps().size(), 3u);
    OwnClause c({neg(1), pos(3)}, -1);
    f.p->refine_formula_on_conflict(c.c);
    EXPECT_FALSE(f.p->has_been_eliminated(1));
    ASSERT_EQ(f.p->elimination_steps().size(), 2u);
    EXPECT_EQ(f.p->elimination_steps()[0]->variable, 0);
    EXPECT_EQ(f.p->elimination_steps()[1]->variable, 2);
    EXPECT_TRUE(f.p->has_been_eliminated(2));
    const std::vector<Clause*>& problem = f.e->get_clauses();
    ASSERT_EQ(problem.size(), 1u);
    std::vector<Lit> back = f.lits_of(problem[0]);
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, (std::vector<Lit>{pos(1), pos(4)}));
}

TEST(Preprocessor, PrintStats) {
    Fixture f(3);
    std::ostringstream out;
    zent::Logger log;
    log.set_verbosity(2);
    log.set_stream(out);
    f.e->set_logger(&log, "", "P: ");
    f.add({pos(0), pos(1)});
    f.p->print_stats(1.23456, true);
    EXPECT_EQ(out.str(), "P: #nr of calls to the elimination method: 0 ..\n"
                         "#eliminated var: 0 ..\n"
                         "#total subsumption calls: 0 ..\n"
                         "#half: 0 ..\n"
                         "#full: 0 ..\n"
                         "#subsumbtions: 0 ..\n"
                         "#provisional subsumbtions: 0 ..\n"
                         "#strenhtend lits: 0 ..\n"
                         "#resolvants_removed: 0 ..\n"
                         "#clause_added: 0 ..\n"
                         "#clause_removed: 0 ..\n"
                         "Elapsed Time (1.235 s) ..\n"
                         "Result (vars: 3, clauses: 1)\n"
                         "P: Simplification resulted in UNSAT classification ..\n");
}

} // namespace
