/*
 * Runs the orvanth4bip program with many command lines and compares its standard output, standard
 * error and exit status with expected values. Most tests hand a table of Case entries to check,
 * which starts the program through run, masks the time in the log and compares either the whole
 * output or its beginning. The expected texts are put together from shared strings: header, usage,
 * analysed and searched. Models are read from data_dir, except in two tests that create a file
 * under /tmp and remove it afterwards.
 */
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/text_shape.h"
#include <vector>

namespace {

// The macro has to expand to a string literal, as the path is joined by the compiler from two
// adjacent literals.
const std::string data_dir = TARNWICK_TEST_DATA "/src/orvanth4bip";

using Outcome = test_support::ProgramOutcome;
using test_support::read_text_file;

// Runs the program as "orvanth4bip" in the fixture directory, so that paths
// in the messages are the ones given.
Outcome run(const std::vector<std::string>& arguments) {
    return test_support::run_program(ORVANTH4BIP_PATH, "orvanth4bip", arguments, data_dir);
}

// Replaces the local time of the log by "<time>" after checking its shape.
std::string mask_time(const std::string& out) {
    const std::string label = "Main: Log time is ";
    const std::string::size_type start = out.find(label);
    // Runs without the log header, such as usage errors or a verbosity of -2, come back unchanged.
    if (start == std::string::npos) {
        return out;
    }
    const std::string::size_type from = start + label.size();
    const std::string::size_type to = out.find('\n', from);
    const std::string time = out.substr(from, to - from);
    // The time itself is dropped afterwards, so this is the one place where its format is tested.
    EXPECT_TRUE(has_shape(time, "Aaa Aaa _9 99:99:99 9999")) << time;
    // The rest starts at the line break itself, so the masked line keeps its end.
    return out.substr(0, from) + "<time>" + out.substr(to);
}

// Holds the placeholder that mask_time puts in, so it matches masked output only.
const std::string header = "Main: SVN revision is 1:1\nMain: Log time is <time>\n\n";
// Ends the expected standard error wherever the command line itself is refused.
const std::string usage = "Usage: orvanth4bip [options] <input file>\nOption --help for help\n";

// One command line and what it must produce. Entries leave out the last field when the output is
// known in full.
struct Case {
    std::vector<std::string> arguments;
    // Compared after masking. With whole set to false an empty string here would check nothing.
    std::string out;
    std::string err;
    // Exit status of the run: 0 on success, 255 in the failing cases of the tables below.
    int status;
    // Whether `out` is the whole standard output or only its start (a run whose analysis
    // reports follow).
    bool whole = true;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& argument : c.arguments) {
            command += " " + argument;
        }
        // All cases share the same comparisons, so this adds the command line to a failure message
        // to tell which one went wrong.
        SCOPED_TRACE("orvanth4bip" + command);
        const Outcome outcome = run(c.arguments);
        if (c.whole) {
            EXPECT_EQ(mask_time(outcome.out), c.out);
        } else {
            // Cuts the output to the expected length; a shorter output stays shorter and fails the
            // comparison.
            EXPECT_EQ(mask_time(outcome.out).substr(0, c.out.size()), c.out);
        }
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.status, c.status);
    }
}

TEST(Orvanth4bipTest, HelpAndVersion) {
    const std::string help = read_text_file(data_dir + "/help.txt");
    // An empty expectation would also match a run that prints nothing, so the test stops if the
    // help text could not be read.
    ASSERT_FALSE(help.empty());
    const std::string version = "Tarnwick 1.0\nPlease write to tarnwick-support@example.org for "
                                "additional questions.\n";
    // Arguments take effect in order: an unknown option before --help ends the run with the usage,
    // one after it is reported but the help is still printed. Help also wins over --version. A
    // unique beginning such as "--he" is enough for a name. A flag takes a value too: "--help=1"
    // turns it on, "--help=false" off, and "TRUE" in capitals is refused.
    check({
        {{"--help"}, help, "", 0},
        {{"--version"}, version, "", 0},
        {{"--help", "well_typed.bip"}, help, "", 0},
        {{"well_typed.bip", "--help"}, help, "", 0},
        {{"--he"}, help, "", 0},
        {{"--help=1"}, help, "", 0},
        {{"--help", "--version"}, help, "", 0},
        {{"--version", "a.bip", "b.bip"}, version, "", 0},
        // The registry reports the unknown option, but help still wins.
        {{"--help", "--bogus"}, help, "orvanth4bip: unrecognized option '--bogus'\n", 0},
        {{"--bogus", "--help"}, "", "orvanth4bip: unrecognized option '--bogus'\n" + usage, 255},
        {{"--help=false", "--version"}, version, "", 0},
        {{"--help=TRUE"},
         "",
         "Wrong argument for option --help\nExpected true or false: got \"TRUE\"\n" + usage,
         255},
    });
}

TEST(Orvanth4bipTest, HelpListsEveryOptionInNameOrder) {
    const std::string help = read_text_file(data_dir + "/help.txt");
    std::istringstream in(help);
    std::string line;
    std::vector<std::string> names;
    while (std::getline(in, line)) {
        // rfind with position 0 can match at the start of the line only, which makes it a prefix
        // test.
        if (line.rfind("   --", 0) == 0) {
            // The name begins after three blanks and two dashes, at index 5, and runs to the next
            // blank.
            names.push_back(line.substr(5, line.find(' ', 5) - 5));
        }
    }
    EXPECT_EQ(names.size(), 17u + 13u);
    // Compares bytes, so capitals sort before small letters.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.front(), "abstraction_type");
    EXPECT_EQ(names.back(), "version");
}

TEST(Orvanth4bipTest, UsageAndOptionErrors) {
    // Shared by the cases that give this option a bad value.
    const std::string wrong_level = "Wrong argument for option --verbosity_level\n";
    // Exactly one model path is needed: none or two give the bare usage. "--dump" is refused
    // because three options begin with it. 4294967297 is 2^32 + 1, which would turn into 1 if it
    // were cut to 32 bits, so it must be rejected as out of range. A real number has to be finite,
    // which rules out nan and inf. When an option is repeated, a bad later value is still an
    // error: 2 and then 1.5 for --hybrid_threshold fails on 1.5.
    check({
        {{}, "", usage, 255},
        {{"a.bip", "b.bip"}, "", usage, 255},
        {{"--dump_cfa"}, "", usage, 255},
        {{"--dump", "well_typed.bip"},
         "",
         "orvanth4bip: option '--dump' is ambiguous; possibilities: '--dump_art' '--dump_cfa' "
         "'--dump_precision'\n" +
             usage,
         255},
        {{"--DUMP_CFA", "well_typed.bip"},
         "",
         "orvanth4bip: unrecognized option '--DUMP_CFA'\n" + usage,
         255},
        {{"-v", "well_typed.bip"}, "", "orvanth4bip: invalid option -- 'v'\n" + usage, 255},
        {{"well_typed.bip", "--time_limit"},
         "",
         "orvanth4bip: option '--time_limit' requires an argument\n" + usage,
         255},
        {{"--verbosity_level=4294967297", "well_typed.bip"},
         "",
         wrong_level + "Expected integer: got \"4294967297\"\n" + usage,
         255},
        {{"--verbosity_level=x3", "well_typed.bip"},
         "",
         wrong_level + "Expected integer: got \"x3\"\n" + usage,
         255},
        {{"--time_limit=abc", "well_typed.bip"},
         "",
         "Wrong argument for option --time_limit\nExpected real number: got \"abc\"\n" + usage,
         255},
        {{"--time_limit=nan", "well_typed.bip"},
         "",
         "Wrong argument for option --time_limit\nExpected real number: got \"nan\"\n" + usage,
         255},
        {{"--time_limit=inf", "well_typed.bip"},
         "",
         "Wrong argument for option --time_limit\nExpected real number: got \"inf\"\n" + usage,
         255},
        {{"--enable_POR=maybe", "well_typed.bip"},
         "",
         "Wrong argument for option --enable_POR\nExpected true or false: got \"maybe\"\n" + usage,
         255},
        {{"--abstraction_type=foo", "well_typed.bip"},
         "",
         "Wrong argument for option --abstraction_type\nExpected valid enumerand: got \"foo\"\n" +
             usage,
         255},
        {{"--hybrid_threshold=2", "--hybrid_threshold=1.5", "well_typed.bip"},
         "",
         "Wrong argument for option --hybrid_threshold\nExpected integer: got \"1.5\"\n" + usage,
         255},
        // A number is the whole text, never a prefix of it.
        {{"--time_limit", "5x", "well_typed.bip"},
         "",
         "Wrong argument for option --time_limit\nExpected real number: got \"5x\"\n" + usage,
         255},
        {{"--verbosity_level=3x", "well_typed.bip"},
         "",
         wrong_level + "Expected integer: got \"3x\"\n" + usage,
         255},
        // Not registered by the checker: the API's set keeps it, but not on the command line.
        {{"--use_uf=false", "well_typed.bip"},
         "",
         "orvanth4bip: unrecognized option '--use_uf=false'\n" + usage,
         255},
    });
}

TEST(Orvanth4bipTest, UnreadableModelPaths) {
    // The log header is printed before the file is opened, so it comes ahead of the message, and
    // both go to standard output. A verbosity of -2 silences them and leaves just the status to
    // tell of the failure, while -1 still shows both. The path "../orvanth4bip/" leads back to the
    // fixture directory the program runs in.
    check({
        {{"missing.bip"}, header + "Main: File missing.bip could not be opened.\n", "", 255},
        {{"."}, header + "Main: File . could not be opened: it is a directory.\n", "", 255},
        {{"../orvanth4bip/"},
         header + "Main: File ../orvanth4bip/ could not be opened: it is a directory.\n",
         "",
         255},
        {{"well_typed.bip/inner.bip"},
         header + "Main: File well_typed.bip/inner.bip could not be opened.\n",
         "",
         255},
        // "--" ends the options: what follows is the model path.
        {{"--", "--help"}, header + "Main: File --help could not be opened.\n", "", 255},
        {{"--verbosity_level=-2", "missing.bip"}, "", "", 255},
        {{"--verbosity_level=-1", "missing.bip"},
         header + "Main: File missing.bip could not be opened.\n",
         "",
         255},
    });
}

// The lines of a well-typed model's run up to the search.
const std::string analysed = "Main: Parse input file well_typed.bip.\nMain: Type check AST.\n"
                             "Main: Build CFA.\nMain: Extract interaction.\n"
                             "Main: Build BIP interaction interference relation.\n";
// Built from analysed and therefore placed below it: strings at namespace scope are initialised in
// the order of their definitions within a file.
const std::string searched = analysed + "Main: Perform abstract reachability analysis.\n";

TEST(Orvanth4bipTest, ModelsAreParsedAndTypeChecked) {
    check({
        {{"syntax_error.bip"},
         header + "Main: Parse input file syntax_error.bip.\nMain: Parse error. \n",
         "syntax_error.bip:1.11-13: syntax error, unexpected END_T, expecting ATOM_T or "
         "COMPOUND_T or CONNECTOR_T or PORT_T\n",
         255},
        {{"type_error.bip"},
         header + "Main: Parse input file type_error.bip.\nMain: Type check AST.\n"
                  "Main: Type errors.\n",
         "type_error.bip:9: error: undeclared variable.\n"
         "type_error.bip:10: error: undeclared of port name.\n"
         "type_error.bip:24: error: unknown control location in the target state "
         "specification.\n",
         255},
        {{"well_typed.bip"}, header + searched + "\nAnalysis time: ", "", 0, false},
        // Nothing to analyse, said with the file.
        {{"empty.bip"},
         header + "Main: Parse input file empty.bip.\n",
         "Main: Model error: empty.bip: the model is empty: the file holds no package.\n",
         255},
        {{"well_typed.bip", "--verbosity_level=-2"}, "\nAnalysis time: ", "", 0, false},
        {{"--verbosity_level", "-1", "well_typed.bip"}, header + searched, "", 0, false},
        {{"--verbosity_level=-2", "type_error.bip"},
         "",
         "type_error.bip:9: error: undeclared variable.\n"
         "type_error.bip:10: error: undeclared of port name.\n"
         "type_error.bip:24: error: unknown control location in the target state "
         "specification.\n",
         255},
    });
}

TEST(Orvanth4bipTest, OptionValuesAreAcceptedAroundTheModelPath) {
    const std::string checked = header + searched;
    // Starts from analysed, not from searched, because the two reduction lines come before the
    // line about the reachability analysis.
    const std::string por = header + analysed +
                            "Main: Enable persistent set partial order reduction.\n"
                            "Main: Enable sleep set partial order reduction.\n"
                            "Main: Perform abstract reachability analysis.\n";
    // Names of enumeration values are accepted in either case, and both in the short form and in
    // the one the help shows. Options may stand before or after the model path. A flag without a
    // value counts as true: --enable_POR alone brings the reduction lines into the output. "-5"
    // after --time_limit is taken as its value, not as an option.
    check({
        {{"--abstraction_type=cartesian", "well_typed.bip"}, checked, "", 0, false},
        {{"well_typed.bip", "--abstraction_type", "LOWLEVELSTRUCTURAL"}, checked, "", 0, false},
        {{"--refinement_heuristics=KEEP_SUBTREE", "--node_exp=bfs", "well_typed.bip"},
         checked,
         "",
         0,
         false},
        {{"--system_precision_updating=Global", "--component_precision_updating=LOCAL",
          "--interaction_execution=Concurrent", "well_typed.bip"},
         checked,
         "",
         0,
         false},
        // The names the help shows.
        {{"--system_precision_updating=GLOBAL_PREDICATE_ADD",
          "--component_precision_updating=glocal_predicates", "well_typed.bip"},
         checked,
         "",
         0,
         false},
        {{"--system_precision_updating=GLOCAL_PREDICATE_ADD",
          "--component_precision_updating=LOCAL_PREDICATES", "well_typed.bip"},
         checked,
         "",
         0,
         false},
        {{"--dump_precision=false", "--enable_POR", "--enable_sleep_set=1", "--time_limit=600",
          "--print_values", "--print_default_setting", "well_typed.bip"},
         por,
         "",
         0,
         false},
        {{"--hybrid_threshold", "3", "--hybrid_cs_opt=false", "well_typed.bip"},
         checked,
         "",
         0,
         false},
        {{"--time_limit", "-5", "--", "well_typed.bip"}, checked, "", 0, false},
    });
}

// The model `name` of the fixture directory with `comment` inserted at the start of `line`,
// written to a new temporary file whose path is returned.
std::string with_comment(const std::string& name, int line, const std::string& comment) {
    std::istringstream model(read_text_file(data_dir + "/" + name));
    std::string text;
    std::string row;
    // Lines count from 1, like those in the program's messages; a number past the last line would
    // leave the model unchanged.
    for (int number = 1; std::getline(model, row); ++number) {
        // The comment is put in front of the row without a line break, so a comment that has none
        // itself leaves all line numbers as they were.
        text += (number == line ? comment : "") + row + "\n";
    }
    // A writable array, as mkstemp puts the chosen name in place of the X characters.
    char path[] = "/tmp/orvanth4bip_comment_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    // One call has to write everything; a partial write fails the test here rather than as a
    // puzzling parse error later.
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    // The file stays on disk, and the caller has to unlink it.
    return path;
}

TEST(Orvanth4bipTest, ModelWithHugeCommentIsReadAsWithout) {
    std::string body;
    // Each round adds 14 bytes, so the body ends just above 16 MiB, at 16777222 bytes. It is full
    // of stars and slashes, but no star is directly followed by a slash, also not where two rounds
    // meet, so the comment cannot close early.
    while (body.size() < (16u << 20)) {
        body += "x * y / z ** \t";
    }
    const std::string model = with_comment("type_error.bip", 9, "/*" + body + "*/");
    check({{{model},
            header + "Main: Parse input file " + model + ".\nMain: Type check AST.\n" +
                "Main: Type errors.\n",
            model + ":9: error: undeclared variable.\n" + model +
                ":10: error: undeclared of port name.\n" + model +
                ":24: error: unknown control location in the target state specification.\n",
            255}});
    // Reached even if a comparison failed, since the EXPECT checks do not leave the test.
    unlink(model.c_str());
}

TEST(Orvanth4bipTest, FileWithoutReadPermission) {
    // Permission bits do not stop root from reading, so the expected failure would not occur.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    char name[] = "/tmp/orvanth4bip_unreadable_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    // Takes away all permissions, the owner's included; mkstemp had created the file readable for
    // its owner.
    chmod(name, 0);
    check({{{name}, header + "Main: File " + name + " could not be opened.\n", "", 255}});
    // Removing a file depends on the rights to its directory, not on its own mode, so this works
    // without restoring the permissions.
    unlink(name);
}

} // namespace
