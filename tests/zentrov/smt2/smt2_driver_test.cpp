// The SMT-LIB 2 driver on the fixture scripts: every *.smt2 file of the
// fixture directory is answered as its *.expected file says; a failing
// command ends the run.
#include <gtest/gtest.h>

#include "tests/support/line_ends.h"
#include "tests/support/run_program.h"
#include "tests/zentrov/smt2/failing_commands.h"
#include "tests/zentrov/theory/fp/fpbv_peers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string data_dir = TARNWICK_TEST_DATA "/zentrov/smt2";

using Outcome = test_support::ProgramOutcome;
using test_support::read_text_file;

// Runs the driver with the arguments; input_file, when given, is its
// standard input.
Outcome run(std::vector<std::string> arguments, const std::string& input_file = "") {
    return test_support::run_program(ZENTROV_SMT2_PATH, "zentrov_smt2", std::move(arguments), "",
                                     input_file);
}

std::vector<std::string> scripts() {
    std::vector<std::string> names;
    DIR* dir = opendir(data_dir.c_str());
    EXPECT_NE(dir, nullptr) << data_dir;
    if (!dir) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".smt2") == 0) {
            names.push_back(name.substr(0, name.size() - 5));
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A script answered with an error line ended with a failed command.
TEST(ZentrovSmt2Driver, FixtureScripts) {
    const std::vector<std::string> names = scripts();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const std::string script = data_dir + "/" + name + ".smt2";
        const std::string expected = read_text_file(data_dir + "/" + name + ".expected");
        const bool fails = expected.find("(error ") != std::string::npos;
        const Outcome outcome = run({script});
        EXPECT_EQ(fails ? 1 : 0, outcome.status) << name << "\n" << outcome.err;
        EXPECT_EQ(expected, outcome.out) << name;
        EXPECT_EQ("", outcome.err) << name;
    }
}

// Each refused command answers its error line in place of anything else, and
// nothing after it is answered; without it the same script answers in full.
TEST(ZentrovSmt2Driver, FailingCommandEndsTheRun) {
    char path[] = "/tmp/zentrov_smt2_test_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    auto run_script = [&](const std::string& text) {
        std::ofstream(path, std::ios::trunc) << text;
        return run({path});
    };
    // The failing command stands on line 6.
    auto script = [](const std::string& options, const std::string& failing) {
        return options +
               "(set-logic QF_UFLIA)\n"
               "(declare-fun i0 () Int)\n"
               "(declare-fun p0 () Bool)(define-fun a1 () Bool p0)\n"
               "(assert (> i0 0))\n"
               "(check-sat)\n" +
               failing +
               "\n"
               "(assert (< i0 0))\n"
               "(check-sat)\n"
               "(check-sat-assumptions ((not p0)))\n";
    };
    const std::string print_success = "(set-option :print-success true)";
    auto success_lines = [](int n) {
        std::string lines;
        for (int i = 0; i < n; ++i) {
            lines += "success\n";
        }
        return lines;
    };

    const Outcome whole = run_script(script("", ""));
    EXPECT_EQ(0, whole.status) << whole.err;
    EXPECT_EQ("sat\nunsat\nunsat\n", whole.out);
    const Outcome chatty = run_script(script(print_success, ""));
    EXPECT_EQ(0, chatty.status) << chatty.err;
    EXPECT_EQ(success_lines(6) + "sat\n" + success_lines(1) + "unsat\nunsat\n", chatty.out);

    std::vector<smt2_testing::FailingCommand> failing(std::begin(smt2_testing::failing_commands),
                                                      std::end(smt2_testing::failing_commands));
    failing.insert(failing.end(), std::begin(smt2_testing::driver_failing_commands),
                   std::end(smt2_testing::driver_failing_commands));
    for (const smt2_testing::FailingCommand& c : failing) {
        const Outcome quiet = run_script(script("", c.command));
        EXPECT_EQ(1, quiet.status) << c.kind << "\n" << quiet.err;
        EXPECT_EQ("", quiet.err) << c.kind;
        const std::size_t first_line = quiet.out.find('\n');
        ASSERT_NE(std::string::npos, first_line) << c.kind << "\n" << quiet.out;
        EXPECT_EQ("sat", quiet.out.substr(0, first_line)) << c.kind;
        const std::string rest = quiet.out.substr(first_line + 1);
        ASSERT_FALSE(rest.empty()) << c.kind;
        // One error line, the last one.
        EXPECT_EQ(rest.size() - 1, rest.find('\n')) << c.kind << "\n" << quiet.out;
        EXPECT_EQ(c.message, smt2_testing::error_message(rest.substr(0, rest.size() - 1)))
            << c.kind << "\n"
            << quiet.out;
        // Errors of the reader itself name the line.
        const std::size_t suffix = rest.find(" (line: ");
        if (suffix != std::string::npos) {
            EXPECT_EQ(" (line: 6)\")\n", rest.substr(suffix)) << c.kind;
        }

        const Outcome loud = run_script(script(print_success, c.command));
        EXPECT_EQ(1, loud.status) << c.kind;
        EXPECT_EQ(success_lines(6) + "sat\n" + rest, loud.out) << c.kind;
    }
    unlink(path);
}

TEST(ZentrovSmt2Driver, StandardInputAndBadArguments) {
    const Outcome piped = run({}, data_dir + "/pushpop.smt2");
    EXPECT_EQ(0, piped.status);
    EXPECT_EQ(read_text_file(data_dir + "/pushpop.expected"), piped.out);

    const Outcome missing = run({data_dir + "/no-such-script.smt2"});
    EXPECT_EQ(1, missing.status);
    EXPECT_EQ("", missing.out);
    EXPECT_EQ("zentrov_smt2: can't open " + data_dir + "/no-such-script.smt2\n", missing.err);

    // A script that can't be read (here a directory) is no empty script.
    const Outcome directory = run({data_dir});
    EXPECT_EQ(1, directory.status);
    EXPECT_EQ("", directory.out);
    EXPECT_EQ("zentrov_smt2: can't read " + data_dir + "\n", directory.err);
    const Outcome piped_directory = run({}, data_dir);
    EXPECT_EQ(1, piped_directory.status);
    EXPECT_EQ("zentrov_smt2: can't read the standard input\n", piped_directory.err);

    const Outcome extra = run({"a.smt2", "b.smt2"});
    EXPECT_EQ(1, extra.status);
    EXPECT_EQ("usage: zentrov_smt2 [FILE]\n", extra.err);

    // "-" names the standard input.
    const Outcome dash = run({"-"}, data_dir + "/pushpop.smt2");
    EXPECT_EQ(0, dash.status);
    EXPECT_EQ(read_text_file(data_dir + "/pushpop.expected"), dash.out);

    const Outcome unknown = run({"-q"});
    EXPECT_EQ(1, unknown.status);
    EXPECT_EQ("", unknown.out);
    EXPECT_EQ("zentrov_smt2: unknown option -q\nusage: zentrov_smt2 [FILE]\n", unknown.err);
}

// The usage answers --help (or -h) on the standard output, whatever else the line holds; no
// script is read.
TEST(ZentrovSmt2Driver, HelpPrintsTheUsage) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"-h"}, {"a.smt2", "--help"}, {"--help", "-q"}}) {
        const Outcome help = run(arguments, data_dir + "/pushpop.smt2");
        EXPECT_EQ(0, help.status) << arguments[0];
        EXPECT_EQ(0u, help.out.find("usage: zentrov_smt2 [FILE]\n")) << help.out;
        EXPECT_NE(std::string::npos, help.out.find("standard input"));
        EXPECT_EQ(std::string::npos, help.out.find("sat"));
        EXPECT_EQ("", help.err);
    }
}

} // namespace

namespace {

// Scripts made to break the driver, generated: deep terms, many backtrack points, a chain of
// array sorts whose texts double at each step, a deeply nested array sort, and long comments,
// strings, symbols, keywords and numerals.
TEST(ZentrovSmt2Driver, HostileScripts) {
    char path[] = "/tmp/zentrov_smt2_hostile_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    auto repeated = [](const std::string& text, int n) {
        std::string all;
        for (int i = 0; i < n; ++i) {
            all += text;
        }
        return all;
    };
    std::string sorts = "(set-logic QF_AX)(define-sort S0 () Int)\n";
    for (int i = 0; i < 24; ++i) {
        sorts += "(define-sort S" + std::to_string(i + 1) + " () (Array S" + std::to_string(i) +
                 " S" + std::to_string(i) + "))\n";
    }
    struct Script {
        const char* name;
        std::string text;
        std::string answers;
    };
    const std::string long_text(300000, 'c');
    // x = 11...1 and 9x = 10^k - d, k the number of ones.
    auto nines = [](int d) {
        const std::string ones(100000, '1');
        return "(set-logic QF_LIA)(declare-fun x () Int)(assert (= x " + ones +
               "))(assert (= (* 9 x) (- 1" + std::string(ones.size(), '0') + " " +
               std::to_string(d) + ")))(check-sat)";
    };
    const Script scripts[] = {
        {"nested applications",
         "(set-logic QF_UF)(declare-sort U 0)(declare-fun a () U)(declare-fun f (U) U)"
         "(assert (= a " +
             repeated("(f ", 40000) + "a" + std::string(40000, ')') +
             "))(assert (not (= a (f a))))(check-sat)",
         "sat\n"},
        {"many backtrack points",
         "(set-logic QF_LIA)(declare-fun i () Int)(push 5000)(assert (< i 0))(check-sat)"
         "(pop 5000)(assert (> i 0))(check-sat)",
         "sat\nsat\n"},
        {"backtrack points popped after a check",
         "(set-logic QF_LIA)(declare-fun i () Int)(push 10000)(check-sat)(pop 10000)"
         "(push 3000)(assert (< i 0))(push 3000)(assert (> i 0))(check-sat)(pop 3000)(check-sat)"
         "(pop 3000)(assert (= i 0))(check-sat)",
         "sat\nunsat\nsat\nsat\n"},
        {"chain of array sorts", sorts + "(declare-fun x () S24)(assert (not (= x x)))(check-sat)",
         "unsat\n"},
        {"long comment", ";" + long_text + "\n(set-logic QF_LIA)(check-sat)", "sat\n"},
        {"long string", "(set-info :source \"" + long_text + "\")(check-sat)", "sat\n"},
        {"doubled quotes in a string", "(set-info :source \"a\"\"b\")(check-sat)", "sat\n"},
        {"long quoted symbol",
         "(set-logic QF_LIA)(declare-fun |" + long_text + "| () Int)(assert (> |" + long_text +
             "| 0))(check-sat)",
         "sat\n"},
        // Two symbols that differ only in their last character, both declared.
        {"long symbols",
         "(set-logic QF_LIA)(declare-fun " + long_text + "a () Int)(declare-fun " + long_text +
             "b () Int)(assert (= " + long_text + "a 1))(assert (= " + long_text +
             "b 2))(check-sat)",
         "sat\n"},
        {"long keyword", "(set-info :" + long_text + " 1)(check-sat)", "sat\n"},
        // 9 times 11...1 is 10^k - 1: every digit of both numerals counts.
        {"long numerals", nines(1), "sat\n"},
        {"long numerals, one digit off", nines(2), "unsat\n"},
        {"deeply nested array sort",
         "(set-logic QF_AX)(declare-fun a () " + repeated("(Array Int ", 30000) + "Int" +
             std::string(30000, ')') + ")(declare-fun b () " + repeated("(Array Int ", 30000) +
             "Int" + std::string(30000, ')') + ")(assert (not (= a b)))(check-sat)",
         "sat\n"},
    };
    for (const Script& s : scripts) {
        std::ofstream(path, std::ios::trunc) << s.text;
        const Outcome outcome = run({path});
        EXPECT_EQ(0, outcome.status) << s.name << "\n" << outcome.err;
        EXPECT_EQ(s.answers, outcome.out) << s.name;
        EXPECT_EQ("", outcome.err) << s.name;
    }
    unlink(path);
}

// A NUL character ends the run with its line and column, wherever it stands;
// the commands before it are answered. An endless input of them (/dev/zero)
// is refused at once. Blanks between commands are not held.
TEST(ZentrovSmt2Driver, NulCharactersAreRefusedWithTheirPosition) {
    char path[] = "/tmp/zentrov_smt2_nul_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string nul(1, '\0');
    struct Script {
        const char* name;
        std::string text;
        std::string answers;
    };
    const auto refused = [](int line, int column) {
        return "(error \"line " + std::to_string(line) + ", column " + std::to_string(column) +
               ": NUL character in the input\")\n";
    };
    const Script scripts[] = {
        {"first character", nul + "(check-sat)", refused(1, 1)},
        {"between commands", "(check-sat)\n  " + nul + "(check-sat)", "sat\n" + refused(2, 3)},
        {"inside a command", "(check-sat)\n(assert" + nul + " true)", "sat\n" + refused(2, 8)},
        {"inside a string", "(set-info :source \"a" + nul + "\")", refused(1, 21)},
        {"inside a quoted symbol", "(declare-fun |a\nb" + nul + "| () Bool)", refused(2, 2)},
        {"inside a comment", "(check-sat)\n; a" + nul + "\n(check-sat)", "sat\n" + refused(2, 4)},
        {"after blank lines", std::string(100000, '\n') + "(check-sat)" + nul,
         "sat\n" + refused(100001, 12)},
    };
    for (const Script& s : scripts) {
        std::ofstream(path, std::ios::trunc | std::ios::binary) << s.text;
        const Outcome outcome = run({path});
        EXPECT_EQ(1, outcome.status) << s.name;
        EXPECT_EQ(s.answers, outcome.out) << s.name;
    }
    unlink(path);
    const Outcome zeros = run({"/dev/zero"});
    EXPECT_EQ(1, zeros.status);
    EXPECT_EQ(refused(1, 1), zeros.out);
}

// Blanks and comments before a command do not move the lines of what it says.
TEST(ZentrovSmt2Driver, LeadingBlanksKeepTheAnswers) {
    char path[] = "/tmp/zentrov_smt2_blanks_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path, std::ios::trunc) << std::string(200000, ' ') << "; c\n\t\r\n"
                                         << "(set-logic QF_BV)" << std::string(200000, '\n')
                                         << "(declare-fun x () (_ BitVec 4))\n ; d\n"
                                         << "(assert (= x #xa))(check-sat)\n\n";
    const Outcome outcome = run({path});
    EXPECT_EQ(0, outcome.status) << outcome.err;
    EXPECT_EQ("sat\n", outcome.out);
    unlink(path);
}

// A peer's answers to the script at path.
std::string peer_answers(const fpscripts::Peer& peer, const std::string& path) {
    std::vector<std::string> arguments = peer.arguments;
    arguments.push_back(path);
    return test_support::run_program(peer.path, peer.name, arguments).out;
}

// A line ends with CR, LF or CRLF: a script with any of them, or all mixed, answers as its LF
// form does, a comment ends at any of them, and an error names the same line. cvc5, where
// present, answers the scripts without errors alike in every form, and z3 in the forms without a
// CR alone (it runs a comment on to the next LF).
TEST(ZentrovSmt2Driver, LineEndsAreCrLfOrCrlf) {
    fpscripts::ScriptFile file;
    struct Script {
        const char* name;
        std::string text;
        std::string answers;
    };
    const Script scripts[] = {
        // Run to an LF, the first comment would swallow the whole script.
        {"comment first",
         "; x is positive, then also negative\n(set-logic QF_LIA)\n(declare-fun x () Int)\n"
         "(assert (> x 0))\n(check-sat)\n(assert (< x 0)) ; not both\n(check-sat)\n",
         "sat\nunsat\n"},
        {"comments between commands",
         "(set-logic QF_LIA)\n(declare-fun x () Int) ; (assert false)\n;\n\n"
         "(assert (= x 1))(check-sat) ; (check-sat)\n;",
         "sat\n"},
        {"string and quoted symbol over lines",
         "(set-logic QF_UF)\n(set-info :source \"two\nlines\")\n(set-info :notes |a\nb|)\n"
         "(declare-fun p () Bool)(assert (not p))\n(check-sat)\n",
         "sat\n"},
        {"error after blank lines and a comment",
         "(set-logic QF_LIA)\n\n\n; c\n(declare-fun x () Int)\n(check-sat)\n(push)\n(check-sat)\n",
         "sat\n(error \"syntax error, unexpected ')', expecting NUMERAL (line: 7)\")\n"},
        {"error after a string over lines",
         "(set-logic QF_UF)(set-info :source \"a\nb\nc\")\n(check-sat)\n(declare-fun y () S)\n",
         "sat\n(error \"unknown sort: S (line: 5)\")\n"},
        {"error inside a command over lines", "(set-logic QF_UF)\n(assert\n(and\ntrue\n;\n",
         "(error \"syntax error, unexpected $end (line: 6)\")\n"},
        {"stray token after comments", "(set-logic QF_UF)(check-sat) ; c\n; d\nfoo\n",
         "sat\n(error \"syntax error, unexpected SYMBOL, expecting '(' (line: 3)\")\n"},
    };
    const std::vector<fpscripts::Peer> peers = fpscripts::installed_peers();
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        const bool fails = s.answers.find("(error ") != std::string::npos;
        for (const test_support::LineEnds& form : test_support::line_end_forms()) {
            SCOPED_TRACE(form.name);
            const std::string text = test_support::with_line_ends(s.text, form);
            const bool lone_cr =
                text.find('\r') != std::string::npos && form.name != std::string("CRLF");
            const std::string& path = file.write(text);
            const Outcome outcome = run({path});
            EXPECT_EQ(fails ? 1 : 0, outcome.status) << outcome.err;
            EXPECT_EQ(s.answers, outcome.out);
            for (const fpscripts::Peer& peer : fails ? std::vector<fpscripts::Peer>() : peers) {
                if (peer.name == "z3" && lone_cr) {
                    continue;
                }
                EXPECT_EQ(s.answers, peer_answers(peer, path)) << peer.name;
            }
        }
    }
}

// Input between commands that opens no command ends the run with a syntax error and its line,
// nothing answered after it; so does a term where a command must stand. cvc5, where present,
// refuses the same scripts; z3 all but a term alone, which it answers unsupported. Commands of the
// language that the driver does not carry out still answer unsupported.
TEST(ZentrovSmt2Driver, StrayInputBetweenCommandsIsASyntaxError) {
    fpscripts::ScriptFile file;
    struct Script {
        std::string text;
        std::string answers;
        // Whether z3 refuses it too.
        bool z3_refuses;
    };
    const std::string head = "(set-logic QF_LIA)(declare-fun x () Int)";
    const Script scripts[] = {
        // Skipping the stray tokens answers unsat.
        {head + "(assert false) foo ) (check-sat)",
         "(error \"syntax error, unexpected SYMBOL, expecting '(' (line: 1)\")\n", true},
        // Taken as an unknown command, the term answers unsupported and the check sat; z3
        // refuses the ')' after it.
        {head + "(assert (> x 0)) (< x 0))(check-sat)",
         "(error \"syntax error, unknown command < (line: 1)\")\n", true},
        {head + "(check-sat)\n) (check-sat)",
         "sat\n(error \"syntax error, unexpected ')', expecting '(' (line: 2)\")\n", true},
        {head + "(check-sat)\n\n#b01 (check-sat)",
         "sat\n(error \"syntax error, unexpected BINCONSTANT, expecting '(' (line: 3)\")\n", true},
        {head + "(check-sat) |q q|(check-sat)",
         "sat\n(error \"syntax error, unexpected SYMBOL, expecting '(' (line: 1)\")\n", true},
        {head + "(assert (> x 0))\n(and (< x 0))\n(check-sat)",
         "(error \"syntax error, unknown command and (line: 2)\")\n", false},
        {head + "(get-option :produce-models)(declare-const c Int)(echo \"e\")(check-sat)",
         "unsupported\nunsupported\nunsupported\nsat\n", false},
    };
    const std::vector<fpscripts::Peer> peers = fpscripts::installed_peers();
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.text);
        const std::string& path = file.write(s.text);
        const Outcome outcome = run({path});
        const bool fails = s.answers.find("(error ") != std::string::npos;
        EXPECT_EQ(fails ? 1 : 0, outcome.status) << outcome.err;
        EXPECT_EQ(s.answers, outcome.out);
        for (const fpscripts::Peer& peer : peers) {
            const bool refuses = peer.name == "cvc5" ? fails : s.z3_refuses;
            EXPECT_EQ(refuses, peer_answers(peer, path).find("(error ") != std::string::npos)
                << peer.name;
        }
    }
}

} // namespace
