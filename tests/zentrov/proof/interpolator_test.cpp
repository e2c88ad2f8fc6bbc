// The Boolean interpolator on hand-built proofs (leaves, the three
// colourings, the local procedure's refusals, every message), and the
// ie-local rewriting: its edge cases on constructed proofs, and random
// refutations of the engine with mixed atoms, replayed after the rewriting
// and checked for the shape the interpolator reads.
#include "zentrov/proof/ielocalproofbuilder.h"
#include "zentrov/proof/interpolator.h"

#include "tests/support/test_scale.h"
#include "tests/zentrov/dpll/proof_checking.h"
#include "tests/zentrov/proof/classifiertesting.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/utils/exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using zent::Term;
using zent::dpll::Clause;
using zent::dpll::Lit;
using zent::dpll::make_lit;
using zent::dpll::proof::BooleanResolutionChain;
using zent::dpll::proof::ClauseHyp;
using zent::dpll::proof::TheoryLemma;
using zent::itp::IeLocalProofBuilder;
using zent::itp::Interpolator;
using zent::proof::Proof;

// Whether the interpolator can read the proof: every chain that resolves on
// a mixed atom heads a subproof of chains that resolve on mixed atoms only,
// over leaves that are theory lemmas when `lemma_leaves` (real refutations
// meet mixed atoms in theory lemmas only; the random ones below have them in
// input clauses).
bool reads_as_ie_local(Proof* root, const std::function<bool(Lit)>& mixed, bool lemma_leaves) {
    std::set<std::pair<Proof*, bool>> seen;
    std::function<bool(Proof*, bool)> walk = [&](Proof* p, bool inside) {
        if (!seen.insert({p, inside}).second) {
            return true;
        }
        auto c = dynamic_cast<BooleanResolutionChain*>(p);
        if (!c) {
            return !inside || !lemma_leaves || dynamic_cast<TheoryLemma*>(p) != nullptr;
        }
        bool any = false;
        bool all = true;
        for (const auto& step : c->steps) {
            if (mixed(step.pivot)) {
                any = true;
            } else {
                all = false;
            }
        }
        if (inside || any) {
            if (!all) {
                return false;
            }
            inside = true;
        }
        if (!walk(c->first, inside)) {
            return false;
        }
        for (const auto& step : c->steps) {
            if (!walk(step.premise, inside)) {
                return false;
            }
        }
        return true;
    };
    return walk(root, false);
}

std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const zent::Exception& e) {
        return e.what();
    }
    return "no error";
}

// A variable's colours in McMillan's, the symmetric and the inverse McMillan system.
struct ColourRow {
    int var;
    Interpolator::Color mcmillan, symmetric, prime;
};

void expect_colours(const Interpolator& itp, const ColourRow& r) {
    EXPECT_EQ(itp.color_mcmillan(r.var), r.mcmillan) << r.var;
    EXPECT_EQ(itp.color_symmetric(r.var), r.symmetric) << r.var;
    EXPECT_EQ(itp.color_mcmillan_prime(r.var), r.prime) << r.var;
}

class Proofs : public classifiertesting::Classifying {
protected:
    ~Proofs() override {
        for (Proof* p : owned) {
            p->unref();
        }
    }
    Clause* clause(const std::vector<Lit>& lits) {
        return zent::dpll::Clause_new(false, ++ids, lits, false, false);
    }
    // An input clause recorded in the group (none when negative).
    ClauseHyp* hyp(const std::vector<Lit>& lits, int group) {
        Clause* c = clause(lits);
        if (group >= 0) {
            classifier.add_clause(c, group);
        }
        return new ClauseHyp(c);
    }
    // Takes over the references of its premises.
    BooleanResolutionChain* chain(Proof* first, const std::vector<std::pair<Lit, Proof*>>& steps) {
        auto* c = new BooleanResolutionChain(first);
        for (const auto& s : steps) {
            c->add_to_chain(s.first, s.second);
        }
        return c;
    }
    int atom(const Term* t, int group) {
        const int v = var(t);
        if (group >= 0) {
            classifier.add_atom(v, group);
        }
        return v;
    }
    const Term* interpolate(Proof* root, Interpolator::Algorithm a) {
        owned.push_back(root);
        Interpolator itp(&engine.get(), nullptr, &classifier);
        return itp.get_interpolant(root, a);
    }

    int ids = 0;
    std::vector<Proof*> owned;
};

TEST_F(Proofs, LeavesOfEitherSide) {
    classifier.new_group_index();
    classifier.new_group_index();
    Proof* a = hyp({}, 0);
    Proof* b = hyp({}, 1);
    classifier.set_A_groups(std::vector<int>{0});
    EXPECT_EQ(interpolate(a, Interpolator::MCMILLAN), tm.make_false());
    EXPECT_EQ(interpolate(b, Interpolator::MCMILLAN), tm.make_not(tm.make_false()));

    // A unit clause over a label of no group; any longer clause of no group.
    const int label = engine->new_var();
    classifier.add_btpoint_atom(label);
    EXPECT_EQ(interpolate(hyp({make_lit(label)}, -1), Interpolator::SYMMETRIC), tm.make_false());
    const int p = atom(leq(x, num(1)), 0);
    Proof* stray = hyp({make_lit(label), make_lit(p)}, -1);
    EXPECT_EQ(error_of([&] { interpolate(stray, Interpolator::MCMILLAN); }),
              "Hypothesis belongs neither to A nor to B");
}

TEST_F(Proofs, ResolutionRulesByColour) {
    classifier.new_group_index();
    classifier.new_group_index();
    const int a_only = atom(leq(x, num(0)), 0);
    const int shared = atom(leq(y, num(0)), 0);
    classifier.add_atom(shared, 1);
    const int b_only = atom(leq(z, num(0)), 1);
    const Term* s = leq(y, num(0));
    // A: (s or a_only) and (not a_only); B: (not s or b_only) and (not b_only).
    auto build = [&]() {
        Proof* c1 = hyp({make_lit(shared), make_lit(a_only)}, 0);
        Proof* c2 = hyp({make_lit(a_only, true)}, 0);
        Proof* c3 = hyp({make_lit(shared, true), make_lit(b_only)}, 1);
        Proof* c4 = hyp({make_lit(b_only, true)}, 1);
        // c1 resolved on a_only with c2 gives (s); with c3 on s gives
        // (b_only); with c4 on b_only gives the empty clause.
        return chain(c1, {{make_lit(a_only, true), c2},
                          {make_lit(shared, true), c3},
                          {make_lit(b_only, true), c4}});
    };
    classifier.set_A_groups(std::vector<int>{0});
    // McMillan: c1 projects on s (in B), c2 on nothing; OR on a_only, AND
    // on s and b_only; the B clauses give not(false).
    const Term* t = tm.make_not(tm.make_false());
    const Term* mcm = tm.make_and(tm.make_and(tm.make_or(s, tm.make_false()), t), t);
    EXPECT_EQ(interpolate(build(), Interpolator::MCMILLAN), mcm);
    // Symmetric: s is shared (colour 3); c1 projects on nothing, c3 on
    // nothing of colour 1.
    const Term* i1 = tm.make_or(tm.make_false(), tm.make_false());
    const Term* sym = tm.make_and(
        tm.make_and(tm.make_or(tm.make_not(tm.make_not(s)), i1), tm.make_or(tm.make_not(s), t)), t);
    EXPECT_EQ(interpolate(build(), Interpolator::SYMMETRIC), sym);
    // A mode outside the three: the first pivot has no colour.
    EXPECT_EQ(error_of([&] { interpolate(build(), static_cast<Interpolator::Algorithm>(5)); }),
              "Unclassified pivot variable");
}

TEST_F(Proofs, ColourTablesAndLattice) {
    classifier.new_group_index();
    classifier.new_group_index();
    const int a = atom(leq(x, num(0)), 0);
    const int ab = atom(leq(y, num(0)), 0);
    classifier.add_atom(ab, 1);
    const int b = atom(leq(z, num(0)), 1);
    const int label = engine->new_var();
    classifier.add_btpoint_atom(label);
    classifier.set_A_groups(std::vector<int>{0});
    Interpolator itp(&engine.get(), nullptr, &classifier);
    const ColourRow rows[] = {
        {a, Interpolator::A_COLOR, Interpolator::A_COLOR, Interpolator::A_COLOR},
        {ab, Interpolator::B_COLOR, Interpolator::AB_COLOR, Interpolator::A_COLOR},
        {b, Interpolator::B_COLOR, Interpolator::B_COLOR, Interpolator::B_COLOR},
        {label, Interpolator::A_COLOR, Interpolator::A_COLOR, Interpolator::A_COLOR},
    };
    for (const ColourRow& r : rows) {
        expect_colours(itp, r);
    }
    using C = Interpolator;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const auto a1 = static_cast<C::Color>(i);
            const auto b1 = static_cast<C::Color>(j);
            // As sets of sides: 0 none, 1 A, 2 B, 3 both.
            EXPECT_EQ(C::leq(a1, b1), (i & j) == i) << i << " " << j;
            EXPECT_EQ(C::join(a1, b1), i | j) << i << " " << j;
            EXPECT_EQ(C::meet(a1, b1), i & j) << i << " " << j;
        }
    }
}

// An atom of no group, as popped formulas leave them, takes the sides whose
// symbols cover it, as the theory atom classifier puts it into a lemma's
// sides; one that neither side covers stops the interpolant.
TEST_F(Proofs, AtomsOfNoGroupTakeTheSidesOfTheirSymbols) {
    classifier.new_group_index();
    classifier.new_group_index();
    const int a = atom(leq(x, num(0)), 0);
    atom(leq(y, num(0)), 0);
    atom(leq(y, num(1)), 1);
    atom(leq(z, num(0)), 1);
    const int of_a = var(leq(x, num(4)));
    const int shared = var(leq(y, num(4)));
    const int of_b = var(leq(z, num(4)));
    const int uncovered = var(leq(int_var("w"), num(4)));
    classifier.set_A_groups(std::vector<int>{0});
    Interpolator itp(&engine.get(), nullptr, &classifier);
    const ColourRow rows[] = {
        {of_a, Interpolator::A_COLOR, Interpolator::A_COLOR, Interpolator::A_COLOR},
        {shared, Interpolator::B_COLOR, Interpolator::AB_COLOR, Interpolator::A_COLOR},
        {of_b, Interpolator::B_COLOR, Interpolator::B_COLOR, Interpolator::B_COLOR},
    };
    for (const ColourRow& r : rows) {
        EXPECT_FALSE(classifier.has_atom(r.var));
        expect_colours(itp, r);
    }
    for (auto algorithm :
         {Interpolator::MCMILLAN, Interpolator::SYMMETRIC, Interpolator::MCMILLAN_PRIME}) {
        Proof* p = chain(hyp({make_lit(a), make_lit(uncovered)}, 0),
                         {{make_lit(a, true), hyp({make_lit(a, true)}, 0)},
                          {make_lit(uncovered, true), hyp({make_lit(uncovered, true)}, 1)}});
        EXPECT_EQ(error_of([&] { interpolate(p, algorithm); }), "Unclassified pivot variable")
            << algorithm;
    }
}

TEST_F(Proofs, LocalProcedureRefusals) {
    classifier.new_group_index();
    classifier.new_group_index();
    atom(leq(x, num(0)), 0);
    atom(leq(y, num(0)), 1);
    const int mixed = var(eq(x, y));
    const int unmixed = var(leq(x, num(5)));
    classifier.set_A_groups(std::vector<int>{0});
    // The first pivot is in no group: the chain goes to the local
    // procedure, which wants mixed pivots over theory lemmas only.
    Proof* bad_pivot = chain(hyp({make_lit(unmixed)}, 0), {{make_lit(unmixed, true), hyp({}, 0)}});
    EXPECT_EQ(error_of([&] { interpolate(bad_pivot, Interpolator::MCMILLAN); }),
              "can't build ie-local interpolant");
    Proof* bad_leaf = chain(hyp({make_lit(mixed)}, 0), {{make_lit(mixed, true), hyp({}, 0)}});
    EXPECT_EQ(error_of([&] { interpolate(bad_leaf, Interpolator::MCMILLAN); }),
              "Unexpected proof node in a ie-local subproof");

    // A literal without a term that is no label.
    const int bare = engine->new_var();
    classifier.add_atom(bare, 0);
    classifier.set_A_groups(std::vector<int>{0});
    EXPECT_EQ(error_of([&] { interpolate(hyp({make_lit(bare)}, 1), Interpolator::MCMILLAN); }),
              "Invalid proxy for global atom");
}

// ---- The ie-local rewriting ----------------------------------------------------

class IeLocal : public Proofs {
protected:
    IeLocal() {
        classifier.new_group_index();
        classifier.new_group_index();
        atom(leq(x, num(0)), 0);
        atom(leq(y, num(0)), 1);
    }
    bool mixed(Lit l) {
        const auto& terms = engine->get_var_terms();
        const int v = zent::dpll::lit_var(l);
        return static_cast<std::size_t>(v) < terms.size() && terms[v] &&
               classifier.term_is_mixed(terms[v]);
    }
    bool ie_local(Proof* p, bool lemma_leaves) {
        return reads_as_ie_local(
            p, [this](Lit l) { return mixed(l); }, lemma_leaves);
    }
    TheoryLemma* lemma(const std::vector<Lit>& lits) {
        return new TheoryLemma(clause(lits), new zent::dpll::proof::TheoryProof());
    }
};

TEST_F(IeLocal, NothingToRaiseGivesTheRootBack) {
    const int a = atom(leq(x, num(2)), 0);
    BooleanResolutionChain* root = chain(hyp({make_lit(a)}, 0), {{make_lit(a, true), hyp({}, 1)}});
    owned.push_back(root);
    IeLocalProofBuilder builder(&classifier);
    BooleanResolutionChain* out = builder.make_ie_local(root);
    EXPECT_EQ(out, root);
    EXPECT_EQ(root->ref_count, 2);
    out->unref();
}

TEST_F(IeLocal, MixedResolutionMovesBelowTheOther) {
    const int e = var(eq(x, y));
    const int a = atom(leq(x, num(2)), 0);
    const int b = atom(leq(y, num(2)), 1);
    ASSERT_TRUE(classifier.term_is_mixed(eq(x, y)));
    // (e or a), (not a), (not e or b), (not b): the chain resolves on a
    // before it resolves on e.
    Proof* l1 = hyp({make_lit(e), make_lit(a)}, 0);
    Proof* l2 = hyp({make_lit(a, true)}, 0);
    Proof* l3 = hyp({make_lit(e, true), make_lit(b)}, 1);
    Proof* l4 = hyp({make_lit(b, true)}, 1);
    dplltesting::ProofChecker checker;
    for (Proof* l : {l1, l2, l3, l4}) {
        const Clause* c = static_cast<ClauseHyp*>(l)->hyp_clause;
        checker.allow(dplltesting::LitSet(c->lits(), c->lits() + c->size()));
    }
    BooleanResolutionChain* root =
        chain(l1, {{make_lit(a, true), l2}, {make_lit(e, true), l3}, {make_lit(b, true), l4}});
    owned.push_back(root);
    ASSERT_FALSE(ie_local(root, false));
    IeLocalProofBuilder builder(&classifier);
    BooleanResolutionChain* out = builder.make_ie_local(root);
    owned.push_back(out);
    EXPECT_NE(out, root);
    std::string fault;
    EXPECT_TRUE(checker.check_refutation(out, &fault)) << fault;
    EXPECT_TRUE(ie_local(out, false));
}

TEST_F(IeLocal, PremiseThatSubsumesTheResultStaysAsItIs) {
    const int e = var(eq(x, y));
    const int f = var(eq(x, tm.make_plus(y, num(1))));
    const int a = atom(leq(x, num(2)), 0);
    const int b = atom(leq(y, num(2)), 1);
    ASSERT_TRUE(classifier.term_is_mixed(eq(x, tm.make_plus(y, num(1)))));
    // The input clauses (not a, not e), (e, a), (not b, a), (not a) and the
    // theory lemmas (not f, b), (f). Y resolves (not b, a) on b with the
    // lemmas resolved on f, which gives (a); the root resolves on a with Y,
    // then on e, then on not a.
    const std::vector<std::vector<Lit>> inputs = {{make_lit(a, true), make_lit(e, true)},
                                                  {make_lit(e), make_lit(a)},
                                                  {make_lit(b, true), make_lit(a)},
                                                  {make_lit(a, true)}};
    std::vector<Proof*> in;
    dplltesting::ProofChecker checker;
    for (const std::vector<Lit>& c : inputs) {
        in.push_back(hyp(c, 0));
        checker.allow(dplltesting::lit_set(c));
    }
    const std::vector<Lit> not_f_or_b = {make_lit(f, true), make_lit(b)};
    const std::vector<Lit> just_f = {make_lit(f)};
    checker.allow(dplltesting::lit_set(not_f_or_b));
    checker.allow(dplltesting::lit_set(just_f));
    Proof* lemmas = chain(lemma(not_f_or_b), {{make_lit(f), lemma(just_f)}});
    Proof* y_proof = chain(in[2], {{make_lit(b), lemmas}});
    BooleanResolutionChain* root =
        chain(in[0], {{make_lit(a), y_proof}, {make_lit(e), in[1]}, {make_lit(a, true), in[3]}});
    owned.push_back(root);
    std::string fault;
    ASSERT_TRUE(checker.check_refutation(root, &fault)) << fault;
    // Raising the resolution on e meets Y, whose clause is contained in the
    // result: Y is that result, with its resolution on b above the one on f.
    IeLocalProofBuilder builder(&classifier);
    BooleanResolutionChain* out = builder.make_ie_local(root);
    owned.push_back(out);
    EXPECT_TRUE(checker.check_refutation(out, &fault)) << fault;
    EXPECT_TRUE(ie_local(out, true));
}

TEST_F(IeLocal, UnknownNodeAboveARewrittenChain) {
    const int e = var(eq(x, y));
    Proof* listed =
        chain(hyp({make_lit(e)}, 0), {{make_lit(e, true), hyp({make_lit(e, true)}, 1)}});
    const int a = atom(leq(x, num(3)), 0);
    BooleanResolutionChain* root =
        chain(listed, {{make_lit(a), new zent::dpll::proof::TheoryProof()}});
    owned.push_back(root);
    IeLocalProofBuilder builder(&classifier);
    EXPECT_EQ(error_of([&] { builder.make_ie_local(root); }), "unrecognized proof rule");
}

TEST_F(IeLocal, WholeProofReducedToALeafIsWrapped) {
    // The mixed resolution is not needed: its first premise already is the
    // empty clause.
    const int e = var(eq(x, y));
    Proof* empty = hyp({}, 0);
    BooleanResolutionChain* root = chain(empty, {{make_lit(e, true), hyp({make_lit(e, true)}, 1)}});
    owned.push_back(root);
    IeLocalProofBuilder builder(&classifier);
    BooleanResolutionChain* out = builder.make_ie_local(root);
    owned.push_back(out);
    EXPECT_TRUE(out->steps.empty());
    EXPECT_EQ(out->first, empty);
}

// Random refutations over atoms of A (over x), of B (over y) and mixed
// equalities between them, each round with an engine and groups of its own.
// The mixed atoms are in input clauses, so the interpolator itself cannot
// read these proofs; their shape is checked instead.
TEST(IeLocalRandom, RefutationsStayValidAndBecomeIeLocal) {
    std::mt19937 rng(7);
    int refuted = 0;
    int rewritten = 0;
    const int rounds = test_support::sample_size(60, 3000);
    for (int round = 0; round < rounds; ++round) {
        dplltesting::Engine engine;
        engine.config.proof_generation = true;
        engine.config.dpll.proof_simplification = round % 2 == 1;
        zent::TermManager& tm = engine.tm;
        zent::itp::AtomClassifier classifier;
        classifier.set_dpll_solver(&engine.get());
        classifier.new_group_index();
        classifier.new_group_index();
        const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_integer_type()));
        const Term* y = tm.make_constant(tm.make_symbol("y", tm.get_integer_type()));
        auto proxy = [&](const Term* t) {
            int v = -1;
            engine->make_proxy(t, v);
            return v;
        };
        std::vector<int> vars;
        for (long k = 0; k < 4; ++k) {
            const int a = proxy(tm.make_leq(x, tm.make_number(zent::QNumber(k))));
            classifier.add_atom(a, 0);
            const int b = proxy(tm.make_leq(y, tm.make_number(zent::QNumber(k))));
            classifier.add_atom(b, 1);
            vars.push_back(a);
            vars.push_back(b);
        }
        const Term* xs[] = {x, tm.make_plus(x, tm.make_number(zent::QNumber(1L)))};
        const Term* ys[] = {y, tm.make_plus(y, tm.make_number(zent::QNumber(1L)))};
        std::vector<int> mixed;
        for (const Term* u : xs) {
            for (const Term* w : ys) {
                mixed.push_back(proxy(tm.make_equal(u, w)));
                vars.push_back(mixed.back());
            }
        }
        ASSERT_TRUE(classifier.term_is_mixed(tm.make_equal(x, y)));
        dplltesting::ProofChecker checker;
        for (int c = 0; c < 60; ++c) {
            std::vector<Lit> lits;
            // Most clauses hold a mixed atom, so that the refutations resolve
            // on them among the others.
            auto pick = [&](const std::vector<int>& from) {
                const int v = from[rng() % from.size()];
                const bool negated = rng() % 2 == 1;
                return make_lit(v, negated);
            };
            lits.push_back(pick(mixed));
            for (int k = 0; k < 2; ++k) {
                lits.push_back(pick(vars));
            }
            checker.allow(dplltesting::lit_set(lits));
            engine->add_clause_inplace(lits, false, true);
        }
        if (engine->solve(std::vector<Lit>{})) {
            continue;
        }
        auto root = dynamic_cast<BooleanResolutionChain*>(engine->get_unsat_proof());
        ASSERT_NE(root, nullptr);
        ++refuted;
        IeLocalProofBuilder builder(&classifier);
        BooleanResolutionChain* out = builder.make_ie_local(root);
        rewritten += out != root;
        std::string fault;
        EXPECT_TRUE(checker.check_refutation(out, &fault)) << fault << " round " << round;
        auto is_mixed = [&](Lit l) {
            const auto& terms = engine->get_var_terms();
            const int v = zent::dpll::lit_var(l);
            return static_cast<std::size_t>(v) < terms.size() && terms[v] &&
                   classifier.term_is_mixed(terms[v]);
        };
        EXPECT_TRUE(reads_as_ie_local(out, is_mixed, false)) << "round " << round;
        out->unref();
    }
    // Most refutations resolve on a mixed atom below another resolution.
    EXPECT_GT(refuted, rounds / 2);
    EXPECT_GT(rewritten, rounds / 2);
}

} // namespace
