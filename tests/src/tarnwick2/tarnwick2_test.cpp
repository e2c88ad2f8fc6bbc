/*
 * Runs the tarnwick2 program as a child process and compares its standard output, error output and
 * exit status with expected texts. The command-line cases go through check(), which starts them
 * together and compares them in order once all the outcomes are back; the precision test builds
 * its own runs because it looks only at status and verdict. The stored help text serves twice, as
 * expected output and as the list of options whose order and number are tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/src/driver/checker_runs.h"
#include "tests/support/run_program.h"

namespace {

const std::string data_dir = TARNWICK_TEST_DATA "/src/tarnwick2";
const std::string models_dir = TARNWICK_TEST_DATA "/src/models";

using Outcome = test_support::ProgramOutcome;
using test_support::read_text_file;

// The clock time differs from run to run, so the expected text holds the placeholder that
// mask_times leaves in the real output.
const std::string header = "Main: SVN revision is 1:1\nMain: Log time is <time>\n\n";
const std::string usage = "Usage: tarnwick2 [options] <input file>\nOption --help for help\n";

struct Case {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
};

// Runs each case as "tarnwick2" in the models directory, so that paths in the messages are the
// ones given.
void check(const std::vector<Case>& cases) {
    // Outcomes are matched to cases by index, so the runs must be listed in the order of the
    // cases.
    std::vector<checker_runs::Run> runs;
    for (const Case& c : cases) {
        runs.push_back({TARNWICK2_PATH, "tarnwick2", c.arguments, models_dir});
    }
    const auto outcomes = checker_runs::run_all(runs, checker_runs::parallel_jobs(), 120);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(checker_runs::command_line(runs[i]));
        EXPECT_EQ(checker_runs::mask_times(outcomes[i].out), cases[i].out);
        // Error output is compared as it stands; only standard output has its times masked.
        EXPECT_EQ(outcomes[i].err, cases[i].err);
        EXPECT_EQ(outcomes[i].status, cases[i].status);
    }
}

TEST(Tarnwick2Test, CommandLine) {
    const std::string help = read_text_file(data_dir + "/help.txt");
    // An empty reference text would make the help cases below meaningless, so the test stops here.
    ASSERT_FALSE(help.empty());
    const std::string version = "Tarnwick 1.0\nPlease write to tarnwick-support@example.org for "
                                "additional questions.\n";
    const std::string unsupported = "tarnwick2: transition method %s is not supported; use "
                                    "Simple or Compact.\n";
    // Fills a copy of the message, so the template can serve again. The name is the program's own
    // spelling: localssa on the command line comes back as LocalSSA.
    const auto refused = [&unsupported](const std::string& method) {
        std::string text = unsupported;
        return text.replace(text.find("%s"), 2, method);
    };
    // Status 255 goes with every refusal and 0 with help and version. At verbosity level -2 even
    // the message about the missing file disappears and the status alone tells of the failure;
    // 1e-300 passes there as a valid real number.
    check({
        {{}, "", usage, 255},
        {{"handshake_safe.bip", "handshake_unsafe.bip"}, "", usage, 255},
        // Help wins over everything after it and reads no file.
        {{"--help"}, help, "", 0},
        {{"--help", "missing.bip"}, help, "", 0},
        {{"--help", "--transition_method=SSA", "a.bip", "b.bip"}, help, "", 0},
        {{"--version"}, version, "", 0},
        {{"--version", "missing.bip"}, version, "", 0},
        // The component precision's names are not the system precision's.
        {{"--system_precision_updating=GLOBAL_PREDICATES", "handshake_safe.bip"},
         "",
         "Wrong argument for option --system_precision_updating\n"
         "Expected valid enumerand: got \"GLOBAL_PREDICATES\"\n" +
             usage,
         255},
        {{"--interaction_execution=concurrent", "handshake_safe.bip"},
         "",
         "tarnwick2: unrecognized option '--interaction_execution=concurrent'\n" + usage,
         255},
        // A number is the whole text, never a prefix of it.
        {{"--time_limit", "5x", "handshake_safe.bip"},
         "",
         "Wrong argument for option --time_limit\nExpected real number: got \"5x\"\n" + usage,
         255},
        {{"missing.bip"}, header + "Main: File missing.bip could not be opened.\n", "", 255},
        {{"--verbosity_level=-2", "missing.bip"}, "", "", 255},
        {{"--verbosity_level=-2", "--time_limit=1e-300", "missing.bip"}, "", "", 255},
        // The transition methods without a transition builder end the run before it reads
        // the model.
        {{"--transition_method=SSA", "handshake_safe.bip"}, "", refused("SSA"), 255},
        {{"--transition_method=localssa", "missing.bip"}, "", refused("LocalSSA"), 255},
    });
}

// The precision-updating options take the names their help shows besides the short ones; each
// run decides the model.
TEST(Tarnwick2Test, PrecisionUpdatingTakesTheNamesOfTheHelp) {
    // Upper and lower case are mixed on purpose, as the names match in any case. GLOBAL_PREDICATES
    // is valid for the component option, though the system option refuses it in the test above.
    const std::vector<std::vector<std::string>> settings = {
        {"--system_precision_updating=GLOBAL_PREDICATE_ADD"},
        {"--system_precision_updating=glocal_predicate_add"},
        {"--component_precision_updating=GLOBAL_PREDICATES"},
        {"--component_precision_updating=GLOCAL_PREDICATES"},
        {"--component_precision_updating=Local_Predicates"},
    };
    std::vector<checker_runs::Run> runs;
    // Taken by value, because the common arguments are appended to each setting and the table is
    // const.
    for (std::vector<std::string> words : settings) {
        words.push_back("--verbosity_level=-2");
        words.push_back("handshake_unsafe.bip");
        runs.push_back({TARNWICK2_PATH, "tarnwick2", words, models_dir});
    }
    const auto outcomes = checker_runs::run_all(runs, checker_runs::parallel_jobs(), 120);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(checker_runs::command_line(runs[i]));
        // An unsafe model still ends with status 0: the status says that the run reached a
        // verdict, not which one.
        EXPECT_EQ(outcomes[i].status, 0) << outcomes[i].err;
        EXPECT_EQ(checker_runs::verdict(outcomes[i].out), "Not safe.");
    }
}

TEST(Tarnwick2Test, HelpListsEveryOptionInNameOrder) {
    const std::string help = read_text_file(data_dir + "/help.txt");
    std::istringstream in(help);
    std::string line;
    std::vector<std::string> names;
    while (std::getline(in, line)) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        if (line.rfind("   --", 0) == 0) {
            // The five characters skipped are three spaces and two dashes, and the name runs to
            // the next space. In a line starting "   --guided_search " that space is at 18, giving
            // 13 characters. If no space follows, the rest of the line is taken.
            names.push_back(line.substr(5, line.find(' ', 5) - 5));
        }
    }
    // The program's 18 options and the expression library's 13.
    EXPECT_EQ(names.size(), 18u + 13u);
    // The order is by character code, in which capitals come before small letters. Equal
    // neighbours would pass as sorted, so a repeated name shows up only in the count above.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string name : {"guided_search", "transition_method", "enable_POR"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    // The command line refuses this option as unrecognized, so the help must not offer it.
    EXPECT_EQ(std::find(names.begin(), names.end(), "interaction_execution"), names.end());
}

} // namespace
