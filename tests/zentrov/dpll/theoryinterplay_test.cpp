// The engine's side of the theory interplay: literals told to the theories
// again after a pop, clauses of theory conflicts and implications with their
// labels, implications before the label levels are open, lemmas retracted
// with their clauses, and the manager's calls of the search loop.
#include "tests/zentrov/dpll/equality_theory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace theorytesting;

std::vector<Lit> lits_of(const Clause& c) {
    std::vector<Lit> out;
    for (std::uint32_t k = 0; k < c.size(); ++k) {
        out.push_back(c[k]);
    }
    return out;
}

// A pop makes the theories forget what they were told since its push, also
// at level 0 (and when the label was falsified there, the trail is cut and
// replayed): what stays on the trail must reach them again, or the equality
// c0 = c1 below is missed and the check answers sat.
TEST(TheoryHead, LiteralsKeptAfterAPopAreToldAgain) {
    for (bool label_false_at_root : {false, true}) {
        std::mt19937 rng(1);
        Engine e;
        Universe u(e.tm, 3); // atoms c0=c1, c0=c2, c1=c2
        EqualityFactory factory(&u, &rng);
        TheoryManager m(&e.config.theory, &e.tm, &e.get(), &factory);
        e->set_theory_manager(&m);
        EqualityTheory& theory = *factory.theory;
        theory.eager_conflicts = 0;
        theory.lemmas = 0;
        int v[3];
        for (int i = 0; i < 3; ++i) {
            e->make_proxy(u.atoms[i], v[i]);
        }
        const int label = e->push_backtrack_point();
        e->cancel_until(0);
        if (label_false_at_root) {
            e->unchecked_enqueue(neg(label), nullptr); // as if learnt
        }
        e->unchecked_enqueue(pos(v[0]), nullptr); // a unit that needs no label
        e->check_theory(true);
        ASSERT_EQ(theory.asserted(), std::vector<TheoryLit>{TheoryLit(u.atoms[0])});
        e->pop_backtrack_point();
        EXPECT_TRUE(theory.asserted().empty());
        EXPECT_EQ(e->var_value(v[0]), zent::l_True);

        add_cnf(*e, {{pos(v[2])}, {neg(v[1])}});
        EXPECT_FALSE(e->solve()) << label_false_at_root;
        e->set_theory_manager(nullptr);
    }
}

class InterplayTest : public ::testing::Test {
protected:
    void decide(Lit p) {
        th.e->new_decision_level();
        th.e->unchecked_enqueue(p, nullptr);
    }
    const Term* atom(const std::string& name) {
        return th.e.tm.make_leq(th.int_constant(name), th.e.tm.make_number(0));
    }

    Theories th;
};

TEST_F(InterplayTest, ConflictClausesAreScopedByLabelsAndDeduplicated) {
    th.e.config.dpll.store_tlemmas = true;
    th.make();
    const Term* a = atom("a");
    const int va = th.var(a);
    const int label = th.e->push_backtrack_point(); // decided on level 1
    const Term* b = atom("b");
    const int vb = th.var(b);
    decide(pos(va));
    th.e->unchecked_enqueue(pos(vb), nullptr);

    struct Case {
        std::vector<TheoryLit> conflict;
        std::vector<Lit> clause;
    };
    const Case cases[] = {
        // Older than every label: no label.
        {{TheoryLit(a)}, {neg(va)}},
        // The latest first; the label joins because b is newer.
        {{TheoryLit(a), TheoryLit(b), TheoryLit(a)}, {neg(vb), neg(va), neg(label)}},
    };
    for (const Case& c : cases) {
        th.factory.euf->conflict = c.conflict;
        th.factory.euf->check_answer = false;
        th->check_approx();
        ASSERT_TRUE(th->conflict());
        Clause* clause = th.e->get_theory_conflict();
        EXPECT_EQ(lits_of(*clause), c.clause);
        EXPECT_TRUE(clause->learnt());
        EXPECT_TRUE(clause->theory_lemma());
        // The caller's, the stored list's and, when watched, the learnt list's.
        EXPECT_EQ(clause->ref_count(), c.clause.size() > 1 ? 3u : 2u);
        clause->release();
        th->cancel_until(2);
    }
    EXPECT_EQ(th.e->get_stored_tlemmas().size(), 2u);
}

TEST_F(InterplayTest, ImplicationsWaitForTheLabelLevels) {
    th.e.config.dpll.store_tlemmas = true;
    th.make();
    const Term* a = atom("a");
    const Term* b = atom("b");
    const Term* c = atom("c");
    const int va = th.var(a);
    const int vb = th.var(b);
    const int vc = th.var(c);
    th.e->push_backtrack_point();
    th.e->cancel_until(0); // the label's level is not open
    th.factory.euf->implied = {TheoryLit(b, true), TheoryLit(c)};
    th.factory.euf->explanations[TheoryLit(b, true).get_word()] = {TheoryLit(a)};
    EXPECT_FALSE(th.e->enqueue_theory_implications());
    EXPECT_EQ(th.factory.euf->implied.size(), 2u);

    th.e->new_decision_level(); // the label's level
    decide(pos(va));
    EXPECT_TRUE(th.e->enqueue_theory_implications());
    // b explained at once; c declined, so explained lazily.
    ASSERT_EQ(th.e->var_value(vb), zent::l_False);
    const Clause* reason = th.e->reason(vb);
    EXPECT_EQ(lits_of(*reason), (std::vector<Lit>{neg(vb), neg(va)}));
    EXPECT_EQ(th.e->get_stored_tlemmas().size(), 1u);
    EXPECT_EQ(th.e->var_value(vc), zent::l_True);
    EXPECT_EQ(th.e->reason(vc), th.e->lazy_reason_);
    EXPECT_EQ(th->stats_[0].implications, 2u);
    EXPECT_EQ(th->stats_[0].explanations, 1u);

    // A required explanation that the theory cannot give is an error.
    try {
        th.e->get_theory_reason(pos(vc), true);
        ADD_FAILURE();
    } catch (const zent::Exception& err) {
        EXPECT_NE(std::string(err.what()).find("no explanation"), std::string::npos);
    }
}

TEST_F(InterplayTest, LemmasAreRetractedWithTheirClauses) {
    th.make();
    const Term* a = atom("a");
    th.var(a);
    th.e->push_backtrack_point();
    const Term* b = atom("b");
    th.factory.euf->lemmas.push_back(
        {{TheoryLit(a), TheoryLit(b)}, TheorySolver::LemmaResult{&th, 0, nullptr}});
    EXPECT_EQ(th.e->add_theory_lemmas(), zent::l_True);
    ASSERT_EQ(th->lemmas_.size(), 1u);
    th.e->pop_backtrack_point();
    EXPECT_EQ(th.factory.euf->retracted_lemmas, std::vector<void*>{&th});
    EXPECT_TRUE(th->lemmas_.empty());
    EXPECT_EQ(th->free_lemma_ids_, std::vector<unsigned>{1});
}

TEST_F(InterplayTest, SearchAsksForModelsAndInterfaceEqualities) {
    th.e.config.model_generation = true;
    th.make();
    const Term* a = atom("a");
    add_cnf(*th.e, {{pos(th.var(a))}});
    th.calls.clear();
    EXPECT_TRUE(th.e->solve());
    // The checks, the cardinality check on the complete assignment, then the
    // model between the checker's brackets.
    const CallLog& calls = th.calls;
    auto at = [&calls](const std::string& s) {
        return std::find(calls.begin(), calls.end(), s) - calls.begin();
    };
    EXPECT_LT(at("euf:check approx"), at("euf:check complete"));
    EXPECT_LT(at("euf:check complete"), at("cardinality:check"));
    EXPECT_LT(at("cardinality:check"), at("cardinality:begin"));
    EXPECT_LT(at("cardinality:begin"), at("cardinality:end"));
    EXPECT_LT(at("cardinality:end"), static_cast<long>(calls.size()));
}

} // namespace
