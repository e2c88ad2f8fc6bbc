// The ghost filter: ghost tests of variables and assigned literals, told and
// retracted clauses across backtrack points, never-ghost marks, and its use
// in branching and model minimisation.
#include "tests/zentrov/dpll/dpll_testing.h"

#include "zentrov/dpll/ghostfilter.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

namespace {

using namespace dplltesting;
using zent::dpll::GhostFilter;

class GhostFilterTest : public ::testing::Test {
protected:
    GhostFilterTest() {
        e.config.dpll.minimize_model = true;
        add_vars(*e, 20);
    }
    GhostFilter& filter() { return *e->get_ghost_filter(); }
    // A clause of the engine's making, released by the test.
    Clause* clause(const std::vector<Lit>& lits) {
        Clause* c = e->new_clause(lits, false, false);
        made.push_back(c);
        return c;
    }
    void assign(Lit p) { e->unchecked_enqueue(p, nullptr); }
    ~GhostFilterTest() override {
        e.engine.reset();
        for (Clause* c : made) {
            c->release();
        }
    }

    Engine e;
    std::vector<Clause*> made;
};

TEST_F(GhostFilterTest, VariablesInNoToldClause) {
    EXPECT_TRUE(filter().is_ghost(3));
    filter().set_never_ghost(3);
    EXPECT_FALSE(filter().is_ghost(3));
    EXPECT_EQ(filter().get_clauses_of(pos(3)), nullptr);
}

TEST_F(GhostFilterTest, VariablesWhoseToldClausesAreSatisfied) {
    filter().tell_clause(clause({pos(0), pos(1)}));
    filter().tell_clause(clause({neg(0), pos(2)}));
    EXPECT_FALSE(filter().is_ghost(0));
    assign(pos(1));
    EXPECT_FALSE(filter().is_ghost(0)); // (~0 | 2) has no true literal
    assign(pos(2));
    EXPECT_TRUE(filter().is_ghost(0));
    filter().tell_clause(clause({}));
    EXPECT_TRUE(filter().is_ghost(0)); // the empty clause names no variable
    ASSERT_NE(filter().get_clauses_of(pos(0)), nullptr);
    EXPECT_EQ(filter().get_clauses_of(pos(0))->size(), 1u);
}

// A literal is a ghost when every told clause with it was satisfied before
// it was assigned.
TEST_F(GhostFilterTest, AssignedLiteralsByTrailPosition) {
    const struct {
        int helper_position;
        bool ghost;
    } cases[] = {{4, true}, {12, false}};
    for (const auto& c : cases) {
        e.engine.reset();
        add_vars(*e, 20);
        filter().tell_clause(clause({pos(0), pos(1)}));
        EXPECT_FALSE(filter().is_ghost(pos(0), true)) << "unassigned";
        for (int i = 0; i <= 12; ++i) {
            if (i == 10) {
                assign(pos(0));
            } else if (i == c.helper_position) {
                assign(pos(1));
            } else {
                assign(pos(5 + i));
            }
        }
        EXPECT_EQ(e->trail_position(0), 10);
        EXPECT_EQ(filter().is_ghost(pos(0), false), c.ghost) << c.helper_position;
        filter().set_never_ghost(0);
        EXPECT_FALSE(filter().is_ghost(pos(0), true));
        EXPECT_EQ(filter().is_ghost(pos(0), false), c.ghost);
    }
}

TEST_F(GhostFilterTest, ClausesToldInsideAPointGoWithIt) {
    Clause* c = clause({pos(0), pos(1)});
    filter().push_backtrack_point();
    filter().tell_clause(c);
    EXPECT_EQ(c->ref_count(), 3u);
    filter().pop_backtrack_point();
    EXPECT_EQ(c->ref_count(), 1u);
    EXPECT_TRUE(filter().get_clauses_of(pos(0))->empty());
    EXPECT_TRUE(filter().is_ghost(0));
}

TEST_F(GhostFilterTest, ClauseToldBeforeAndRetractedInsideStaysGone) {
    Clause* c = clause({pos(0), pos(1)});
    filter().tell_clause(c);
    filter().push_backtrack_point();
    filter().retract_lemma(c);
    EXPECT_EQ(c->ref_count(), 2u); // held while the point is open
    filter().pop_backtrack_point();
    EXPECT_TRUE(filter().get_clauses_of(pos(0))->empty());
    EXPECT_EQ(c->ref_count(), 2u); // until the filter goes
}

TEST_F(GhostFilterTest, ClauseToldAndRetractedInsideOnePoint) {
    Clause* c = clause({pos(0), pos(1)});
    Clause* other = clause({pos(0), pos(2)});
    filter().push_backtrack_point();
    filter().tell_clause(other);
    filter().tell_clause(c);
    filter().retract_lemma(c);
    EXPECT_EQ(c->ref_count(), 2u);
    filter().pop_backtrack_point();
    EXPECT_EQ(c->ref_count(), 1u);
    EXPECT_EQ(other->ref_count(), 1u);
    // Retracted without an open point, or twice: no reference is lost.
    filter().tell_clause(c);
    filter().retract_lemma(c);
    EXPECT_EQ(c->ref_count(), 1u);
    filter().push_backtrack_point();
    filter().retract_lemma(c);
    filter().retract_lemma(c);
    filter().pop_backtrack_point();
    EXPECT_EQ(c->ref_count(), 1u);
}

// A mark set before a point survives its pop; one set inside does not.
TEST_F(GhostFilterTest, NeverGhostMarksAndPoints) {
    filter().set_never_ghost(4);
    filter().push_backtrack_point();
    filter().set_never_ghost(4);
    filter().set_never_ghost(5);
    filter().pop_backtrack_point();
    EXPECT_FALSE(filter().is_ghost(4));
    EXPECT_TRUE(filter().is_ghost(5));
}

TEST(GhostBranching, GhostsAreSkippedOnlyWithGhostFiltering) {
    for (bool filtering : {false, true}) {
        Engine e;
        e.config.dpll.minimize_model = !filtering;
        e.config.dpll.ghost_filtering = filtering;
        e.config.dpll.branching_random_frequency = 0;
        add_vars(*e, 4);
        // Once x0 is true, x1 and x2 have only satisfied clauses and x3 none.
        add_cnf(*e, {{pos(0), pos(1)}, {pos(0), neg(2)}});
        e->add_preferred_for_branching(0);
        e->user_polarity_[0] = zent::l_True;
        EXPECT_TRUE(e->solve());
        ASSERT_NE(e->get_ghost_filter(), nullptr);
        EXPECT_EQ(e->get_model_value(0), zent::l_True);
        for (int v = 1; v < 4; ++v) {
            // Skipped, or decided and then dropped by the minimisation.
            EXPECT_EQ(e->get_model_value(v), zent::l_Undef) << v;
        }
        // x0 and the try that finds nothing; without skipping x1 to x3 too.
        EXPECT_EQ(e->get_stats().decisions, filtering ? 2u : 5u);
    }
}

TEST(GhostBranching, MinimisedModelsSatisfyTheToldClauses) {
    std::mt19937 rng(31);
    for (int round = 0; round < 40; ++round) {
        Engine e;
        e.config.dpll.minimize_model = true;
        const int vars = 3 + static_cast<int>(rng() % 8);
        const Cnf cnf = random_cnf(rng, vars, 1 + static_cast<int>(rng() % (3 * vars)), 3);
        add_vars(*e, vars);
        add_cnf(*e, cnf);
        if (e->solve()) {
            EXPECT_TRUE(model_satisfies(*e, cnf)) << round;
            EXPECT_TRUE(e->model_is_good(false)) << round;
        } else {
            EXPECT_FALSE(brute_force_sat(cnf, vars));
        }
    }
}

TEST(ModelChecks, UndefinedNonDecisionVariables) {
    Engine e;
    add_vars(*e, 2);
    add_cnf(*e, {{pos(0), pos(1)}});
    e->set_decision_var(0, false);
    e->set_decision_var(1, false);
    EXPECT_TRUE(e->solve());
    EXPECT_EQ(e->get_model_value(0), zent::l_Undef);
    EXPECT_TRUE(e->model_is_good(true));
    EXPECT_FALSE(e->model_is_good(false));
}

TEST(ModelChecks, TrailDump) {
    Engine e;
    const zent::Term* x = e.tm.make_constant(e.tm.make_symbol("x", e.tm.get_bool_type()));
    int vx = -1;
    e->make_proxy(x, vx); // variable 0
    add_vars(*e, 3);
    add_cnf(*e, {{neg(0)}});
    std::vector<Lit> theory = {pos(0), pos(1)}; // keeps its false literal
    e->add_clause_inplace(theory, true, true);
    e->new_decision_level();
    e->unchecked_enqueue(neg(2), nullptr);
    std::ostringstream all;
    e->dump_trail(all, false);
    EXPECT_EQ(all.str(), "----- 0 -----\n"
                         "~0: x\n"
                         " 1: <NULL> <- C0T(1 0 S:A L:-1 lrnt:0)\n"
                         "----- 1 -----\n"
                         "~2: <NULL>\n"
                         "\n");
    std::ostringstream proxied;
    e->dump_trail(proxied, true);
    EXPECT_EQ(proxied.str(), "----- 0 -----\n~0: x\n----- 1 -----\n\n");
}

// The SMT-LIB dump asserts each trail literal: atoms as they are, a
// Tseitin variable as a fresh constant, declared once in the preamble.
TEST(ModelChecks, TrailDumpAsSmtLib) {
    Engine e;
    zent::TermManager& tm = e.tm;
    const zent::DataType* b = tm.get_bool_type();
    const zent::DataType* i = tm.get_integer_type();
    const zent::Term* x = tm.make_constant(tm.make_symbol("x", b));
    const zent::Term* m = tm.make_constant(tm.make_symbol("m", i));
    const zent::Term* n = tm.make_constant(tm.make_symbol("n", i));
    const zent::Term* leq = tm.make_leq(m, n);
    const zent::Term* conj = tm.make_and(x, leq);
    int v = -1;
    e->make_proxy(x, v);    // variable 0
    e->make_proxy(leq, v);  // variable 1
    e->make_proxy(conj, v); // variable 2
    add_vars(*e, 1);        // variable 3, no term
    e->unchecked_enqueue(neg(0), nullptr);
    e->unchecked_enqueue(pos(1), nullptr);
    e->new_decision_level();
    e->unchecked_enqueue(neg(2), nullptr);
    e->unchecked_enqueue(pos(3), nullptr);
    const std::string ids = ";;  id: " + std::to_string(x->get_id()) + ", lit: ~0\n";
    std::ostringstream all;
    e->dump_trail_smtlib(all, false, false);
    EXPECT_EQ(all.str(), "(declare-fun x () Bool)\n"
                         "(declare-fun m () Int)\n"
                         "(declare-fun n () Int)\n"
                         "(declare-fun _v_ () Bool)\n" +
                             ids +
                             "(assert (not x))\n"
                             ";;  id: " +
                             std::to_string(leq->get_id()) +
                             ", lit: 1\n"
                             "(assert (<= m n))\n"
                             ";;  id: " +
                             std::to_string(conj->get_id()) +
                             ", lit: ~2\n"
                             "(assert (not _v_))\n"
                             "(check-sat)\n");
    // Atoms only: the Boolean constant and the Tseitin variable are left out.
    std::ostringstream atoms;
    e->dump_trail_smtlib(atoms, true, false);
    EXPECT_EQ(atoms.str(), "(declare-fun m () Int)\n"
                           "(declare-fun n () Int)\n"
                           ";;  id: " +
                               std::to_string(leq->get_id()) +
                               ", lit: 1\n"
                               "(assert (<= m n))\n"
                               "(check-sat)\n");
}

} // namespace
