// The bit-vector solvers against enumeration: random problems over two or
// three variables of widths 1 to 4, asserted through the flat interface with
// push, pop and checks under assumptions, in every engine setting. Every
// answer is the enumeration's, every model satisfies the assertions under
// the tests' own evaluator, and every theory clause that the lazy engine's
// conflicts gave the search is valid.
#include "tests/zentrov/api/proof_records.h"
#include "tests/zentrov/theory/bv/bvsolver_testing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace bvsolvertesting;

struct Check {
    int checks = 0;
    int sat = 0;
    int unsat = 0;
    int conflicts = 0;
};

// A script: two levels of assertions with checks between them, one check
// under assumptions. The answers are compared step by step.
class ScriptRun {
public:
    // Odd runs go without the preprocessor's substitutions, which leave the
    // engines little to do; lazy runs 0 and 1 of every four make proofs.
    ScriptRun(const Setting& s, unsigned run, unsigned seed, bool functions, Check& tally)
        : setting_(s), run_(run), seed_(seed), tally_(tally),
          // The enumeration also covers the applications' values: narrower
          // words and fewer variables with functions.
          problem_(functions ? 1 + seed % 3 : 1 + seed % 4),
          num_vars_(functions ? 2 : 2 + static_cast<int>(seed % 2)),
          gen_(problem_, num_vars_, functions, seed * 7919u + 17u) {}

    void run() {
        Options options = setting_.options();
        options.emplace_back("dpll.store_tlemmas", "true");
        if (run_ % 2 == 1) {
            options.emplace_back("preprocessor.toplevel_propagation", "false");
            options.emplace_back("preprocessor.simplification", "0");
        }
        proofs_ = !setting_.eager && run_ % 4 < 2;
        if (proofs_) {
            options.emplace_back("proof_generation", "true");
        }
        zent_env env = make_env(options);
        Builder b(env, problem_, num_vars_);
        std::vector<std::vector<int>> levels(1);
        auto roots = [&]() {
            std::vector<int> all;
            for (const auto& l : levels) {
                all.insert(all.end(), l.begin(), l.end());
            }
            return all;
        };
        auto assert_new = [&]() {
            const int f = gen_.formula(2);
            levels.back().push_back(f);
            ASSERT_EQ(zent_assert_formula(env, b.build(f)), 0) << zent_last_error_message(env);
        };
        for (int round = 0; round < 2; ++round) {
            assert_new();
            expect(env, b, roots(), {});
            ASSERT_EQ(zent_push_backtrack_point(env), 0);
            levels.emplace_back();
            assert_new();
            assert_new();
            expect(env, b, roots(), {});
            // Assumptions: two atoms, the second negated.
            gen_.term_ites = false;
            const int a1 = gen_.atom(1);
            const int a2 = problem_.add(Expr{Kind::BNOT, 1, gen_.atom(1)});
            gen_.term_ites = true;
            std::vector<int> assumed;
            for (int a : {a1, a2}) {
                // One that simplifies to a constant or a connective is left out.
                const zent_term t =
                    b.build(problem_.nodes[a].kind == Kind::BNOT ? problem_.nodes[a].a : a);
                if (zent_term_is_atom(env, t) == 1) {
                    assumed.push_back(a);
                }
            }
            expect(env, b, roots(), assumed);
            ASSERT_EQ(zent_pop_backtrack_point(env), 0);
            levels.pop_back();
            expect(env, b, roots(), {});
        }
        check_theory_lemmas(env);
        zent_destroy_env(env);
    }

private:
    std::string where() const {
        return setting_.name() + ", seed " + std::to_string(seed_) + ", run " + std::to_string(run_);
    }

    void expect(zent_env env, Builder& b, std::vector<int> roots, const std::vector<int>& assumed) {
        std::vector<zent_term> terms;
        for (int a : assumed) {
            terms.push_back(b.build(a));
            roots.push_back(a);
        }
        const bool expected = problem_.satisfiable(roots, num_vars_);
        const zent_result r = assumed.empty()
                                  ? zent_solve(env)
                                  : zent_solve_with_assumptions(env, terms.data(), terms.size());
        ASSERT_NE(r, ZENT_UNKNOWN) << where() << ": " << zent_last_error_message(env);
        ++tally_.checks;
        EXPECT_EQ(expected ? ZENT_SAT : ZENT_UNSAT, r)
            << where() << ", check " << tally_.checks << "\n"
            << script(env, b, roots);
        if (r != ZENT_SAT) {
            ++tally_.unsat;
            if (proofs_) {
                check_proof(env, b, roots);
            }
            return;
        }
        ++tally_.sat;
        Assignment m;
        ASSERT_TRUE(read_model(env, b, problem_, m))
            << where() << ": " << zent_last_error_message(env);
        EXPECT_TRUE(problem_.functional(m)) << where();
        for (int r : roots) {
            EXPECT_NE(problem_.eval(r, m), 0u) << where() << ": the model falsifies a root";
        }
    }

    std::string script(zent_env env, Builder& b, const std::vector<int>& roots) {
        zent_term all = zent_make_true(env);
        for (int r : roots) {
            all = zent_make_and(env, all, b.build(r));
        }
        char* text = zent_to_smtlib2(env, all);
        std::string out = text ? text : "";
        zent_free(text);
        return out;
    }

    // The refutation checks, and the literals of every conflict of the
    // engine are jointly unsatisfiable.
    void check_proof(zent_env env, Builder& b, const std::vector<int>& roots) {
        zent_proof_manager pm = zent_get_proof_manager(env);
        if (!pm) {
            return; // the assertions simplified to false
        }
        std::vector<zent_term> assertions;
        for (int r : roots) {
            assertions.push_back(b.build(r));
        }
        zent_proof root = zent_get_proof(pm);
        proofrecords::RecordChecker checker(env, assertions, {});
        EXPECT_EQ(checker.check(root), "") << where();
        std::set<zent_proof> seen;
        std::vector<zent_proof> stack{root};
        while (!stack.empty()) {
            zent_proof p = stack.back();
            stack.pop_back();
            if (!seen.insert(p).second || zent_proof_is_term(p)) {
                continue;
            }
            const size_t n = zent_proof_get_arity(p);
            if (std::string(zent_proof_get_name(p)) == "bv-conflict") {
                ++tally_.conflicts;
                zent_config cfg = zent_create_config();
                zent_env fresh = zent_create_shared_env(cfg, env);
                zent_destroy_config(cfg);
                for (size_t i = 0; i < n; ++i) {
                    zent_assert_formula(fresh, zent_proof_get_term(zent_proof_get_child(p, i)));
                }
                EXPECT_EQ(ZENT_UNSAT, zent_solve(fresh)) << where() << ": a satisfiable conflict";
                zent_destroy_env(fresh);
                continue;
            }
            for (size_t i = 0; i < n; ++i) {
                stack.push_back(zent_proof_get_child(p, i));
            }
        }
        zent_destroy_proof_manager(pm);
    }

    // Every theory clause, negated, is unsatisfiable in a fresh environment.
    void check_theory_lemmas(zent_env env) {
        if (setting_.eager) {
            return;
        }
        size_t n = 0;
        zent_term* lemmas = zent_get_theory_lemmas(env, &n);
        ASSERT_TRUE(lemmas != nullptr || n == 0) << zent_last_error_message(env);
        for (size_t i = 0; i < n; ++i) {
            zent_config cfg = zent_create_config();
            zent_env fresh = zent_create_shared_env(cfg, env);
            zent_destroy_config(cfg);
            zent_assert_formula(fresh, zent_make_not(fresh, lemmas[i]));
            EXPECT_EQ(ZENT_UNSAT, zent_solve(fresh)) << where() << ": a theory clause is not valid";
            zent_destroy_env(fresh);
        }
        zent_free(lemmas);
    }

    Setting setting_;
    unsigned run_;
    unsigned seed_;
    Check& tally_;
    Problem problem_;
    int num_vars_;
    Generator gen_;
    bool proofs_ = false;
};

TEST(BvSolverOracle, AnswersAndModelsAgreeWithEnumeration) {
    for (const Setting& s : all_settings()) {
        Check tally;
        for (unsigned run = 0; run < 12; ++run) {
            ScriptRun(s, run, run * 131 + static_cast<unsigned>(s.mode) * 17 + s.delay, false,
                      tally)
                .run();
        }
        EXPECT_GT(tally.sat, 10) << s.name();
        EXPECT_GT(tally.unsat, 10) << s.name();
    }
}

TEST(BvSolverOracle, UninterpretedFunctionsAgreeWithAckermannReduction) {
    for (const Setting& s : all_settings()) {
        Check tally;
        for (unsigned run = 0; run < 8; ++run) {
            ScriptRun(s, run, 1000 + run * 131 + static_cast<unsigned>(s.mode) * 17 + s.delay, true,
                      tally)
                .run();
        }
        EXPECT_GT(tally.sat, 5) << s.name();
        EXPECT_GT(tally.unsat, 5) << s.name();
    }
}

// Seeds whose scripts end unsat through a backtrack label found false, the
// refutation starting from the label's unit: their proofs check.
TEST(BvSolverOracle, ProofsThroughFalseBacktrackLabelsCheck) {
    const Setting lazy{false, 0, true};
    Check tally;
    for (unsigned seed : {10u, 7354u}) {
        for (unsigned run = 0; run < 2; ++run) {
            ScriptRun(lazy, run, seed, false, tally).run();
        }
    }
    EXPECT_GT(tally.conflicts, 0);
}

} // namespace
