// The floating-point solvers by bit-vector encoding through the flat
// interface, on random scripts over small formats: modes 0 (lazy) and 1
// (eager) under every bit-blast mode give the same verdicts, those of z3 and
// cvc5 where they are installed, and every model satisfies the active
// assertions under the tests' own IEEEFloat evaluator.
#include "tests/support/test_scale.h"
#include "tests/zentrov/api/proof_records.h"
#include "tests/zentrov/differential/options.h"
#include "tests/zentrov/theory/fp/fp_flatrun.h"
#include "tests/zentrov/theory/fp/fp_scripts.h"
#include "tests/zentrov/theory/fp/fpbv_peers.h"
#include "zentrov/api/capi.h"
#include "zentrov/api/environment.h"
#include "zentrov/api/zentrov.h"
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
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

// ---- Conversions and rounding-mode variables in every mode ----------------

// The number of scripts of a family: ZENTROV_FP_SCRIPTS when set, else the
// sample; the first seed: ZENTROV_FP_SEED when set. ZENTROV_FP_SCRIPT runs
// only the script of that number, ZENTROV_FP_FROM those from that number on.
// The deep scripts take ZENTROV_DIFFERENTIAL_FORCE (name=value,...) over
// their drawn options.
int scripts_asked(int suite, int full) {
    const char* n = std::getenv("ZENTROV_FP_SCRIPTS");
    return n ? std::atoi(n) : test_support::sample_size(suite, full);
}
unsigned seed_asked(unsigned seed) {
    const char* s = std::getenv("ZENTROV_FP_SEED");
    return s ? static_cast<unsigned>(std::atoi(s)) : seed;
}

// The script with every rounding-mode variable made one of the four named
// modes.
Script over_named_modes(const Script& script) {
    Script named = script;
    std::vector<Command> commands;
    for (const Declaration& d : script.declarations) {
        if (d.kind != "rm") {
            continue;
        }
        auto r = std::make_shared<Expr>();
        r->op = Expr::VAR;
        r->name = d.name;
        r->value.kind = Value::RM;
        auto fifth = std::make_shared<Expr>();
        fifth->op = Expr::FIFTH_MODE;
        fifth->args = {r};
        auto named_mode = std::make_shared<Expr>();
        named_mode->op = Expr::NOT;
        named_mode->args = {fifth};
        commands.push_back({Command::ASSERT, named_mode});
    }
    commands.insert(commands.end(), script.commands.begin(), script.commands.end());
    named.commands = commands;
    return named;
}

struct ModeTally {
    int checks = 0;
    int sat = 0;
    int unsat = 0;
    int fifth = 0; // unknown: satisfiable only where a mode is the fifth
};

struct ConversionTally {
    int scripts = 0;
    int checks = 0;
    int agreements = 0;
    int peer_faults = 0;
    std::map<std::string, ModeTally> modes;

    std::string str(const std::string& name) const {
        std::string text = name + ": " + std::to_string(scripts) + " scripts, " +
                           std::to_string(checks) + " checks, " + std::to_string(agreements) +
                           " peer agreements, " + std::to_string(peer_faults) +
                           " peer answers refuted by the evaluator";
        for (const auto& m : modes) {
            text += "\n  " + m.first + ": " + std::to_string(m.second.checks) + " checks, " +
                    std::to_string(m.second.sat) + " sat, " + std::to_string(m.second.unsat) +
                    " unsat, " + std::to_string(m.second.fifth) + " unknown by the fifth mode";
        }
        return text;
    }
};

// Modes 0 and 1 under every bit-blast mode (one, rotating, in the sample),
// every other run assuming a third of the assertions: equal verdicts, each
// model checked by the run; an unknown only where the script has no model
// over the four named modes; the peers' verdicts agree unless the evaluator
// refutes them.
void run_conversions(const char* name, const Features& features, unsigned seed, int scripts) {
    const std::vector<Peer> peers = installed_peers();
    Generator generator(seed, features);
    ScriptFile file;
    ConversionTally tally;
    for (int n = 0; n < scripts; ++n) {
        const Format format = n % 3 == 2 ? Format{5, 10} : Format{3, 4};
        const Format other = n % 3 == 2 ? Format{3, 4} : Format{2, 3};
        const Script script = generator.script(format, other, 10);
        // Peers read the decimals' minus signs only with the reals.
        const std::string text = script.text("ALL");
        const char* only = std::getenv("ZENTROV_FP_SCRIPT");
        const char* from = std::getenv("ZENTROV_FP_FROM");
        if ((only && std::atoi(only) != n) || (from && n < std::atoi(from))) {
            continue;
        }
        const std::string what =
            std::string(name) + ", seed " + std::to_string(seed) + ", script " + std::to_string(n);
        ++tally.scripts;
        std::vector<std::string> agreed;
        std::vector<bool> settled;
        bool fifth_unknowns = false;
        for (int mode = 0; mode < 2; ++mode) {
            for (int bit_blast = 0; bit_blast < 3; ++bit_blast) {
                if (!test_support::full_tests() && !std::getenv("ZENTROV_FP_SCRIPTS") &&
                    bit_blast != (n + mode) % 3) {
                    continue;
                }
                const bool assumed = (n + bit_blast + mode) % 2 == 1;
                const std::string mode_name =
                    "mode " + std::to_string(mode) + ", bit-blast " + std::to_string(bit_blast);
                const std::string run_name = mode_name + (assumed ? ", assumed" : ", asserted");
                FlatRun run(mode, bit_blast);
                if (assumed) {
                    run.assume_some(3, seed + static_cast<unsigned>(n));
                }
                std::vector<bool> run_settled;
                const std::vector<std::string> verdicts = run.run(
                    script, [&](const std::string&) { run_settled.push_back(run.settled()); });
                if (::testing::Test::HasFailure()) {
                    ADD_FAILURE() << what << ", " << run_name << "\n" << text;
                    return;
                }
                ModeTally& m = tally.modes[mode_name];
                if (agreed.empty()) {
                    agreed.assign(verdicts.size(), "unknown");
                    settled.assign(verdicts.size(), false);
                }
                for (std::size_t k = 0; k < verdicts.size(); ++k) {
                    ++m.checks;
                    const std::string& v = verdicts[k];
                    m.sat += v == "sat" ? 1 : 0;
                    m.unsat += v == "unsat" ? 1 : 0;
                    if (!is_verdict(v)) {
                        ++m.fifth;
                        fifth_unknowns = true;
                        continue;
                    }
                    if (is_verdict(agreed[k])) {
                        EXPECT_EQ(agreed[k], v)
                            << what << ", " << run_name << ", check " << k << "\n"
                            << text;
                    }
                    agreed[k] = v;
                    settled[k] = settled[k] || run_settled[k];
                }
            }
        }
        if (fifth_unknowns) {
            // Over the four named modes the checks answered unknown are
            // unsat; the others keep their verdict.
            const std::vector<std::string> named = FlatRun(1, 2).run(over_named_modes(script));
            for (std::size_t k = 0; k < named.size() && k < agreed.size(); ++k) {
                EXPECT_EQ(is_verdict(agreed[k]) ? agreed[k] : "unsat", named[k])
                    << what << ", check " << k << " over the named modes\n"
                    << text;
            }
        }
        tally.checks += static_cast<int>(agreed.size());
        for (const Peer& peer : peers) {
            const std::vector<std::string> theirs = run_peer(peer, file, text);
            ASSERT_LE(theirs.size(), agreed.size()) << peer.name << ", " << what << "\n" << text;
            for (std::size_t k = 0; k < theirs.size(); ++k) {
                if (!is_verdict(theirs[k])) {
                    continue;
                }
                if (!is_verdict(agreed[k])) {
                    // Sat only through the fifth mode.
                    EXPECT_EQ("sat", theirs[k])
                        << peer.name << ", " << what << ", check " << k << "\n"
                        << text;
                    continue;
                }
                if (theirs[k] == agreed[k]) {
                    ++tally.agreements;
                    continue;
                }
                const bool refuted = agreed[k] == "sat"
                                         ? settled[k]
                                         : peer_model_refuted(peer, file, script, "ALL", k);
                if (refuted) {
                    ++tally.peer_faults;
                } else {
                    ADD_FAILURE() << peer.name << " answers " << theirs[k] << ", " << what
                                  << ", check " << k << "\n"
                                  << text;
                }
            }
        }
    }
    std::cout << tally.str(name) << "\n";
}

// ---- Deep scripts under random options -------------------------------------

// The options that concern floats and words; the FP mode and bit-blast mode
// among them go to the run itself.
struct DrawnSetting {
    int mode = 1;
    int bit_blast = 2;
    bool combination = true;
    std::vector<std::pair<std::string, std::string>> extra;
    std::string text;
};

// `forced` (name=value,...) takes over the drawn options.
DrawnSetting drawn_setting(unsigned seed, const std::string& forced = "") {
    std::mt19937 rng(seed);
    DrawnSetting d;
    for (const auto& o : differential::forced_over(
             differential::random_options(
                 rng, {"preprocessor.", "theory.eq_propagation", "theory.interface_eq_policy",
                       "theory.pairwise_interface_eq", "theory.pure_literal_filtering",
                       "theory.euf.", "theory.bv.", "theory.fp."}),
             forced)) {
        d.text += " " + o.first + "=" + o.second;
        if (o.first == "theory.fp.mode") {
            d.mode = std::stoi(o.second);
        } else if (o.first == "theory.fp.bit_blast_mode") {
            d.bit_blast = std::stoi(o.second);
        } else {
            d.combination = d.combination &&
                            (o.first != "theory.fp.bv_combination_enabled" || o.second == "true");
            d.extra.push_back(o);
        }
    }
    return d;
}

struct DeepTally {
    int scripts = 0;
    int checks = 0;
    int sat = 0;
    int unsat = 0;
    int unknown = 0;
    int timeouts = 0;
    int refereed = 0;
    int peer_faults = 0;
    int failing = 0;
    int disagreements = 0;
};

// The failures recorded so far by the running test.
int failures_so_far() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// Deep script n of a generator that has made scripts 0 to n - 1.
Script next_deep_script(Generator& generator, int n) {
    const Format format = n % 3 == 2 ? Format{5, 10} : Format{3, 4};
    const Format other = n % 3 == 2 ? Format{3, 4} : Format{2, 3};
    return generator.script(format, other, 0);
}

Features deep_float_features() {
    Features f;
    f.decimals = true;
    f.rm_vars = 2;
    f.deep = true;
    return f;
}

// Each script under a drawn setting, half the runs assuming a third of the
// assertions, against the default setting: decided verdicts agree, every
// model satisfies every active assertion under the evaluator, an unknown is
// either the setting's (interval mode over words, words without the
// combination) or one that has no model over the four named rounding modes,
// and the peers referee every decided check.
void run_deep(const char* name, const Features& features, unsigned seed, int scripts) {
    const std::vector<Peer> peers = installed_peers();
    Generator generator(seed, features);
    ScriptFile file;
    DeepTally tally;
    const char* limit = std::getenv("ZENTROV_FP_SECONDS");
    const double seconds = limit ? std::atof(limit) : 5;
    for (int n = 0; n < scripts; ++n) {
        const Script script = next_deep_script(generator, n);
        const char* only = std::getenv("ZENTROV_FP_SCRIPT");
        if (only && std::atoi(only) != n) {
            continue;
        }
        const std::string text = script.text("ALL");
        const DrawnSetting d =
            drawn_setting(seed + static_cast<unsigned>(n), differential::forced_options());
        const std::string what = std::string(name) + ", seed " + std::to_string(seed) +
                                 ", script " + std::to_string(n) + ", mode " +
                                 std::to_string(d.mode) + ", bit-blast " +
                                 std::to_string(d.bit_blast) + d.text;
        ++tally.scripts;
        const int failures_before = failures_so_far();
        // Errors are the setting's answer where it can't decide.
        const bool declines = d.mode == 2 || !d.combination;
        FlatRun drawn(d.mode, d.bit_blast, d.extra, declines);
        if (n % 2 == 1) {
            drawn.assume_some(3, seed + static_cast<unsigned>(n));
        }
        drawn.limit_checks(seconds);
        const std::vector<std::string> ours = drawn.run(script);
        FlatRun usual(1, 2);
        usual.limit_checks(seconds);
        const std::vector<std::string> reference = usual.run(script);
        if (failures_so_far() > failures_before) {
            // The runs' own failures name the check; the next script goes on.
            ADD_FAILURE() << what << "\n" << text;
            ++tally.failing;
            continue;
        }
        ASSERT_EQ(reference.size(), ours.size()) << what;
        std::vector<std::string> agreed = reference;
        bool fifth = false;
        for (std::size_t k = 0; k < ours.size(); ++k) {
            ++tally.checks;
            tally.sat += ours[k] == "sat" ? 1 : 0;
            tally.unsat += ours[k] == "unsat" ? 1 : 0;
            tally.unknown += is_verdict(ours[k]) || ours[k] == "timeout" ? 0 : 1;
            tally.timeouts += ours[k] == "timeout" ? 1 : 0;
            if (is_verdict(ours[k]) && is_verdict(reference[k])) {
                EXPECT_EQ(reference[k], ours[k]) << what << ", check " << k << "\n" << text;
            }
            if (!is_verdict(agreed[k])) {
                agreed[k] = ours[k];
            }
            fifth = fifth || reference[k] == "unknown";
        }
        if (fifth) {
            // Unknown by default only where no model names the rounding modes.
            FlatRun named_run(1, 2);
            named_run.limit_checks(seconds);
            const std::vector<std::string> named = named_run.run(over_named_modes(script));
            for (std::size_t k = 0; k < named.size() && k < reference.size(); ++k) {
                if (reference[k] == "timeout" || named[k] == "timeout") {
                    continue;
                }
                EXPECT_EQ(is_verdict(reference[k]) ? reference[k] : "unsat", named[k])
                    << what << ", check " << k << " over the named modes\n"
                    << text;
            }
        }
        for (const Peer& peer : peers) {
            const std::vector<std::string> theirs = run_peer(peer, file, text);
            ASSERT_LE(theirs.size(), agreed.size()) << peer.name << ", " << what << "\n" << text;
            for (std::size_t k = 0; k < theirs.size(); ++k) {
                if (!is_verdict(theirs[k]) || !is_verdict(agreed[k])) {
                    continue;
                }
                ++tally.refereed;
                if (theirs[k] == agreed[k]) {
                    continue;
                }
                // Our sat models are checked by the runs; an unsat is
                // wrong unless the peer's model falsifies an assertion.
                if (agreed[k] == "sat" || peer_model_refuted(peer, file, script, "ALL", k)) {
                    ++tally.peer_faults;
                } else {
                    ++tally.disagreements;
                    ADD_FAILURE() << peer.name << " answers " << theirs[k] << ", " << what
                                  << ", check " << k << "\n"
                                  << text;
                }
            }
        }
    }
    std::cout << name << " (deep, random options): " << tally.scripts << " scripts, "
              << tally.checks << " checks: " << tally.sat << " sat, " << tally.unsat << " unsat, "
              << tally.unknown << " unknown, " << tally.timeouts << " stopped, " << tally.refereed
              << " peer verdicts compared, " << tally.peer_faults
              << " peer answers refuted by the evaluator, " << tally.disagreements
              << " peer answers not refuted, " << tally.failing << " scripts whose runs failed\n";
}

// Deep script n of the seed's run.
Script deep_script_at(unsigned seed, int n, const Features& features) {
    Generator generator(seed, features);
    Script script;
    for (int k = 0; k <= n; ++k) {
        script = next_deep_script(generator, k);
    }
    return script;
}

TEST(FpBvDifferential, DeepScriptsOfFloatsUnderRandomOptions) {
    run_deep("QF_FP", deep_float_features(), seed_asked(63u), scripts_asked(2, 20));
}

Features deep_nan_word_features() {
    Features f;
    f.mixed = true;
    f.decimals = true;
    f.to_sbv = true;
    f.rm_vars = 2;
    f.nan_words = true;
    f.deep = true;
    return f;
}

TEST(FpBvDifferential, DeepScriptsWithNaNWordsUnderRandomOptions) {
    run_deep("QF_BVFP", deep_nan_word_features(), seed_asked(64u), scripts_asked(2, 20));
}

// Deep scripts with checks stopped under their drawn settings, each case
// with the stops that showed a fault; every model is checked.
// - An interval search that ran for hours past its checks' time limit: the
//   search asks the termination test, so the long check is stopped.
// - A fourth check stopped inside a backtrack point: the rebuilt solver
//   shares the floats of that point with the words, and after the pop their
//   words kept no shared bits, so later models gave conversions of floats
//   the values of other floats. Stopped by a budget of termination tests.
TEST(FpBvDifferential, DeepScriptsStoppedInTheirChecks) {
    struct Case {
        unsigned seed;
        int n;
        Features features;
        int mode;
        unsigned assumed;
        double seconds;
        unsigned long calls;
        std::size_t checks;
    };
    const Case cases[] = {
        {50511000, 14, deep_float_features(), 2, 0, 1, 0, 13},
        {54515000, 3, deep_nan_word_features(), 0, 3, 0, 100000, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", script " + std::to_string(c.n));
        const Script script = deep_script_at(c.seed, c.n, c.features);
        const DrawnSetting d = drawn_setting(c.seed + static_cast<unsigned>(c.n));
        ASSERT_EQ(c.mode, d.mode) << d.text;
        FlatRun run(d.mode, d.bit_blast, d.extra, d.mode == 2 || !d.combination);
        run.assume_some(c.assumed, c.seed + static_cast<unsigned>(c.n));
        run.limit_checks(c.seconds);
        run.limit_checks_by_calls(c.calls);
        EXPECT_EQ(c.checks, run.run(script).size());
        EXPECT_LE(1, run.timeouts()) << d.text << "\n" << script.text("ALL");
    }
}

TEST(FpBvDifferential, ConversionsAndRoundingModesOfFloats) {
    Features f;
    f.decimals = true;
    f.rm_vars = 2;
    f.fifth = true;
    run_conversions("QF_FP", f, seed_asked(61u), scripts_asked(6, 60));
}

TEST(FpBvDifferential, ConversionsAndRoundingModesWithBitVectors) {
    Features f;
    f.mixed = true;
    f.decimals = true;
    f.to_sbv = true;
    f.rm_vars = 2;
    f.fifth = true;
    run_conversions("QF_BVFP", f, seed_asked(62u), scripts_asked(6, 60));
}

} // namespace
