// Mode 2 (the interval solver) through the flat interface on random
// incremental scripts. Each script runs in a child process whose every check
// has a CPU limit: a check past it counts as unknown, as does an error. Every
// decided check agrees with mode 1; Float16 and Float32 checks agree with z3
// and cvc5 where they are installed, unless the disagreement is settled
// against the peer by the evaluator (its model falsifies an assertion, or our
// model satisfies every one). Scripts mixing bit-vectors end with the verdict
// of mode 1 or in an error, never with another verdict.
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

// ---- Peer models ------------------------------------------------------------

// An s-expression: an atom or a list.
struct Sexp {
    std::string atom;
    std::vector<Sexp> list;
    bool is_list = false;
};

bool parse_sexp(const std::string& text, std::size_t& at, Sexp& out) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    if (at >= text.size() || text[at] == ')') {
        return false;
    }
    if (text[at] == '(') {
        ++at;
        out.is_list = true;
        for (;;) {
            Sexp item;
            if (!parse_sexp(text, at, item)) {
                break;
            }
            out.list.push_back(item);
        }
        if (at >= text.size()) {
            return false;
        }
        ++at;
        return true;
    }
    const std::size_t start = at;
    if (text[at] == '"') {
        at = text.find('"', at + 1);
        at = at == std::string::npos ? text.size() : at + 1;
    } else {
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])) &&
               text[at] != '(' && text[at] != ')') {
            ++at;
        }
    }
    out.atom = text.substr(start, at - start);
    return true;
}

// The value of a #b or #x literal and its width; false for anything else.
bool bits_literal(const Sexp& s, std::uint64_t& value, unsigned& width) {
    if (s.is_list || s.atom.size() < 3 || s.atom[0] != '#') {
        return false;
    }
    const unsigned base = s.atom[1] == 'b' ? 2 : s.atom[1] == 'x' ? 16 : 0;
    if (base == 0) {
        return false;
    }
    value = std::stoull(s.atom.substr(2), nullptr, static_cast<int>(base));
    width = static_cast<unsigned>(s.atom.size() - 2) * (base == 2 ? 1 : 4);
    return true;
}

// A model value printed by a peer, for a declaration; false when it can't
// be read.
bool peer_value(const Sexp& s, const Declaration& d, Value& out) {
    std::uint64_t v = 0;
    unsigned w = 0;
    if (d.kind == "bool") {
        out.b = s.atom == "true";
        return s.atom == "true" || s.atom == "false";
    }
    if (d.kind == "rm") {
        static const char* const names[4][2] = {{"roundNearestTiesToEven", "RNE"},
                                                {"roundTowardZero", "RTZ"},
                                                {"roundTowardPositive", "RTP"},
                                                {"roundTowardNegative", "RTN"}};
        out.kind = Value::RM;
        for (unsigned m = 0; m < 4; ++m) {
            if (s.atom == names[m][0] || s.atom == names[m][1]) {
                out.bits = m;
                return true;
            }
        }
        return false;
    }
    if (d.kind == "bv") {
        out.kind = Value::BV;
        out.width = d.width;
        if (bits_literal(s, v, w)) {
            out.bits = v;
            return true;
        }
        if (s.is_list && s.list.size() == 3 && s.list[1].atom.rfind("bv", 0) == 0) {
            out.bits = std::stoull(s.list[1].atom.substr(2));
            return true;
        }
        return false;
    }
    if (d.kind != "fp" || !s.is_list) {
        return false;
    }
    const Format& f = d.format;
    out.kind = Value::FLOAT;
    out.format = f;
    IEEEFloat x(f.f(), IEEEFloat::RNE);
    if (s.list.size() == 4 && s.list[0].atom == "fp") {
        std::uint64_t parts[3];
        for (int i = 0; i < 3; ++i) {
            if (!bits_literal(s.list[static_cast<std::size_t>(i) + 1], parts[i], w)) {
                return false;
            }
        }
        out.bits = (parts[0] << (f.e + f.s)) | (parts[1] << f.s) | parts[2];
        return true;
    }
    if (s.list.size() == 4 && s.list[0].atom == "_") {
        const std::string& name = s.list[1].atom;
        if (name == "+zero" || name == "-zero") {
            x.self_zero(name[0] == '-');
        } else if (name == "+oo" || name == "-oo") {
            x.self_inf(name[0] == '-');
        } else if (name == "NaN") {
            x.self_nan();
        } else {
            return false;
        }
        out.bits = bits_of(x);
        return true;
    }
    return false;
}

// The assertions active at the k-th check.
std::vector<ExprP> active_at(const Script& script, std::size_t k) {
    std::vector<std::vector<ExprP>> frames(1);
    std::size_t check = 0;
    for (const Command& c : script.commands) {
        if (c.kind == Command::ASSERT) {
            frames.back().push_back(c.formula);
        } else if (c.kind == Command::PUSH) {
            frames.emplace_back();
        } else if (c.kind == Command::POP) {
            frames.pop_back();
        } else if (check++ == k) {
            break;
        }
    }
    std::vector<ExprP> active;
    for (const auto& frame : frames) {
        active.insert(active.end(), frame.begin(), frame.end());
    }
    return active;
}

// Whether the peer's model for its sat at the k-th check falsifies an
// active assertion under the evaluator.
bool peer_model_refuted(const Peer& peer, ScriptFile& file, const Script& script,
                        const std::string& logic, std::size_t k) {
    Script prefix = script;
    prefix.commands.clear();
    std::size_t check = 0;
    for (const Command& c : script.commands) {
        prefix.commands.push_back(c);
        if (c.kind == Command::CHECK && check++ == k) {
            break;
        }
    }
    const std::string text =
        "(set-option :produce-models true)\n" + prefix.text(logic) + "(get-model)\n";
    const std::vector<std::string> lines = run_peer(peer, file, text);
    if (lines.size() < k + 2 || lines[k] != "sat") {
        return false;
    }
    std::string model_text;
    for (std::size_t i = k + 1; i < lines.size(); ++i) {
        model_text += lines[i] + "\n";
    }
    std::size_t at = 0;
    Sexp model;
    if (!parse_sexp(model_text, at, model) || !model.is_list) {
        return false;
    }
    Model values;
    for (const Sexp& def : model.list) {
        if (!def.is_list || def.list.size() != 5 || def.list[0].atom != "define-fun") {
            continue;
        }
        for (const Declaration& d : script.declarations) {
            Value v;
            if (d.name == def.list[1].atom && peer_value(def.list[4], d, v)) {
                values[d.name] = v;
            }
        }
    }
    for (const ExprP& f : active_at(script, k)) {
        bool ok = true;
        const Value v = eval(f, values, ok);
        if (ok && !v.b) {
            return true;
        }
    }
    return false;
}

// ---- The comparisons ----------------------------------------------------------

struct Tally {
    int scripts = 0;
    int checks = 0;
    int decided = 0;   // sat or unsat in mode 2, equal to mode 1
    int agreements = 0; // peer verdicts equal to ours
    int unknowns = 0;  // past the CPU limit
    int errors = 0;    // unknown by an error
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
    const zent::Term* atom =
        tm.make_term(tm.make_fp_iszero_symbol(3, 4), {tm.make_term(tm.make_fp_mul_symbol(3, 4), {r, x, x})});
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
    for (const char* text : {"(fp.isZero (fp.mul r x x))", "(not (fp.isZero x))",
                             "(not (= r RTN))", "(not (= r RTZ))", "(not (= r RNE))"}) {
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

} // namespace

