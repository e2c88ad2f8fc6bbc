// Transitivity lemmas: the chains of conflicts recorded as consecutive
// equality steps, their counting, thresholds, limit and retraction, the
// lemma shapes and proofs, and the shortcuts that asserted lemma equalities
// give to later explanations.
#include "tests/zentrov/theory/euf/euf_testing.h"
#include "zentrov/theory/euf/dynack.h"
#include "zentrov/theory/euf/eufsolverinterface.h"
#include "zentrov/utils/configuration.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace euftesting;
using zent::EufDynAck;
using zent::TheoryLit;
using Step = zent::euf::Solver::TransitivityStep;

class TransitivityTest : public ::testing::Test {
protected:
    TransitivityTest() : v(tm), s(&tm), dyn(&tm, &config.theory.euf) {}

    const Term* x(int i) { return v.x[static_cast<std::size_t>(i)]; }
    const Term* eq(int i, int j) { return v.eq(x(i), x(j)); }
    const Term* p(int i) { return v.app(v.p, {x(i)}); }
    void assert_lit(const Term* atom, bool positive) {
        s.tell_atom(atom);
        s.push_constraint(atom, positive);
    }
    // The atoms of the conflict, the first as the flag says.
    std::set<Lit> conflict() {
        std::vector<const Term*> atoms;
        bool negated = false;
        EqProof* p = s.get_conflict(atoms, negated);
        if (p) {
            p->unref();
        }
        const std::vector<Lit> lits = premises(atoms, negated);
        return std::set<Lit>(lits.begin(), lits.end());
    }
    std::set<Lit> reason(const Term* a, const Term* b) {
        std::vector<const Term*> atoms;
        EqProof* p = s.get_congruence_reason(a, b, atoms);
        if (p) {
            p->unref();
        }
        std::set<Lit> out;
        for (const Term* t : atoms) {
            out.insert(Lit{t, true});
        }
        return out;
    }
    static Lit pos(const Term* t) { return Lit{t, true}; }
    static bool joins(const Term* atom, const Term* a, const Term* b) {
        return std::set<const Term*>{atom->get_child(0), atom->get_child(1)} ==
               std::set<const Term*>{a, b};
    }
    static Lit neg(const Term* t) { return Lit{t, false}; }

    zent::Configuration config;
    TermManager tm;
    Vocabulary v;
    Probe s;
    EufDynAck dyn;
};

// x0 = x1 = x2 = x3 by three equalities, p(x0) and not p(x3): the chain
// has two pairs of consecutive steps. A congruence step breaks a chain.
TEST_F(TransitivityTest, ConflictChainsAreRecordedAsConsecutiveSteps) {
    s.set_record_transitivity(true);
    for (int i = 0; i < 3; ++i) {
        assert_lit(eq(i, i + 1), true);
    }
    assert_lit(p(0), true);
    assert_lit(p(3), false);
    ASSERT_FALSE(s.check());
    conflict();
    const std::vector<Step>& steps = s.get_recorded_transitivity();
    ASSERT_EQ(steps.size(), 2u);
    std::set<std::pair<const Term*, const Term*>> ends;
    for (const Step& st : steps) {
        ends.insert(st.left->get_id() < st.right->get_id() ? std::make_pair(st.left, st.right)
                                                           : std::make_pair(st.right, st.left));
        EXPECT_TRUE(joins(st.left_atom, st.left, st.middle));
        EXPECT_TRUE(joins(st.right_atom, st.middle, st.right));
    }
    EXPECT_EQ(ends, (std::set<std::pair<const Term*, const Term*>>{{x(0), x(2)}, {x(1), x(3)}}));

    // f(x0) = f(x1) by congruence, then f(x1) = x4: no equality atom on the
    // congruence step.
    s.reset();
    const Term* f0 = v.app(v.f, {x(0)});
    const Term* f1 = v.app(v.f, {x(1)});
    s.tell_atom(f0);
    assert_lit(eq(0, 1), true);
    assert_lit(v.eq(f1, x(4)), true);
    assert_lit(v.eq(f0, x(4)), false);
    ASSERT_FALSE(s.check());
    conflict();
    EXPECT_TRUE(s.get_recorded_transitivity().empty());
}

TEST_F(TransitivityTest, NothingIsRecordedWhenSwitchedOff) {
    assert_lit(eq(0, 1), true);
    assert_lit(eq(1, 2), true);
    assert_lit(eq(0, 2), false);
    conflict();
    EXPECT_TRUE(s.get_recorded_transitivity().empty());
}

// An asserted lemma equality that closes part of a chain replaces it in
// conflicts and in the reasons of deduced atoms, not in the reasons of
// equalities handed to other theories; it goes when its assertion is undone.
TEST_F(TransitivityTest, AssertedLemmaEqualitiesShortenExplanations) {
    const Term* e02 = eq(0, 2);
    s.add_shortcut_atom(e02);
    for (int i = 0; i < 3; ++i) {
        assert_lit(eq(i, i + 1), true);
    }
    assert_lit(p(0), true);
    s.push_checkpoint();
    assert_lit(e02, true);
    EXPECT_EQ(reason(x(0), x(3)), (std::set<Lit>{pos(eq(0, 1)), pos(eq(1, 2)), pos(eq(2, 3))}));
    assert_lit(p(3), false);
    ASSERT_FALSE(s.check());
    EXPECT_EQ(conflict(), (std::set<Lit>{neg(p(3)), pos(p(0)), pos(e02), pos(eq(2, 3))}));
    s.backtrack(1);
    s.push_checkpoint();
    assert_lit(p(3), false);
    ASSERT_FALSE(s.check());
    EXPECT_EQ(conflict(),
              (std::set<Lit>{neg(p(3)), pos(p(0)), pos(eq(0, 1)), pos(eq(1, 2)), pos(eq(2, 3))}));
}

// Only the atoms handed to the e-graph as lemma equalities are kept.
TEST_F(TransitivityTest, OtherRedundantEqualitiesAreNoShortcuts) {
    for (int i = 0; i < 3; ++i) {
        assert_lit(eq(i, i + 1), true);
    }
    assert_lit(eq(0, 2), true);
    assert_lit(p(0), true);
    assert_lit(p(3), false);
    EXPECT_EQ(conflict(),
              (std::set<Lit>{neg(p(3)), pos(p(0)), pos(eq(0, 1)), pos(eq(1, 2)), pos(eq(2, 3))}));
}

// The deduced atom x0 = x3 is explained through the shortcut asserted before
// it was deduced.
TEST_F(TransitivityTest, DeducedAtomsAreExplainedThroughEarlierShortcuts) {
    const Term* e02 = eq(0, 2);
    const Term* e03 = eq(0, 3);
    s.add_shortcut_atom(e02);
    s.tell_atom(e03);
    assert_lit(eq(0, 1), true);
    assert_lit(eq(1, 2), true);
    assert_lit(e02, true);
    const std::uint64_t size = s.get_undo_stack_size();
    assert_lit(eq(2, 3), true);
    const Term* atom = nullptr;
    bool negated = true;
    std::uint64_t level = 0;
    bool found = false;
    while (s.get_next_implied(atom, negated, &level)) {
        found = found || atom == e03;
    }
    ASSERT_TRUE(found);
    EXPECT_GT(level, size);
    std::vector<const Term*> atoms;
    bool negated_first = false;
    EqProof* p = s.get_implied_reason(e03, false, atoms, negated_first);
    ASSERT_EQ(p, nullptr);
    EXPECT_EQ(std::set<const Term*>(atoms.begin(), atoms.end()),
              (std::set<const Term*>{e02, eq(2, 3)}));
}

// Counting: the pair a step makes equal is queued when its count reaches
// the threshold, once; the limit bounds queued and live lemmas together;
// a retracted lemma can be queued again.
TEST_F(TransitivityTest, ThresholdLimitAndRetraction) {
    const Step s012{x(0), x(1), x(2), eq(0, 1), eq(1, 2)};
    const Step s123{x(1), x(2), x(3), eq(1, 2), eq(2, 3)};
    struct Case {
        unsigned threshold;
        unsigned limit;
        int counts;  // of s012
        bool queued; // after those counts
    } cases[] = {
        {1, 0, 1, true}, {3, 0, 2, false}, {3, 0, 3, true}, {3, 0, 9, true}, {0, 0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " " << c.counts);
        config.theory.euf.transitivity_lemmas_threshold = c.threshold;
        config.theory.euf.transitivity_lemmas_limit = c.limit;
        EufDynAck d(&tm, &config.theory.euf);
        for (int k = 0; k < c.counts; ++k) {
            d.count_transitivity(s012);
        }
        EXPECT_EQ(d.has_lemmas(), c.queued);
        if (c.queued) {
            std::vector<TheoryLit> out;
            d.get_lemma(out);
            EXPECT_FALSE(d.has_lemmas()) << "queued twice";
        }
    }

    config.theory.euf.transitivity_lemmas_threshold = 1;
    config.theory.euf.transitivity_lemmas_limit = 1;
    EufDynAck d(&tm, &config.theory.euf);
    d.count_transitivity(s012);
    d.count_transitivity(s123);
    std::vector<TheoryLit> out;
    const std::uint64_t id = d.get_lemma(out);
    EXPECT_FALSE(d.has_lemmas());
    d.count_transitivity(s123);
    EXPECT_FALSE(d.has_lemmas()) << "over the limit";
    d.retract_lemma(id);
    EXPECT_EQ(d.get_transitivity_active(), 0u);
    EXPECT_EQ(d.get_transitivity_deleted(), 1u);
    EXPECT_EQ(d.get_transitivity_equality(id), nullptr);
    d.count_transitivity(s012);
    EXPECT_TRUE(d.has_lemmas()) << "queued again after the retraction";
}

// The lemma is (x0 = x1) and (x1 = x2) implies x0 = x2; its proof is an
// equality conflict over the negation of the clause.
TEST_F(TransitivityTest, LemmaShapeAndProof) {
    config.theory.euf.transitivity_lemmas_threshold = 1;
    dyn.count_transitivity(Step{x(2), x(1), x(0), eq(1, 2), eq(0, 1)});
    ASSERT_TRUE(dyn.has_lemmas());
    std::vector<TheoryLit> out;
    const std::uint64_t id = dyn.get_lemma(out);
    EXPECT_EQ(out, (std::vector<TheoryLit>{TheoryLit(eq(1, 2), true), TheoryLit(eq(0, 1), true),
                                           TheoryLit(eq(0, 2))}));
    EXPECT_EQ(dyn.get_transitivity_equality(id), eq(0, 2));
    EXPECT_EQ(dyn.get_transitivity_generated(), 1u);
    EqProof* p = dyn.get_transitivity_proof(id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ref_count, 1);
    ProofChecker checker(tm, {pos(eq(1, 2)), pos(eq(0, 1)), neg(eq(0, 2))});
    checker.check_conflict(p);
    EXPECT_TRUE(checker.errors.empty()) << proof_text(p);
    p->unref();
    EXPECT_EQ(dyn.get_transitivity_proof(id + 1), nullptr);
}

// Congruence lemmas go first; transitivity lemmas follow them.
TEST_F(TransitivityTest, CongruenceLemmasComeFirst) {
    config.theory.euf.dyn_ack = 2;
    config.theory.euf.transitivity_lemmas_threshold = 1;
    s.set_record_congruences(true);
    const Term* f0 = v.app(v.f, {x(0)});
    const Term* f1 = v.app(v.f, {x(1)});
    s.tell_atom(f0);
    s.tell_atom(f1);
    assert_lit(eq(0, 1), true);
    dyn.count_transitivity(Step{x(2), x(3), x(4), eq(2, 3), eq(3, 4)});
    std::vector<const Term*> atoms;
    s.get_congruence_reason(f0, f1, atoms);
    dyn.enqueue_dyn_ack_lemmas(s);
    std::vector<TheoryLit> first;
    std::vector<TheoryLit> second;
    const std::uint64_t a = dyn.get_lemma(first);
    const std::uint64_t b = dyn.get_lemma(second);
    EXPECT_EQ(dyn.get_transitivity_equality(a), nullptr);
    EXPECT_EQ(dyn.get_transitivity_equality(b), eq(2, 4));
    EXPECT_FALSE(dyn.has_lemmas());
}

// The equality solver counts only chains over sorts that no other enabled
// theory reads, and never when interpolating.
TEST_F(TransitivityTest, SolverCountsOnlyWhereTheLemmasMayGo) {
    struct Case {
        const char* name;
        bool la;
        bool interpolation;
        bool enabled;
        bool lemma;
    } cases[] = {{"no arithmetic", false, false, true, true},
                 {"arithmetic reads Int", true, false, true, false},
                 {"interpolation", false, true, true, false},
                 {"switched off", false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zent::Configuration cfg;
        cfg.theory.la.enabled = c.la;
        cfg.interpolation = c.interpolation;
        cfg.theory.euf.transitivity_lemmas = c.enabled;
        cfg.theory.euf.transitivity_lemmas_threshold = 1;
        zent::EufSolverInterface euf(&cfg.theory.euf, &tm);
        for (int i = 0; i < 2; ++i) {
            euf.tell_atom(eq(i, i + 1));
            euf.assume(TheoryLit(eq(i, i + 1)));
        }
        euf.tell_atom(p(0));
        euf.assume(TheoryLit(p(0)));
        euf.tell_atom(p(2));
        euf.assume(TheoryLit(p(2), true));
        ASSERT_FALSE(euf.check(false));
        std::vector<TheoryLit> conflict;
        euf.get_conflict(conflict);
        EXPECT_EQ(euf.has_lemmas(), c.lemma);
        EXPECT_EQ(euf.transitivity_lemmas_enabled(), c.enabled && !c.interpolation);
    }
}

} // namespace
