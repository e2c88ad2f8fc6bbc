// Exported proofs checked by the checker of their own over the records.
#include "tests/zentrov/api/flatapi_testing.h"
#include "tests/zentrov/api/proof_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace flatapi_testing;

namespace {

using proofrecords::Clause;
using proofrecords::RecordChecker;

// Totals over many runs. A run adds to them only when it ends unsatisfiable with a proof manager
// at hand, so the tests demand minimum counts to be sure that proofs were really checked.
struct Outcome {
    int unsat = 0;
    std::map<std::string, int> rules;
};

// Random clauses over five Boolean constants, each of distinct variables,
// asserted one by one.
void boolean_run(unsigned seed, bool simplify, Outcome& outcome) {
    zent_env env = make_env({{"proof_generation", "true"},
                             {"preprocessor.toplevel_propagation", "false"},
                             {"dpll.proof_simplification", simplify ? "true" : "false"}});
    std::mt19937 rng(seed);
    std::vector<zent_term> v;
    for (int i = 0; i < 5; ++i) {
        v.push_back(
            zent_make_constant(env, zent_declare_function(env, ("p" + std::to_string(i)).c_str(),
                                                          zent_get_bool_type(env))));
    }
    std::vector<zent_term> assertions;
    std::set<Clause> inputs;
    // Twenty-two short clauses over five variables make conflicts frequent, and the calling test
    // needs a minimum number of unsatisfiable runs.
    for (int c = 0; c < 22; ++c) {
        Clause clause;
        zent_term f = zent_make_false(env);
        const int first = static_cast<int>(rng() % 5);
        const int len = 1 + static_cast<int>(rng() % 3);
        // Taking consecutive indices modulo 5 keeps the variables of a clause distinct: first 4
        // and len 3 give 4, 0 and 1. As len is at most 3, no index repeats and no clause holds a
        // literal with its negation.
        for (int j = 0; j < len; ++j) {
            const int x = (first + j) % 5;
            const bool neg = rng() % 2;
            // The clause is recorded twice, as the checker's set of literals and as the asserted
            // term f. Both must carry the same variable and sign, or a true input clause would
            // miss the lookup in the checker.
            clause.insert({v[x].repr, neg});
            f = zent_make_or(env, f, neg ? zent_make_not(env, v[x]) : v[x]);
        }
        inputs.insert(clause);
        assertions.push_back(f);
        ASSERT_EQ(zent_assert_formula(env, f), 0);
    }
    if (zent_solve(env) == ZENT_UNSAT) {
        zent_proof_manager pm = zent_get_proof_manager(env);
        if (!pm) {
            // The conjunction simplified to false: no refutation.
            zent_destroy_env(env);
            return;
        }
        ++outcome.unsat;
        zent_proof root = zent_get_proof(pm);
        ASSERT_NE(root, nullptr);
        // Asking again must give the same record, not a second copy of the proof.
        EXPECT_EQ(zent_get_proof(pm), root);
        // The checker follows record handles, so it has to finish before the proof manager is
        // destroyed. The manager in turn goes before its environment.
        RecordChecker checker(env, assertions, inputs);
        EXPECT_EQ(checker.check(root), "") << "seed " << seed << " simplify " << simplify;
        for (const auto& r : checker.rules()) {
            outcome.rules[r.first] += r.second;
        }
        zent_destroy_proof_manager(pm);
    }
    zent_destroy_env(env);
}

// Disjunctions of linear constraints over three Real constants.
void linear_run(unsigned seed, bool simplify, Outcome& outcome) {
    zent_env env = make_env(
        {{"proof_generation", "true"}, {"dpll.proof_simplification", simplify ? "true" : "false"}});
    std::mt19937 rng(seed);
    std::vector<zent_term> v;
    for (int i = 0; i < 3; ++i) {
        v.push_back(
            zent_make_constant(env, zent_declare_function(env, ("r" + std::to_string(i)).c_str(),
                                                          zent_get_rational_type(env))));
    }
    // Numbers enter the interface as decimal text, negative ones included.
    auto num = [&](int n) { return zent_make_number(env, std::to_string(n).c_str()); };
    std::vector<zent_term> assertions;
    for (int f = 0; f < 7; ++f) {
        zent_term d = zent_make_false(env);
        // The bound is drawn anew each time the condition is tested. The first test always passes,
        // the second passes for half of the draws, and the third never does since the bound is at
        // most 2, so d gets one or two atoms. Changing the loop's form would shift the random
        // sequence and with it the formula sets behind the expected counts.
        for (int j = 0; j < 1 + static_cast<int>(rng() % 2); ++j) {
            const int x = static_cast<int>(rng() % 3);
            const int y = (x + 1) % 3;
            // The constraint is a*x + b*y <= k with a in 1..2, b in -2..2 and k in -3..3. A zero b
            // reduces it to a bound on x alone.
            zent_term sum = zent_make_plus(
                env, zent_make_times(env, num(1 + static_cast<int>(rng() % 2)), v[x]),
                zent_make_times(env, num(static_cast<int>(rng() % 5) - 2), v[y]));
            zent_term atom = zent_make_leq(env, sum, num(static_cast<int>(rng() % 7) - 3));
            // About one atom in three is negated, which turns sum <= k into the strict sum > k.
            d = zent_make_or(env, d, rng() % 3 == 0 ? zent_make_not(env, atom) : atom);
        }
        assertions.push_back(d);
        ASSERT_EQ(zent_assert_formula(env, d), 0);
    }
    if (zent_solve(env) == ZENT_UNSAT) {
        zent_proof_manager pm = zent_get_proof_manager(env);
        if (!pm) {
            // An assertion that simplified to false needs no refutation.
            zent_destroy_env(env);
            return;
        }
        ++outcome.unsat;
        zent_proof root = zent_get_proof(pm);
        ASSERT_NE(root, nullptr);
        // Without input clauses each hypothesis takes the checker's other path and must follow
        // from the assertions.
        RecordChecker checker(env, assertions, {});
        EXPECT_EQ(checker.check(root), "") << "seed " << seed << " simplify " << simplify;
        for (const auto& r : checker.rules()) {
            outcome.rules[r.first] += r.second;
        }
        zent_destroy_proof_manager(pm);
    }
    zent_destroy_env(env);
}

// Disjunctions of equalities and bounds over Int constants, f and g
// applied to them: the theory lemmas combine the two theories.
void mixed_run(unsigned seed, Outcome& outcome) {
    zent_env env = make_env({{"proof_generation", "true"}});
    std::mt19937 rng(seed);
    zent_type i = zent_get_integer_type(env);
    std::vector<zent_term> c;
    for (int k = 0; k < 3; ++k) {
        c.push_back(zent_make_constant(
            env, zent_declare_function(env, ("c" + std::to_string(k)).c_str(), i)));
    }
    zent_type one[] = {i};
    zent_type two[] = {i, i};
    zent_decl f = zent_declare_function(env, "f", zent_get_function_type(env, one, 1, i));
    zent_decl g = zent_declare_function(env, "g", zent_get_function_type(env, two, 2, i));
    auto num = [&](int n) { return zent_make_number(env, std::to_string(n).c_str()); };
    // Half of the draws give a plain constant, a quarter f of a constant and a quarter g of two
    // constants. Applications are never nested, which keeps the terms few and makes it likely that
    // they meet in several formulas.
    auto term = [&]() {
        zent_term x = c[rng() % 3];
        switch (rng() % 4) {
        case 0:
            return zent_make_uf(env, f, &x);
        case 1: {
            zent_term args[] = {x, c[rng() % 3]};
            return zent_make_uf(env, g, args);
        }
        default:
            return x;
        }
    };
    std::vector<zent_term> assertions;
    // Between 9 and 12 formulas are asserted.
    const int formulas = 9 + static_cast<int>(rng() % 4);
    for (int n = 0; n < formulas; ++n) {
        zent_term d = zent_make_false(env);
        // As the condition draws again at each test, a second atom is added in about three cases
        // of ten and a third never is. Most assertions are therefore single atoms, which favours
        // conflicts.
        for (int j = 0; j < 1 + static_cast<int>(rng() % 10 < 7 ? 0 : 1); ++j) {
            zent_term lhs = term();
            zent_term rhs = term();
            // Half of the atoms are equalities. The others bound a difference, lhs - rhs <= k with
            // k in -2..2, so the same function terms appear under both theories.
            zent_term atom =
                rng() % 2
                    ? zent_make_equal(env, lhs, rhs)
                    : zent_make_leq(env,
                                    zent_make_plus(env, lhs, zent_make_times(env, num(-1), rhs)),
                                    num(static_cast<int>(rng() % 5) - 2));
            d = zent_make_or(env, d, rng() % 3 == 0 ? zent_make_not(env, atom) : atom);
        }
        assertions.push_back(d);
        ASSERT_EQ(zent_assert_formula(env, d), 0);
    }
    if (zent_solve(env) == ZENT_UNSAT) {
        zent_proof_manager pm = zent_get_proof_manager(env);
        if (!pm) {
            zent_destroy_env(env);
            return;
        }
        ++outcome.unsat;
        zent_proof root = zent_get_proof(pm);
        ASSERT_NE(root, nullptr);
        // Here too no input clauses are given, so hypotheses are checked against the assertions.
        RecordChecker checker(env, assertions, {});
        EXPECT_EQ(checker.check(root), "") << "seed " << seed;
        for (const auto& r : checker.rules()) {
            outcome.rules[r.first] += r.second;
        }
        zent_destroy_proof_manager(pm);
    }
    zent_destroy_env(env);
}

// Twenty seeds, each with and without simplification, make 40 runs, of which at least 10 must give
// a refutation. A satisfiable run checks nothing, so without this bound the test could pass
// without looking at a proof. A rule that never occurred reads as 0 from the map and fails its
// expectation.
TEST(ProofExport, PropositionalRefutationsCheck) {
    Outcome outcome;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        for (bool simplify : {false, true}) {
            boolean_run(seed, simplify, outcome);
        }
    }
    EXPECT_GE(outcome.unsat, 10);
    EXPECT_GT(outcome.rules["res-chain"], 0);
    EXPECT_GT(outcome.rules["clause-hyp"], 0);
    EXPECT_GT(outcome.rules["input clause"], 0);
}

// At least 6 of the 32 runs must be refuted. "la-comb" and "la-hyp" are counted while the checker
// walks the proofs inside lemmas, so their counts also show that lemmas carry an arithmetic proof
// and not just a clause.
TEST(ProofExport, LinearRefutationsCheckAndCarryArithmeticRules) {
    Outcome outcome;
    for (unsigned seed = 1; seed <= 16; ++seed) {
        for (bool simplify : {false, true}) {
            linear_run(seed, simplify, outcome);
        }
    }
    EXPECT_GE(outcome.unsat, 6);
    EXPECT_GT(outcome.rules["theory-lemma"], 0);
    EXPECT_GT(outcome.rules["la-comb"], 0);
    EXPECT_GT(outcome.rules["la-hyp"], 0);
}

// Two ways to have no manager: an unsatisfiable result without proof generation, and proof
// generation without a solve. Destroying a null manager must be harmless, so callers need not test
// for it.
TEST(ProofExport, NoManagerWithoutARefutation) {
    zent_env plain = make_env({});
    zent_assert_formula(plain, zent_make_false(plain));
    EXPECT_EQ(zent_solve(plain), ZENT_UNSAT);
    EXPECT_EQ(zent_get_proof_manager(plain), nullptr);
    zent_destroy_env(plain);

    zent_env env = make_env({{"proof_generation", "true"}});
    EXPECT_EQ(zent_get_proof_manager(env), nullptr);
    zent_destroy_env(env);
    zent_destroy_proof_manager(nullptr);
}

TEST(ProofExport, AccessorsOnLeavesAndRules) {
    zent_env env =
        make_env({{"proof_generation", "true"}, {"preprocessor.toplevel_propagation", "false"}});
    zent_term p = zent_make_constant(env, zent_declare_function(env, "p", zent_get_bool_type(env)));
    zent_term q = zent_make_constant(env, zent_declare_function(env, "q", zent_get_bool_type(env)));
    // Apart, so that no simplification meets both.
    zent_assert_formula(env, zent_make_or(env, p, q));
    zent_push_backtrack_point(env);
    zent_assert_formula(env, zent_make_not(env, q));
    zent_push_backtrack_point(env);
    zent_assert_formula(env, zent_make_not(env, p));
    // The clause p or q against the units not q and not p needs resolution steps, which is why the
    // root is expected to be a chain and not a lone hypothesis.
    ASSERT_EQ(zent_solve(env), ZENT_UNSAT);
    zent_proof_manager pm = zent_get_proof_manager(env);
    ASSERT_NE(pm, nullptr);
    zent_proof root = zent_get_proof(pm);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(zent_proof_is_term(root), 0);
    EXPECT_STREQ(zent_proof_get_name(root), "res-chain");
    // Asking a rule record for its term gives the error term, not a crash; callers tell the two
    // kinds apart with zent_proof_is_term.
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_proof_get_term(root)));
    const size_t n = zent_proof_get_arity(root);
    // One resolution step takes three children: clause, pivot, clause. This must be a fatal check
    // because child 1 is read below.
    ASSERT_GE(n, 3u);
    EXPECT_EQ(n % 2, 1u);
    // The index n is one past the last child and must give null.
    EXPECT_EQ(zent_proof_get_child(root, n), nullptr);
    zent_proof pivot = zent_proof_get_child(root, 1);
    EXPECT_EQ(zent_proof_is_term(pivot), 1);
    EXPECT_FALSE(ZENT_ERROR_TERM(zent_proof_get_term(pivot)));
    // A term leaf has no name and no children. RecordChecker depends on this null: it asks whether
    // a record is a term before it uses the name.
    EXPECT_EQ(zent_proof_get_name(pivot), nullptr);
    EXPECT_EQ(zent_proof_get_arity(pivot), 0u);
    EXPECT_EQ(zent_proof_get_child(pivot, 0), nullptr);
    zent_destroy_proof_manager(pm);
    zent_destroy_env(env);
}

// Every theory lemma of a combined proof is valid on its own: an equality
// explained by the other theory adds its literals to those gathered before.
TEST(ProofExport, CombinedTheoryLemmasAreValid) {
    Outcome outcome;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        mixed_run(seed, outcome);
        // A fatal assertion inside mixed_run returns from that function only, so the loop has to
        // ask for the failure and stop by itself.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GE(outcome.unsat, 6);
    // This rule has to occur at least once, or the lemmas would say nothing about combining the
    // theories.
    EXPECT_GT(outcome.rules["nelson-oppen"], 0);
}

// Scripts whose refutation comes from a backtrack label found false: the
// engine's proof starts from the label's unit and resolves it against the
// clause that falsified it. The label has no atom and so no literal in the
// records; the export must keep the clause that falsified it. Each step is
// "push" or an assertion; the check after the last step is unsat.
TEST(ProofExport, RefutationsThroughAFalseBacktrackLabelCheck) {
    const std::string decls = "(declare-fun x0 () (_ BitVec 3))"
                              "(declare-fun x1 () (_ BitVec 3))";
    // The concatenation ends in the bits 01 and can't be 000, so x0 is 000. Signed division by
    // zero then gives 111 when the top bit of x1 is 0 and 001 when it is 1. In the first case the
    // right side is x1, which can't be 111 with a top bit of 0; in the second it is 011, not 001.
    // Both cases fail, so the script is unsatisfiable.
    const std::vector<std::vector<std::string>> scripts = {
        // The disjunction leaves x0 = 0 at the root; division by x0 under
        // the label contradicts it.
        {"(or (= x0 #b000) (= (concat ((_ extract 0 0) x1) #b01) #b000))", "push",
         "(= (bvsdiv x1 x0) (ite (not (bvult ((_ extract 1 1) x0) ((_ extract 2 2) x1))) x1 "
         "#b011))"},
    };
    for (std::size_t k = 0; k < scripts.size(); ++k) {
        zent_env env = make_env({{"proof_generation", "true"},
                                 {"theory.bv.eager", "false"},
                                 {"dpll.store_tlemmas", "true"}});
        std::vector<zent_term> assertions;
        for (const std::string& step : scripts[k]) {
            if (step == "push") {
                ASSERT_EQ(zent_push_backtrack_point(env), 0);
            } else {
                // Each step is read as a script of its own and so repeats the declarations. They
                // must stay the same in every step, so that x0 and x1 mean the same constants
                // throughout.
                const std::string text = decls + "(assert " + step + ")";
                zent_term f = zent_from_smtlib2(env, text.c_str());
                ASSERT_FALSE(ZENT_ERROR_TERM(f)) << zent_last_error_message(env);
                ASSERT_EQ(zent_assert_formula(env, f), 0);
                // Assertions from before and after a push go into one list, because all of them
                // are active when the solver runs and the checker needs them all.
                assertions.push_back(f);
            }
        }
        ASSERT_EQ(zent_solve(env), ZENT_UNSAT) << "script " << k;
        zent_proof_manager pm = zent_get_proof_manager(env);
        // In contrast to the random runs, a missing manager is a failure here: the script is there
        // for its proof.
        ASSERT_NE(pm, nullptr) << "script " << k;
        RecordChecker checker(env, assertions, {});
        EXPECT_EQ(checker.check(zent_get_proof(pm)), "") << "script " << k;
        zent_destroy_proof_manager(pm);
        zent_destroy_env(env);
    }
}

} // namespace
