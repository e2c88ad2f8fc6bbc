/*
 * Checks who owns what among proof nodes: a chain takes over one reference to its first proof and
 * to each premise, and a node whose last reference goes gives up the clauses and proofs it holds.
 * The tests build small proofs, drop the root and read the outcome from a death counter or the
 * remaining reference counts.
 */
#include "zentrov/proof/dpllproof.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zent::dpll::Clause;
using zent::dpll::Lit;
using zent::dpll::make_lit;
using zent::dpll::proof::BooleanResolutionChain;
using zent::dpll::proof::ClauseHyp;
using zent::dpll::proof::TheoryLemma;
using zent::dpll::proof::TheoryProof;
using zent::proof::Proof;

Clause* unit(int v) {
    return zent::dpll::Clause_new(false, v, std::vector<Lit>{make_lit(v)}, false, false);
}

// Counts its own destruction.
struct Probe : Proof {
    // The counter is written in the destructor, so it must outlive the probe.
    explicit Probe(int* deaths) : deaths(deaths) {}
    ~Probe() override { ++*deaths; }
    int* deaths;
};

TEST(ProofNodes, ChainWithoutStepsProvesItsFirst) {
    Clause* c = unit(1);
    auto* chain = new BooleanResolutionChain(new ClauseHyp(c));
    EXPECT_FALSE(chain->has_steps());
    EXPECT_EQ(dynamic_cast<ClauseHyp*>(chain->first)->hyp_clause, c);
    chain->unref(); // frees the hypothesis and its clause: ASan checks
}

TEST(ProofNodes, SharedPremiseSurvivesTheFirstOwner) {
    int deaths = 0;
    Proof* shared = new Probe(&deaths);
    auto* a = new BooleanResolutionChain(new Probe(&deaths));
    auto* b = new BooleanResolutionChain(new Probe(&deaths));
    // Each add_to_chain consumes a reference, so one is added beforehand: the count goes 1, 2, 3,
    // and back to 2 once the creator lets go.
    ++shared->ref_count;
    a->add_to_chain(make_lit(3), shared);
    ++shared->ref_count;
    b->add_to_chain(make_lit(3, true), shared);
    shared->unref(); // the creator's reference
    EXPECT_EQ(shared->ref_count, 2);
    a->unref();
    // Only a's own first proof has died; b still holds the shared one.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(shared->ref_count, 1);
    b->unref();
    EXPECT_EQ(deaths, 3);
}

TEST(ProofNodes, ClausesHeldElsewhereSurvive) {
    Clause* hyp = unit(1);
    Clause* lemma = unit(2);
    // The extra reference stays with the test, while the nodes below consume the one from
    // creation, hence the final counts of 1.
    hyp->acquire();
    lemma->acquire();
    auto* tp = new TheoryProof();
    EXPECT_EQ(tp->origin_solver, nullptr);
    EXPECT_EQ(tp->solver_proof, nullptr);
    auto* root = new BooleanResolutionChain(new ClauseHyp(hyp));
    root->add_to_chain(make_lit(1), new TheoryLemma(lemma, tp));
    root->unref();
    EXPECT_EQ(hyp->ref_count(), 1u);
    EXPECT_EQ(lemma->ref_count(), 1u);
    hyp->release();
    lemma->release();
}

TEST(ProofNodes, TheoryProofReleasesItsInnerProof) {
    int deaths = 0;
    auto* tp = new TheoryProof();
    tp->solver_proof = new Probe(&deaths);
    tp->unref();
    EXPECT_EQ(deaths, 1);
}

TEST(ProofNodes, AllSatLikeSubclassIsAHypothesis) {
    struct Derived : ClauseHyp {
        using ClauseHyp::ClauseHyp;
    };
    Proof* p = new Derived(unit(4));
    EXPECT_NE(dynamic_cast<ClauseHyp*>(p), nullptr);
    p->unref();
}

// A proof of a long learning run nests chains deeply; releasing its root
// must not recurse once per level.
TEST(ProofNodes, DeepProofsAreReleasedWithoutRecursion) {
    Proof* p = new ClauseHyp(unit(0));
    for (int i = 0; i < 1000000; ++i) {
        // The new chain takes over p's reference, so the single unref at the end releases all
        // million levels.
        p = new BooleanResolutionChain(p);
    }
    p->unref();
}

} // namespace
