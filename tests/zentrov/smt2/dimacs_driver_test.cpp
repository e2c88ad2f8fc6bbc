// The DIMACS driver (tools/zentrov_dimacs.cpp): its answers and models, headers that declare
// far more variables than the clauses use, line ends and words out of their place.
#include <gtest/gtest.h>

#include "tests/support/line_ends.h"
#include "tests/support/run_program.h"
#include "tests/zentrov/theory/fp/fpbv_peers.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct DimacsCase {
    const char* name;
    std::string text;
    bool model;
    int status;
    // The standard output of an answer (10 or 20), else the standard error.
    std::string written;
};

std::string with_nul(const std::string& before, const std::string& after) {
    return before + '\0' + after;
}

TEST(ZentrovDimacsDriver, VariablesComeFromTheClauses) {
    char path[] = "/tmp/zentrov_dimacs_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string sat = "s SATISFIABLE\n";
    const DimacsCase cases[] = {
        {"unsatisfiable", "p cnf 2 3\n1 2 0\n-1 0\n-2 0\n", false, 20, "s UNSATISFIABLE\n"},
        // Variables no clause names may take either value; the model still lists them.
        {"declared but unused", "p cnf 5 2\n1 -2 0\n-1 0\n", true, 10, sat + "v -1 -2 3 4 5 0\n"},
        {"clauses beyond the header", "p cnf 1 2\n1 0\n-2 0\n", true, 10, sat + "v 1 -2 0\n"},
        // The engine gets the clauses' variables only: a count of 10^8 costs nothing, nor does
        // the variable 10^8.
        {"largest count", "p cnf 100000000 1\n1 -5 0\n", false, 10, sat},
        {"largest variable", "p cnf 1 2\n100000000 -99999999 0\n-100000000 0\n", false, 10, sat},
        {"variables far apart", "p cnf 3 2\n3 0\n-1 0\n", true, 10, sat + "v -1 2 3 0\n"},
        {"far apart, unsatisfiable", "p cnf 9 3\n-9 4 0\n9 0\n-4 0\n", false, 20,
         "s UNSATISFIABLE\n"},
        {"count beyond the bound", "p cnf 2147483647 1\n1 0\n", false, 1,
         "error: line 1, column 7: variable count out of range\n"},
        {"count beyond int", "p cnf 4294967297 1\n1 0\n", false, 1,
         "error: line 1, column 7: variable count out of range\n"},
        {"count beyond long", "p cnf 99999999999999999999 1\n1 0\n", false, 1,
         "error: line 1, column 7: bad problem line\n"},
        {"negative count", "p cnf -1 1\n1 0\n", false, 1,
         "error: line 1, column 7: bad problem line\n"},
        {"literal beyond the bound", "p cnf 1 1\n100000001 0\n", false, 1,
         "error: line 2, column 1: variable out of range\n"},
        {"least literal", "p cnf 1 1\n-9223372036854775808 0\n", false, 1,
         "error: line 2, column 1: variable out of range\n"},
        {"literal beyond long", "p cnf 1 1\n 99999999999999999999 0\n", false, 1,
         "error: line 2, column 2: variable out of range\n"},
        // The benchmark form: "%" ends the clauses, the "0" after it is no empty clause.
        {"percent ends the clauses", "c uf3\np cnf 3 2\n 1 -2 0\n2 3 0\n%\n0\n\n", false, 10, sat},
        {"percent ends a last clause", "p cnf 2 1\n-1 2\n%\n0\n", false, 10, sat},
        {"NUL byte between clauses", with_nul("p cnf 2 2\n1 0\n", "-1 0\n"), false, 1,
         "error: line 3, column 1: NUL byte\n"},
        {"NUL byte in a literal", with_nul("p cnf 2 2\n1 0\n-1", " 0\n"), false, 1,
         "error: line 3, column 3: NUL byte\n"},
        {"NUL byte in a comment", with_nul("p cnf 1 2\nc x", "\n1 0\n-1 0\n"), false, 1,
         "error: line 2, column 4: NUL byte\n"},
        {"NUL byte on the problem line", with_nul("p cnf 1 1 ", "\n-1 0\n"), false, 1,
         "error: line 1, column 11: NUL byte\n"},
        {"literals run together", "p cnf 2 1\n1-2 0\n", false, 1,
         "error: line 2, column 1: bad literal \"1-2\"\n"},
        {"text after the counts", "p cnf 2 1 5\n1 0\n", false, 1,
         "error: line 1, column 11: bad problem line\n"},
        {"letter for a literal", "p cnf 2 1\n1 x 0\n", false, 1,
         "error: line 2, column 3: unexpected character 'x'\n"},
    };
    for (const DimacsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::trunc) << c.text;
        std::vector<std::string> arguments;
        if (c.model) {
            arguments.push_back("-model");
        }
        arguments.push_back(path);
        const test_support::ProgramOutcome outcome =
            test_support::run_program(ZENTROV_DIMACS_PATH, "zentrov_dimacs", arguments);
        EXPECT_EQ(c.status, outcome.status) << outcome.err;
        EXPECT_EQ(c.written, c.status == 1 ? outcome.err : outcome.out);
    }
    unlink(path);
}

// The verbosity is a number in the range of the engine's logger, or the command line is refused
// with the usage.
TEST(ZentrovDimacsDriver, VerbosityIsANumber) {
    char path[] = "/tmp/zentrov_dimacs_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path, std::ios::trunc) << "p cnf 1 1\n1 0\n";
    const std::string usage = "usage: zentrov_dimacs [-model] [-verbosity=N] FILE\n";
    for (const char* value : {"x", "", "-1", "2147483648", "1e3", "2 "}) {
        SCOPED_TRACE(value);
        const test_support::ProgramOutcome outcome = test_support::run_program(
            ZENTROV_DIMACS_PATH, "zentrov_dimacs", {std::string("-verbosity=") + value, path});
        EXPECT_EQ(1, outcome.status);
        EXPECT_EQ("", outcome.out);
        EXPECT_EQ(std::string("zentrov_dimacs: the verbosity is a number from 0 to 2147483647, "
                              "not \"") +
                      value + "\"\n" + usage,
                  outcome.err);
    }
    for (const char* value : {"0", "2147483647"}) {
        SCOPED_TRACE(value);
        const test_support::ProgramOutcome outcome = test_support::run_program(
            ZENTROV_DIMACS_PATH, "zentrov_dimacs", {std::string("-verbosity=") + value, path});
        EXPECT_EQ(10, outcome.status) << outcome.err;
        EXPECT_NE(std::string::npos, outcome.out.find("s SATISFIABLE\n"));
    }
    unlink(path);
}

// "-" reads the problem from the standard input; --help (or -h) prints the usage and solves
// nothing; a command line without a problem gets the usage on the standard error.
TEST(ZentrovDimacsDriver, StandardInputHelpAndUsage) {
    char path[] = "/tmp/zentrov_dimacs_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path, std::ios::trunc) << "p cnf 2 2\n1 2 0\n-1 0\n";
    const std::string usage = "usage: zentrov_dimacs [-model] [-verbosity=N] FILE\n";
    auto run = [&path](std::vector<std::string> arguments) {
        return test_support::run_program(ZENTROV_DIMACS_PATH, "zentrov_dimacs",
                                         std::move(arguments), "", path);
    };

    const test_support::ProgramOutcome piped = run({"-model", "-"});
    EXPECT_EQ(10, piped.status) << piped.err;
    EXPECT_EQ("s SATISFIABLE\nv -1 2 0\n", piped.out);

    for (const char* help : {"--help", "-h"}) {
        const test_support::ProgramOutcome answer = run({"-model", help, "-"});
        EXPECT_EQ(0, answer.status) << help;
        EXPECT_EQ(0u, answer.out.find(usage)) << answer.out;
        EXPECT_EQ(std::string::npos, answer.out.find("s SATISFIABLE\n"));
        EXPECT_EQ("", answer.err);
    }

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{}, {"-model"}, {"-x", path}, {path, path}}) {
        const test_support::ProgramOutcome refused = run(wrong);
        EXPECT_EQ(1, refused.status);
        EXPECT_EQ("", refused.out);
        EXPECT_EQ(usage, refused.err);
    }

    // A standard input that cannot be read (here a directory) is no empty problem.
    const test_support::ProgramOutcome directory = test_support::run_program(
        ZENTROV_DIMACS_PATH, "zentrov_dimacs", {"-"}, "", TARNWICK_TEST_DATA);
    EXPECT_EQ(1, directory.status);
    EXPECT_EQ("error: cannot read the standard input\n", directory.err);
    unlink(path);

    // An endless input is refused at its first NUL byte, before it is read to its end.
    const test_support::ProgramOutcome zeros =
        test_support::run_program(ZENTROV_DIMACS_PATH, "zentrov_dimacs", {"/dev/zero"});
    EXPECT_EQ(1, zeros.status);
    EXPECT_EQ("error: line 1, column 1: NUL byte\n", zeros.err);
}

test_support::ProgramOutcome solve(const std::string& path) {
    return test_support::run_program(ZENTROV_DIMACS_PATH, "zentrov_dimacs", {"-model", path});
}

// minisat and cadical where they are installed.
std::vector<fpscripts::Peer> sat_peers() {
    std::vector<fpscripts::Peer> peers;
    const std::string minisat = test_support::find_on_path("minisat");
    if (!minisat.empty()) {
        peers.push_back({"minisat", minisat, {"-verb=0"}});
    }
    const std::string cadical = test_support::find_on_path("cadical");
    if (!cadical.empty()) {
        peers.push_back({"cadical", cadical, {"-q"}});
    }
    return peers;
}

// The peers answer the problem at path with the status, 10 or 20, or refuse it as the driver
// does for 1.
void expect_peers_agree(const std::vector<fpscripts::Peer>& peers, const std::string& path,
                        int status) {
    for (const fpscripts::Peer& peer : peers) {
        std::vector<std::string> arguments = peer.arguments;
        arguments.push_back(path);
        const int answer = test_support::run_program(peer.path, peer.name, arguments).status;
        if (status == 1) {
            EXPECT_TRUE(answer != 10 && answer != 20) << peer.name << ": " << answer;
        } else {
            EXPECT_EQ(status, answer) << peer.name;
        }
    }
}

// A line ends with CR, LF or CRLF: the same problem with any of them, or all mixed, gets the
// answer and model of its LF form, and an error the same line and column. The peers referee the
// LF form (they differ on CR alone: minisat runs a comment to the next LF, cadical refuses).
TEST(ZentrovDimacsDriver, LineEndsAreCrLfOrCrlf) {
    const std::string sat = "s SATISFIABLE\n";
    struct Row {
        const char* name;
        std::string text;
        int status;
        // The first line of the output, or the error.
        std::string written;
        // The peers refuse a "%" line.
        bool peers;
    };
    const Row rows[] = {
        // Read as one comment to an LF, the problem would be empty, and satisfiable.
        {"comment first", "c unsatisfiable\np cnf 1 2\n1 0\n-1 0\n", 20, "s UNSATISFIABLE\n", true},
        {"comments between clauses", "c one\nc two\np cnf 3 3  \n1 -3 0\nc three\n-1 2\n0\n3 0\n",
         10, sat, true},
        {"blank lines", "\n\np cnf 2 3\n\n1 2 0\n\n-1 0\n\n-2 0\n\n", 20, "s UNSATISFIABLE\n",
         true},
        {"percent line", "c uf\np cnf 2 2\n1 0\n-1 -2\n%\n0\n", 10, sat, false},
        {"error after comments", "c a\nc b\np cnf 2 1\n\n1 x 0\n", 1,
         "error: line 5, column 3: unexpected character 'x'\n", true},
        {"error on the problem line", "c a\n\np cnf 2 1 x\n1 0\n", 1,
         "error: line 3, column 11: bad problem line\n", true},
        {"error after a clause over lines", "p cnf 2 1\n1\n2\n\n0 -\n", 1,
         "error: line 5, column 3: bad literal \"-\"\n", true},
    };
    const std::vector<fpscripts::Peer> peers = sat_peers();
    fpscripts::ScriptFile file;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const test_support::ProgramOutcome lf = solve(file.write(row.text));
        EXPECT_EQ(row.status, lf.status) << lf.err;
        EXPECT_EQ(row.written, row.status == 1 ? lf.err : lf.out.substr(0, row.written.size()));
        if (row.peers) {
            expect_peers_agree(peers, file.write(row.text), row.status);
        }
        for (const test_support::LineEnds& form : test_support::line_end_forms()) {
            SCOPED_TRACE(form.name);
            const test_support::ProgramOutcome other =
                solve(file.write(test_support::with_line_ends(row.text, form)));
            EXPECT_EQ(lf.status, other.status);
            EXPECT_EQ(lf.out, other.out);
            EXPECT_EQ(lf.err, other.err);
        }
    }
}

// "c", "p" and "%" start a comment, the problem line and the end of the clauses only at the
// start of a line (blanks before them aside); inside a line each is an error with its place.
// minisat and cadical refuse them there too, but for a comment after a clause's 0.
TEST(ZentrovDimacsDriver, WordsInsideALineAreErrors) {
    struct Row {
        const char* name;
        std::string text;
        int status;
        std::string written;
        // Whether the peers answer or refuse as the driver does.
        bool peers_agree;
    };
    const Row rows[] = {
        // Taken as a comment, the "c" would eat the 0 and join the two clauses.
        {"comment in a clause", "p cnf 1 2\n1 c 0\n-1 0\n", 1,
         "error: line 2, column 3: unexpected character 'c'\n", true},
        {"percent after a clause", "p cnf 1 2\n1 0 %\n-1 0\n", 1,
         "error: line 2, column 5: unexpected character '%'\n", true},
        {"percent in a clause", "p cnf 2 1\n-1 2 %\n0\n", 1,
         "error: line 2, column 6: unexpected character '%'\n", true},
        {"problem line after a literal", "1 p cnf 1 2\n1 0\n-1 0\n", 1,
         "error: line 1, column 3: unexpected character 'p'\n", true},
        {"comment after a clause", "p cnf 1 2\n1 0 c x\n-1 0\n", 1,
         "error: line 2, column 5: unexpected character 'c'\n", false},
        {"indented comment", "p cnf 1 2\n  c x 0\n1 0\n\t-1 0\n", 20, "s UNSATISFIABLE\n", true},
        {"indented problem line", " \tp cnf 1 1\n-1 0\n", 10, "s SATISFIABLE\nv -1 0\n", true},
        {"comment word", "p cnf 1 1\ncnf 0\n1 0\n", 10, "s SATISFIABLE\nv 1 0\n", true},
    };
    const std::vector<fpscripts::Peer> peers = sat_peers();
    fpscripts::ScriptFile file;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string& path = file.write(row.text);
        const test_support::ProgramOutcome outcome = solve(path);
        EXPECT_EQ(row.status, outcome.status) << outcome.err;
        EXPECT_EQ(row.written, row.status == 1 ? outcome.err : outcome.out);
        if (row.peers_agree) {
            expect_peers_agree(peers, path, row.status);
        }
    }
}

} // namespace
