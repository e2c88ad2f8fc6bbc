#include "zentrov/api/cnfgenerator.h"
#include "zentrov/api/dpllclausesink.h"
#include "zentrov/proof/atomclassifier.h"

#include "tests/zentrov/proof/classifiertesting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using classifiertesting::Classifying;
using zent::Term;
using zent::dpll::Clause;
using zent::dpll::make_lit;

class AtomClassifierTest : public Classifying {
protected:
    // A clause over the given variables, owned by the caller.
    Clause* clause(std::vector<int> vars) {
        std::vector<zent::dpll::Lit> lits;
        for (int v : vars) {
            lits.push_back(make_lit(v));
        }
        return zent::dpll::Clause_new(false, next_id++, lits, false, false);
    }
    std::vector<int> groups_of(const Term* t) { return classifier.get_compatible_groups(t, false); }
    int next_id = 0;
};

TEST_F(AtomClassifierTest, AddingNeedsAGroupAndGrowsTheGroups) {
    EXPECT_THROW(classifier.add_atom(5, -1), zent::Exception);
    EXPECT_EQ(classifier.num_groups(), 0u);

    classifier.new_group_index();
    EXPECT_EQ(classifier.new_group_index(), 1);
    const int v = var(leq(x, num(1)));
    classifier.add_atom(v, 7);
    EXPECT_EQ(classifier.num_groups(), 8u);
    for (int g = 0; g < 8; ++g) {
        EXPECT_EQ(classifier.has_atom(v, g), g == 7) << g;
    }
    EXPECT_TRUE(classifier.has_atom(leq(x, num(1))));
    EXPECT_FALSE(classifier.has_atom(-1));

    classifier.set_current_group(3);
    classifier.add_atom(v, -1);
    EXPECT_TRUE(classifier.has_atom(v, 3));
}

TEST_F(AtomClassifierTest, SymbolsAreCountedPerRegistration) {
    classifier.new_group_index();
    const int v = var(leq(x, y));
    classifier.add_atom(v, 0);
    classifier.add_atom(v, 0);
    EXPECT_EQ(groups_of(x), std::vector<int>({0}));
    // One removal takes one count away: the symbols stay.
    classifier.remove_atom(v);
    EXPECT_FALSE(classifier.has_atom(v));
    EXPECT_EQ(groups_of(tm.make_plus(x, y)), std::vector<int>({0}));

    // The atom of a connective brings no symbol.
    const Term* a = tm.make_constant(tm.make_symbol("a", tm.get_bool_type()));
    const Term* b = tm.make_constant(tm.make_symbol("b", tm.get_bool_type()));
    classifier.new_group_index();
    classifier.add_atom(var(tm.make_and(a, b)), 1);
    EXPECT_EQ(groups_of(a), std::vector<int>());
    classifier.add_atom(var(a), 1);
    EXPECT_EQ(groups_of(a), std::vector<int>({1}));
}

TEST_F(AtomClassifierTest, FrontiersAndAGroups) {
    const int vx = var(leq(x, num(0)));
    const int vy = var(leq(y, num(0)));
    const int vz = var(leq(z, num(0)));
    classifier.add_atom(vx, 0);
    classifier.add_atom(vy, 1);
    classifier.add_atom(vz, 2);

    classifier.set_frontier(0);
    EXPECT_TRUE(classifier.atom_is_of_A(vx));
    EXPECT_FALSE(classifier.atom_is_of_B(vx));
    EXPECT_TRUE(classifier.atom_is_of_B(vy));
    EXPECT_TRUE(classifier.atom_is_of_B(vz));

    for (bool frontier : {true, false}) {
        if (frontier) {
            classifier.set_frontier(-1);
        } else {
            classifier.set_A_groups(std::vector<int>());
        }
        EXPECT_EQ(classifier.num_groups(), 3u);
        for (int v : {vx, vy, vz}) {
            EXPECT_FALSE(classifier.atom_is_of_A(v));
            EXPECT_TRUE(classifier.atom_is_of_B(v));
        }
    }

    classifier.set_A_groups(std::vector<int>({2, 5}));
    EXPECT_EQ(classifier.num_groups(), 6u);
    EXPECT_TRUE(classifier.atom_is_of_A(vz));
    EXPECT_TRUE(classifier.term_is_A_pure(z));
    EXPECT_TRUE(classifier.term_is_B_pure(tm.make_plus(x, y)));
    EXPECT_TRUE(classifier.term_is_AB_mixed(tm.make_plus(x, z)));
    EXPECT_TRUE(classifier.symbol_is_common(tm.get_integer_sum_symbol(), false));
    EXPECT_FALSE(classifier.symbol_is_common(x->get_symbol(), false));
    EXPECT_FALSE(classifier.symbol_is_common(tm.get_integer_sum_symbol(), true));
}

TEST_F(AtomClassifierTest, TermStatusAndCompatibleGroups) {
    classifier.add_atom(var(leq(x, num(0))), 0);
    classifier.add_atom(var(leq(x, y)), 1);
    classifier.set_A_groups(std::vector<int>({0}));
    // x is common to A and B: B wins.
    EXPECT_EQ(classifier.get_term_status(x), 1);
    EXPECT_EQ(classifier.get_term_status(y), 1);
    EXPECT_EQ(classifier.get_term_status(z), 2);

    // Interpreted symbols alone are pure for every side and group.
    classifier.new_group_index();
    classifier.remove_group(2);
    const Term* value = tm.make_plus(num(1), num(2));
    EXPECT_EQ(classifier.get_term_status(value), 1);
    EXPECT_FALSE(classifier.term_is_AB_mixed(value));
    EXPECT_EQ(groups_of(value), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(groups_of(x), std::vector<int>({0, 1}));
    EXPECT_EQ(groups_of(y), std::vector<int>({1}));
}

TEST_F(AtomClassifierTest, MixedTermsAmongThreeGroups) {
    classifier.add_atom(var(leq(x, num(0))), 0);
    classifier.add_atom(var(leq(y, num(0))), 1);
    classifier.add_atom(var(leq(z, num(0))), 2);
    // Covered by group 0 only: two groups fail to cover it.
    const Term* t = leq(x, num(3));
    EXPECT_TRUE(classifier.term_is_mixed(t));
    EXPECT_FALSE(classifier.term_is_mixed(tm.make_plus(num(1), num(2))));
    classifier.add_atom(var(t), 2);
    EXPECT_FALSE(classifier.term_is_mixed(t));
}

TEST_F(AtomClassifierTest, QueriesAfterARebuild) {
    const int vx = var(leq(x, num(0)));
    const int vy = var(leq(y, num(0)));
    classifier.add_atom(vx, 0);
    classifier.add_atom(vy, 1);
    classifier.set_A_groups(std::vector<int>({0}));

    // Added later: the groups answer, the symbol sets stay as built.
    const int later = var(leq(z, num(0)));
    classifier.add_atom(later, 0);
    EXPECT_TRUE(classifier.atom_is_of_A(later));
    EXPECT_FALSE(classifier.atom_is_of_B(later));
    EXPECT_FALSE(classifier.term_is_A_pure(z));

    // A variable registered before the engine made it, with the tables
    // still built: beyond the flag table the groups answer.
    const int next = engine->num_vars();
    classifier.add_atom(next, 1);
    classifier.set_A_groups(std::vector<int>({0}));
    EXPECT_EQ(var(leq(z, y)), next);
    EXPECT_TRUE(classifier.atom_is_of_B(next));
    EXPECT_FALSE(classifier.atom_is_of_A(next));
    EXPECT_FALSE(classifier.atom_is_of_A(next + 5));

    classifier.add_temporary_A_atom(vy);
    EXPECT_TRUE(classifier.atom_is_of_A(vy));
    classifier.set_A_groups(std::vector<int>({0}));
    EXPECT_FALSE(classifier.atom_is_of_A(vy));

    // Backtrack-point labels belong to no group.
    const int label = engine->new_var();
    classifier.add_btpoint_atom(label);
    classifier.add_atom(label, 0);
    classifier.remove_atom(label);
    EXPECT_TRUE(classifier.has_atom(label, 0));
    EXPECT_FALSE(classifier.is_btpoint_atom(label));
}

TEST_F(AtomClassifierTest, ClausesAndTheirReferences) {
    Clause* c0 = clause({0});
    Clause* c1 = clause({1});
    Clause* shared = clause({0, 1});
    EXPECT_THROW(classifier.add_clause(c0, -1), zent::Exception);
    EXPECT_EQ(c0->ref_count(), 1u);
    classifier.add_clause(c0, 0);
    classifier.add_clause(c1, 1);
    classifier.add_clause(shared, 0);
    classifier.add_clause(shared, 1);
    EXPECT_EQ(shared->ref_count(), 3u);
    classifier.set_A_groups(std::vector<int>({0}));
    EXPECT_TRUE(classifier.is_of_A(c0));
    EXPECT_FALSE(classifier.is_of_B(c0));
    EXPECT_TRUE(classifier.is_of_B(c1));
    EXPECT_TRUE(classifier.is_of_A(shared));
    EXPECT_TRUE(classifier.is_of_B(shared));

    classifier.remove_group(1);
    EXPECT_TRUE(classifier.is_removed(1));
    EXPECT_FALSE(classifier.is_of_B(shared));
    EXPECT_EQ(c1->ref_count(), 1u);
    // Atoms added under a removed id are of neither side.
    classifier.add_atom(var(leq(x, num(0))), 1);
    EXPECT_FALSE(classifier.atom_is_of_A(0));
    EXPECT_FALSE(classifier.atom_is_of_B(0));

    // gc frees the clauses that only a group holds (c0 now).
    c0->release();
    classifier.gc(true);
    EXPECT_EQ(shared->ref_count(), 2u);
    EXPECT_TRUE(classifier.is_of_A(shared));
    c1->release();
    shared->release();
}

// What a pop must restore: the atoms of every group, the groups whose
// symbols cover x, y and z, the side of every clause and its references.
struct ClassifierState {
    std::vector<std::vector<bool>> atoms;
    std::vector<std::vector<int>> covering;
    std::vector<std::pair<bool, bool>> sides;
    std::vector<unsigned> references;
    bool operator==(const ClassifierState& o) const {
        return atoms == o.atoms && covering == o.covering && sides == o.sides &&
               references == o.references;
    }
};

TEST_F(AtomClassifierTest, APopTakesBackWhatTheGroupsReceivedSinceThePush) {
    std::vector<Clause*> clauses;
    auto state = [&]() {
        ClassifierState s;
        for (std::size_t g = 0; g < classifier.num_groups(); ++g) {
            s.atoms.emplace_back();
            for (int v = 0; v < 6; ++v) {
                s.atoms.back().push_back(classifier.has_atom(v, static_cast<int>(g)));
            }
        }
        for (const Term* t : {x, y, z}) {
            s.covering.push_back(groups_of(t));
        }
        classifier.set_A_groups(std::vector<int>({0}));
        for (Clause* c : clauses) {
            s.sides.emplace_back(classifier.is_of_A(c), classifier.is_of_B(c));
            s.references.push_back(c->ref_count());
        }
        return s;
    };
    classifier.new_group_index();
    classifier.new_group_index();
    const int a = var(leq(x, num(0)));
    const int b = var(leq(y, num(0)));
    classifier.add_atom(a, 0);
    classifier.add_atom(b, 1);
    classifier.add_atom(var(leq(z, num(5))), 1);
    clauses = {clause({a}), clause({b}), clause({a, b})};
    classifier.add_clause(clauses[0], 0);
    classifier.add_clause(clauses[1], 1);
    const ClassifierState before = state();

    // What converted formulas register goes to the current group.
    auto formula_atom = [&](int v, int g) {
        classifier.set_current_group(g);
        classifier.add_atom(v, -1);
    };
    auto formula_clause = [&](Clause* c, int g) {
        classifier.set_current_group(g);
        classifier.add_clause(c, -1);
    };
    classifier.push_backtrack_point();
    // Again in its group, newly in the other, and a clause both anew and twice.
    formula_atom(a, 0);
    formula_atom(a, 1);
    formula_clause(clauses[0], 0);
    formula_clause(clauses[2], 1);
    formula_clause(clauses[2], 1);
    // A new atom joins its group before its variable exists, as the
    // classifying sink has it, and again once the variable has its term.
    const int next = engine->num_vars();
    formula_atom(next, 1);
    ASSERT_EQ(var(leq(z, num(0))), next);
    formula_atom(next, 1);
    const ClassifierState outer = state();
    EXPECT_FALSE(outer == before);
    classifier.push_backtrack_point();
    formula_atom(b, 0);
    classifier.new_group_index();
    formula_atom(next, 2);
    // An atom that a theory places in a group it names stays while the
    // group's symbols cover it.
    const int lemma_atom = var(leq(y, num(3)));
    classifier.add_atom(lemma_atom, 1);
    classifier.pop_backtrack_point(engine->num_vars());
    EXPECT_TRUE(classifier.has_atom(lemma_atom, 1));
    classifier.remove_atom(lemma_atom);
    // The group made meanwhile stays, empty.
    ClassifierState restored = state();
    ASSERT_EQ(restored.atoms.size(), 3u);
    EXPECT_EQ(restored.atoms.back(), std::vector<bool>(6, false));
    restored.atoms.pop_back();
    EXPECT_TRUE(restored == outer);
    // The variables made since the push leave with it.
    classifier.pop_backtrack_point(next);
    restored = state();
    restored.atoms.pop_back();
    EXPECT_TRUE(restored == before);

    // A group removed or a clause collected meanwhile is not released twice.
    classifier.push_backtrack_point();
    formula_clause(clauses[2], 0);
    formula_clause(clauses[1], 1);
    classifier.remove_group(1);
    clauses[2]->release();
    classifier.gc(true);
    classifier.pop_backtrack_point(engine->num_vars());
    EXPECT_EQ(clauses[0]->ref_count(), 2u);
    EXPECT_EQ(clauses[1]->ref_count(), 1u);
    clauses[0]->release();
    clauses[1]->release();
}

// Atoms whose variables outlive a pop, as under shallow incrementality: a
// placement whose symbols came from popped formulas leaves its group, an
// atom that the pop leaves in no group joins the groups that cover it, and
// one that no group covers is of the sides whose symbols cover it.
TEST_F(AtomClassifierTest, AtomsThatOutliveAPop) {
    classifier.new_group_index();
    classifier.new_group_index();
    classifier.add_atom(var(leq(x, num(0))), 0);
    classifier.add_atom(var(leq(y, num(0))), 1);
    classifier.push_backtrack_point();
    classifier.set_current_group(0);
    const int popped_of_0 = var(leq(y, num(1)));
    classifier.add_atom(popped_of_0, -1);
    const int placed = var(leq(y, num(2)));
    for (int g : groups_of(leq(y, num(2)))) {
        classifier.add_atom(placed, g);
    }
    ASSERT_TRUE(classifier.has_atom(placed, 0));
    classifier.set_current_group(1);
    const int uncovered = var(leq(z, num(0)));
    classifier.add_atom(uncovered, -1);
    classifier.pop_backtrack_point(engine->num_vars());

    EXPECT_EQ(groups_of(y), std::vector<int>({1}));
    EXPECT_EQ(groups_of(z), std::vector<int>());
    for (int v : {popped_of_0, placed}) {
        EXPECT_FALSE(classifier.has_atom(v, 0)) << v;
        EXPECT_TRUE(classifier.has_atom(v, 1)) << v;
    }
    EXPECT_FALSE(classifier.has_atom(uncovered));

    classifier.set_A_groups(std::vector<int>({0}));
    EXPECT_FALSE(classifier.atom_is_of_A(uncovered));
    EXPECT_FALSE(classifier.atom_is_of_B(uncovered));
    classifier.add_atom(var(leq(z, num(7))), 1);
    struct Row {
        std::vector<int> a_groups;
        bool of_A, of_B;
    };
    const Row rows[] = {{{0}, false, true}, {{1}, true, false}, {{0, 1}, true, false}};
    for (const Row& r : rows) {
        classifier.set_A_groups(r.a_groups);
        EXPECT_EQ(classifier.atom_is_of_A(uncovered), r.of_A) << r.a_groups.size();
        EXPECT_EQ(classifier.atom_is_of_B(uncovered), r.of_B) << r.a_groups.size();
        EXPECT_FALSE(classifier.has_atom(uncovered));
    }
}

TEST_F(AtomClassifierTest, DumpListsTheGroupsAtoms) {
    testing::internal::CaptureStdout();
    classifier.debug_dump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BEGIN CLASSIFIER DUMP\nA INDICES: \nGROUPS:\nEND CLASSIFIER DUMP\n");

    for (int v : {9, 2, 4}) {
        classifier.add_atom(v, 1);
    }
    classifier.set_frontier(0);
    testing::internal::CaptureStdout();
    classifier.debug_dump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BEGIN CLASSIFIER DUMP\nA INDICES: 0 \nGROUPS:\n#0: \n#1: 2 4 9 \n"
              "END CLASSIFIER DUMP\n");
}

// The classifying sink registers each literal's atom and each clause in the
// current group, counting an atom's symbols once its term is known.
TEST_F(AtomClassifierTest, TheSinkRegistersAtomsAndClauses) {
    zent::DpllClauseSink dpll_sink(&tm, &engine.get(), nullptr);
    zent::itp::AtomClassifierSink sink(&tm, &classifier, &dpll_sink);
    zent::TseitinCNFGenerator<zent::itp::AtomClassifierSink> gen(&tm, &sink);
    const Term* a = leq(x, num(0));
    const Term* b = leq(y, num(0));
    EXPECT_THROW(gen(tm.make_or(a, b)), zent::Exception);
    EXPECT_EQ(engine->num_vars(), 0);

    classifier.set_current_group(classifier.new_group_index());
    gen(tm.make_or(tm.make_and(a, b), leq(z, num(0))));
    classifier.set_current_group(classifier.new_group_index());
    gen(tm.make_not(a));
    for (const Term* atom : {a, b, leq(z, num(0))}) {
        EXPECT_TRUE(classifier.has_atom(var(atom), 0));
    }
    EXPECT_TRUE(classifier.has_atom(var(a), 1));
    EXPECT_FALSE(classifier.has_atom(var(b), 1));
    EXPECT_EQ(groups_of(x), std::vector<int>({0, 1}));
    EXPECT_EQ(groups_of(y), std::vector<int>({0}));
    // The labels are atoms of the group once a clause uses them.
    const int label = var(tm.make_and(a, b));
    EXPECT_TRUE(classifier.has_atom(label, 0));

    // The unit clause of group 1 is not stored: every stored clause is of B.
    classifier.set_A_groups(std::vector<int>({1}));
    ASSERT_FALSE(engine->get_clauses().empty());
    for (const Clause* c : engine->get_clauses()) {
        EXPECT_FALSE(classifier.is_of_A(c));
        EXPECT_TRUE(classifier.is_of_B(c));
    }

    // A clause cut short by the missing group is emitted once a group is set.
    zent::itp::AtomClassifier fresh;
    fresh.set_dpll_solver(&engine.get());
    zent::itp::AtomClassifierSink fresh_sink(&tm, &fresh, &dpll_sink);
    zent::TseitinCNFGenerator<zent::itp::AtomClassifierSink> fresh_gen(&tm, &fresh_sink);
    const Term* clause = tm.make_or(leq(x, num(7)), leq(y, num(7)));
    EXPECT_THROW(fresh_gen(clause), zent::Exception);
    fresh.set_current_group(fresh.new_group_index());
    fresh_gen(clause);
    EXPECT_TRUE(fresh.has_atom(var(leq(x, num(7))), 0));
    EXPECT_TRUE(fresh.has_atom(var(leq(y, num(7))), 0));
}

} // namespace
