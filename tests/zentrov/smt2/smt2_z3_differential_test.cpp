// The SMT-LIB 2 driver against z3, run as a peer program where it is
// installed: the driver's fixture scripts and random scripts (Booleans,
// uninterpreted functions, linear integer and real arithmetic; push, pop,
// check-sat-assumptions; some with a command made to fail). Every sat or
// unsat the driver prints is z3's answer to the same check-sat, and a failed
// command is the last thing the driver answers.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/zentrov/smt2/failing_commands.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// TARNWICK_TEST_DATA has to expand to a string literal, since it is joined to the path by literal
// concatenation. The scripts are the same ones that FixtureScripts in smt2_driver_test.cpp runs
// against the .expected files.
const std::string z3_fixture_dir = TARNWICK_TEST_DATA "/zentrov/smt2";

// The top-level commands of a script, without the comments between them.
std::vector<std::string> split_commands(const std::string& text) {
    std::vector<std::string> commands;
    std::string current;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A comment is dropped inside commands too, so a parenthesis in it can't upset the depth
        // count. A ';' inside a string or quoted symbol doesn't get here, because the loop further
        // down consumes those whole.
        if (c == ';') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
            continue;
        }
        // Between commands all but an opening parenthesis is dropped, a stray ')' included, so
        // depth can't fall below zero.
        if (depth == 0 && c != '(') {
            continue;
        }
        current += c;
        // Strings and quoted symbols are copied up to their own delimiter, so parentheses and
        // semicolons in them don't count. A doubled quote needs no case of its own: "a""b" is read
        // as two strings back to back and the text comes out unchanged.
        if (c == '"' || c == '|') {
            for (++i; i < text.size(); ++i) {
                current += text[i];
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == c) {
                    current += text[++i];
                } else if (text[i] == c) {
                    break;
                }
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            commands.push_back(current);
            current.clear();
        }
    }
    // A command left open at the end of the text is kept as the last piece, so a fixture that ends
    // in the middle of a command still reaches both programs that way.
    if (!current.empty()) {
        commands.push_back(current);
    }
    return commands;
}

// The search starts at index 1 to step over the opening parenthesis: "(check-sat)" gives begin 1
// and end 10, hence "check-sat". In an unclosed command end may be npos; substr then cuts the
// oversized length down to the rest of the text.
std::string command_name(const std::string& command) {
    const std::size_t begin = command.find_first_not_of(" \t\r\n", 1);
    const std::size_t end = command.find_first_of(" \t\r\n()", begin);
    return begin == std::string::npos ? "" : command.substr(begin, end - begin);
}

bool is_check(const std::string& command) {
    const std::string name = command_name(command);
    return name == "check-sat" || name == "check-sat-assumptions";
}

// z3 takes the assumptions of check-sat-assumptions as arguments of check-sat.
std::string for_z3(const std::string& command) {
    if (command_name(command) != "check-sat-assumptions") {
        return command;
    }
    // The list lies between the second '(' and the last ')' but one. In "(check-sat-assumptions
    // ((not p0)))" these are at 23 and 32, and the 8 characters between them give "(check-sat (not
    // p0))". This relies on the command being closed.
    const std::size_t open = command.find('(', 1);
    const std::size_t close = command.rfind(')', command.rfind(')') - 1);
    return "(check-sat " + command.substr(open + 1, close - open - 1) + ")";
}

// Blank lines are kept as empty entries, and a last line without a newline still counts. Text that
// ends in a newline yields no extra entry.
std::vector<std::string> output_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool is_verdict(const std::string& line) {
    return line == "sat" || line == "unsat";
}

bool is_error(const std::string& line) {
    return line.compare(0, 7, "(error ") == 0;
}

// Runs one script through both programs and lines up their answers by command. The object owns a
// single temporary file that each run overwrites, so two runs can't overlap, and a copy would
// delete the file under the other object; hence the deleted copy operations.
class Z3Comparison {
public:
    explicit Z3Comparison(const std::string& z3) : z3_(z3), compared_(0) {
        // mkstemp writes the final name into the array, so it must be writable and path_ can be
        // set only after the call. The descriptor is closed at once because run() opens the file
        // by name.
        char path[] = "/tmp/zentrov_smt2_z3_XXXXXX";
        const int fd = mkstemp(path);
        // A non-fatal check, because gtest's ASSERT macros return from the function and can't be
        // used in a constructor.
        EXPECT_GE(fd, 0);
        close(fd);
        path_ = path;
    }
    ~Z3Comparison() { unlink(path_.c_str()); }
    Z3Comparison(const Z3Comparison&) = delete;
    Z3Comparison& operator=(const Z3Comparison&) = delete;

    // Runs the script on both. failing: the index of the command made to
    // fail and its message, or -1 for a script that may fail anywhere or
    // nowhere.
    void compare(const std::string& name, const std::vector<std::string>& commands, int failing,
                 const std::string& message = "") {
        std::string script;
        std::string marked;
        for (const std::string& c : commands) {
            script += c + "\n";
            // The echoed marker after each command lets z3's output be cut up by command. The
            // driver gets the script without markers, since it answers echo with "unsupported".
            marked += for_z3(c) + "\n(echo \"@@\")\n";
        }
        const test_support::ProgramOutcome ours = run(ZENTROV_SMT2_PATH, script);
        const test_support::ProgramOutcome theirs = run(z3_, marked);

        // z3's lines per command.
        std::vector<std::vector<std::string>> z3_out(1);
        // Each marker opens the next group, so z3_out[i] holds what z3 printed for commands[i].
        // For an assert and a check-sat, the output "@@", "sat", "@@" becomes three groups: empty,
        // "sat", empty.
        for (const std::string& line : output_lines(theirs.out)) {
            if (line == "@@") {
                z3_out.emplace_back();
            } else {
                z3_out.back().push_back(line);
            }
        }
        // Nothing after an exit or an unclosed command.
        ASSERT_LE(z3_out.size(), commands.size() + 1) << name << "\n" << theirs.out;
        // Padded with empty groups so that every command index is valid below, even where z3
        // stopped early.
        z3_out.resize(commands.size() + 1);

        std::vector<std::string> answers = output_lines(ours.out);
        // Only an error on the last line is taken off. One that stands earlier stays in answers
        // and fails either the count or the check of permitted answers below.
        const bool failed = !answers.empty() && is_error(answers.back());
        std::string error_line;
        if (failed) {
            error_line = answers.back();
            answers.pop_back();
        }
        EXPECT_EQ(failed ? 1 : 0, ours.status) << name << "\n" << ours.out << ours.err;
        EXPECT_EQ("", ours.err) << name;

        // The check-sat commands the driver may answer, in order: up to the
        // exit, and before the command made to fail.
        std::size_t end = commands.size();
        if (failing >= 0) {
            end = static_cast<std::size_t>(failing);
            ASSERT_TRUE(failed) << name << "\n" << script << ours.out;
            EXPECT_EQ(message, smt2_testing::error_message(error_line)) << name;
            // The commands before it are well-formed: z3 takes every one.
            for (std::size_t i = 0; i < end; ++i) {
                // An error from z3 here would mean that the script was already malformed before
                // the intended command, so the driver's failure would prove nothing about that
                // command.
                for (const std::string& line : z3_out[i]) {
                    EXPECT_FALSE(is_error(line)) << name << ": z3 refuses " << commands[i];
                }
            }
        }
        // answers[k] is paired with commands[checks[k]] purely by position. This holds only while
        // the other commands in the script print nothing when they succeed, which is why callers
        // must leave out options, echoes and other requests.
        std::vector<std::size_t> checks;
        for (std::size_t i = 0; i < end && command_name(commands[i]) != "exit"; ++i) {
            if (is_check(commands[i])) {
                checks.push_back(i);
            }
        }
        // Where the script failed at an unknown place, the checks after that place have no answer,
        // so fewer answers are allowed. In the other cases the counts must match exactly.
        if (failed && failing < 0) {
            ASSERT_LE(answers.size(), checks.size()) << name << "\n" << ours.out;
        } else {
            ASSERT_EQ(checks.size(), answers.size()) << name << "\n" << ours.out;
        }

        // Compared while z3 has refused nothing the driver took.
        bool z3_diverged = false;
        std::size_t next = 0;
        for (std::size_t k = 0; k < answers.size(); ++k) {
            // Looks at z3's output for every command before this check, earlier checks included.
            // After one error z3 may hold other assertions than the driver, so from then on its
            // verdicts are no longer compared. The position next is kept between rounds, so each
            // group is read once.
            for (; next < checks[k]; ++next) {
                for (const std::string& line : z3_out[next]) {
                    z3_diverged = z3_diverged || is_error(line);
                }
            }
            const std::vector<std::string>& z3_answer = z3_out[checks[k]];
            // Anything but exactly one line becomes the empty string, which is no verdict and so
            // is not compared.
            const std::string their_answer = z3_answer.size() == 1 ? z3_answer[0] : "";
            EXPECT_TRUE(is_verdict(answers[k]) || answers[k] == "unknown" ||
                        answers[k] == "unsupported")
                << name << ": " << answers[k];
            // An "unknown" on either side is no disagreement; it is passed over and not counted.
            if (!z3_diverged && is_verdict(answers[k]) && is_verdict(their_answer)) {
                EXPECT_EQ(their_answer, answers[k]) << name << ": " << commands[checks[k]] << "\n"
                                                    << script;
                ++compared_;
            }
        }
    }

    // The number of verdict pairs compared over all calls. The tests require it to be above zero,
    // so a run in which nothing could be matched does not pass.
    int compared() const { return compared_; }

private:
    test_support::ProgramOutcome run(const std::string& program, const std::string& script) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the program opens the file.
        std::ofstream(path_, std::ios::trunc) << script;
        // The program's name is the part after the last slash. Without a slash, rfind gives npos,
        // and npos + 1 wraps to 0, which keeps the whole string.
        return test_support::run_program(program, program.substr(program.rfind('/') + 1), {path_});
    }

    std::string z3_;
    std::string path_;
    int compared_;
};

// Random scripts over a fixed vocabulary, all declared first.
class ScriptGenerator {
public:
    // The scripts follow from the seed and the sequence of draws. Adding or removing a single draw
    // changes everything generated after it, later scripts included.
    explicit ScriptGenerator(unsigned seed) : rng_(seed), depth_(0) {}

    // steps commands after the declarations; with a failing command, it is
    // put in at a random step and its index stored in failing_index.
    std::vector<std::string> script(int steps, const smt2_testing::FailingCommand* failing,
                                    int& failing_index) {
        std::vector<std::string> commands = {"(set-logic QF_UFLIRA)", "(declare-sort U 0)",
                                             "(declare-fun f (U) U)", "(declare-fun g (Int) Int)",
                                             "(declare-fun q (U) Bool)"};
        // Two symbols of each kind, numbered 0 and 1, which must agree with the default count in
        // pick().
        for (int k = 0; k < 2; ++k) {
            const std::string n = std::to_string(k);
            commands.push_back("(declare-fun p" + n + " () Bool)");
            commands.push_back("(declare-fun i" + n + " () Int)");
            commands.push_back("(declare-fun r" + n + " () Real)");
            commands.push_back("(declare-fun u" + n + " () U)");
        }
        // The random terms don't use a1. The script in FailingCommandEndsTheRun, which takes the
        // same table of failing commands, defines it likewise next to i0 and p0.
        commands.push_back("(define-fun a1 () Bool p0)");
        // Each script starts at the outermost level, while the random sequence carries on from the
        // script before.
        depth_ = 0;
        failing_index = -1;
        // steps must be positive when a failing command is given, as below() divides by it.
        // Without one, -1 matches no step.
        const int failing_step = failing ? static_cast<int>(below(steps)) : -1;
        for (int s = 0; s < steps; ++s) {
            if (s == failing_step) {
                // The index counts the 14 commands put in before the first step, so a failure at
                // step 0 is stored as 14. compare() uses it as an index into the same list.
                failing_index = static_cast<int>(commands.size());
                // The number of levels to pop depends on where the command lands: with two levels
                // open, "(pop 1)" would succeed, so "(pop 3)" is written instead.
                const std::string command = failing->command;
                // A pop fails only below the first level.
                commands.push_back(command == "(pop 1)" ? "(pop " + std::to_string(depth_ + 1) + ")"
                                                        : command);
            }
            // Steps go on after the failing command, checks among them, so the driver has
            // something it must leave unanswered.
            commands.push_back(step());
        }
        commands.push_back("(check-sat)");
        return commands;
    }

private:
    unsigned below(unsigned n) { return rng_() % n; }
    std::string pick(const char* stem, int count = 2) {
        return stem + std::to_string(below(static_cast<unsigned>(count)));
    }

    std::string step() {
        // Of 20 draws, 8 assert, 3 push, 3 pop, 3 check under assumptions and 3 check plainly.
        // With no level open, the pop draws 11 to 13 fall through to the assumptions, which then
        // get 6 of 20. So a pop made here always has a level to remove.
        const unsigned choice = below(20);
        if (choice < 8) {
            return "(assert " + clause() + ")";
        }
        if (choice < 11) {
            ++depth_;
            return "(push 1)";
        }
        if (choice < 14 && depth_ > 0) {
            --depth_;
            return "(pop 1)";
        }
        if (choice < 17) {
            std::string literals;
            // One to three literals drawn independently, so the same one may appear twice, or p0
            // together with its negation.
            for (unsigned n = below(3) + 1; n > 0; --n) {
                const std::string p = pick("p");
                literals += (literals.empty() ? "" : " ") + (below(2) ? p : "(not " + p + ")");
            }
            return "(check-sat-assumptions (" + literals + "))";
        }
        return "(check-sat)";
    }

    // One to three literals: short clauses make unsatisfiable scripts too.
    std::string clause() {
        std::vector<std::string> literals;
        for (unsigned l = below(3) + 1; l > 0; --l) {
            // One literal in four is a nested formula, the others are atoms with shallow terms.
            const std::string a = below(4) == 0 ? formula(2) : atom(1);
            literals.push_back(below(2) ? a : "(not " + a + ")");
        }
        if (literals.size() == 1) {
            return literals[0];
        }
        std::string text = "(or";
        for (const std::string& l : literals) {
            text += " " + l;
        }
        return text + ")";
    }

    // Formulas and terms call each other, through ite for instance, but every way back into
    // formula() lowers the depth, so the recursion ends.
    std::string formula(int depth) {
        if (depth == 0) {
            return atom(0);
        }
        switch (below(4)) {
        case 0:
            return "(not " + formula(depth - 1) + ")";
        case 1:
            return "(and " + formula(depth - 1) + " " + formula(depth - 1) + ")";
        case 2:
            return "(= " + formula(depth - 1) + " " + formula(depth - 1) + ")";
        default:
            return atom(depth - 1);
        }
    }

    std::string atom(int depth) {
        switch (below(7)) {
        case 0:
            return pick("p");
        case 1:
            return "(<= " + integer(depth) + " " + integer(depth) + ")";
        case 2:
            return "(= " + integer(depth) + " " + integer(depth) + ")";
        case 3:
            return "(< " + real(depth) + " " + real(depth) + ")";
        case 4:
            return "(= " + uninterpreted(depth) + " " + uninterpreted(depth) + ")";
        case 5:
            return "(q " + uninterpreted(depth) + ")";
        default:
            return "(>= " + real(depth) + " " + real(depth) + ")";
        }
    }

    // Draws evenly from -range to range. With range 5, n runs from 0 to 10: 7 gives "2" and 2
    // gives "(- 3)", as SMT-LIB has no negative numerals. The comparison comes before the
    // subtraction because n is unsigned and would wrap.
    std::string number(unsigned range) {
        const unsigned n = below(2 * range + 1);
        return n >= range ? std::to_string(n - range) : "(- " + std::to_string(range - n) + ")";
    }

    std::string integer(int depth) {
        if (depth == 0 || below(3) == 0) {
            return below(3) == 0 ? number(5) : pick("i");
        }
        switch (below(4)) {
        case 0:
            return "(+ " + integer(depth - 1) + " " + integer(depth - 1) + ")";
        case 1:
            // One factor is always a constant, which keeps the arithmetic linear as the logic
            // demands.
            return "(* " + number(3) + " " + integer(depth - 1) + ")";
        case 2:
            return "(ite " + formula(depth - 1) + " " + integer(depth - 1) + " " +
                   integer(depth - 1) + ")";
        default:
            return "(g " + integer(depth - 1) + ")";
        }
    }

    std::string real(int depth) {
        if (depth == 0 || below(3) == 0) {
            if (below(3) == 0) {
                // The divisor is a numeral from 1 to 4, so there is no division by zero, whose
                // value SMT-LIB leaves open.
                return "(/ " + number(10) + " " + std::to_string(below(4) + 1) + ")";
            }
            return pick("r");
        }
        switch (below(3)) {
        case 0:
            return "(+ " + real(depth - 1) + " " + real(depth - 1) + ")";
        case 1:
            // The coefficient is a constant from -2 to 2 in steps of one half, so this product is
            // linear too.
            return "(* (/ " + number(4) + " 2) " + real(depth - 1) + ")";
        default:
            // Ties integer terms into real ones, so that a script can make the two sorts constrain
            // each other.
            return "(to_real " + integer(depth - 1) + ")";
        }
    }

    std::string uninterpreted(int depth) {
        if (depth == 0 || below(2) == 0) {
            return pick("u");
        }
        return "(f " + uninterpreted(depth - 1) + ")";
    }

    std::mt19937 rng_;
    // Levels pushed and not yet popped at the current point of the script.
    int depth_;
};

TEST(ZentrovSmt2Z3Differential, FixtureScriptsAnswerAsZ3) {
    const std::string z3 = test_support::find_on_path("z3");
    if (z3.empty()) {
        GTEST_SKIP() << "z3 is not installed";
    }
    // The commands both programs take the same way: no options, infos or
    // requests, which z3 answers in its own words.
    const std::vector<std::string> kept = {
        "set-logic",   "declare-sort",     "define-sort",
        "declare-fun", "define-fun",       "push",
        "pop",         "assert",           "check-sat",
        "exit",        "reset-assertions", "check-sat-assumptions"};
    DIR* dir = opendir(z3_fixture_dir.c_str());
    ASSERT_NE(nullptr, dir);
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test comes first so that size() - 5 can't wrap; a file named just ".smt2" is
        // left out.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".smt2") == 0) {
            names.push_back(name);
        }
    }
    closedir(dir);
    // readdir gives no fixed order; sorting makes runs repeatable.
    std::sort(names.begin(), names.end());

    Z3Comparison comparison(z3);
    for (const std::string& name : names) {
        std::ifstream in(z3_fixture_dir + "/" + name);
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<std::string> commands;
        for (const std::string& c : split_commands(text.str())) {
            // The filter runs before either program sees the script, so both get the same
            // commands. It also keeps out those that print answers of their own, which would break
            // the pairing by position in compare().
            if (std::find(kept.begin(), kept.end(), command_name(c)) != kept.end()) {
                commands.push_back(c);
            }
        }
        // Passed as -1 because a fixture may itself end in an error, at a place not known here.
        comparison.compare(name, commands, -1);
    }
    EXPECT_GT(comparison.compared(), 0);
}

TEST(ZentrovSmt2Z3Differential, RandomScriptsAnswerAsZ3) {
    const std::string z3 = test_support::find_on_path("z3");
    if (z3.empty()) {
        GTEST_SKIP() << "z3 is not installed";
    }
    const std::size_t kinds = std::size(smt2_testing::failing_commands);
    ScriptGenerator generator(20240611u);
    Z3Comparison comparison(z3);
    // One script per kind of failing command, then some that run to their end.
    for (std::size_t n = 0; n < kinds + 8; ++n) {
        // The first scripts each take one entry of the table, in order; the last 8 get a null
        // pointer and must run without an error line.
        const smt2_testing::FailingCommand* failing =
            n < kinds ? &smt2_testing::failing_commands[n] : nullptr;
        int failing_index = -1;
        const std::vector<std::string> commands = generator.script(24, failing, failing_index);
        comparison.compare("script " + std::to_string(n) +
                               (failing ? std::string(": ") + failing->kind : ""),
                           commands, failing_index, failing ? failing->message : "");
    }
    EXPECT_GT(comparison.compared(), 0);
}

// Scripts around interchangeable holes: terms (f p_i) or constants each
// equal to one of the holes, disequalities among them, sometimes a literal
// that ties one hole down, and further checks after literals over the holes,
// so that the symmetry holds at some checks and not at others.
TEST(ZentrovSmt2Z3Differential, InterchangeableHolesAnswerAsZ3) {
    const std::string z3 = test_support::find_on_path("z3");
    if (z3.empty()) {
        GTEST_SKIP() << "z3 is not installed";
    }
    std::mt19937 rng(20261229u);
    auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Z3Comparison comparison(z3);
    for (int n = 0; n < 30; ++n) {
        const int holes = 2 + below(4);
        // With 2 to 5 holes there are from one pigeon fewer to one more than holes. With one more
        // and every pair kept apart the script is unsatisfiable; otherwise it may well have a
        // model.
        const int pigeons = holes - 1 + below(3);
        auto hole = [](int j) { return "h" + std::to_string(j); };
        auto pigeon = [&](int i) {
            // Pigeons 0 and 1 are (f p0) and (f p1), pigeon 2 is the constant c2, and so on in
            // threes. Both p and c are declared for every index below, so either form names a
            // declared symbol.
            return i % 3 == 2 ? "c" + std::to_string(i) : "(f p" + std::to_string(i) + ")";
        };
        std::vector<std::string> commands = {"(set-logic QF_UF)", "(declare-sort U 0)",
                                             "(declare-fun f (U) U)"};
        for (int j = 0; j < holes; ++j) {
            commands.push_back("(declare-fun " + hole(j) + " () U)");
        }
        for (int i = 0; i < pigeons; ++i) {
            commands.push_back("(declare-fun p" + std::to_string(i) + " () U)");
            commands.push_back("(declare-fun c" + std::to_string(i) + " () U)");
        }
        for (int i = 0; i < pigeons; ++i) {
            std::string clause = "(assert (or";
            for (int j = 0; j < holes; ++j) {
                // The side on which the hole stands is drawn for each equality, so a clause may
                // read (or (= (f p0) h0) (= h1 (f p0))).
                clause += below(2) ? " (= " + pigeon(i) + " " + hole(j) + ")"
                                   : " (= " + hole(j) + " " + pigeon(i) + ")";
            }
            commands.push_back(clause + "))");
        }
        for (int i = 0; i < pigeons; ++i) {
            for (int k = i + 1; k < pigeons; ++k) {
                // About a quarter of the pairs get no disequality, so two pigeons may share a hole
                // and even the crowded scripts can be satisfiable.
                if (below(4) != 0) {
                    commands.push_back("(assert (not (= " + pigeon(i) + " " + pigeon(k) + ")))");
                }
            }
        }
        if (below(3) == 0) {
            // Applies f to one hole only, so that hole can no longer be swapped freely with the
            // rest.
            commands.push_back("(assert (not (= (f " + hole(below(holes)) + ") " +
                               pigeon(below(pigeons)) + ")))");
        }
        commands.push_back("(check-sat)");
        // Up to three more rounds of a literal and a check. Nothing is popped, so the literals add
        // up, and once a check is unsatisfiable the later ones must be too.
        for (int extra = below(4); extra > 0; --extra) {
            const std::string lit = "(= " + pigeon(below(pigeons)) + " " + hole(below(holes)) + ")";
            commands.push_back(below(2) ? "(assert " + lit + ")" : "(assert (not " + lit + "))");
            commands.push_back("(check-sat)");
        }
        comparison.compare("holes script " + std::to_string(n), commands, -1);
    }
    EXPECT_GT(comparison.compared(), 0);
}

} // namespace
