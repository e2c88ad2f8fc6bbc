// The hypotheses of a constructed proof, and the DIMACS form of clauses.
#include "zentrov/proof/unsatcorestore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using zent::CNFUnsatCoreStore;
using zent::UnsatCoreStore;
using zent::dpll::Clause;
using zent::dpll::Lit;
using zent::dpll::make_lit;
using zent::dpll::proof::BooleanResolutionChain;
using zent::dpll::proof::ClauseHyp;
using zent::dpll::proof::TheoryLemma;
using zent::dpll::proof::TheoryProof;

Clause* clause(const std::vector<Lit>& lits) {
    return zent::dpll::Clause_new(false, 0, lits, false, false);
}

ClauseHyp* hyp(Clause* c) {
    c->acquire();
    return new ClauseHyp(c);
}

// (p) and (~p | q) and (~q): the walk lists each hypothesis node once per
// node, the clause of two nodes twice, and looks into no theory lemma.
TEST(CNFUnsatCoreStore, ListsTheHypothesesOfEveryChain) {
    Clause* p = clause({make_lit(0)});
    Clause* pq = clause({make_lit(0, true), make_lit(1)});
    Clause* nq = clause({make_lit(1, true)});
    Clause* lemma = clause({make_lit(2)});

    auto* inner = new BooleanResolutionChain(hyp(pq));
    inner->add_to_chain(make_lit(0), hyp(p));
    ClauseHyp* shared = hyp(nq);
    auto* root = new BooleanResolutionChain(inner);
    ++shared->ref_count;
    root->add_to_chain(make_lit(1, true), shared);
    root->add_to_chain(make_lit(1, true), shared);
    root->add_to_chain(make_lit(1, true), hyp(nq));
    lemma->acquire();
    root->add_to_chain(make_lit(2), new TheoryLemma(lemma, new TheoryProof()));
    {
        CNFUnsatCoreStore store(root);
        std::vector<const Clause*> seen(store.begin(), store.end());
        std::sort(seen.begin(), seen.end());
        std::vector<const Clause*> expected{p, pq, nq, nq};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(p->ref_count(), 3u); // own, the node's, the store's
        EXPECT_EQ(lemma->ref_count(), 2u);
    }
    EXPECT_EQ(p->ref_count(), 2u);
    EXPECT_EQ(root->ref_count, 1);
    root->unref();
    for (Clause* c : {p, pq, nq, lemma}) {
        EXPECT_EQ(c->ref_count(), 1u);
        c->release();
    }
}

TEST(UnsatCoreStore, ClausesInDimacsForm) {
    struct Case {
        std::vector<Lit> lits;
        std::vector<int> skipped;
        std::vector<int> dimacs;
    };
    const std::vector<Case> cases = {
        // variable 3 positive, variable 0 negative, variable 2 positive
        {{6, 1, 4}, {}, {-1, 3, 4}},
        {{6, 1, 4}, {3}, {-1, 3}},
        {{1}, {0}, {}},
        {{}, {}, {}},
        // long enough for the introsort path
        {{41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 0},
         {},
         {-21, -20, -19, -18, -17, -16, -15, -14, -13, 1, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
    };
    for (const Case& c : cases) {
        Clause* cl = clause(c.lits);
        zent::hsh::HashSet<int> skip;
        for (int v : c.skipped) {
            skip.insert(v);
        }
        std::vector<int> out{99};
        UnsatCoreStore::clause_to_dimacs(cl, skip, out);
        EXPECT_EQ(out, c.dimacs);
        cl->release();
    }
}

} // namespace
