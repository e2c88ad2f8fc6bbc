// The lazy FP-by-BV interpolator on conflicts given as literal lists:
// equality inlining without the interval solver, the refutation by a private
// interval solver and its settings, every failure message, and the lazy
// solver's interpolator made once from theory.fp.interpolation_mode.
#include "tests/zentrov/theory/fp/fp_itp_testing.h"
#include "zentrov/proof/eqsubstinterpolator.h"
#include "zentrov/proof/interpolator.h"
#include "zentrov/theory/fp/fpacdclsolver.h"
#include "zentrov/theory/fp/fpbvlazysolver.h"
#include "zentrov/theory/fp/fpintervalinterpolator.h"
#include "zentrov/theory/fp/fpintervalproof.h"
#include "zentrov/theory/fp/fplazybvinterpolator.h"
#include "zentrov/utils/configuration.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace fpitp;
using zent::Term;
using zent::TheoryLit;
using zent::fp::FpBvProof;
using zent::fp::FpLazyBvInterpolator;
using zent::itp::Interpolator;

namespace {

class FpLazyItp : public ::testing::Test {
protected:
    // The literals of A, then of B, as the proof's conflict; the classifier
    // knows them by side.
    void conflict(const std::vector<std::string>& a_text, const std::vector<std::string>& b_text) {
        a.clear();
        b.clear();
        proof = std::make_unique<FpBvProof>();
        for (const std::string& t : a_text) {
            Literal l;
            ASSERT_TRUE(to_literal(h, h.parse(t), l)) << t;
            a.push_back(l);
            proof->lits.push_back(l.lit());
        }
        for (const std::string& t : b_text) {
            Literal l;
            ASSERT_TRUE(to_literal(h, h.parse(t), l)) << t;
            b.push_back(l);
            proof->lits.push_back(l.lit());
        }
        classifier = std::make_unique<Classifier>(h, a, b);
    }
    static std::string message_of(const std::function<void()>& f) {
        return fpitp::message_of<FpLazyBvInterpolator::error>(f);
    }

    Harness h{{}, TinyFormat{3, 2}, Harness::FOUR_NAMED};
    zent::TermManager* tm = h.tm();
    std::vector<Literal> a;
    std::vector<Literal> b;
    std::unique_ptr<FpBvProof> proof;
    std::unique_ptr<Classifier> classifier;
};

// A: a0 = s0 and a0 = 1; B: s0 = 2 and a conversion from a bit-vector, which
// the interval solver refuses ("unimplemented"): inlining alone answers.
TEST_F(FpLazyItp, InliningNeedsNoIntervalSolver) {
    zent_declare_function(h.env(), "w", zent_get_bv_type(h.env(), 6));
    conflict({"(= a0 s0)", "(= a0 (fp #b0 #b011 #b00))"},
             {"(= s0 (fp #b0 #b100 #b00))", "(= b0 ((_ to_fp 3 3) w))"});
    std::vector<TheoryLit> la;
    std::vector<TheoryLit> lb;
    for (const Literal& l : a) {
        la.push_back(l.lit());
    }
    for (const Literal& l : b) {
        lb.push_back(l.lit());
    }
    const Term* expected =
        zent::itp::EqSubstInterpolator(tm, classifier->theory.get()).get_interpolant(la, lb);
    ASSERT_NE(expected, nullptr);
    FpLazyBvInterpolator itp(tm, true, Interpolator::MCMILLAN);
    EXPECT_EQ(itp.get_interpolant(classifier->theory.get(), proof.get()), expected);
    h.check_interpolant(formulas(a), formulas(b), Harness::wrap(expected), "inlining");
    // Without inlining the interval solver is asked, and refuses.
    FpLazyBvInterpolator interval(tm, false, Interpolator::MCMILLAN);
    EXPECT_THROW(interval.get_interpolant(classifier->theory.get(), proof.get()),
                 zent::TheorySolver::error);
}

// The private solver interpolates with equality inlining and the same
// system, whatever the outer inlining flag: its answer is the interval
// interpolator's on the same refutation.
TEST_F(FpLazyItp, IntervalRefutationUsesInliningAndTheSameSystem) {
    conflict({"(= a0 s0)", "(fp.leq (fp #b0 #b100 #b00) a0)"},
             {"(fp.lt s0 b0)", "(fp.leq b0 (fp #b0 #b011 #b00))"});
    for (auto algorithm :
         {Interpolator::MCMILLAN, Interpolator::SYMMETRIC, Interpolator::MCMILLAN_PRIME}) {
        zent::Configuration config;
        config.proof_generation = true;
        config.theory.fp.acdcl_single_propagation_limit = 100;
        zent::fp::FpAcdclSolver solver(&config.theory.fp, tm);
        for (TheoryLit l : proof->lits) {
            solver.tell_atom(l.get_term());
            solver.assume(l);
        }
        ASSERT_FALSE(solver.check(false));
        zent::proof::Proof* refutation = solver.get_conflict_proof();
        ASSERT_NE(refutation, nullptr);
        auto* root = static_cast<zent::fp::FpIntervalProof*>(refutation);
        zent::fp::FpIntervalInterpolator direct(tm, true, algorithm);
        const Term* expected = direct.get_interpolant(classifier->theory.get(), root);
        // Inlining makes a difference here.
        zent::fp::FpIntervalInterpolator labelled(tm, false, algorithm);
        EXPECT_NE(labelled.get_interpolant(classifier->theory.get(), root), expected);
        refutation->unref();
        FpLazyBvInterpolator itp(tm, false, algorithm);
        const Term* i = itp.get_interpolant(classifier->theory.get(), proof.get());
        EXPECT_EQ(i, expected) << algorithm;
        h.check_interpolant(formulas(a), formulas(b), Harness::wrap(i),
                            "algorithm " + std::to_string(algorithm));
    }
}

TEST_F(FpLazyItp, EveryFailureMessage) {
    // Inlining meets an atom of neither side.
    conflict({"(fp.leq a0 s0)"}, {"(fp.lt s0 b0)"});
    proof->lits.push_back(TheoryLit(h.term("(fp.leq a1 b1)")));
    FpLazyBvInterpolator inlining(tm, true, Interpolator::MCMILLAN);
    EXPECT_EQ(message_of([&] { inlining.get_interpolant(classifier->theory.get(), proof.get()); }),
              "bad status hyp");

    // A shared atom goes to B and inlining goes on.
    conflict({"(= a0 s0)", "(= a0 (fp #b0 #b011 #b00))"}, {"(= s0 (fp #b0 #b100 #b00))"});
    classifier->theory->add_A_atom(b.front().atom);
    EXPECT_NE(inlining.get_interpolant(classifier->theory.get(), proof.get()), nullptr);

    // Literals the interval solver finds consistent.
    conflict({"(fp.leq a0 s0)"}, {"(fp.lt s0 b0)"});
    FpLazyBvInterpolator interval(tm, false, Interpolator::SYMMETRIC);
    EXPECT_EQ(message_of([&] { interval.get_interpolant(classifier->theory.get(), proof.get()); }),
              "Impossible to get an unsat proof with ACDCL");

    // Two distinct rounding-mode constants asserted equal: a conflict found
    // before any interval search, without a proof.
    conflict({"(fp.leq a0 s0)"}, {});
    proof->lits.push_back(
        TheoryLit(tm->make_equal(tm->make_fprounding_even(), tm->make_fprounding_zero())));
    EXPECT_EQ(message_of([&] { interval.get_interpolant(classifier->theory.get(), proof.get()); }),
              "Impossible to get an interpolant with ACDCL");
}

TEST_F(FpLazyItp, SolverMakesOneInterpolatorFromTheMode) {
    const struct {
        int mode;
        bool inlining;
        Interpolator::Algorithm algorithm;
    } cases[] = {{0, true, Interpolator::MCMILLAN},       {1, false, Interpolator::MCMILLAN},
                 {2, true, Interpolator::SYMMETRIC},      {3, false, Interpolator::SYMMETRIC},
                 {4, true, Interpolator::MCMILLAN_PRIME}, {5, false, Interpolator::MCMILLAN_PRIME}};
    conflict({"(fp.leq (fp #b0 #b100 #b00) a0)", "(fp.leq a0 s0)"},
             {"(fp.lt s0 b0)", "(fp.leq b0 (fp #b0 #b011 #b00))"});
    for (const auto& c : cases) {
        zent::Configuration config;
        config.theory.fp.interpolation_mode = c.mode;
        zent::fp::FpBvLazySolver solver(&config.theory.fp, tm);
        EXPECT_EQ(solver.get_interpolator(), nullptr);
        const Term* i = solver.get_theory_interpolant(classifier->theory.get(), proof.get());
        const FpLazyBvInterpolator* made = solver.get_interpolator();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->eq_inlining_first(), c.inlining) << c.mode;
        EXPECT_EQ(made->algorithm(), c.algorithm) << c.mode;
        h.check_interpolant(formulas(a), formulas(b), Harness::wrap(i),
                            "mode " + std::to_string(c.mode));
        solver.get_theory_interpolant(classifier->theory.get(), proof.get());
        EXPECT_EQ(solver.get_interpolator(), made);
        // Only its own proofs.
        zent::fp::FpIntervalHyp other(TheoryLit(a.front().atom));
        EXPECT_THROW(solver.get_theory_interpolant(classifier->theory.get(), &other),
                     zent::TheorySolver::error);
    }
}

} // namespace
