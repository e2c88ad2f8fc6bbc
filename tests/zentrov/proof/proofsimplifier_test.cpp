// Proof simplification: the shared literal sets, the shapes that come back
// unchanged, a recycled pivot on hand-built proofs, and refutations of the
// engine checked step by step after simplification.
#include "zentrov/proof/proofsimplifier.h"

#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/dpll/proof_checking.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/utils/exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using zent::dpll::Clause;
using zent::dpll::Lit;
using zent::dpll::make_lit;
using zent::dpll::proof::BooleanResolutionChain;
using zent::dpll::proof::ClauseHyp;
using zent::proof::Proof;
using zent::proof::ProofLitSet;
using zent::proof::ProofSimplifier;

std::vector<Lit> members(const ProofLitSet& s) {
    return s.lits();
}

// Literals go in one at a time, in the order given and with repeats, so {8, 3, 5, 3} has to come
// back from lits() as 3, 5, 8.
ProofLitSet set_of(std::initializer_list<Lit> lits) {
    ProofLitSet s;
    for (Lit l : lits) {
        s.insert(l);
    }
    return s;
}

TEST(ProofLitSet, CopyOnWrite) {
    ProofLitSet a = set_of({8, 3, 5, 3});
    EXPECT_EQ(members(a), (std::vector<Lit>{3, 5, 8}));
    ProofLitSet b = a;
    EXPECT_TRUE(b.shares_with(a));
    // The first real change to b gives it storage of its own; a must still read 3, 5, 8
    // afterwards.
    b.insert(4);
    EXPECT_FALSE(b.shares_with(a));
    EXPECT_EQ(members(a), (std::vector<Lit>{3, 5, 8}));
    EXPECT_EQ(members(b), (std::vector<Lit>{3, 4, 5, 8}));

    // Erasing an absent literal, inserting a present one: no private copy.
    ProofLitSet c = a;
    c.erase(7);
    c.insert(5);
    EXPECT_TRUE(c.shares_with(a));
    c.erase(5);
    EXPECT_FALSE(c.shares_with(a));
    EXPECT_EQ(members(c), (std::vector<Lit>{3, 8}));

    // A union into an empty set takes over the other set's storage instead of copying its
    // literals, and a union with an empty set changes nothing.
    ProofLitSet empty;
    empty.insert(a);
    EXPECT_TRUE(empty.shares_with(a));
    ProofLitSet none;
    a.insert(none);
    EXPECT_EQ(members(a), (std::vector<Lit>{3, 5, 8}));

    // After the swap c holds b's old {3, 4, 5, 8}, so the clear below works on a set that did
    // contain 3.
    b.swap(c);
    EXPECT_EQ(members(b), (std::vector<Lit>{3, 8}));
    c.clear();
    EXPECT_TRUE(c.empty());
    EXPECT_FALSE(c.find(3));
    EXPECT_TRUE(ProofLitSet().empty());
}

TEST(ProofLitSet, UnionAndIntersection) {
    struct Case {
        std::vector<Lit> self;
        std::vector<Lit> other;
        // A literal that survives the intersection even when `other` lacks it, but only if `self`
        // has it: {1, 4, 9} with {} gives {4} for keep 4, and {} for keep 5.
        Lit keep;
        std::vector<Lit> united;
        std::vector<Lit> intersected;
    };
    const std::vector<Case> cases = {
        {{3, 8}, {3}, 8, {3, 8}, {3, 8}},  {{1, 4, 9}, {}, 4, {1, 4, 9}, {4}},
        {{1, 4, 9}, {}, 5, {1, 4, 9}, {}}, {{2, 6}, {1, 2, 7}, 0, {1, 2, 6, 7}, {2}},
        {{}, {1, 2}, 2, {1, 2}, {}},
    };
    for (const Case& k : cases) {
        ProofLitSet self;
        ProofLitSet other;
        for (Lit l : k.self) {
            self.insert(l);
        }
        for (Lit l : k.other) {
            other.insert(l);
        }
        // Both results start as copies of self, so each operation runs on storage that self still
        // shares.
        ProofLitSet united = self;
        united.insert(other);
        EXPECT_EQ(members(united), k.united);
        ProofLitSet kept = self;
        kept.intersect(other, k.keep);
        EXPECT_EQ(members(kept), k.intersected);
        EXPECT_EQ(members(self), k.self); // shared storage left alone
    }
}

// Clauses and proofs built by hand; the fixture frees what it made.
class HandProofs : public ::testing::Test {
protected:
    // Gives back one reference for each entry of roots, so a node must be passed to keep once for
    // each reference the test owns.
    ~HandProofs() override {
        for (Proof* p : roots) {
            p->unref();
        }
    }
    Proof* leaf(std::vector<Lit> lits) {
        // The reference from Clause_new passes to the node, so the fixture has no clause to
        // release.
        return new ClauseHyp(zent::dpll::Clause_new(false, ++ids, lits, false, false));
    }
    // Holds one more reference of each premise it is given.
    BooleanResolutionChain* chain(Proof* first, std::vector<std::pair<Lit, Proof*>> steps) {
        // The chain takes over one reference for each premise, while roots still holds the
        // fixture's own. Without the extra count, the chain and the destructor would both give
        // back the same reference.
        ++first->ref_count;
        auto* c = new BooleanResolutionChain(first);
        for (auto& s : steps) {
            ++s.second->ref_count;
            c->add_to_chain(s.first, s.second);
        }
        return c;
    }
    Proof* keep(Proof* p) {
        roots.push_back(p);
        return p;
    }
    std::vector<Proof*> roots;
    int ids = 0;
};

Lit pos(int v) {
    return make_lit(v);
}
Lit neg(int v) {
    return make_lit(v, true);
}

TEST_F(HandProofs, ShapesWithNothingToDrop) {
    Proof* a = keep(leaf({pos(0)}));
    Proof* b = keep(leaf({neg(0), pos(1)}));
    Proof* c = keep(leaf({neg(1)}));
    Proof* stepless = keep(chain(a, {}));
    Proof* tight = keep(chain(a, {{pos(0), b}, {pos(1), c}}));
    tight = keep(chain(c, {{neg(1), b}, {neg(0), a}}));
    for (Proof* p : {a, stepless, tight}) {
        const int before = p->ref_count;
        ProofSimplifier s;
        Proof* r = s.simplify(p);
        EXPECT_EQ(r, p);
        // Even when the proof comes back unchanged, the caller gets a new reference to it, hence
        // the count one higher and the unref that follows.
        EXPECT_EQ(p->ref_count, before + 1);
        r->unref();
    }
}

TEST_F(HandProofs, RepeatedPivotIsRecycled) {
    // A refutation that resolves on x0 twice along one path: the inner
    // resolution on x0 is redundant.
    Proof* x0 = keep(leaf({pos(0)}));
    Proof* nx0_x1 = keep(leaf({neg(0), pos(1)}));
    Proof* nx0_nx1 = keep(leaf({neg(0), neg(1)}));
    // inner: {~x0 x1} with {x0} on x0 -> {x1}; then with {~x0 ~x1} on x1 ->
    // {~x0}; root: resolve {~x0} with {x0} on x0 -> {}.
    Proof* inner = keep(chain(nx0_x1, {{pos(0), x0}, {neg(1), nx0_nx1}}));
    Proof* root = keep(chain(inner, {{pos(0), x0}}));
    dplltesting::ProofChecker checker;
    // The checker accepts only these three clauses as hypotheses, and it checks the proof before
    // and after with the same list, so simplification may not bring in another leaf.
    for (Proof* l : {x0, nx0_x1, nx0_nx1}) {
        const Clause* c = dynamic_cast<ClauseHyp*>(l)->hyp_clause;
        checker.allow(dplltesting::LitSet(c->lits(), c->lits() + c->size()));
    }
    std::string fault;
    // The hand-built proof is checked first, so that a failure after simplify points to the
    // simplifier.
    ASSERT_TRUE(checker.check_refutation(root, &fault)) << fault;
    ProofSimplifier s;
    Proof* r = s.simplify(root);
    EXPECT_NE(r, root);
    ASSERT_TRUE(checker.check_refutation(r, &fault)) << fault;
    // {~x0 x1} and {~x0 ~x1} resolve to {~x0}, which meets {x0}: two steps.
    std::set<const Proof*> chains;
    std::function<void(const Proof*)> walk = [&](const Proof* p) {
        if (auto c = dynamic_cast<const BooleanResolutionChain*>(p)) {
            // The set holds a chain once even if the walk reaches it by several paths. Two chains
            // of one step each make two resolutions, against three before: two in inner and one in
            // root.
            chains.insert(c);
            EXPECT_EQ(c->steps.size(), 1u);
            walk(c->first);
            walk(c->steps[0].premise);
        }
    };
    walk(r);
    EXPECT_EQ(chains.size(), 2u);
    r->unref();
}

TEST_F(HandProofs, UnknownLeafIsRefused) {
    // A node that is neither a chain nor a hypothesis. It stands where {~x0 ~x1} stood in the
    // recycled pivot test, so the same repeated x0 leads the simplifier into it.
    struct Other : Proof {};
    Proof* odd = keep(new Other());
    Proof* x0 = keep(leaf({pos(0)}));
    Proof* nx0_x1 = keep(leaf({neg(0), pos(1)}));
    Proof* inner = keep(chain(nx0_x1, {{pos(0), x0}, {neg(1), odd}}));
    Proof* root = keep(chain(inner, {{pos(0), x0}}));
    ProofSimplifier s;
    try {
        s.simplify(root);
        ADD_FAILURE() << "no exception";
    } catch (const zent::Exception& e) {
        EXPECT_EQ(e.get_msg(), "unknown proof node");
    }
    // The exception must not leave a reference behind: root is back to the single one held by the
    // fixture.
    EXPECT_EQ(root->ref_count, 1);
}

// The engine's refutations, simplified once, still refute the same clauses
// and never grow.
TEST(ProofSimplifierEngine, RandomRefutations) {
    using namespace dplltesting;
    std::mt19937 rng(4242);
    int refuted = 0;
    int smaller = 0;
    // Counts the resolution steps of the proof as a graph: a shared node is entered once, by way
    // of seen, and a node that is not a chain adds nothing.
    auto count_steps = [](const Proof* root) {
        std::set<const Proof*> seen;
        std::vector<const Proof*> todo{root};
        std::size_t steps = 0;
        while (!todo.empty()) {
            const Proof* p = todo.back();
            todo.pop_back();
            if (!seen.insert(p).second) {
                continue;
            }
            if (auto c = dynamic_cast<const BooleanResolutionChain*>(p)) {
                steps += c->steps.size();
                todo.push_back(c->first);
                for (const auto& s : c->steps) {
                    todo.push_back(s.premise);
                }
            }
        }
        return steps;
    };
    for (int round = 0; round < 30; ++round) {
        // Gives 12 to 31 variables; the fixed seed makes the same sizes come up on each run.
        const int vars = 12 + static_cast<int>(rng() % 20);
        const Cnf cnf = random_cnf(rng, vars, vars * 5, 3);
        std::size_t plain_steps = 0;
        // The plain run has to come first, since it sets plain_steps for the simplified run to be
        // measured against. Both runs solve the same cnf, each in a fresh engine.
        for (bool simplify : {false, true}) {
            Engine e;
            e.config.proof_generation = true;
            e.config.dpll.proof_simplification = simplify;
            add_vars(*e, vars);
            ProofChecker checker;
            for (const auto& clause : cnf) {
                checker.allow(lit_set(clause));
                // The engine gets a copy, because cnf is const and the second run needs the same
                // clauses.
                std::vector<Lit> lits = clause;
                e->add_clause_inplace(lits, false, true);
            }
            if (e->solve(std::vector<Lit>{})) {
                // A satisfiable formula has no refutation to compare, so the round ends here
                // without trying the other setting.
                break;
            }
            Proof* p = e->get_unsat_proof();
            std::string fault;
            ASSERT_TRUE(checker.check_refutation(p, &fault)) << fault << " round " << round;
            // Asked again, the same proof: it is simplified once.
            EXPECT_EQ(e->get_unsat_proof(), p);
            if (!simplify) {
                plain_steps = count_steps(p);
                continue;
            }
            ++refuted;
            const std::size_t steps = count_steps(p);
            EXPECT_LE(steps, plain_steps);
            smaller += steps < plain_steps;
        }
    }
    // These two bounds keep the test from passing on nothing: more than 5 of the 30 rounds must
    // reach a simplified refutation, and at least one of those must be strictly shorter.
    EXPECT_GT(refuted, 5);
    EXPECT_GT(smaller, 0);
}

} // namespace
