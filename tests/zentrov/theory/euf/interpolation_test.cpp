// Interpolants of the equality solver's own conflicts, checked by the
// solver itself: random conjunctions split into A and B, with the sides
// also exchanged; AB-mixed equalities split through a common term, their
// halves interpolated, and later conflicts over a split equality rebuilt.
#include "tests/zentrov/theory/euf/itp_testing.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/eqitpmap.h"
#include "zentrov/theory/euf/eufsolverinterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace itptesting;
using zent::EufSolverInterface;
using zent::TheoryLit;
using zent::euf::EqNeq;
using zent::itp::TheoryAtomClassifier;

bool contains(const std::vector<Lit>& lits, const Lit& l) {
    return std::find(lits.begin(), lits.end(), l) != lits.end();
}

class EufInterpolation : public ::testing::Test, protected EngineBase {
protected:
    EufInterpolation() : v(tm) {
        engine.config.proof_generation = true;
        solver = std::make_unique<EufSolverInterface>(&engine.config.theory.euf, &tm);
    }

    // The solver's conflict over the literals, asserted at a new decision
    // level, with the literals it names; null when they are consistent.
    // One solver serves every problem, so its e-graph holds the terms of
    // earlier ones too.
    EqProof* conflict(const std::vector<Lit>& lits, std::vector<Lit>& used) {
        solver->new_decision_level();
        for (const Lit& l : lits) {
            solver->tell_atom(l.atom);
            solver->assume(TheoryLit(l.atom, !l.positive));
        }
        if (solver->check(true)) {
            return nullptr;
        }
        std::vector<TheoryLit> out;
        solver->get_conflict(out);
        used = to_lits(out);
        return static_cast<EqProof*>(solver->get_conflict_proof());
    }
    void backjump() { solver->cancel_until(0); }

    bool consistent(const std::vector<Lit>& lits) {
        probe.reset();
        return assert_all(probe, lits);
    }

    // B's literals whose atom A asserts with the other polarity are left
    // out: which side asserted an atom is the Boolean interpolator's affair.
    static std::vector<Lit> without_clashes(const std::vector<Lit>& a, const std::vector<Lit>& b) {
        std::vector<Lit> out;
        for (const Lit& l : b) {
            if (!contains(a, Lit{l.atom, !l.positive})) {
                out.push_back(l);
            }
        }
        return out;
    }

    void classify(TheoryAtomClassifier& cls, const std::vector<Lit>& a, const std::vector<Lit>& b) {
        for (const Lit& l : a) {
            cls.add_A_atom(l.atom);
        }
        for (const Lit& l : b) {
            cls.add_B_atom(l.atom);
        }
    }

    // The interpolant of the conflict for the sides a and b, checked against
    // the conflict's own literals of each side.
    void check_interpolant(EqProof* proof, const std::vector<Lit>& used, const std::vector<Lit>& a,
                           const std::vector<Lit>& b, const std::string& what) {
        TheoryAtomClassifier cls(&atoms);
        classify(cls, a, b);
        const Term* itp = solver->get_theory_interpolant(&cls, proof);
        std::vector<Lit> ua;
        std::vector<Lit> ub;
        for (const Lit& l : used) {
            if (contains(a, l)) {
                ua.push_back(l);
            }
            if (contains(b, l)) {
                ub.push_back(l);
            }
        }
        for (const std::string& fault : interpolant_faults(checker, tm, ua, ub, itp, &a, &b)) {
            ADD_FAILURE() << what << ": " << fault << "\nA: " << lits_text(ua)
                          << "\nB: " << lits_text(ub) << "\nI: " << itp->to_str()
                          << "\nproof: " << proof_text(proof);
        }
    }

    zent::TermManager& tm = engine.tm;
    SplitVocabulary v;
    FormulaChecker checker{tm};
    zent::euf::Solver probe{&tm};
    std::unique_ptr<EufSolverInterface> solver;
};

// Problems whose sides are consistent alone: every conflict needs both.
TEST_F(EufInterpolation, RandomConflictsGiveInterpolantsForEitherSide) {
    int checked = 0;
    for (unsigned seed = 0; seed < 4000 && checked < 40; ++seed) {
        SideGenerator gen(v, seed);
        const std::vector<Lit> a = gen.conjunction(Side::A, 6);
        const std::vector<Lit> b = without_clashes(a, gen.conjunction(Side::B, 6));
        if (!consistent(a) || !consistent(b)) {
            continue;
        }
        std::vector<Lit> all = a;
        all.insert(all.end(), b.begin(), b.end());
        std::vector<Lit> used;
        EqProof* proof = conflict(all, used);
        backjump();
        if (!proof) {
            continue;
        }
        ++checked;
        const std::string what = "seed " + std::to_string(seed);
        check_interpolant(proof, used, a, b, what);
        check_interpolant(proof, used, b, a, what + " (sides exchanged)");
        proof->unref();
    }
    EXPECT_EQ(checked, 40);
}

// Terms of the atoms of one side whose classification is local to it.
std::vector<const Term*> local_terms(TermManager& tm, TheoryAtomClassifier& cls,
                                     const std::vector<Lit>& lits, int status) {
    std::vector<const Term*> out;
    std::set<const Term*> seen;
    std::vector<const Term*> stack;
    for (const Lit& l : lits) {
        stack.push_back(l.atom);
    }
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        if (!seen.insert(t).second) {
            continue;
        }
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            stack.push_back(t->get_child(i));
        }
        if (t->get_symbol()->get_output_type() != tm.get_bool_type() &&
            cls.classify(t, true) == status && cls.classify(t, false) == status) {
            out.push_back(t);
        }
    }
    return out;
}

TEST_F(EufInterpolation, MixedEqualitiesSplitIntoHalvesThatEachSideProves) {
    int splits = 0;
    for (unsigned seed = 0; seed < 300 && splits < 60; ++seed) {
        SideGenerator gen(v, 7000 + seed);
        const std::vector<Lit> a = gen.conjunction(Side::A, 5);
        const std::vector<Lit> b = without_clashes(a, gen.conjunction(Side::B, 5));
        std::vector<Lit> all = a;
        all.insert(all.end(), b.begin(), b.end());
        if (!consistent(all)) {
            continue;
        }
        zent::euf::Solver& joint = probe;
        TheoryAtomClassifier probe(&atoms);
        classify(probe, a, b);
        const Term* x = nullptr;
        const Term* y = nullptr;
        for (const Term* ta : local_terms(tm, probe, a, TheoryAtomClassifier::A_LOCAL)) {
            for (const Term* tb : local_terms(tm, probe, b, TheoryAtomClassifier::B_LOCAL)) {
                if (!x && joint.get_representative(ta) == joint.get_representative(tb)) {
                    x = ta;
                    y = tb;
                }
            }
        }
        if (!x) {
            continue;
        }
        ++splits;
        const std::string what =
            "seed " + std::to_string(seed) + ", " + x->to_str() + " = " + y->to_str();
        const Term* mixed = v.eq(x, y);
        std::vector<Lit> lits = all;
        lits.push_back(Lit{mixed, false});
        std::vector<Lit> used;
        EqProof* proof = conflict(lits, used);
        backjump();
        ASSERT_TRUE(proof) << what;

        TheoryAtomClassifier cls(&atoms);
        classify(cls, a, b);
        ASSERT_EQ(cls.classify(mixed, false), TheoryAtomClassifier::AB_MIXED) << what;
        zent::itp::EqItpMap map(&tm);
        map.set_classifier(&cls);
        const auto [first, second] = solver->split_mixed_proof(&cls, proof, map);
        proof->unref();
        ASSERT_TRUE(first && second) << what;
        const zent::itp::EqItpInfo* info = map.find(mixed);
        ASSERT_TRUE(info) << what;
        EXPECT_EQ(info->a_part, x);
        EXPECT_EQ(info->b_part, y);
        const Term* m = info->c_part;
        EXPECT_EQ(cls.classify(m, true), TheoryAtomClassifier::AB_COMMON) << what;

        auto half_a = dynamic_cast<EqNeq*>(first);
        auto half_b = dynamic_cast<EqNeq*>(second);
        ASSERT_TRUE(half_a && half_b) << what;
        EXPECT_EQ(half_a->atom, zent::make_interface_equality(&tm, x, m));
        EXPECT_EQ(half_b->atom, zent::make_interface_equality(&tm, y, m));
        // Each half is a violated equality proved from the hypotheses (the
        // B half may use A's equalities between common terms: its
        // interpolant accounts for them).
        for (const auto& [half, end] : {std::make_pair(half_a, x), std::make_pair(half_b, y)}) {
            ProofChecker proofs(tm, all);
            proofs.check_equality(half->proof, end, m);
            for (const std::string& err : proofs.errors) {
                ADD_FAILURE() << what << ": " << err << "\n" << proof_text(half->proof);
            }
        }

        // Each half is a conflict to interpolate; its atom belongs to its
        // side.
        std::vector<Lit> a_half = a;
        a_half.push_back(Lit{half_a->atom, false});
        std::vector<Lit> b_half = b;
        b_half.push_back(Lit{half_b->atom, false});
        using Sides = std::tuple<EqNeq*, const std::vector<Lit>*, const std::vector<Lit>*>;
        for (const auto& [half, sa, sb] :
             {Sides(half_a, &a_half, &b), Sides(half_b, &a, &b_half)}) {
            const Term* itp = solver->get_theory_interpolant(&cls, half);
            for (const std::string& fault : interpolant_faults(checker, tm, *sa, *sb, itp)) {
                ADD_FAILURE() << what << ": " << fault << "\nI: " << itp->to_str()
                              << "\nproof: " << proof_text(half);
            }
        }
        first->unref();
        second->unref();
    }
    EXPECT_GT(splits, 20);
}

// x = y with x local to A and y local to B, derived from x = c (A) and
// c = y (B): it splits through c; a later conflict that used x = y is
// derived again from the two halves.
TEST_F(EufInterpolation, SplitEqualityIsRebuiltThroughItsCommonTerm) {
    const Term* x = v.a[0];
    const Term* y = v.bb[0];
    const Term* c = v.c[0];
    const Term* mixed = v.eq(x, y);
    const std::vector<Lit> a = {{v.eq(x, c), true}, {v.app(v.p, {x}), true}};
    const std::vector<Lit> b = {{v.eq(c, y), true}, {v.app(v.p, {y}), false}};
    TheoryAtomClassifier cls(&atoms);
    classify(cls, a, b);
    zent::itp::EqItpMap map(&tm);
    map.set_classifier(&cls);

    std::vector<Lit> used;
    EqProof* proof = conflict({a[0], b[0], {mixed, false}}, used);
    backjump();
    ASSERT_TRUE(proof);
    auto [first, second] = solver->split_mixed_proof(&cls, proof, map);
    proof->unref();
    ASSERT_TRUE(first && second);
    const zent::itp::EqItpInfo* info = map.find(mixed);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->a_part, x);
    EXPECT_EQ(info->b_part, y);
    EXPECT_EQ(info->c_part, c);
    auto half_a = dynamic_cast<EqNeq*>(first);
    auto half_b = dynamic_cast<EqNeq*>(second);
    ASSERT_TRUE(half_a && half_b);
    auto hyp_a = dynamic_cast<zent::euf::EqHyp*>(half_a->proof);
    auto hyp_b = dynamic_cast<zent::euf::EqHyp*>(half_b->proof);
    ASSERT_TRUE(hyp_a && hyp_b) << proof_text(half_a) << proof_text(half_b);
    EXPECT_EQ(hyp_a->atom, a[0].atom);
    EXPECT_EQ(hyp_b->atom, b[0].atom);
    first->unref();
    second->unref();

    // p(x), not p(y) and x = y: the rebuilt conflict asserts x = c and
    // y = c instead of x = y.
    proof = conflict({{mixed, true}, a[1], b[1]}, used);
    backjump();
    ASSERT_TRUE(proof);
    auto [rebuilt, none] = solver->split_mixed_proof(&cls, proof, map);
    proof->unref();
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(none, nullptr);
    zent::euf::Interpolator itp(&tm, solver->get_solver());
    zent::hsh::HashSet<const Term*> hyps;
    itp.extract_constraints(static_cast<EqNeq*>(rebuilt)->proof, hyps);
    const Term* half_x = zent::make_interface_equality(&tm, x, c);
    const Term* half_y = zent::make_interface_equality(&tm, y, c);
    std::set<const Term*> expected = {half_x, half_y, a[1].atom};
    EXPECT_EQ(std::set<const Term*>(hyps.begin(), hyps.end()), expected);
    const Term* interpolant = solver->get_theory_interpolant(&cls, rebuilt);
    for (const std::string& fault : interpolant_faults(checker, tm, {a[1], {half_x, true}},
                                                       {b[1], {half_y, true}}, interpolant)) {
        ADD_FAILURE() << fault << "\nI: " << interpolant->to_str();
    }
    rebuilt->unref();
}

// The solver's interpolator is made on first use and serves every request;
// splitting a proof that needs no split hands it back with one more
// reference.
TEST_F(EufInterpolation, ConflictWithoutMixedEqualityComesBackUnchanged) {
    const std::vector<Lit> a = {{v.eq(v.a[0], v.c[0]), true}, {v.eq(v.a[0], v.c[1]), true}};
    const std::vector<Lit> b = {{v.eq(v.c[0], v.c[1]), false}};
    std::vector<Lit> all = a;
    all.insert(all.end(), b.begin(), b.end());
    std::vector<Lit> used;
    EqProof* proof = conflict(all, used);
    backjump();
    ASSERT_TRUE(proof);
    TheoryAtomClassifier cls(&atoms);
    classify(cls, a, b);
    zent::itp::EqItpMap map(&tm);
    const int refs = proof->ref_count;
    const auto [same, none] = solver->split_mixed_proof(&cls, proof, map);
    EXPECT_EQ(same, proof);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(proof->ref_count, refs + 1);
    EXPECT_TRUE(map.get_splits().empty());
    // The interpolant is c0 = c1, up to equivalence.
    const Term* itp = solver->get_theory_interpolant(&cls, proof);
    EXPECT_TRUE(interpolant_faults(checker, tm, a, b, itp).empty()) << itp->to_str();
    const Term* expected = v.eq(v.c[0], v.c[1]);
    EXPECT_FALSE(checker.satisfiable({}, tm.make_not(tm.make_iff(itp, expected)))) << itp->to_str();
    proof->unref();
    proof->unref();
}

} // namespace
