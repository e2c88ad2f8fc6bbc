// Interpolation of floating-point problems through the flat interface, with
// the interval solver (theory.fp.mode 2) under every interpolation mode and
// with the lazy FP-by-BV solver (mode 0): random unsatisfiable problems of
// tiny formats in two groups sharing some variables, every interpolant
// checked by the solver itself.
#include "tests/zentrov/theory/fp/fp_itp_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fpitp;

namespace {

// One test's tally over all its problems: check_flat adds to it, and the test judges it at the
// end. A satisfiable problem leaves no trace here, and while no check fails, unsat equals
// interpolants plus the number of refusals.
struct FlatCounts {
    int unsat = 0;
    int interpolants = 0;
    std::vector<std::string> refusals;
};

// A group's formulas: disjunctions of one or two random literals of its side.
std::vector<std::string> random_group(LiteralGen& gen, const Side& side) {
    std::vector<std::string> out;
    const unsigned n = 2 + gen.below(3);
    for (unsigned i = 0; i < n; ++i) {
        if (gen.below(4) == 0) {
            // Drawn in its own statement, so that the two draws come in a fixed order and a seed
            // gives the same problem under each compiler.
            const std::string first = gen.literal(side);
            out.push_back("(or " + first + " " + gen.literal(side) + ")");
        } else {
            out.push_back(gen.literal(side));
        }
    }
    return out;
}

std::string problem_text(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::string s = "\nA:";
    for (const std::string& t : a) {
        s += " " + t;
    }
    s += "\nB:";
    for (const std::string& t : b) {
        s += " " + t;
    }
    return s + "\n";
}

// The seed's remainder by 3 picks the kind of problem: 0 gives random groups rich in symbolic
// rounding modes, 1 the built problem about one rounded result, 2 plain random groups. An ASSERT
// leaves just this function, so the caller has to look for failures itself.
void check_flat(int fp_mode, int itp_mode, unsigned seed, TinyFormat f, FlatCounts& counts) {
    Harness h({{"interpolation", "true"},
               {"theory.fp.mode", std::to_string(fp_mode)},
               {"theory.fp.interpolation_mode", std::to_string(itp_mode)}},
              f);
    LiteralGen gen(seed, f, seed % 3 == 0);
    std::vector<std::string> a_text;
    std::vector<std::string> b_text;
    // When the draw puts the equation for rs into B, A alone leaves s0 open, and the contradiction
    // needs both shared symbols. With it in A, A pins s0 to one value, and B's two bounds decide
    // whether the problem is unsatisfiable.
    if (seed % 3 == 1) {
        // A rounded result whose mode one group fixes, compared by B.
        static const char* const ops[] = {"fp.add", "fp.sub", "fp.mul", "fp.div"};
        a_text.push_back("(= s0 (" + std::string(ops[gen.below(4)]) + " rs a0 a1))");
        a_text.push_back("(= a0 " + gen.constant() + ")");
        a_text.push_back("(= a1 " + gen.constant() + ")");
        const std::string fix = "(= rs " + gen.concrete_rounding() + ")";
        (gen.below(2) ? a_text : b_text).push_back(fix);
        b_text.push_back("(fp.leq " + gen.constant() + " s0)");
        b_text.push_back("(fp.leq s0 " + gen.constant() + ")");
    } else {
        a_text = random_group(gen, Harness::side_a());
        b_text = random_group(gen, Harness::side_b());
    }
    // Carries all that is needed to replay a failing problem, including its formulas as text.
    const std::string what = "fp mode " + std::to_string(fp_mode) + ", interpolation mode " +
                             std::to_string(itp_mode) + ", seed " + std::to_string(seed) +
                             ", format (" + std::to_string(f.e) + "," + std::to_string(f.s) + ")" +
                             problem_text(a_text, b_text);
    zent_env env = h.env();
    const int ga = zent_create_itp_group(env);
    const int gb = zent_create_itp_group(env);
    std::vector<zent_term> a;
    std::vector<zent_term> b;
    // The group set last receives the assertions that follow, so it must be switched before B's
    // formulas go in.
    ASSERT_EQ(zent_set_itp_group(env, ga), 0);
    for (const std::string& t : a_text) {
        a.push_back(h.parse(t));
        ASSERT_EQ(zent_assert_formula(env, a.back()), 0) << zent_last_error_message(env);
    }
    ASSERT_EQ(zent_set_itp_group(env, gb), 0);
    for (const std::string& t : b_text) {
        b.push_back(h.parse(t));
        ASSERT_EQ(zent_assert_formula(env, b.back()), 0) << zent_last_error_message(env);
    }
    const zent_result r = zent_solve(env);
    ASSERT_NE(r, ZENT_UNKNOWN) << what << ": " << zent_last_error_message(env);
    // A satisfiable problem has no interpolant; the tests' lower bounds on unsat keep such seeds
    // from emptying the run.
    if (r == ZENT_SAT) {
        return;
    }
    ++counts.unsat;
    // The verdict itself, by the default solver.
    std::vector<zent_term> both = a;
    both.insert(both.end(), b.begin(), b.end());
    ASSERT_EQ(h.solve_fresh(both), ZENT_UNSAT)
        << what << ": unsat, but the default solver disagrees";
    // The listed group is the A side, which leaves gb as B.
    int groups[] = {ga};
    zent_term itp = zent_get_interpolant(env, groups, 1);
    if (ZENT_ERROR_TERM(itp)) {
        // Kept instead of failing here, so that the run goes on and the test reports each refusal
        // with its problem.
        counts.refusals.push_back(what + ": " + zent_last_error_message(env));
        return;
    }
    ++counts.interpolants;
    h.check_interpolant(a, b, itp, what);
}

void run_flat(int fp_mode, unsigned seeds, FlatCounts& counts) {
    for (TinyFormat f : {TinyFormat{2, 2}, TinyFormat{3, 2}}) {
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            // Since 6 is a multiple of 3, interpolation mode m always meets the kind of problem m
            // % 3: modes 1 and 4 get the built problem.
            check_flat(fp_mode, static_cast<int>(seed % 6), seed, f, counts);
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

TEST(FpFlatInterpolation, IntervalSolverUnderEveryMode) {
    FlatCounts counts;
    // 36 seeds in two formats make 72 problems, 12 for each interpolation mode.
    run_flat(2, 36, counts);
    for (const std::string& m : counts.refusals) {
        ADD_FAILURE() << m;
    }
    EXPECT_GE(counts.unsat, 30);
    EXPECT_EQ(counts.interpolants, counts.unsat);
}

TEST(FpFlatInterpolation, LazyBitVectorSolver) {
    FlatCounts counts;
    run_flat(0, 24, counts);
    for (const std::string& m : counts.refusals) {
        ADD_FAILURE() << m;
    }
    EXPECT_GE(counts.unsat, 20);
    EXPECT_EQ(counts.interpolants, counts.unsat);
}

} // namespace
