// Mode 2 (the interval solver) through the flat interface on random
// incremental scripts. Each script runs in a child process whose every check
// has a CPU limit: a check past it counts as unknown, as does an error. Every
// decided check agrees with mode 1; Float16 and Float32 checks agree with z3
// and cvc5 where they are installed, unless the disagreement is settled
// against the peer by the evaluator (its model falsifies an assertion, or our
// model satisfies every one). Scripts mixing bit-vectors end with the verdict
// of mode 1 or in an error, never with another verdict.
#include "tests/support/test_scale.h"
#include "tests/zentrov/theory/fp/fp_flatrun.h"
#include "tests/zentrov/theory/fp/fp_scripts.h"
#include "tests/zentrov/theory/fp/fpbv_peers.h"
#include "zentrov/theory/fp/fpacdclsolver.h"
#include "zentrov/utils/configuration.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace fpscripts;

using Options = std::vector<std::pair<std::string, std::string>>;

// CPU seconds for one check of mode 2 (sanitized builds are slow).
constexpr unsigned kSecondsPerCheck = 2;

// ---- Mode 2 in a child process ----------------------------------------------

struct BoundedOutcome {
    // Per check: "sat", "unsat" or "unknown" (an error or past the limit).
    std::vector<std::string> verdicts;
    // Per check: a sat whose model the evaluator found to satisfy every
    // active assertion.
    std::vector<bool> settled;
    int limited = 0; // checks not answered within the limit
    int errors = 0;  // checks answered unknown
};

double cpu_seconds_used() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The next check may use kSecondsPerCheck more seconds of CPU; past them
// the process ends by SIGXCPU (or SIGKILL at the hard limit).
void limit_next_check() {
    const rlim_t used = static_cast<rlim_t>(cpu_seconds_used()) + 1;
    rlimit cpu{used + kSecondsPerCheck, used + kSecondsPerCheck + 2};
    setrlimit(RLIMIT_CPU, &cpu);
}

int failed_parts() {
    const testing::TestResult* result =
        testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i) {
        failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    }
    return failed;
}

void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// Runs the script in mode 2 in a child process. A failed model check or an
// unexpected error in the child (printed by it) fails the test; a child
// ended by the CPU limit leaves its remaining checks unknown.
BoundedOutcome run_mode2(const Script& script, const Options& options, bool tolerate_errors,
                         const std::string& what) {
    int channel[2];
    EXPECT_EQ(0, pipe(channel));
    std::fflush(nullptr);
    std::cout.flush();
    const int failed_before = failed_parts();
    const pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        bool failed = false;
        {
            FlatRun run(2, 0, options, tolerate_errors);
            limit_next_check();
            run.run(script, [&](const std::string& verdict) {
                write_all(channel[1], verdict + (run.settled() ? " settled\n" : "\n"));
                limit_next_check();
            });
            failed = failed_parts() > failed_before;
        }
        write_all(channel[1], failed ? "failed\n" : "done\n");
        std::fflush(nullptr);
        std::cout.flush();
        _exit(0);
    }
    close(channel[1]);
    std::string text;
    char buffer[256];
    // A child that blocks without using CPU is ended after a generous wait.
    const int wall_ms = static_cast<int>(1000 * (4 * kSecondsPerCheck + 20));
    for (;;) {
        pollfd p{channel[0], POLLIN, 0};
        const int ready = poll(&p, 1, wall_ms);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            kill(child, SIGKILL);
            break;
        }
        const ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    BoundedOutcome outcome;
    bool ended = false;
    for (const std::string& line : lines_of(text)) {
        if (line == "done" || line == "failed") {
            ended = true;
            EXPECT_EQ("done", line) << what << ": the run failed (see above)";
            continue;
        }
        const std::size_t space = line.find(' ');
        outcome.verdicts.push_back(line.substr(0, space));
        outcome.settled.push_back(space != std::string::npos);
        outcome.errors += outcome.verdicts.back() == "unknown" ? 1 : 0;
    }
    const bool by_limit =
        WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(ended || by_limit) << what << ": the child ended with status " << status;
    std::size_t checks = 0;
    for (const Command& c : script.commands) {
        checks += c.kind == Command::CHECK ? 1 : 0;
    }
    while (outcome.verdicts.size() < checks) {
        outcome.verdicts.push_back("unknown");
        outcome.settled.push_back(false);
        ++outcome.limited;
    }
    return outcome;
}

// ---- The comparisons ----------------------------------------------------------

struct Tally {
    int scripts = 0;
    int checks = 0;
    int decided = 0;    // sat or unsat in mode 2, equal to mode 1
    int agreements = 0; // peer verdicts equal to ours
    int unknowns = 0;   // past the CPU limit
    int errors = 0;     // unknown by an error
    int peer_faults = 0;

    std::string str(const std::string& name) const {
        return name + ": " + std::to_string(scripts) + " scripts, " + std::to_string(checks) +
               " checks, " + std::to_string(decided) + " decided as mode 1, " +
               std::to_string(agreements) + " peer agreements, " + std::to_string(unknowns) +
               " past the limit, " + std::to_string(errors) + " errors, " +
               std::to_string(peer_faults) + " peer answers refuted";
    }
};

// Mode 2 under conflict generalisation n % 4, fairness alternating.
Options mode2_options(int n) {
    return {{"theory.fp.acdcl_conflict_generalization", std::to_string(n % 4)},
            {"theory.fp.acdcl_generalization_fair", (n / 4) % 2 ? "false" : "true"}};
}

void compare_with_peers(const std::string& name, unsigned seed, const Format& format,
                        const Format& other, int scripts, int steps) {
    const std::vector<Peer> peers = installed_peers();
    Generator generator(seed, false, false);
    ScriptFile file;
    Tally tally;
    int answers[2] = {0, 0};
    for (int n = 0; n < scripts; ++n) {
        const Script script = generator.script(format, other, steps);
        const std::string text = script.text("QF_FP");
        const std::string what = name + ", script " + std::to_string(n);
        SCOPED_TRACE(what);
        const BoundedOutcome ours = run_mode2(script, mode2_options(n), false, what);
        const std::vector<std::string> eager = FlatRun(1, 0).run(script);
        ASSERT_EQ(eager.size(), ours.verdicts.size()) << what;
        ++tally.scripts;
        tally.checks += static_cast<int>(eager.size());
        tally.unknowns += ours.limited;
        tally.errors += ours.errors;
        std::vector<std::vector<std::string>> theirs;
        for (const Peer& peer : peers) {
            theirs.push_back(run_peer(peer, file, text));
            ASSERT_LE(theirs.back().size(), eager.size()) << peer.name << ", " << what << "\n"
                                                          << text;
        }
        for (std::size_t k = 0; k < eager.size(); ++k) {
            const std::string& v = ours.verdicts[k];
            if (!is_verdict(v)) {
                continue;
            }
            EXPECT_EQ(eager[k], v) << what << ", check " << k << ", mode 1 against mode 2\n"
                                   << text;
            ++tally.decided;
            answers[v == "sat" ? 1 : 0] += 1;
            for (std::size_t p = 0; p < peers.size(); ++p) {
                if (k >= theirs[p].size() || !is_verdict(theirs[p][k])) {
                    continue;
                }
                if (theirs[p][k] == v) {
                    ++tally.agreements;
                    continue;
                }
                const bool refuted = v == "sat"
                                         ? ours.settled[k]
                                         : peer_model_refuted(peers[p], file, script, "QF_FP", k);
                if (refuted) {
                    ++tally.peer_faults;
                    std::cout << what << ", check " << k << ": " << peers[p].name << " answers "
                              << theirs[p][k] << ", refuted by the evaluator\n";
                } else {
                    ADD_FAILURE() << peers[p].name << " answers " << theirs[p][k] << ", " << what
                                  << ", check " << k << "\n"
                                  << text;
                }
            }
        }
    }
    EXPECT_GT(answers[0], 0) << name << ": no unsat answer";
    EXPECT_GT(answers[1], 0) << name << ": no sat answer";
    std::cout << tally.str(name) << "\n";
    if (peers.empty()) {
        std::cout << "neither z3 nor cvc5 is installed: verdicts checked against mode 1\n";
    }
}

TEST(AcdclDifferential, Float16Scripts) {
    compare_with_peers("Float16", 16u, Format{5, 10}, Format{3, 4}, 12, 10);
}

TEST(AcdclDifferential, Float32Scripts) {
    compare_with_peers("Float32", 32u, Format{8, 23}, Format{5, 10}, 8, 6);
}

// The search drops a lemma given out under a backtrack point at its pop: the
// rounding's lemma is queued again, else the interval search would take any
// mode for the rounding while the model names another.
TEST(AcdclDifferential, RoundingLemmaGivenUnderAPopIsGivenAgain) {
    zent::Configuration config;
    zent::TermManager tm;
    zent::fp::FpAcdclSolver solver(&config.theory.fp, &tm);
    const zent::Term* r = tm.make_constant(tm.make_symbol("r", tm.get_fprounding_type()));
    const zent::Term* x = tm.make_constant(tm.make_symbol("x", tm.get_fp_type(3, 4)));
    const zent::Term* atom = tm.make_term(tm.make_fp_iszero_symbol(3, 4),
                                          {tm.make_term(tm.make_fp_mul_symbol(3, 4), {r, x, x})});
    solver.push_backtrack_point();
    solver.tell_atom(atom);
    std::vector<zent::TheoryLit> lemma;
    ASSERT_TRUE(solver.has_lemmas());
    solver.get_lemma(lemma);
    EXPECT_FALSE(solver.has_lemmas());
    solver.pop_backtrack_point();
    ASSERT_TRUE(solver.has_lemmas());
    std::vector<zent::TheoryLit> again;
    solver.get_lemma(again);
    EXPECT_EQ(lemma, again);

    // x * x is a zero only when rounded down, to zero or to nearest, or x
    // is a zero: with RTP left it is unsat, and only the fifth rounding mode
    // (ties away) satisfies it, which no check decides: unknown, before the
    // pop and after.
    zent_config cfg = zent_create_config();
    ASSERT_EQ(0, zent_set_option(cfg, "theory.fp.mode", "2"));
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    zent_declare_function(env, "x", zent_get_fp_type(env, 3, 4));
    zent_declare_function(env, "r", zent_get_fp_roundingmode_type(env));
    for (const char* text : {"(fp.isZero (fp.mul r x x))", "(not (fp.isZero x))", "(not (= r RTN))",
                             "(not (= r RTZ))", "(not (= r RNE))"}) {
        ASSERT_EQ(0, zent_assert_formula(env, zent_from_string(env, text))) << text;
    }
    ASSERT_EQ(0, zent_push_backtrack_point(env));
    EXPECT_EQ(ZENT_UNKNOWN, zent_solve(env)) << zent_last_error_message(env);
    ASSERT_EQ(0, zent_pop_backtrack_point(env));
    EXPECT_EQ(ZENT_UNKNOWN, zent_solve(env)) << zent_last_error_message(env);
    zent_destroy_env(env);
}

// x = NaN where x excludes NaN is a conflict of that literal: the
// propagation once made x a NaN instead, the trail's interval of x went
// empty unnoticed, and the next literal examined took the blame, giving a
// conflict without the literal that excluded NaN (a wrong unsat).
TEST(AcdclDifferential, EqualityToNaNOfATermWithoutNaN) {
    for (int g = 0; g < 4; ++g) {
        zent::Configuration config;
        config.theory.fp.acdcl_conflict_generalization = g;
        zent::TermManager tm;
        tm.enable_simplifications(false);
        zent::fp::FpAcdclSolver solver(&config.theory.fp, &tm);
        const zent::DataType* f = tm.get_fp_type(5, 10);
        const zent::Term* x = tm.make_constant(tm.make_symbol("x", f));
        const zent::Term* nan = tm.make_fp_bits_number(QNumber(64513), 5, 10);
        const zent::Term* is_nan = tm.make_term(tm.make_fp_isnan_symbol(5, 10), {x});
        // t = ite(isNaN x, NaN, x), a leaf of the interval search.
        const zent::Term* t = tm.make_term_ite(is_nan, nan, x);
        const zent::TheoryLit x_is_t(tm.make_equal(x, t));
        const zent::TheoryLit t_is_nan(tm.make_equal(t, nan));
        const zent::TheoryLit not_nan(is_nan, true);
        const zent::TheoryLit u_is_nan(tm.make_equal(tm.make_term_ite(is_nan, x, t), nan));
        for (zent::TheoryLit l : {u_is_nan, t_is_nan, not_nan, x_is_t}) {
            solver.tell_atom(l.get_term());
            solver.assume(l);
        }
        ASSERT_FALSE(solver.check(false)) << "generalisation " << g;
        std::vector<zent::TheoryLit> conflict;
        solver.get_conflict(conflict);
        for (zent::TheoryLit l : {t_is_nan, not_nan, x_is_t}) {
            EXPECT_NE(conflict.end(), std::find(conflict.begin(), conflict.end(), l))
                << "generalisation " << g << ": " << l.get_term()->to_str();
        }
    }
    // Through the interface: fp.max ignores a NaN argument.
    zent_config cfg = zent_create_config();
    ASSERT_EQ(0, zent_set_option(cfg, "theory.fp.mode", "2"));
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    zent_declare_function(env, "x", zent_get_fp_type(env, 5, 10));
    zent_assert_formula(env, zent_from_string(env, "(fp.isNaN (fp.max x (_ NaN 5 11)))"));
    EXPECT_EQ(ZENT_SAT, zent_solve(env)) << zent_last_error_message(env);
    zent_destroy_env(env);
}

// Mode 2 refuses atoms over floats and bit-vectors together: such checks end
// in an error; the others agree with mode 1, also after an error.
void mixed_scripts(unsigned seed, int scripts) {
    Generator generator(seed, true, false);
    Tally tally;
    for (int n = 0; n < scripts; ++n) {
        const Script script = generator.script(Format{3, 4}, Format{2, 3}, 8);
        const std::string what = "mixed, script " + std::to_string(n);
        SCOPED_TRACE(what);
        const BoundedOutcome ours = run_mode2(script, mode2_options(n), true, what);
        const std::vector<std::string> eager = FlatRun(1, 0).run(script);
        ASSERT_EQ(eager.size(), ours.verdicts.size()) << what;
        ++tally.scripts;
        tally.checks += static_cast<int>(eager.size());
        tally.unknowns += ours.limited;
        tally.errors += ours.errors;
        for (std::size_t k = 0; k < ours.verdicts.size(); ++k) {
            if (!is_verdict(ours.verdicts[k])) {
                continue;
            }
            EXPECT_EQ(eager[k], ours.verdicts[k]) << what << ", check " << k << "\n"
                                                  << script.text("QF_BVFP");
            ++tally.decided;
        }
    }
    std::cout << tally.str("mixed") << "\n";
    EXPECT_GT(tally.decided, 0);
    EXPECT_GT(tally.errors, 0);
}

TEST(AcdclDifferential, MixedBitVectorScriptsAreNeverWrong) {
    mixed_scripts(77u, 12);
}

// Decimals, rounding-mode variables and modes that are none of the four
// named ones, and with bit-vectors conversions to an integer of any
// argument: every check that mode 2 decides within its limit agrees with
// mode 1 (an unknown of mode 1 only where no model names the modes), and
// every model of mode 2 is checked in the child. ZENTROV_FP_SCRIPTS and
// ZENTROV_FP_SEED set the number of scripts and the seed.
void conversion_scripts(const std::string& name, const Features& features, unsigned seed,
                        int scripts) {
    if (const char* n = std::getenv("ZENTROV_FP_SCRIPTS")) {
        scripts = std::atoi(n);
    }
    if (const char* s = std::getenv("ZENTROV_FP_SEED")) {
        seed = static_cast<unsigned>(std::atoi(s));
    }
    Generator generator(seed, features);
    Tally tally;
    int fifth = 0;
    for (int n = 0; n < scripts; ++n) {
        const Format format = n % 2 ? Format{5, 10} : Format{3, 4};
        const Format other = n % 2 ? Format{3, 4} : Format{2, 3};
        const Script script = generator.script(format, other, 8);
        const std::string what =
            name + ", seed " + std::to_string(seed) + ", script " + std::to_string(n);
        SCOPED_TRACE(what);
        const BoundedOutcome ours = run_mode2(script, mode2_options(n), features.mixed, what);
        FlatRun eager(1, n % 3);
        const std::vector<std::string> verdicts = eager.run(script);
        ASSERT_EQ(verdicts.size(), ours.verdicts.size()) << what;
        fifth += eager.unknowns();
        ++tally.scripts;
        tally.checks += static_cast<int>(verdicts.size());
        tally.unknowns += ours.limited;
        tally.errors += ours.errors;
        for (std::size_t k = 0; k < verdicts.size(); ++k) {
            if (!is_verdict(ours.verdicts[k])) {
                continue;
            }
            EXPECT_EQ(verdicts[k], ours.verdicts[k]) << what << ", check " << k << "\n"
                                                     << script.text("ALL");
            ++tally.decided;
        }
    }
    std::cout << tally.str(name) << ", " << fifth << " unknown in mode 1 by the fifth mode\n";
    EXPECT_GT(tally.decided, 0);
}

TEST(AcdclDifferential, ConversionsAndRoundingModesOfFloats) {
    Features f;
    f.decimals = true;
    f.rm_vars = 2;
    f.fifth = true;
    conversion_scripts("QF_FP conversions", f, 63u, test_support::sample_size(6, 40));
}

TEST(AcdclDifferential, ConversionsAndRoundingModesWithBitVectors) {
    Features f;
    f.mixed = true;
    f.decimals = true;
    f.to_sbv = true;
    f.rm_vars = 2;
    f.fifth = true;
    conversion_scripts("QF_BVFP conversions", f, 64u, test_support::sample_size(4, 30));
}

} // namespace
