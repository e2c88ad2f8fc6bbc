// The theory manager's interpolation, splitting and export of theory
// proofs: dispatch to the proving solver, the proofs of theory combination
// it handles itself, and its refusals.
#include "tests/zentrov/dpll/dpll_testing.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/eqitpmap.h"
#include "zentrov/proof/interpolator.h"
#include "zentrov/proof/proofmanager.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using zent::Term;
using zent::TheoryManager;
using zent::dpll::Lit;
using zent::dpll::proof::TheoryProof;
using zent::itp::EqItpMap;
using zent::itp::TheoryAtomClassifier;
using zent::proof::Proof;
using zent::proof::TheoryCombinationChain;

// A solver whose proofs are plain nodes with a scripted interpolant each;
// a split gives a copy of the node as the A part, and a B part when asked.
class FakeSolver : public zent::TheorySolver {
public:
    explicit FakeSolver(zent::TermManager* tm) : TheorySolver(tm) {}
    const char* get_name() const override { return "fake"; }
    const Term* get_theory_interpolant(TheoryAtomClassifier*, Proof* p) override {
        return interpolants.at(origin(p));
    }
    std::pair<Proof*, Proof*> split_mixed_proof(TheoryAtomClassifier*, Proof* p,
                                                EqItpMap& map) override {
        if (no_a_part.count(origin(p))) {
            return {nullptr, nullptr};
        }
        auto split = splits.find(origin(p));
        if (split != splits.end()) {
            map.insert(split->second.first, split->second.second);
        }
        Proof* a = copy(p);
        Proof* b = nullptr;
        auto bi = b_interpolants.find(origin(p));
        if (bi != b_interpolants.end()) {
            b = new Proof();
            interpolants[b] = bi->second;
        } else if (with_b_part.count(origin(p))) {
            b = copy(p);
        }
        return {a, b};
    }
    zent::ExternalProof* get_external_proof(zent::ProofManager* pm, Proof*) override {
        return pm->new_ExternalProof("fake", 0, nullptr);
    }

    Proof* origin(Proof* p) {
        auto it = copies.find(p);
        return it == copies.end() ? p : it->second;
    }
    Proof* copy(Proof* p) {
        Proof* c = new Proof();
        copies[c] = origin(p);
        return c;
    }

    std::map<Proof*, const Term*> interpolants;
    std::map<Proof*, bool> no_a_part;
    std::map<Proof*, bool> with_b_part;
    // The B part's own interpolant, and the split a proof records.
    std::map<Proof*, const Term*> b_interpolants;
    std::map<Proof*, std::pair<const Term*, zent::itp::EqItpInfo>> splits;
    std::map<Proof*, Proof*> copies;
};

class ManagerItp : public ::testing::Test {
protected:
    ManagerItp() : manager(&engine.config.theory, &tm, &engine.get()), solver(&tm) {
        classifier.set_dpll_solver(&engine.get());
        classifier.new_group_index();
        classifier.new_group_index();
        x = constant("x");
        y = constant("y");
        // x and y both occur in group 1 (B), x also in group 0 (A).
        int v = -1;
        engine->make_proxy(tm.make_leq(x, y), v);
        classifier.add_atom(v, 1);
        engine->make_proxy(tm.make_leq(x, tm.make_number(zent::QNumber(0L))), v);
        classifier.add_atom(v, 0);
        classifier.set_A_groups(std::vector<int>{0});
    }
    ~ManagerItp() override {
        for (Proof* p : owned) {
            p->unref();
        }
    }
    const Term* constant(const char* n) {
        return tm.make_constant(tm.make_symbol(n, tm.get_integer_type()));
    }
    Proof* node(const Term* interpolant) {
        Proof* p = new Proof();
        solver.interpolants[p] = interpolant;
        return p;
    }
    TheoryProof* theory_proof(Proof* inner) {
        TheoryProof* p = new TheoryProof(&solver, inner);
        owned.push_back(p);
        return p;
    }
    const Term* flag(const char* n) {
        return tm.make_constant(tm.make_symbol(n, tm.get_bool_type()));
    }
    std::string error_of(const std::function<void()>& f) {
        try {
            f();
        } catch (const zent::Exception& e) {
            return e.what();
        }
        return "no error";
    }

    dplltesting::Engine engine;
    zent::TermManager& tm = engine.tm;
    TheoryManager manager;
    FakeSolver solver;
    zent::itp::AtomClassifier classifier;
    std::vector<Proof*> owned;
    const Term* x;
    const Term* y;
};

TEST_F(ManagerItp, NoClassifierNoInterpolation) {
    TheoryAtomClassifier c(&classifier);
    EqItpMap map(&tm);
    TheoryProof* p = theory_proof(node(flag("i")));
    EXPECT_EQ(error_of([&] { manager.get_theory_interpolant(&c, p); }),
              "no AtomClassifier available");
    EXPECT_EQ(error_of([&] { manager.split_mixed_proof(&c, p, map); }),
              "no AtomClassifier available");
}

TEST_F(ManagerItp, SingleSolverProofsGoToTheirSolver) {
    manager.set_classifier(&classifier);
    TheoryAtomClassifier c(&classifier);
    EqItpMap map(&tm);
    TheoryProof* p = theory_proof(node(flag("i")));
    EXPECT_EQ(manager.get_theory_interpolant(&c, p), flag("i"));
    auto parts = manager.split_mixed_proof(&c, p, map);
    ASSERT_NE(parts.first, nullptr);
    EXPECT_EQ(parts.second, nullptr);
    EXPECT_EQ(parts.first->origin_solver, &solver);
    EXPECT_EQ(manager.get_theory_interpolant(&c, parts.first), flag("i"));
    parts.first->unref();

    // A proof without a solver can't be split.
    TheoryProof* bare = theory_proof(new Proof());
    bare->origin_solver = nullptr;
    EXPECT_EQ(error_of([&] { manager.split_mixed_proof(&c, bare, map); }),
              "cardinality lemmas can't be split");
}

TEST_F(ManagerItp, CombinationChains) {
    manager.set_classifier(&classifier);
    TheoryAtomClassifier c(&classifier);
    // Root proof with interpolant r, one link x = y (a B equality: both
    // sides occur in B) with interpolant i.
    auto make_chain = [&]() {
        auto* chain = new TheoryCombinationChain(new TheoryProof(&solver, node(flag("r"))));
        chain->add_to_chain(new zent::TheoryEq(x, y), new TheoryProof(&solver, node(flag("i"))));
        return theory_proof(chain);
    };
    TheoryProof* p = make_chain();
    EXPECT_EQ(manager.get_theory_interpolant(&c, p), tm.make_and(flag("r"), flag("i")));

    EqItpMap map(&tm);
    auto parts = manager.split_mixed_proof(&c, p, map);
    ASSERT_NE(parts.first, nullptr);
    EXPECT_EQ(parts.second, nullptr);
    auto split = dynamic_cast<TheoryCombinationChain*>(parts.first->solver_proof);
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->chain.size(), 1u);
    EXPECT_EQ(manager.get_theory_interpolant(&c, parts.first), tm.make_and(flag("r"), flag("i")));
    parts.first->unref();

    // A link whose split gives no A part.
    TheoryProof* q = make_chain();
    auto chain = static_cast<TheoryCombinationChain*>(q->solver_proof);
    solver.no_a_part[chain->chain[0].second->solver_proof] = true;
    EXPECT_EQ(error_of([&] { manager.get_theory_interpolant(&c, q); }),
              "theory proof split without an A part");
    EXPECT_EQ(error_of([&] { manager.split_mixed_proof(&c, q, map); }),
              "theory proof split without an A part");
}

TEST_F(ManagerItp, ExportOfAChainWithTwoLinks) {
    const Term* z = constant("z");
    auto* chain = new TheoryCombinationChain(new TheoryProof(&solver, node(flag("r"))));
    chain->add_to_chain(new zent::TheoryEq(x, y), new TheoryProof(&solver, node(flag("i"))));
    chain->add_to_chain(new zent::TheoryEq(y, z), new TheoryProof(&solver, node(flag("j"))));
    TheoryProof* p = theory_proof(chain);
    Proof* root = new Proof();
    owned.push_back(root);
    zent::ProofManager pm(&tm, &engine.get(), &manager, root);
    zent::ExternalProof* e = manager.get_external_proof(&pm, p);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->get_name(), "nelson-oppen");
    ASSERT_EQ(e->get_arity(), 5u);
    EXPECT_STREQ(e->get_child(0)->get_name(), "fake");
    EXPECT_EQ(e->get_child(1)->get_term(), zent::make_interface_equality(&tm, x, y));
    EXPECT_STREQ(e->get_child(2)->get_name(), "fake");
    EXPECT_EQ(e->get_child(3)->get_term(), zent::make_interface_equality(&tm, y, z));
    EXPECT_EQ(e->get_child(5), nullptr);
    // A proof without a solver exports nothing.
    TheoryProof* bare = theory_proof(new Proof());
    bare->origin_solver = nullptr;
    EXPECT_EQ(manager.get_external_proof(&pm, bare), nullptr);
}

// The local procedure of the Boolean interpolator over theory lemmas that
// resolve on an AB-mixed equality a = b, split through c. The lemma (e)
// derives e: its split gives an A half a = c (interpolant a1) and a B half
// b = c (interpolant b1). Resolving it against the use (not e), interpolant
// a2, is resolving on a = c, local to A, and then on b = c, local to B:
// (a2 or a1) and b1, whichever of the two comes first in the chain.
TEST_F(ManagerItp, IeLocalChainOverASplitEquality) {
    manager.set_classifier(&classifier);
    const Term* a = constant("a");
    const Term* b = constant("b");
    const Term* c = constant("c");
    int v = -1;
    engine->make_proxy(tm.make_leq(a, tm.make_number(zent::QNumber(0L))), v);
    classifier.add_atom(v, 0);
    engine->make_proxy(tm.make_leq(b, c), v);
    classifier.add_atom(v, 1);
    engine->make_proxy(tm.make_leq(c, tm.make_number(zent::QNumber(1L))), v);
    classifier.add_atom(v, 0);
    const Term* e = tm.make_equal(a, b);
    int ev = -1;
    engine->make_proxy(e, ev);
    classifier.set_A_groups(std::vector<int>{0});
    ASSERT_TRUE(classifier.term_is_mixed(e));

    Proof* p1 = node(flag("a1"));
    Proof* p2 = node(flag("a2"));
    solver.b_interpolants[p1] = flag("b1");
    zent::itp::EqItpInfo info;
    info.a_part = a;
    info.b_part = b;
    info.c_part = c;
    solver.splits[p1] = {e, info};
    // Each node serves two lemmas.
    ++p1->ref_count;
    ++p2->ref_count;
    auto lemma = [&](Lit l, Proof* inner) {
        return new zent::dpll::proof::TheoryLemma(
            zent::dpll::Clause_new(false, 0, std::vector<Lit>{l}, false, true),
            new TheoryProof(&solver, inner));
    };
    const Term* expected = tm.make_and(tm.make_or(flag("a2"), flag("a1")), flag("b1"));
    // The derivation first, then the use on the negative pivot.
    auto* root = new zent::dpll::proof::BooleanResolutionChain(lemma(zent::dpll::make_lit(ev), p1));
    root->add_to_chain(zent::dpll::make_lit(ev, true), lemma(zent::dpll::make_lit(ev, true), p2));
    owned.push_back(root);
    zent::itp::Interpolator itp(&engine.get(), &manager, &classifier);
    EXPECT_EQ(itp.get_interpolant(root, zent::itp::Interpolator::MCMILLAN), expected);
    // The use first.
    auto* used_first =
        new zent::dpll::proof::BooleanResolutionChain(lemma(zent::dpll::make_lit(ev, true), p2));
    used_first->add_to_chain(zent::dpll::make_lit(ev), lemma(zent::dpll::make_lit(ev), p1));
    owned.push_back(used_first);
    zent::itp::Interpolator other(&engine.get(), &manager, &classifier);
    EXPECT_EQ(other.get_interpolant(used_first, zent::itp::Interpolator::MCMILLAN), expected);

    // Without a split, an AB-mixed equality is neither A- nor B-pure.
    solver.splits.clear();
    solver.b_interpolants.clear();
    zent::itp::Interpolator again(&engine.get(), &manager, &classifier);
    EXPECT_EQ(error_of([&] { again.get_interpolant(root, zent::itp::Interpolator::MCMILLAN); }),
              "cur_eq unknown to the classifier");
}

} // namespace
