// The floating-point solvers by bit-vector encoding through the flat
// interface, on random scripts over small formats: modes 0 (lazy) and 1
// (eager) under every bit-blast mode give the same verdicts, those of z3 and
// cvc5 where they are installed, and every model satisfies the active
// assertions under the tests' own IEEEFloat evaluator.
#include "tests/zentrov/api/proof_records.h"
#include "tests/zentrov/theory/fp/fp_flatrun.h"
#include "tests/zentrov/theory/fp/fp_scripts.h"
#include "tests/zentrov/theory/fp/fpbv_peers.h"
#include "zentrov/api/capi.h"
#include "zentrov/api/environment.h"
#include "zentrov/api/zentrov.h"
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace fpscripts;

struct Family {
    const char* name;
    bool mixed;
    bool uf;
    int scripts;
};

void run_family(const Family& family, unsigned seed) {
    const std::vector<Peer> peers = installed_peers();
    Generator generator(seed, family.mixed, family.uf);
    ScriptFile file;
    int compared = 0;
    int answers[2] = {0, 0};
    for (int n = 0; n < family.scripts; ++n) {
        const Format format = n % 3 == 2 ? Format{5, 10} : Format{3, 4};
        const Format other = n % 3 == 2 ? Format{3, 4} : Format{2, 3};
        const Script script = generator.script(format, other, 10);
        const std::string text = script.text("ALL");
        std::vector<std::string> reference;
        for (int mode = 0; mode < 2; ++mode) {
            FlatRun run(mode, (n + mode) % 3);
            const std::vector<std::string> ours = run.run(script);
            if (reference.empty()) {
                reference = ours;
            } else {
                EXPECT_EQ(reference, ours) << family.name << ", script " << n << "\n" << text;
            }
        }
        for (const std::string& v : reference) {
            answers[v == "sat" ? 1 : 0] += 1;
        }
        for (const Peer& peer : peers) {
            // A peer that stops early (cvc5's small formats are
            // experimental) decides the checks it answered.
            const std::vector<std::string> theirs = run_peer(peer, file, text);
            ASSERT_LE(theirs.size(), reference.size()) << peer.name << ", script " << n << "\n"
                                                       << text;
            for (std::size_t k = 0; k < theirs.size(); ++k) {
                if (is_verdict(theirs[k])) {
                    EXPECT_EQ(theirs[k], reference[k])
                        << family.name << ", " << peer.name << ", script " << n << ", check " << k
                        << "\n"
                        << text;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(answers[0], 0) << family.name << ": no unsat answer";
    EXPECT_GT(answers[1], 0) << family.name << ": no sat answer";
    if (peers.empty()) {
        std::cout << "neither z3 nor cvc5 is installed: verdicts checked against each other\n";
    }
}

TEST(FpBvDifferential, FloatingPointScripts) {
    run_family({"QF_FP", false, false, 12}, 20261218u);
}

TEST(FpBvDifferential, ScriptsMixingBitVectors) {
    run_family({"QF_BVFP", true, false, 8}, 7u);
}

TEST(FpBvDifferential, ScriptsWithAFunctionOverFloats) {
    run_family({"QF_UFFP", false, true, 6}, 99u);
}

// Mode 0 with proofs: every refutation checks, and the literals of every
// "fp-conflict" record, asserted on their own in mode 1, are unsatisfiable.
TEST(FpBvDifferential, LazyConflictProofsAreUnsatInEagerMode) {
    Generator generator(4242u, false, false);
    int conflicts = 0;
    int refutations = 0;
    for (int n = 0; n < 24 && refutations < 8; ++n) {
        Script script = generator.script(Format{3, 4}, Format{2, 3}, 8);
        std::vector<ExprP> formulas;
        for (const Command& c : script.commands) {
            if (c.kind == Command::ASSERT) {
                formulas.push_back(c.formula);
            }
        }
        zent_config cfg = zent_create_config();
        ASSERT_EQ(0, zent_set_option(cfg, "theory.fp.mode", "0"));
        ASSERT_EQ(0, zent_set_option(cfg, "proof_generation", "true"));
        zent_env env = zent_create_env(cfg);
        zent_destroy_config(cfg);
        for (const Declaration& d : script.declarations) {
            zent_type t = d.kind == "fp"   ? zent_get_fp_type(env, d.format.e, d.format.s)
                          : d.kind == "rm" ? zent_get_fp_roundingmode_type(env)
                                           : zent_get_bool_type(env);
            zent_declare_function(env, d.name.c_str(), t);
        }
        std::vector<zent_term> assertions;
        for (const ExprP& f : formulas) {
            assertions.push_back(zent_from_string(env, print(f).c_str()));
            ASSERT_EQ(0, zent_assert_formula(env, assertions.back()))
                << zent_last_error_message(env);
        }
        const zent_result r = zent_solve(env);
        ASSERT_NE(ZENT_UNKNOWN, r) << zent_last_error_message(env);
        zent_proof_manager pm = r == ZENT_UNSAT ? zent_get_proof_manager(env) : nullptr;
        if (pm) {
            ++refutations;
            zent_proof root = zent_get_proof(pm);
            proofrecords::RecordChecker checker(env, assertions, {});
            EXPECT_EQ("", checker.check(root)) << script.text("QF_FP");
            std::set<zent_proof> seen;
            std::vector<zent_proof> stack{root};
            while (!stack.empty()) {
                zent_proof p = stack.back();
                stack.pop_back();
                if (!seen.insert(p).second || zent_proof_is_term(p)) {
                    continue;
                }
                const size_t k = zent_proof_get_arity(p);
                if (std::string(zent_proof_get_name(p)) == "fp-conflict") {
                    ++conflicts;
                    zent_config eager_cfg = zent_create_config();
                    zent_set_option(eager_cfg, "theory.fp.mode", "1");
                    zent_env fresh = zent_create_shared_env(eager_cfg, env);
                    zent_destroy_config(eager_cfg);
                    for (size_t i = 0; i < k; ++i) {
                        zent_assert_formula(fresh, zent_proof_get_term(zent_proof_get_child(p, i)));
                    }
                    EXPECT_EQ(ZENT_UNSAT, zent_solve(fresh)) << "a satisfiable conflict\n"
                                                             << script.text("QF_FP");
                    zent_destroy_env(fresh);
                    continue;
                }
                for (size_t i = 0; i < k; ++i) {
                    stack.push_back(zent_proof_get_child(p, i));
                }
            }
            zent_destroy_proof_manager(pm);
        }
        zent_destroy_env(env);
    }
    EXPECT_GT(refutations, 3);
    EXPECT_GT(conflicts, 3);
}

// A bit-vector converted to a float inside a popped scope and again after
// it: the shared bits told again must be linked anew, or the eager solver's
// models and the lazy solver's verdicts go wrong. The last check is sat
// (c0 the bits of minus infinity).
TEST(FpBvDifferential, BitsSharedAgainAfterAPop) {
    Generator generator(217u, true, false);
    Script script;
    for (int n = 0; n <= 4; ++n) {
        const Format format = n % 3 == 2 ? Format{5, 10} : Format{3, 4};
        const Format other = n % 3 == 2 ? Format{3, 4} : Format{2, 3};
        script = generator.script(format, other, 14);
    }
    const std::vector<std::string> expected = {"sat", "unsat", "sat", "sat", "sat"};
    const std::vector<std::pair<int, int>> runs = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    for (const auto& r : runs) {
        FlatRun run(r.first, r.second);
        EXPECT_EQ(expected, run.run(script))
            << "mode " << r.first << ", bit-blast mode " << r.second << "\n"
            << script.text("ALL");
    }
}

} // namespace
