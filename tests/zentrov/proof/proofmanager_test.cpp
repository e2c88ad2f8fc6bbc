// The proof manager on hand-built refutations: record shapes, sharing of
// premises and term leaves, ids, the export of theory parts, refusals.
#include "zentrov/proof/proofmanager.h"

#include "tests/zentrov/dpll/dpll_testing.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zent::ExternalProof;
using zent::Term;
using zent::dpll::Lit;
using zent::dpll::make_lit;
using zent::dpll::proof::BooleanResolutionChain;
using zent::dpll::proof::ClauseHyp;
using zent::dpll::proof::TheoryLemma;
using zent::dpll::proof::TheoryProof;
using zent::proof::Proof;

class Export : public ::testing::Test {
protected:
    Export() : theories(&engine.config.theory, &tm, &engine.get()) {
        p = atom("p");
        q = atom("q");
    }
    int atom(const char* name) {
        int v = -1;
        engine->make_proxy(tm.make_constant(tm.make_symbol(name, tm.get_bool_type())), v);
        return v;
    }
    const Term* term(int v) { return engine->get_var_terms()[v]; }
    zent::dpll::Clause* clause(const std::vector<Lit>& lits) {
        return zent::dpll::Clause_new(false, 0, lits, false, false);
    }

    dplltesting::Engine engine;
    zent::TermManager& tm = engine.tm;
    zent::TheoryManager theories;
    int p;
    int q;
};

TEST_F(Export, RecordsOfARefutation) {
    // (p or q), (not p), (not q): the chain resolves (p or q) with a chain
    // that proves (not p) without steps, then with (not q).
    Proof* pq = new ClauseHyp(clause({make_lit(p), make_lit(q)}));
    Proof* np = new ClauseHyp(clause({make_lit(p, true)}));
    Proof* nq = new ClauseHyp(clause({make_lit(q, true)}));
    auto* inner = new BooleanResolutionChain(np);
    auto* root = new BooleanResolutionChain(pq);
    root->add_to_chain(make_lit(p, true), inner);
    root->add_to_chain(make_lit(q, true), nq);
    {
        zent::ProofManager pm(&tm, &engine.get(), &theories, root);
        ExternalProof* r = pm.get();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(pm.get(), r);
        EXPECT_STREQ(r->get_name(), "res-chain");
        ASSERT_EQ(r->get_arity(), 5u);
        ExternalProof* first = r->get_child(0);
        EXPECT_STREQ(first->get_name(), "clause-hyp");
        ASSERT_EQ(first->get_arity(), 2u);
        EXPECT_EQ(first->get_child(0)->get_term(), term(p));
        // The pivot leaf is the positive atom and the same leaf as the
        // clause's literal.
        EXPECT_EQ(r->get_child(1), first->get_child(0));
        EXPECT_EQ(r->get_child(3)->get_term(), term(q));
        ExternalProof* inner_record = r->get_child(2);
        EXPECT_STREQ(inner_record->get_name(), "res-chain");
        ASSERT_EQ(inner_record->get_arity(), 1u);
        ExternalProof* neg = inner_record->get_child(0)->get_child(0);
        EXPECT_EQ(neg->get_term(), tm.make_not(term(p)));
        EXPECT_NE(neg, first->get_child(0));
        // Ids: unique, the root's the largest.
        EXPECT_GT(r->get_id(), inner_record->get_id());
        EXPECT_GT(r->get_id(), r->get_child(4)->get_id());
        EXPECT_NE(neg->get_id(), first->get_child(0)->get_id());
        EXPECT_EQ(neg->get_arity(), 0u);
        EXPECT_EQ(neg->get_name(), nullptr);
        EXPECT_EQ(neg->get_child(0), nullptr);
        EXPECT_EQ(r->get_term(), nullptr);
        EXPECT_EQ(r->get_child(5), nullptr);
    }
    // The manager released its references: the root is the test's again.
    EXPECT_EQ(root->ref_count, 1);
    root->unref();
}

TEST_F(Export, TheoryLemmaWithoutTheoryRecordAndLiteralsWithoutAtoms) {
    const int bare = engine->new_var();
    auto* lemma = new TheoryLemma(clause({make_lit(p), make_lit(bare)}),
                                  new TheoryProof(nullptr, new Proof()));
    auto* root = new BooleanResolutionChain(lemma);
    root->add_to_chain(make_lit(p, true), new ClauseHyp(clause({make_lit(p, true)})));
    root->add_to_chain(make_lit(bare, true), new ClauseHyp(clause({make_lit(bare, true)})));
    zent::ProofManager pm(&tm, &engine.get(), &theories, root);
    ExternalProof* r = pm.get();
    // The step on a variable without atom contributes nothing.
    ASSERT_EQ(r->get_arity(), 3u);
    ExternalProof* l = r->get_child(0);
    EXPECT_STREQ(l->get_name(), "theory-lemma");
    ASSERT_EQ(l->get_arity(), 1u);
    EXPECT_EQ(l->get_child(0)->get_term(), term(p));
    root->unref();
}

TEST_F(Export, UnknownNodeIsRefused) {
    auto* root = new BooleanResolutionChain(new TheoryProof());
    zent::ProofManager pm(&tm, &engine.get(), &theories, root);
    try {
        pm.get();
        ADD_FAILURE() << "no error";
    } catch (const zent::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "unknown proof node in proof export");
    }
    root->unref();
}

} // namespace
