// Clauses that reach the search during it (here from an all-SAT hook): how
// each is added, scoped by labels, and how the search reacts to a lemma that
// is unit, conflicting or empty on the trail.
#include "tests/zentrov/dpll/dpll_testing.h"

#include "zentrov/dpll/allsatmodelfoundhook.h"
#include "zentrov/dpll/ghostfilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dplltesting;
using zent::TheoryLit;

struct Queue : zent::AllSatModelFoundHook {
    mutable std::vector<std::vector<TheoryLit>> clauses;
    bool has_new_clauses() const override { return !clauses.empty(); }
    void get_new_clause(std::vector<TheoryLit>& clause) const override {
        clause = clauses.front();
        clauses.erase(clauses.begin());
    }
};

// Six proxied atoms a0..a5 (variables 0..5).
class LemmaTest : public ::testing::Test {
protected:
    void make(const std::function<void(zent::Configuration&)>& settings = {}) {
        if (settings) {
            settings(e.config);
        }
        for (int i = 0; i < 6; ++i) {
            atoms.push_back(e.tm.make_constant(
                e.tm.make_symbol("a" + std::to_string(i), e.tm.get_bool_type())));
            int v = -1;
            e->make_proxy(atoms.back(), v);
        }
        e->allsat_hook_ = &queue;
    }
    ~LemmaTest() override {
        if (e.engine) {
            e->allsat_hook_ = nullptr;
        }
    }
    TheoryLit lit(int atom, bool negated = false) { return TheoryLit(atoms[atom], negated); }
    void decide(Lit p) {
        e->new_decision_level();
        e->unchecked_enqueue(p, nullptr);
    }
    // a0 .. a3 true on levels 1 .. 4.
    void four_levels() {
        for (int v = 0; v < 4; ++v) {
            decide(make_lit(v));
        }
    }

    Engine e;
    Queue queue;
    std::vector<const zent::Term*> atoms;
};

TEST_F(LemmaTest, UnitLemmaWaitsForLevelZero) {
    make();
    four_levels();
    queue.clauses.push_back({lit(4, true)});
    EXPECT_EQ(e->add_theory_lemmas(), zent::l_True);
    EXPECT_EQ(e->decision_level(), 4);
    ASSERT_EQ(e->pending_clauses_.size(), 1u);
    EXPECT_EQ(clause_text(*e->pending_clauses_[0]), "C0LT(~4 S:A L:-1 lrnt:1)");
    EXPECT_EQ(e->var_value(4), zent::l_Undef);
}

TEST_F(LemmaTest, LemmaUnitOnTheTrailAssertsItsLiteral) {
    make();
    four_levels();
    queue.clauses.push_back({lit(0, true), lit(4), lit(1, true)});
    EXPECT_EQ(e->add_theory_lemmas(), zent::l_True);
    EXPECT_EQ(e->decision_level(), 4);
    EXPECT_EQ(e->var_value(4), zent::l_True);
    ASSERT_EQ(e->learnts_.size(), 1u);
    EXPECT_EQ(e->reason(4), e->learnts_[0]);
    EXPECT_EQ(clause_text(*e->learnts_[0]), "C0LT(4 ~1 ~0 S:A L:-1 lrnt:1)");
}

struct ConflictCase {
    const char* name;
    std::vector<std::vector<std::pair<int, bool>>> lemmas; // (atom, negated)
    int level_after;
    int asserted; // atom false afterwards, or -1
};

TEST_F(LemmaTest, ConflictingLemmasBackjump) {
    const ConflictCase cases[] = {
        {"one", {{{0, true}, {2, true}}}, 1, 2},
        // The second literal of the first is older: it decides.
        {"two", {{{1, true}, {2, true}}, {{0, true}, {3, true}}}, 1, 3},
        {"two, first decides", {{{0, true}, {3, true}}, {{1, true}, {2, true}}}, 1, 3},
        // Its two latest literals share level 4: back to level 3.
        {"same level", {{{3, true}, {4, true}, {0, true}}}, 3, -1},
    };
    for (const ConflictCase& c : cases) {
        e.engine.reset();
        atoms.clear();
        make();
        four_levels();
        e->unchecked_enqueue(make_lit(4), nullptr); // a4 on level 4 too
        for (const auto& lemma : c.lemmas) {
            std::vector<TheoryLit> clause;
            for (const auto& l : lemma) {
                clause.push_back(lit(l.first, l.second));
            }
            queue.clauses.push_back(clause);
        }
        EXPECT_EQ(e->add_theory_lemmas(), zent::l_True) << c.name;
        EXPECT_EQ(e->decision_level(), c.level_after) << c.name;
        if (c.asserted >= 0) {
            EXPECT_EQ(e->var_value(c.asserted), zent::l_False) << c.name;
        }
        EXPECT_EQ(e->get_unsat_level(), -1) << c.name;
    }
}

TEST_F(LemmaTest, LemmaFalseAtTheRoot) {
    make();
    add_cnf(*e, {{make_lit(0)}, {make_lit(5)}});
    decide(make_lit(1));
    queue.clauses.push_back({lit(0, true)});               // unit: waits
    queue.clauses.push_back({lit(0, true), lit(5, true)}); // false at the root
    EXPECT_EQ(e->add_theory_lemmas(), zent::l_False);
    EXPECT_EQ(e->get_unsat_level(), 0);
    EXPECT_EQ(e->decision_level(), 0);
    EXPECT_FALSE(e->solve());
}

TEST_F(LemmaTest, EmptyLemma) {
    make();
    four_levels();
    queue.clauses.push_back({});
    EXPECT_EQ(e->add_theory_lemmas(), zent::l_False);
    EXPECT_EQ(e->get_unsat_level(), 0);
}

// Within the label levels: unsatisfiable under the labels up to that level.
TEST_F(LemmaTest, ConflictWithinTheLabelLevels) {
    make();
    e->push_backtrack_point(); // label 6 on level 1
    e->unchecked_enqueue(make_lit(0), nullptr);
    e->unchecked_enqueue(make_lit(1), nullptr);
    queue.clauses.push_back({lit(0, true), lit(1, true)});
    EXPECT_EQ(e->add_theory_lemmas(), zent::l_False);
    EXPECT_EQ(e->get_unsat_level(), 1);
}

TEST_F(LemmaTest, ScopingByLabels) {
    for (bool ghosts : {false, true}) {
        e.engine.reset();
        atoms.clear();
        make([ghosts](zent::Configuration& c) {
            c.dpll.ghost_filtering = ghosts;
            c.dpll.store_tlemmas = true;
        });
        e->push_backtrack_point(); // label 6
        int newer = -1;
        const zent::Term* b = e.tm.make_constant(e.tm.make_symbol("b", e.tm.get_bool_type()));
        e->make_proxy(b, newer);   // variable 7, made under the point
        e->push_backtrack_point(); // label 8
        queue.clauses.push_back({lit(0), lit(1)});
        queue.clauses.push_back({lit(0), TheoryLit(b)});
        EXPECT_EQ(e->add_theory_lemmas(), zent::l_True);
        ASSERT_EQ(e->learnts_.size(), 2u);
        // Tracked by a ghost filter: the innermost label. Otherwise the
        // innermost label older than the atoms, if any.
        EXPECT_EQ(clause_text(*e->learnts_[0]),
                  ghosts ? "C0LT(0 1 ~8 S:A L:-1 lrnt:1)" : "C0LT(0 1 S:A L:-1 lrnt:1)");
        EXPECT_EQ(clause_text(*e->learnts_[1]),
                  ghosts ? "C1LT(0 7 ~8 S:A L:-1 lrnt:1)" : "C1LT(0 7 ~6 S:A L:-1 lrnt:1)");
        ASSERT_EQ(e->get_stored_tlemmas().size(), 2u);
        EXPECT_EQ(e->learnts_[0]->ref_count(), ghosts ? 5u : 2u);
    }
}

} // namespace

namespace {

// A lemma made true only by ghost literals: the search backs up below the
// latest of them, so that the lemma is decided on its own.
TEST_F(LemmaTest, LemmaTrueOnlyThroughGhosts) {
    make([](zent::Configuration& c) { c.dpll.ghost_filtering = true; });
    std::vector<Lit> told = {make_lit(0), make_lit(1)};
    e->add_clause_inplace(told, false, true);
    decide(make_lit(0));
    decide(make_lit(1)); // a ghost: (a0 | a1) was satisfied before it
    decide(make_lit(3));
    ASSERT_TRUE(e->get_ghost_filter()->is_ghost(make_lit(1), false));
    queue.clauses.push_back({lit(1), lit(2)});
    EXPECT_EQ(e->add_theory_lemmas(), zent::l_True);
    EXPECT_EQ(e->decision_level(), 1);
}

} // namespace
