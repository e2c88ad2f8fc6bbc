// Exported proofs checked by a checker of their own over the records: every
// "res-chain" is replayed from its children, every "clause-hyp" leaf must
// be an input clause or, for the clauses the conversion makes, follow from
// the assertions, every "theory-lemma" clause must be valid, and the
// root, the record with the largest id, derives the empty clause.
#include "tests/zentrov/api/flatapi_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace flatapi_testing;

namespace {

// A literal: the atom's handle and its sign.
using Literal = std::pair<void*, bool>;
using Clause = std::set<Literal>;

class RecordChecker {
public:
    RecordChecker(zent_env env, std::vector<zent_term> assertions, std::set<Clause> inputs)
        : env_(env), assertions_(std::move(assertions)), inputs_(std::move(inputs)) {}

    // Empty when the proof checks; the first fault otherwise.
    std::string check(zent_proof root) {
        max_id_ = 0;
        Clause c;
        if (!derive(root, c)) {
            return fault_;
        }
        if (!c.empty()) {
            return "the root derives a clause of " + std::to_string(c.size()) + " literals";
        }
        if (zent_proof_id(root) != max_id_) {
            return "the root is not the record with the largest id";
        }
        return "";
    }

    const std::map<std::string, int>& rules() const { return rules_; }

private:
    Literal literal(zent_term t) {
        if (zent_term_is_not(env_, t) == 1) {
            return {zent_term_get_arg(t, 0).repr, true};
        }
        return {t.repr, false};
    }
    zent_term term_of(const Literal& l) {
        zent_term t;
        t.repr = l.first;
        return l.second ? zent_make_not(env_, t) : t;
    }
    zent_term disjunction(const Clause& c) {
        zent_term d = zent_make_false(env_);
        for (const Literal& l : c) {
            d = zent_make_or(env_, d, term_of(l));
        }
        return d;
    }
    zent_result solve(const std::vector<zent_term>& formulas) {
        zent_config cfg = zent_create_config();
        zent_env fresh = zent_create_shared_env(cfg, env_);
        zent_destroy_config(cfg);
        for (zent_term f : formulas) {
            zent_assert_formula(fresh, f);
        }
        const zent_result r = zent_solve(fresh);
        zent_destroy_env(fresh);
        return r;
    }
    // The literal leaves of a hypothesis or lemma; false on a rule child
    // anywhere but last.
    bool leaves(zent_proof p, Clause& out, bool lemma) {
        const size_t n = zent_proof_get_arity(p);
        for (size_t i = 0; i < n; ++i) {
            zent_proof c = zent_proof_get_child(p, i);
            note(c);
            if (zent_proof_is_term(c)) {
                out.insert(literal(zent_proof_get_term(c)));
            } else if (!lemma || i + 1 != n) {
                fault_ = "a rule record among the literals of a leaf";
                return false;
            } else {
                ++rules_[zent_proof_get_name(c)];
                note_all(c);
            }
        }
        return true;
    }
    void note(zent_proof p) { max_id_ = std::max<size_t>(max_id_, zent_proof_id(p)); }
    void note_all(zent_proof p) {
        note(p);
        for (size_t i = 0; i < zent_proof_get_arity(p); ++i) {
            zent_proof c = zent_proof_get_child(p, i);
            if (!zent_proof_is_term(c) && zent_proof_get_name(c)) {
                ++rules_[zent_proof_get_name(c)];
            }
            note_all(c);
        }
    }

    bool derive(zent_proof p, Clause& out) {
        auto known = memo_.find(p);
        if (known != memo_.end()) {
            out = known->second;
            return true;
        }
        note(p);
        if (zent_proof_is_term(p)) {
            fault_ = "a term where a proof is expected";
            return false;
        }
        const std::string name = zent_proof_get_name(p);
        if (name == "clause-hyp") {
            if (!leaves(p, out, false)) {
                return false;
            }
            if (inputs_.count(out)) {
                ++rules_["input clause"];
            } else {
                // A clause of the conversion: a definition of a subformula,
                // or the unit clause of an assertion.
                std::vector<zent_term> f = assertions_;
                f.push_back(zent_make_not(env_, disjunction(out)));
                if (solve(f) != ZENT_UNSAT) {
                    fault_ = "a hypothesis that is no input clause";
                    return false;
                }
            }
        } else if (name == "theory-lemma") {
            if (!leaves(p, out, true)) {
                return false;
            }
            if (solve({zent_make_not(env_, disjunction(out))}) != ZENT_UNSAT) {
                fault_ = "a theory lemma that is not valid";
                return false;
            }
        } else if (name == "res-chain") {
            const size_t n = zent_proof_get_arity(p);
            if (n % 2 != 1 || !derive(zent_proof_get_child(p, 0), out)) {
                if (fault_.empty()) {
                    fault_ = "a chain of even arity";
                }
                return false;
            }
            for (size_t i = 1; i < n; i += 2) {
                zent_proof pivot = zent_proof_get_child(p, i);
                note(pivot);
                Clause premise;
                if (!zent_proof_is_term(pivot) ||
                    !derive(zent_proof_get_child(p, i + 1), premise)) {
                    if (fault_.empty()) {
                        fault_ = "a chain step without a pivot term";
                    }
                    return false;
                }
                const Literal pos = literal(zent_proof_get_term(pivot));
                const Literal neg{pos.first, !pos.second};
                const bool forward = out.count(neg) && premise.count(pos);
                const bool backward = out.count(pos) && premise.count(neg);
                if (!forward && !backward) {
                    fault_ = "a resolution step whose pivot is not in both clauses";
                    return false;
                }
                out.erase(forward ? neg : pos);
                premise.erase(forward ? pos : neg);
                out.insert(premise.begin(), premise.end());
            }
        } else {
            fault_ = "an unexpected rule " + name;
            return false;
        }
        ++rules_[name];
        memo_[p] = out;
        return true;
    }

    zent_env env_;
    std::vector<zent_term> assertions_;
    std::set<Clause> inputs_;
    std::map<zent_proof, Clause> memo_;
    std::map<std::string, int> rules_;
    std::string fault_;
    size_t max_id_ = 0;
};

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
    for (int c = 0; c < 22; ++c) {
        Clause clause;
        zent_term f = zent_make_false(env);
        const int first = static_cast<int>(rng() % 5);
        const int len = 1 + static_cast<int>(rng() % 3);
        for (int j = 0; j < len; ++j) {
            const int x = (first + j) % 5;
            const bool neg = rng() % 2;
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
        EXPECT_EQ(zent_get_proof(pm), root);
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
    auto num = [&](int n) { return zent_make_number(env, std::to_string(n).c_str()); };
    std::vector<zent_term> assertions;
    for (int f = 0; f < 7; ++f) {
        zent_term d = zent_make_false(env);
        for (int j = 0; j < 1 + static_cast<int>(rng() % 2); ++j) {
            const int x = static_cast<int>(rng() % 3);
            const int y = (x + 1) % 3;
            zent_term sum = zent_make_plus(
                env, zent_make_times(env, num(1 + static_cast<int>(rng() % 2)), v[x]),
                zent_make_times(env, num(static_cast<int>(rng() % 5) - 2), v[y]));
            zent_term atom = zent_make_leq(env, sum, num(static_cast<int>(rng() % 7) - 3));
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
    const int formulas = 9 + static_cast<int>(rng() % 4);
    for (int n = 0; n < formulas; ++n) {
        zent_term d = zent_make_false(env);
        for (int j = 0; j < 1 + static_cast<int>(rng() % 10 < 7 ? 0 : 1); ++j) {
            zent_term lhs = term();
            zent_term rhs = term();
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
        RecordChecker checker(env, assertions, {});
        EXPECT_EQ(checker.check(root), "") << "seed " << seed;
        for (const auto& r : checker.rules()) {
            outcome.rules[r.first] += r.second;
        }
        zent_destroy_proof_manager(pm);
    }
    zent_destroy_env(env);
}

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
    ASSERT_EQ(zent_solve(env), ZENT_UNSAT);
    zent_proof_manager pm = zent_get_proof_manager(env);
    ASSERT_NE(pm, nullptr);
    zent_proof root = zent_get_proof(pm);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(zent_proof_is_term(root), 0);
    EXPECT_STREQ(zent_proof_get_name(root), "res-chain");
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_proof_get_term(root)));
    const size_t n = zent_proof_get_arity(root);
    ASSERT_GE(n, 3u);
    EXPECT_EQ(n % 2, 1u);
    EXPECT_EQ(zent_proof_get_child(root, n), nullptr);
    zent_proof pivot = zent_proof_get_child(root, 1);
    EXPECT_EQ(zent_proof_is_term(pivot), 1);
    EXPECT_FALSE(ZENT_ERROR_TERM(zent_proof_get_term(pivot)));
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
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GE(outcome.unsat, 6);
    EXPECT_GT(outcome.rules["nelson-oppen"], 0);
}

} // namespace
