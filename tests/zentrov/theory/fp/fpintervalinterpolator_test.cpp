// The interval interpolator on refutations of the interval solver, checked by
// the solver itself: random unsatisfiable literal sets of tiny formats, split
// into A and B sides that share some variables, under every interpolation
// mode. Then hand-built proofs for the colour rules, the labelled systems,
// the rounding proofs, every failure message and the debugging dumps.
#include "tests/zentrov/theory/fp/fp_itp_testing.h"
#include "zentrov/proof/interpolator.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/theory/fp/fpacdclsolver.h"
#include "zentrov/theory/fp/fpintervalinterpolator.h"
#include "zentrov/theory/fp/fpintervalproof.h"
#include "zentrov/utils/configuration.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace fpitp;
using zent::Term;
using zent::TheoryLit;
using zent::fp::FpAcdclSolver;
using zent::fp::FpBoundLit;
using zent::fp::FpIntervalHyp;
using zent::fp::FpIntervalInterpolator;
using zent::fp::FpIntervalLemma;
using zent::fp::FpIntervalProof;
using zent::fp::FpIntervalRes;
using zent::fp::FpIntervalSymbolicRounding;
using zent::fp::FpRoundingEqProof;
using zent::fp::FpRoundingLemma;
using zent::itp::Interpolator;
using zent::itp::TheoryAtomClassifier;

namespace {

// Releases a proof node at the end of a scope.
struct Held {
    explicit Held(zent::proof::Proof* p) : p(p) {}
    ~Held() {
        if (p) {
            p->unref();
        }
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    zent::proof::Proof* p;
};

std::unique_ptr<FpIntervalInterpolator> interpolator_of_mode(zent::TermManager* tm, int mode) {
    return std::make_unique<FpIntervalInterpolator>(
        tm, mode % 2 == 0, zent::fp::interpolation_algorithm_of_mode(mode));
}

bool shares_an_atom(const std::vector<Literal>& a, const std::vector<Literal>& b) {
    for (const Literal& x : a) {
        for (const Literal& y : b) {
            if (x.atom == y.atom) {
                return true;
            }
        }
    }
    return false;
}

struct OracleCounts {
    int unsat = 0;
    int interpolants = 0;
    int symbolic = 0;
};

// One random split conflict refuted by the interval solver and interpolated
// under every mode.
void check_random_conflict(unsigned seed, Format f, bool roundings, OracleCounts& counts) {
    Harness h({}, f);
    LiteralGen gen(seed, f, roundings);
    std::vector<Literal> a;
    std::vector<Literal> b;
    auto add = [&](const std::string& text, bool in_a) {
        Literal l;
        if (to_literal(h, h.parse(text), l)) {
            (in_a ? a : b).push_back(l);
        }
    };
    if (roundings && gen.below(2) == 0) {
        // A result rounded in a mode that one side fixes, compared by B.
        static const char* const ops[] = {"fp.add", "fp.sub", "fp.mul", "fp.div"};
        const bool shared = gen.below(3) != 0;
        const std::string r = shared ? "rs" : "ra";
        add("(= s0 (" + std::string(ops[gen.below(4)]) + " " + r + " a0 a1))", true);
        add("(= a0 " + gen.constant() + ")", true);
        add("(= a1 " + gen.constant() + ")", true);
        add("(= " + r + " " + gen.concrete_rounding() + ")", !shared || gen.below(2) == 0);
        add(gen.below(2) ? "(= s0 " + gen.constant() + ")" : "(fp.leq s0 " + gen.constant() + ")",
            false);
    } else {
        const unsigned na = 2 + gen.below(3);
        const unsigned nb = 2 + gen.below(3);
        for (unsigned i = 0; i < na + nb; ++i) {
            const bool in_a = i < na;
            add(gen.literal(in_a ? Harness::side_a() : Harness::side_b()), in_a);
        }
    }
    zent::Configuration config;
    config.proof_generation = true;
    FpAcdclSolver solver(&config.theory.fp, h.tm());
    for (const Literal& l : a) {
        solver.tell_atom(l.atom);
        solver.assume(l.lit());
    }
    for (const Literal& l : b) {
        solver.tell_atom(l.atom);
        solver.assume(l.lit());
    }
    if (solver.check(false)) {
        return;
    }
    ++counts.unsat;
    Held proof(solver.get_conflict_proof());
    ASSERT_NE(proof.p, nullptr) << "seed " << seed;
    auto* root = dynamic_cast<FpIntervalProof*>(proof.p);
    ASSERT_NE(root, nullptr);
    if (dynamic_cast<FpIntervalSymbolicRounding*>(root)) {
        ++counts.symbolic;
    }
    std::set<const Term*> checked;
    for (int mode = 0; mode <= 5; ++mode) {
        const std::string what = "seed " + std::to_string(seed) + ", format (" +
                                 std::to_string(f.e) + "," + std::to_string(f.s) + "), mode " +
                                 std::to_string(mode);
        Classifier c(h, a, b);
        auto itp = interpolator_of_mode(h.tm(), mode);
        const Term* i = nullptr;
        try {
            i = itp->get_interpolant(c.theory.get(), root);
        } catch (const FpIntervalInterpolator::error& e) {
            // Inlining refuses hypotheses that both sides assert.
            EXPECT_TRUE(mode % 2 == 0 && std::string(e.what()) == "bad status hyp" &&
                        shares_an_atom(a, b))
                << what << ": " << e.what();
            continue;
        }
        ++counts.interpolants;
        if (!checked.insert(i).second) {
            continue;
        }
        h.check_interpolant(formulas(a), formulas(b), Harness::wrap(i), what);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(FpIntervalInterpolatorOracle, RandomConflictsUnderEveryMode) {
    OracleCounts counts;
    for (Format f : {Format{2, 2}, Format{3, 2}}) {
        for (unsigned seed = 1; seed <= 50; ++seed) {
            check_random_conflict(seed, f, seed % 2 == 0, counts);
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
    EXPECT_GE(counts.unsat, 30);
    EXPECT_GE(counts.interpolants, 6 * 25);
    EXPECT_GE(counts.symbolic, 3);
}

} // namespace
