// Runs a script through the flat interface of the solver under one mode of
// its theory solvers, with model generation on: every sat answer's model
// must make every active assertion and assumption true under the tests' own
// evaluator; every answer is kept for the peers' comparison.
#ifndef TESTS_ZENTROV_DIFFERENTIAL_RUNNER_H
#define TESTS_ZENTROV_DIFFERENTIAL_RUNNER_H

#include "zentrov/api/zentrov.h"

#include "tests/support/run_program.h"
#include "tests/zentrov/differential/evaluator.h"
#include "tests/zentrov/differential/generator.h"

#include <gmp.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace differential {

using Options = std::vector<std::pair<std::string, std::string>>;

// One solver configuration to run a script under. FlatRun passes the options on to the solver, and
// judge puts the name in front of that mode's faults. The defaults below suit the modes built by
// modes_of, which give a name and options alone.
struct Mode {
    std::string name;
    Options options;
    // The options may leave a check undecided: unknown is no fault then.
    bool may_decline = false;
    // Above 0: the termination tests a check may ask before it is stopped,
    // and a check so stopped is a fault.
    std::uint64_t budget = 0;
};

// The modes of the theory solvers that apply to a logic: every bit-blast
// mode with eager and lazy bit-vectors, the LA options that change the
// search, the EUF and combination options.
inline std::vector<Mode> modes_of(const Logic& logic) {
    std::vector<Mode> modes;
    // Bit-vector logics leave through the return in this block, so they get neither the "default"
    // mode nor the array and arithmetic modes below. Two values of eager times three of blast give
    // 6 modes, and uninterpreted functions raise that to 9.
    if (logic.bit_vectors) {
        for (const char* eager : {"false", "true"}) {
            for (const char* blast : {"0", "1", "2"}) {
                modes.push_back(
                    {std::string("bv.eager=") + eager + ",bit_blast_mode=" + blast,
                     {{"theory.bv.eager", eager}, {"theory.bv.bit_blast_mode", blast}}});
            }
        }
        if (logic.uninterpreted_functions) {
            modes.push_back({"no_eq_propagation", {{"theory.eq_propagation", "false"}}});
            modes.push_back({"euf.dyn_ack=2", {{"theory.euf.dyn_ack", "2"}}});
            modes.push_back({"interface_eq_policy=1", {{"theory.interface_eq_policy", "1"}}});
        }
        return modes;
    }
    // No options beyond those FlatRun sets itself. An integer logic with uninterpreted functions
    // and no arrays ends up with 13 modes: this one, 4 for arithmetic, 3 for integers, 3 for
    // functions and 2 for the combination.
    modes.push_back({"default", {}});
    if (logic.arrays) {
        modes.push_back({"arr.mode=1", {{"theory.arr.mode", "1"}}});
        modes.push_back({"arr.eager", {{"theory.arr.lazy_lemmas", "false"}}});
        modes.push_back(
            {"arr.saved_polarity", {{"dpll.branching_random_ignore_polarity", "false"}}});
    }
    if (logic.arithmetic != Logic::NO_ARITHMETIC) {
        modes.push_back({"la.split_rat_eq", {{"theory.la.split_rat_eq", "true"}}});
        modes.push_back({"la.no_deduction", {{"theory.la.deduction_enabled", "false"}}});
        modes.push_back({"la.bland_pivoting", {{"theory.la.pivoting_greedy_threshold", "1"}}});
        modes.push_back(
            {"no_toplevel_propagation", {{"preprocessor.toplevel_propagation", "false"}}});
        if (logic.arithmetic == Logic::INTEGERS) {
            modes.push_back(
                {"laz.no_equality_elimination", {{"theory.la.laz_equality_elimination", "false"}}});
            modes.push_back({"laz.external_branch_and_bound_cuts",
                             {{"theory.la.laz_internal_branch_and_bound", "false"},
                              {"theory.la.laz_cuts_from_proofs_mode", "2"}}});
            modes.push_back({"laz.cuts_always", {{"theory.la.laz_cuts_from_proofs_mode", "1"}}});
        }
    }
    if (logic.uninterpreted_functions) {
        modes.push_back({"no_eq_propagation", {{"theory.eq_propagation", "false"}}});
        modes.push_back({"euf.dyn_ack=1", {{"theory.euf.dyn_ack", "1"}}});
        modes.push_back({"euf.dyn_ack=2", {{"theory.euf.dyn_ack", "2"}}});
        // The interface equality policy is varied only where functions and arithmetic meet in one
        // logic.
        if (logic.arithmetic != Logic::NO_ARITHMETIC) {
            modes.push_back({"interface_eq_policy=0", {{"theory.interface_eq_policy", "0"}}});
            modes.push_back({"interface_eq_policy=1", {{"theory.interface_eq_policy", "1"}}});
        }
    }
    return modes;
}

// Returns a pointer into the shared list of logics, which the caller does not own, or null when no
// entry has that name.
inline const Logic* logic_named(const std::string& name) {
    for (const Logic& l : logics) {
        if (name == l.name) {
            return &l;
        }
    }
    return nullptr;
}

// The search starts at index 1 to step over the opening parenthesis. For "(assert (f x))" begin is
// 1 and end is 7, which gives "assert"; "(check-sat)" ends at its closing parenthesis. Text with
// nothing but blanks after the first character gives an empty name.
inline std::string command_name(const std::string& command) {
    const std::size_t begin = command.find_first_not_of(" \t\r\n", 1);
    const std::size_t end = command.find_first_of(" \t\r\n()", begin);
    return begin == std::string::npos ? "" : command.substr(begin, end - begin);
}

// The top-level commands of a script text.
inline std::vector<std::string> commands_of(const std::string& text) {
    std::vector<std::string> commands;
    for (const Sexp& s : read_all(text)) {
        // The command is printed again from its parsed form, so later steps work on the printer's
        // layout and not on that of the source text.
        commands.push_back(s.text());
    }
    return commands;
}

inline std::string script_text(const std::vector<std::string>& commands) {
    std::string text;
    for (const std::string& c : commands) {
        text += c + "\n";
    }
    return text;
}

// The solver leaves a check open by design where two arrays over constant
// arrays of different values are equal only if writes cover every index:
// over a declared index sort that is a question of its cardinality.
inline bool declined_by_design(const std::string& message) {
    // rfind with position 0 can match only at the start, so this is a prefix test and whatever
    // follows the prefix in the message is ignored.
    return message.rfind("arrays over different constant bases with a small index sort", 0) == 0;
}

// Answers: 1 sat, 0 unsat, -1 unknown, -2 not answered (an error before).
struct Run {
    // Holds the solver's result codes as returned, in script order. A check with a refused
    // assumption adds no entry, so the list can be shorter than the number of checks in the
    // script.
    std::vector<int> answers;
    std::vector<std::string> faults;
    // Set together with a fault, so that a caller can tell a script the solver would not take from
    // one it answered wrongly.
    bool refused = false; // a command of the script was refused
    int checks = 0;
    int stopped = 0; // checks stopped at their time limit
};

// The time of a check, and the termination tests it may ask (0: any).
class Deadline {
public:
    // The cast is needed because a duration counted in double does not convert implicitly to the
    // clock's own integral duration.
    explicit Deadline(double seconds, std::uint64_t budget = 0)
        : end_(std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(seconds))),
          budget_(budget) {}
    // The callback handed to the solver, with the Deadline as its untyped argument; 1 asks the
    // solver to stop. The call is counted before the test, so with a budget of 3 the fourth call
    // is the first to return 1.
    static int expired(void* self) {
        Deadline* d = static_cast<Deadline*>(self);
        ++d->calls_;
        return d->spent() || d->late() ? 1 : 0;
    }
    bool late() const { return std::chrono::steady_clock::now() > end_; }
    // Stays true once reached, which lets FlatRun::check ask after the solve whether the budget
    // was what ran out.
    bool spent() const { return budget_ != 0 && calls_ > budget_; }

private:
    std::chrono::steady_clock::time_point end_;
    std::uint64_t budget_;
    std::uint64_t calls_ = 0;
};

// Replays one script in one solver environment. Beside the solver's own state it keeps the active
// assertions in parsed form, so that check_model can judge a model against what the script says.
// The object owns the environment, hence no copies.
class FlatRun {
public:
    // Nothing is thrown when setup fails: a refused option is remembered in setup_fault_, a failed
    // environment stays in env_, and step reports either as a fault at the first command.
    FlatRun(const Mode& mode, double seconds_per_check)
        : seconds_(seconds_per_check), budget_(mode.budget), may_decline_(mode.may_decline) {
        zent_config cfg = zent_create_config();
        set(cfg, "model_generation", "true");
        for (const auto& o : mode.options) {
            set(cfg, o.first.c_str(), o.second.c_str());
        }
        env_ = zent_create_env(cfg);
        zent_destroy_config(cfg);
    }
    ~FlatRun() { zent_destroy_env(env_); }
    FlatRun(const FlatRun&) = delete;
    FlatRun& operator=(const FlatRun&) = delete;

    Run run(const std::vector<std::string>& commands) {
        Run r;
        // The run ends at the first fault, because after a refused command the solver and the
        // script would no longer be in the same state.
        for (std::size_t i = 0; i < commands.size() && r.faults.empty(); ++i) {
            step(commands[i], r);
        }
        return r;
    }

private:
    void set(zent_config cfg, const char* name, const char* value) {
        if (zent_set_option(cfg, name, value) != 0) {
            setup_fault_ = std::string("option refused: ") + name;
        }
    }

    std::string error() const { return zent_last_error_message(env_); }

    // Takes the solver's last error message, so call it right after the call that failed.
    void refuse(Run& r, const std::string& what) {
        r.refused = true;
        r.faults.push_back("refused " + what + ": " + error());
    }

    zent_term read_term(const std::string& text) { return zent_from_string(env_, text.c_str()); }

    void step(const std::string& command, Run& r) {
        if (!setup_fault_.empty() || ZENT_ERROR_ENV(env_)) {
            r.faults.push_back("no environment: " + setup_fault_);
            return;
        }
        const std::string name = command_name(command);
        // Accepted without telling the solver, whose configuration comes from the mode's options
        // alone.
        if (name == "set-logic") {
            return;
        }
        if (name == "declare-fun" || name == "declare-sort") {
            // The whole command goes to the solver's reader, which declares the symbol in the
            // environment; the returned term serves only as an error flag.
            if (ZENT_ERROR_TERM(zent_from_smtlib2(env_, command.c_str()))) {
                refuse(r, command);
            }
            if (name == "declare-fun") {
                const Sexp d = read_all(command).at(0);
                // Element 2 is the list of argument sorts. "(declare-fun f (Int) Int)" records f
                // for the evaluator, while "(declare-fun x () Int)" is a constant and is not
                // recorded.
                if (!d.list.at(2).list.empty()) {
                    functions_.push_back(symbol_name(d.list.at(1).atom));
                }
            }
            return;
        }
        // The base level can't be popped: levels_ starts with one entry and a pop needs two. This
        // keeps levels_.back() valid for the assertions below. Commands outside the listed ones
        // are refused too.
        if ((name == "pop" && levels_.size() < 2) ||
            (name != "push" && name != "pop" && name != "assert" && name != "check-sat" &&
             name != "check-sat-assuming")) {
            refuse(r, command);
            return;
        }
        if (name == "push") {
            // levels_ and the solver's backtrack points move together here and in pop. If they
            // drifted apart, check_model would test assertions that are no longer active or miss
            // some that are.
            levels_.emplace_back();
            zent_push_backtrack_point(env_);
            return;
        }
        if (name == "pop") {
            levels_.pop_back();
            zent_pop_backtrack_point(env_);
            return;
        }
        if (name == "assert") {
            const zent_term t = zent_from_smtlib2(env_, command.c_str());
            if (ZENT_ERROR_TERM(t) || zent_assert_formula(env_, t) != 0) {
                refuse(r, command);
                return;
            }
            // Recorded only after the solver has accepted the formula. The expression is read from
            // the script's text and not from the solver's term, so the evaluator doesn't depend on
            // how the solver rewrote it.
            levels_.back().push_back(read_all(command).at(0).list.at(1));
            return;
        }
        if (name == "check-sat" || name == "check-sat-assuming") {
            check(command, name != "check-sat", r);
            return;
        }
    }

    // Solves under a fresh Deadline, records the answer and then sorts it: an unknown past the
    // budget is a fault, an unknown past the time counts as stopped, an earlier unknown is a fault
    // unless the mode or the solver's design allows it, and a sat answer goes on to check_model.
    void check(const std::string& command, bool assuming, Run& r) {
        std::vector<zent_term> assumptions;
        std::vector<Sexp> literals;
        if (assuming) {
            const Sexp c = read_all(command).at(0);
            for (const Sexp& l : c.list.at(1).list) {
                // The parsed literal is kept beside the solver's term: the term is for solving,
                // the literal for evaluating under the model.
                literals.push_back(l);
                const zent_term t = read_term(l.text());
                if (ZENT_ERROR_TERM(t)) {
                    refuse(r, l.text());
                    return;
                }
                assumptions.push_back(t);
            }
        }
        Deadline deadline(seconds_, budget_);
        zent_set_termination_test(env_, &Deadline::expired, &deadline);
        const zent_result result =
            assuming ? zent_solve_with_assumptions(env_, assumptions.data(), assumptions.size())
                     : zent_solve(env_);
        // The solver must not keep a pointer to the local deadline after this method returns.
        // Clearing it here also lets the model queries below run without being counted or stopped.
        zent_set_termination_test(env_, nullptr, nullptr);
        ++r.checks;
        r.answers.push_back(result);
        // Tested before the clock, so running out of budget is a fault even if the time has passed
        // as well. A check that was decided is not faulted for its number of tests, and with a
        // budget of 0 spent() is never true.
        if (result == ZENT_UNKNOWN && deadline.spent()) {
            r.faults.push_back("check " + std::to_string(r.checks) + " undecided within " +
                               std::to_string(budget_) + " termination tests");
            return;
        }
        // Read once, since the clock moves on: two separate readings could count one check neither
        // as stopped nor as undecided too early, or as both.
        const bool late = deadline.late();
        r.stopped += result == ZENT_UNKNOWN && late ? 1 : 0;
        if (result == ZENT_UNKNOWN && !late && !may_decline_ && !declined_by_design(error())) {
            r.faults.push_back("check " + std::to_string(r.checks) +
                               " unknown before its time: " + error());
            return;
        }
        if (result == ZENT_SAT) {
            check_model(literals, r);
        }
    }

    // Turns a term of the solver's model into a value of the evaluator. What is not a Boolean, a
    // number, an array or an opaque constant ends in a ModelFault, which check_model turns into a
    // fault of the run.
    Value value_of(zent_term v) {
        if (ZENT_ERROR_TERM(v)) {
            throw ModelFault("no model value: " + error());
        }
        if (zent_term_is_true(env_, v)) {
            return Value::of(true);
        }
        if (zent_term_is_false(env_, v)) {
            return Value::of(false);
        }
        if (zent_term_is_number(env_, v)) {
            mpq_t q;
            mpq_init(q);
            const int status = zent_term_to_number(env_, v, q);
            // The number is copied and the GMP variable cleared before the status is looked at, so
            // the throw below leaves nothing allocated.
            const mpq_class n(q);
            mpq_clear(q);
            if (status != 0) {
                throw ModelFault("a model value is no number: " + error());
            }
            std::size_t width = 0;
            // Bit-vector values pass the number test as well, so the type decides which kind of
            // value is built. Such a value is an integer, which is why the numerator is enough.
            if (zent_is_bv_type(env_, zent_term_get_type(v), &width)) {
                return Value::word(static_cast<unsigned>(width), n.get_num());
            }
            return Value::of(n);
        }
        if (zent_term_is_array_const(env_, v) || zent_term_is_array_write(env_, v)) {
            return array_value(v);
        }
        if (zent_term_is_constant(env_, v)) {
            char* name = zent_decl_get_name(zent_term_get_decl(v));
            // Copied before the solver's string is released, because both the error message and
            // the opaque value need the text afterwards.
            const std::string text = name;
            zent_free(name);
            // A constant counts as a value only if its name starts with '@'. Any other name means
            // that the model answered with a symbol of the problem.
            if (text.empty() || text[0] != '@') {
                throw ModelFault("a model value is a variable: " + text);
            }
            return Value::opaque(text);
        }
        char* text = zent_term_repr(v);
        const std::string shown = text;
        zent_free(text);
        throw ModelFault("a model value is no value: " + shown);
    }

    // An array value through its printed text, which must read back as the
    // same value: a constant array or writes over one, of values.
    Value array_value(zent_term v) {
        char* printed = zent_to_smtlib2_term(env_, v);
        const std::string text = printed ? printed : "";
        zent_free(printed);
        // Compares the handles of the two terms, so the text has to lead back to the identical
        // term and not just to one of equal meaning.
        if (zent_from_string(env_, text.c_str()).repr != v.repr) {
            throw ModelFault("a printed model value does not read back: " + text + ": " + error());
        }
        // A model that knows no symbols: '@' names become opaque values, while other names and all
        // applications throw. The evaluator can then succeed only on an array written out of
        // literal values. The callbacks refer to text, which outlives them here.
        Model literal;
        literal.constant = [&text](const std::string& name, const std::string&) {
            if (name.empty() || name[0] != '@') {
                throw ModelFault("a model value names " + name + ": " + text);
            }
            return Value::opaque(name);
        };
        literal.application = [&text](const std::string& t) -> Value {
            throw ModelFault("a model value applies " + t + ": " + text);
        };
        Evaluator evaluator(literal, {});
        const std::vector<Sexp> read = read_all(text);
        if (read.size() != 1) {
            throw ModelFault("a model value is no term: " + text);
        }
        const Value out = evaluator.eval(read[0]);
        if (out.kind != Value::ARRAY) {
            throw ModelFault("a model value of an array is none: " + text);
        }
        return out;
    }

    // Evaluates the assertions of all open levels and then the assumptions, stopping at the first
    // that fails. Exceptions from the evaluator or from the model become faults of this check and
    // do not leave the method.
    void check_model(const std::vector<Sexp>& literals, Run& r) {
        Model model;
        // Asks the solver for the value of a term given as text, at the moment the evaluator needs
        // it. A fault is thrown again with that text added, since the message alone would not say
        // which term was asked for.
        auto query = [this](const std::string& text) {
            try {
                return value_of(zent_get_model_value(env_, read_term(text)));
            } catch (const ModelFault& e) {
                throw ModelFault(std::string(e.what()) + " (the value of " + text + ")");
            }
        };
        // The name is ignored: the solver's reader needs the text of the term.
        model.constant = [query](const std::string&, const std::string& text) {
            return query(text);
        };
        // An application is put to the solver as a whole term, so no table of function values has
        // to be built here.
        model.application = query;
        Evaluator evaluator(model, functions_);
        const std::string where = "check " + std::to_string(r.checks) + " (sat): ";
        try {
            for (const auto& level : levels_) {
                for (const Sexp& a : level) {
                    const Value v = evaluator.eval(a);
                    // The kind is tested first, so an assertion that evaluates to something other
                    // than a Boolean is reported too.
                    if (v.kind != Value::BOOL || !v.truth) {
                        r.faults.push_back(where + "the model makes " + a.text() + " " + v.key());
                        return;
                    }
                }
            }
            for (const Sexp& l : literals) {
                if (!evaluator.eval(l).truth) {
                    r.faults.push_back(where + "the model makes the assumption " + l.text() +
                                       " false");
                    return;
                }
            }
        } catch (const ModelFault& e) {
            r.faults.push_back(where + e.what());
        } catch (const std::exception& e) {
            r.faults.push_back(where + "evaluator: " + e.what());
        }
    }

    double seconds_;
    std::uint64_t budget_;
    bool may_decline_;
    zent_env env_;
    std::string setup_fault_;
    // One entry for the base level and one for each open push, innermost last; never empty.
    std::vector<std::vector<Sexp>> levels_ = std::vector<std::vector<Sexp>>(1);
    std::vector<std::string> functions_;
};

// Builds a new environment for the call, so nothing learnt or declared under one mode reaches the
// next.
inline Run run_flat(const Mode& mode, const std::vector<std::string>& commands,
                    double seconds_per_check) {
    FlatRun f(mode, seconds_per_check);
    return f.run(commands);
}

// A peer program as a referee; its answers per check, empty when it refused
// the script.
struct Peer {
    std::string name;
    std::string path;
    std::vector<std::string> arguments;
};

// The order matters: judge stops at the first peer that gives usable answers, so cvc5 is asked
// only when z3 is absent or gave none. Both limits are 30 seconds, but z3's covers the whole run
// and cvc5's each query.
inline std::vector<Peer> installed_peers() {
    std::vector<Peer> peers;
    const std::string z3 = test_support::find_on_path("z3");
    if (!z3.empty()) {
        peers.push_back({"z3", z3, {"-T:30"}});
    }
    const std::string cvc5 = test_support::find_on_path("cvc5");
    if (!cvc5.empty()) {
        peers.push_back({"cvc5", cvc5, {"--lang=smt2", "--incremental", "--tlimit-per=30000"}});
    }
    return peers;
}

// A file in /tmp, removed with the object.
class TempFile {
public:
    TempFile() {
        // An array and not a pointer to a literal, because mkstemp writes the chosen name over the
        // X characters.
        char name[] = "/tmp/zentrov_differential_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            // The descriptor isn't used for writing: write() opens the file again by its path.
            close(fd);
        }
        path_ = name;
    }
    ~TempFile() { unlink(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& write(const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before another program is given the path. The TempFile has to live until that
        // program has finished.
        std::ofstream(path_, std::ios::trunc) << text;
        return path_;
    }

private:
    std::string path_;
};

inline std::vector<int> peer_answers(const Peer& peer, const std::vector<std::string>& commands,
                                     int checks) {
    TempFile file;
    std::vector<std::string> arguments = peer.arguments;
    // The peers take constant arrays under the logic ALL only.
    std::vector<std::string> theirs = commands;
    // Matches the exact text of the first command only; a script that starts in another way is
    // passed on unchanged.
    if (!theirs.empty() && theirs[0] == "(set-logic QF_AX)") {
        theirs[0] = "(set-logic ALL)";
    }
    arguments.push_back(file.write(script_text(theirs)));
    const test_support::ProgramOutcome o =
        test_support::run_program(peer.path, peer.name, arguments);
    std::vector<int> answers;
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);) {
        if (line == "sat" || line == "unsat" || line == "unknown") {
            answers.push_back(line == "sat" ? 1 : line == "unsat" ? 0 : -1);
        } else {
            // One line that is not an answer, such as an error message, discards the whole output:
            // the position of the answers after it could no longer be trusted to match the checks.
            return {};
        }
    }
    // With the counts equal, answer k belongs to check k, and judge relies on that when it indexes
    // both lists.
    if (static_cast<int>(answers.size()) != checks) {
        return {};
    }
    return answers;
}

// The driver's answers to the script, in the driver's name for the check
// under assumptions.
inline std::vector<std::string>
driver_lines(const std::string& driver, const std::vector<std::string>& commands, double seconds) {
    std::vector<std::string> own;
    for (const std::string& c : commands) {
        if (command_name(c) == "check-sat-assuming") {
            // Replaces the command's name and keeps the rest: "(check-sat-assuming (p))" becomes
            // "(check-sat-assumptions (p))". The cut is by length, so the name must follow the
            // parenthesis directly, as it does in commands printed by commands_of.
            own.push_back("(check-sat-assumptions" +
                          c.substr(std::string("(check-sat-assuming").size()));
        } else {
            own.push_back(c);
        }
    }
    TempFile file;
    // The driver has no time limit of its own: what it answers in time.
    const std::string timeout = test_support::find_on_path("timeout");
    const test_support::ProgramOutcome o =
        timeout.empty()
            ? test_support::run_program(driver, "zentrov_smt2", {file.write(script_text(own))})
            : test_support::run_program(timeout, "timeout",
                                        {std::to_string(static_cast<int>(seconds) + 1), driver,
                                         file.write(script_text(own))});
    std::vector<std::string> lines;
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // 124 is the status with which timeout reports that it ended the program. The answers printed
    // until then are kept and the error output is dropped; in other cases error output becomes a
    // line that judge reports as a fault.
    if (!o.err.empty() && o.status != 124) {
        lines.push_back("stderr: " + o.err);
    }
    return lines;
}

// The faults of a script under every mode, with the peers and the driver as
// referees of the decided answers.
struct Verdict {
    std::vector<std::string> faults;
    bool refused = false;
    // Summed over the modes: a script of 3 checks run in full under 6 modes counts 18. The counts
    // of sat, unsat and unknown are summed likewise.
    int checks = 0;
    int sat = 0;
    int unsat = 0;
    int unknown = 0;
    // Counts single answers compared with a peer's, not scripts.
    int refereed = 0;
    int stopped = 0;
    // Wall seconds of the flat runs, the driver and the peers.
    double flat_seconds = 0;
    double driver_seconds = 0;
    double peer_seconds = 0;
};

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Referees {
    std::vector<Peer> peers;
    std::string driver; // empty: not run
};

// Runs the script under the modes in turn, then through the driver, then through one peer. All of
// them are compared by check number with decided, which holds the answers settled so far. A fault
// under one mode does not keep the others from running.
inline Verdict judge(const std::vector<std::string>& commands, const std::vector<Mode>& modes,
                     const Referees& referees, double seconds_per_check) {
    Verdict v;
    std::vector<int> decided;
    bool any_unsat = false;
    auto start = std::chrono::steady_clock::now();
    for (const Mode& m : modes) {
        const Run r = run_flat(m, commands, seconds_per_check);
        for (const std::string& f : r.faults) {
            v.faults.push_back(m.name + ": " + f);
        }
        v.refused = v.refused || r.refused;
        v.checks += r.checks;
        v.stopped += r.stopped;
        // The first run with any answers fixes the length of the list; answers of later modes
        // beyond it are not counted.
        if (decided.empty()) {
            decided.assign(r.answers.size(), -1);
        }
        for (std::size_t k = 0; k < r.answers.size() && k < decided.size(); ++k) {
            const int a = r.answers[k];
            (a == 1 ? v.sat : a == 0 ? v.unsat : v.unknown) += 1;
            any_unsat = any_unsat || a == 0;
            // Only two decided answers can disagree. With sat, unknown and unsat from three modes,
            // the second changes nothing, the third is a fault and unsat is what stays in decided.
            if (a >= 0 && decided[k] >= 0 && a != decided[k]) {
                v.faults.push_back(m.name + ": check " + std::to_string(k + 1) + " answers " +
                                   (a ? "sat" : "unsat") + ", another mode the other");
            }
            if (a >= 0) {
                decided[k] = a;
            }
        }
    }
    v.flat_seconds = seconds_since(start);
    start = std::chrono::steady_clock::now();
    if (!referees.driver.empty()) {
        const std::vector<std::string> lines =
            driver_lines(referees.driver, commands, seconds_per_check * 4);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::string& l = lines[k];
            if (l == "unknown" ||
                (l.rfind("(error \"", 0) == 0 && declined_by_design(l.substr(8)))) {
                continue;
            }
            // An unexpected line, or more answers than there were checks, ends the comparison,
            // because later lines can't be assigned to checks any more. Missing lines are no
            // fault, as the driver may have been stopped by its time limit.
            if ((l != "sat" && l != "unsat") || k >= decided.size()) {
                v.faults.push_back("driver: " + l);
                break;
            }
            if (decided[k] >= 0 && (l == "sat") != (decided[k] == 1)) {
                v.faults.push_back("driver: check " + std::to_string(k + 1) + " answers " + l);
            }
        }
    }
    v.driver_seconds = seconds_since(start);
    start = std::chrono::steady_clock::now();
    // An unsat answer has no model to check: the peers decide.
    if (any_unsat) {
        for (const Peer& p : referees.peers) {
            const std::vector<int> theirs =
                peer_answers(p, commands, static_cast<int>(decided.size()));
            if (theirs.empty()) {
                continue;
            }
            for (std::size_t k = 0; k < theirs.size(); ++k) {
                if (theirs[k] >= 0 && decided[k] >= 0) {
                    ++v.refereed;
                    if (theirs[k] != decided[k]) {
                        v.faults.push_back(p.name + ": check " + std::to_string(k + 1) +
                                           " answers " + (theirs[k] ? "sat" : "unsat"));
                    }
                }
            }
            // Reached only after a peer gave usable answers: one referee per script is enough, and
            // a peer without answers passes the turn to the next.
            break;
        }
    }
    v.peer_seconds = seconds_since(start);
    return v;
}

// ---- Minimising a failing script ------------------------------------------------------

inline void collect_subterms(const Sexp& e, std::vector<const Sexp*>& out) {
    out.push_back(&e);
    if (!e.is_atom && !(e.list[0].is_atom && (e.head() == "_" || e.head() == "let"))) {
        for (std::size_t i = 1; i < e.list.size(); ++i) {
            collect_subterms(e.list[i], out);
        }
    }
}

// Finds the place by address and not by content, so just one of several equal subterms is
// replaced. If the address is not inside the expression, the result is a plain copy.
inline Sexp replaced(const Sexp& e, const Sexp* at, const Sexp& with) {
    if (&e == at) {
        return with;
    }
    Sexp copy = e;
    for (std::size_t i = 0; i < e.list.size(); ++i) {
        // Recurses into the original's children: those of the copy have other addresses and would
        // never match.
        copy.list[i] = replaced(e.list[i], at, with);
    }
    return copy;
}

// Drops commands and shrinks assertions while the script still fails; at
// most budget judgements.
inline std::vector<std::string>
minimise(std::vector<std::string> commands,
         const std::function<bool(const std::vector<std::string>&)>& fails, int budget = 600) {
    // A shrunken assertion can make other commands superfluous, so both passes repeat until
    // neither achieves anything or the budget is used up. Candidates may lack a declaration or be
    // badly sorted, so the predicate has to tell a refused script from the failure being pursued.
    bool progress = true;
    while (progress && budget > 0) {
        progress = false;
        // Large pieces go first to save judgements: 9 commands are tried in pieces of 4, 2 and 1.
        // The next halving gives 0 and ends the loop.
        for (std::size_t chunk = commands.size() / 2; chunk >= 1 && budget > 0; chunk /= 2) {
            // Starts at 1, so the first command, normally set-logic, is never dropped. After a
            // successful removal i stays, because the next commands have moved up to that
            // position.
            for (std::size_t i = 1; i + chunk <= commands.size() && budget > 0;) {
                std::vector<std::string> candidate(commands.begin(), commands.begin() + i);
                candidate.insert(candidate.end(), commands.begin() + i + chunk, commands.end());
                --budget;
                if (fails(candidate)) {
                    commands = candidate;
                    progress = true;
                } else {
                    i += chunk;
                }
            }
        }
        for (std::size_t i = 0; i < commands.size() && budget > 0; ++i) {
            if (command_name(commands[i]) != "assert") {
                continue;
            }
            bool shrunk = true;
            while (shrunk && budget > 0) {
                shrunk = false;
                // Read again after each success, since the text has changed. The pointers in
                // subterms lead into this expression, so it has to outlive the loop over them.
                const Sexp c = read_all(commands[i]).at(0);
                std::vector<const Sexp*> subterms;
                collect_subterms(c.list[1], subterms);
                for (const Sexp* s : subterms) {
                    if (s->is_atom || budget <= 0) {
                        continue;
                    }
                    // Candidates for a term are its own arguments and then the two truth values:
                    // (ite c a b) is tried as c, a, b, true and false. Sorts are not considered,
                    // so some candidates are ill-formed and are left to the predicate.
                    std::vector<Sexp> options(s->list.begin() + 1, s->list.end());
                    for (const char* b : {"true", "false"}) {
                        Sexp a;
                        a.atom = b;
                        options.push_back(a);
                    }
                    for (const Sexp& o : options) {
                        Sexp smaller = c;
                        smaller.list[1] = replaced(c.list[1], s, o);
                        std::vector<std::string> candidate = commands;
                        candidate[i] = smaller.text();
                        --budget;
                        // A candidate equal to the present text is not judged, so shrunk is set
                        // only after a real change and the loop can't go round on the same
                        // assertion.
                        if (candidate[i] != commands[i] && fails(candidate)) {
                            commands = candidate;
                            shrunk = progress = true;
                            break;
                        }
                    }
                    // The remaining subterms belong to the expression before the change, so the
                    // search starts over from the shortened one.
                    if (shrunk) {
                        break;
                    }
                }
            }
        }
    }
    // The last script for which the predicate held, or the input unchanged if no candidate failed;
    // the input itself is never judged here.
    return commands;
}

} // namespace differential

#endif
