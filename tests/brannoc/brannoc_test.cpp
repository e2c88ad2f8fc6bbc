// The brannoc program end to end, one process per run: the command line's edge cases with their
// exact texts and exit codes, the property list, and batch runs whose verdicts equal those the
// library's property database computes for the same model in this process.

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/compile_cmd.h"
#include "core/compile/compile_instantiation.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::ProgramOutcome;

// The trailing slash lets a test name a file by plain appending, as in kData + "counter.smv".
const std::string kData = std::string(TARNWICK_TEST_DATA) + "/brannoc/";

// Runs keep the BDD variable order free of the static heuristics.
const std::vector<std::string> kBase = {"-quiet", "-bdd_soh", "none"};

// Adds no option of its own, so a test sees what the program does with exactly the words it gives.
// The checks of refused command lines and of the usage go through here, and checked() builds on
// it.
ProgramOutcome brannoc(std::vector<std::string> words, const std::string& directory = "") {
    return test_support::run_program(BRANNOC_PATH, "brannoc", std::move(words), directory);
}

// The base options go in front of the caller's words, so a model given last stays last: {"-lp", m}
// runs as -quiet -bdd_soh none -lp m. The program takes the model only as the last word and
// refuses it as an unknown option when others follow.
ProgramOutcome checked(std::vector<std::string> words, const std::string& directory = "") {
    words.insert(words.begin(), kBase.begin(), kBase.end());
    return brannoc(std::move(words), directory);
}

// The lines "-- ... is VALUE" of a run.
std::vector<std::string> verdict_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // Lines with "as demonstrated" introduce a trace and carry no verdict; they are dropped
        // because the tests compare the number of lines with the number of properties.
        if (line.rfind("-- ", 0) == 0 && line.find(" is ") != std::string::npos &&
            line.find("as demonstrated") == std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string value_of(const std::string& line) {
    // The last " is " is taken because the property's own text may hold one as well; the 4 skips
    // its length. "-- invariant x <= 3  is true" gives "true", and an undecided bounded check
    // gives the whole phrase after " is ". The line must contain " is ", which verdict_lines
    // guarantees.
    return line.substr(line.rfind(" is ") + 4);
}

// Works on its own copy, so callers keep their order. Comparing two sorted lists ignores the order
// in which a run prints its verdicts but still counts duplicates, which a set would merge.
std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The verdicts of the model's properties in database order, as the library computes them here.
std::vector<std::string> oracle(const std::string& model) {
    // The steps below depend on each other: the data before the environment, then read, flatten,
    // encode and build, and only then verification. Each call to oracle sets up an environment of
    // its own and destroys it at the end, so no model is left over for the next call.
    BrannocCore_init_data();
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    // Verification prints its verdicts and traces as it goes; the temporary file keeps them out of
    // the test's own output.
    StreamMgr_set_output_stream(streams, std::tmpfile());
    // The counterpart of kBase: both sides of a comparison work without the static ordering
    // heuristics. It is set ahead of the encoding of the variables.
    OptsHandler_set_option_value(opts, "bdd_static_order_heuristics", "none");
    std::vector<std::string> verdicts;
    // EXPECT is used and not ASSERT, because a fatal assertion returns without a value and this
    // function returns a vector. A failed step is therefore recorded, and the code still goes on
    // to the next one.
    EXPECT_EQ(0, Parser_read_model(env, model.c_str()));
    EXPECT_EQ(0, CompileFlatten_flatten_smv(env, true, false));
    EXPECT_EQ(0, Compile_encode_variables(env, nullptr, false));
    EXPECT_EQ(0, Compile_build_model(env, -1));
    auto db = (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB);
    PropDb_verify_all(db);
    for (int i = 0; i < PropDb_get_size(db); ++i) {
        Prop_ptr prop = PropDb_get_prop_at_index(db, i);
        // A Compute property, such as MIN [ x = 0 , x = 3 ], yields a number and not a truth
        // value, and the run prints that number after " is ".
        if (Prop_get_type(prop) == Prop_Compute) {
            char* number = Prop_get_number_as_string(prop);
            verdicts.emplace_back(number);
            // The string belongs to the caller; emplace_back has already copied it, so it can be
            // released here.
            MMfree(number);
        } else {
            // Every status other than Prop_True is returned as "false", an unchecked one too, so
            // the verdicts mean something only after PropDb_verify_all.
            verdicts.emplace_back(Prop_get_status(prop) == Prop_True ? "true" : "false");
        }
    }
    StreamMgr_set_output_stream(streams, stdout);
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    return verdicts;
}

// Gives each test a fresh directory, so that fixed names such as order.txt or flat.smv cannot
// collide with those of another test or process.
class BrannocTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/brannoc_test_XXXXXX";
        // When no directory can be made, the fatal failure ends SetUp and the test body is
        // skipped, so no test runs with an empty dir.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

// Each command line must be turned down before anything reaches standard output, with status 255
// and exactly the text given. Comparing the whole text also catches a second, misleading message
// after the right one. With -v given twice, the second -v is dropped and its value 3 is then met
// as a word of its own, hence the complaint about "3".
TEST_F(BrannocTest, RefusedCommandLines) {
    const std::string m = kData + "counter.smv";
    const struct {
        std::vector<std::string> words;
        std::string err;
    } cases[] = {
        {{"-mono", "-thresh", "10", m}, "Option -mono cannot be used with option -thresh\n"},
        {{"-bmc_length", "5", m}, "Option \"-bmc_length\" requires option \"-bmc\"\n"},
        // Not a length: the loopback is not to blame.
        {{"-bmc", "-bmc_length", "abc", m},
         "Invalid value for the bmc_length variable: a non-negative integer is expected.\n"
         "Cannot set value \"abc\" to option \"-bmc_length\"\n"},
        {{"-bmc", "-bmc_length", "-1", m},
         "Invalid value for the bmc_length variable: a non-negative integer is expected.\n"
         "Cannot set value \"-1\" to option \"-bmc_length\"\n"},
        {{"-dp", m},
         "WARNING: Disjunctive partitioning is no longer supported.\nCannot use option \"-dp\"\n"},
        {{"-v", "2", "-v", "3", m},
         "Warning: Option \"-v\" given more than once.\nWarning: Only the first occurrence will "
         "be taken into account\nThe command line option \"3\" is unknown\n"
         // The library's shut-down at verbose level 2.
         "Quitting the BMC package... \nResetting the SBMC module...\nDone \nDone \n"
         "\nSuccessful termination\n"},
        {{m, "-v", "2"}, "The command line option \"" + m + "\" is unknown\n"},
        {{"-int"}, "unknown command 'source'\n"},
        // The order is written by the reordering only.
        {{"-o", "order.txt", m}, "Option \"-o\" requires option \"-reorder\"\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), "-quiet");
        SCOPED_TRACE(c.err);
        // The run starts in the temporary directory, so a relative name such as order.txt never
        // refers to the directory the tests were started from.
        ProgramOutcome run = brannoc(words, dir);
        EXPECT_EQ(255, run.status);
        EXPECT_EQ("", run.out);
        EXPECT_EQ(c.err, run.err);
    }
}

TEST_F(BrannocTest, UsageAndPropertyList) {
    ProgramOutcome help = brannoc({"-h"});
    EXPECT_EQ(2, help.status);
    EXPECT_EQ("", help.out);
    // The banner comes first, then the usage.
    size_t usage = help.err.find("Usage:  Brannoc [-h | -help] [options]* [input_file]\n");
    // This has to be fatal: the position is used below to cut the text, and substr would throw on
    // npos.
    ASSERT_NE(std::string::npos, usage) << help.err;
    EXPECT_EQ(0u, help.err.find("*** This is Brannoc")) << help.err;
    EXPECT_NE(std::string::npos, help.err.find("   -v vl\n      sets verbose level to \"vl\"\n"));
    // The public options, sorted without regard to case.
    std::vector<std::string> words;
    std::istringstream lines(help.err.substr(usage));
    for (std::string line; std::getline(lines, line);) {
        // An option's line is indented by three spaces and its explanation by six, so "   -" picks
        // out the options alone. The help line is left out because it names two options at once.
        if (line.rfind("   -", 0) == 0 && line.rfind("   -h | -help", 0) != 0) {
            // Cuts the word between the indentation and the next space: for "   -v vl" the space
            // is at 5, so two characters, "-v", are taken. An option without an argument has no
            // further space; the count is then huge, and substr stops at the end of the line.
            words.push_back(line.substr(3, line.find(' ', 3) - 3));
        }
    }
    const std::vector<std::string> expected = {
        "-AG", "-bdd_soh", "-bmc", "-bmc_length", "-coi", "-cp", "-cpp", "-ctt", "-dcx", "-df",
        "-disable_daggifier", "-disable_sexp2bdd_caching", "-disable_syntactic_checks",
        "-dynamic", "-f", "-flt", "-i", "-ic", "-ii", "-ils", "-ips", "-is", "-iwl95preorder",
        "-iwls95", "-keep_single_value_vars", "-lp", "-m", "-mono", "-n", "-noaffinity", "-o",
        "-obm", "-ofm", "-ojeba", "-old", "-old_div_op", "-pre", "-r", "-reorder", "-rin", "-s",
        "-sat_solver", "-sin", "-t", "-thresh", "-v"};
    // The words are compared in the order printed, so a new option must be entered in the list at
    // its sorted place and not just appended.
    EXPECT_EQ(expected, words);
    EXPECT_NE(std::string::npos,
              help.err.find("   -bmc_length k\n      sets bmc_length variable, used by BMC\n"
                            "      NOTE: Requires option \"-bmc\"\n"))
        << help.err;
    EXPECT_NE(std::string::npos,
              help.err.find("   -o ov_file\n      prints order of variablesto file \"ov_file\"\n"
                            "      NOTE: Requires option \"-reorder\"\n"))
        << help.err;

    // Listing checks nothing, which is why every status reads Unchecked. The indices 000 to 007
    // are the ones -n takes, and the other tests on this model count on the same eight properties.
    ProgramOutcome list = checked({"-lp", kData + "counter.smv"});
    EXPECT_EQ(0, list.status);
    EXPECT_EQ("", list.err);
    EXPECT_EQ("**** PROPERTY LIST [ Type, Status, Counter-example Number, Name ] ****\n"
              "--------------------------  PROPERTY LIST  -------------------------\n"
              "000 :AG x <= 3 \n  [CTL            Unchecked      N/A    N/A]\n"
              "001 :EF x = 3 \n  [CTL            Unchecked      N/A    N/A]\n"
              "002 :AG x = 0 \n  [CTL            Unchecked      N/A    N/A]\n"
              "003 :MIN [ x = 0 , x = 3 ]  \n  [Quantitative   Unchecked      N/A    N/A]\n"
              "004 : G ( F b) \n  [LTL            Unchecked      N/A    N/A]\n"
              "005 : G x < 3 \n  [LTL            Unchecked      N/A    N/A]\n"
              "006 :always (x <= 3) \n  [PSL            Unchecked      N/A    N/A]\n"
              "007 :x != 2 \n  [Invar          Unchecked      N/A    N/A]\n",
              list.out);
}

// A preprocessor option is carried out or refused: where no program runs the named preprocessor,
// -cpp is refused as -pre is, and the usage marks both. Where the C preprocessor is found, it runs.
TEST_F(BrannocTest, PreprocessorOptionsRunOrAreRefused) {
    // The model needs a preprocessor: TOP is a macro, used both in the range of x and in the
    // invariant. Its replacement by 3 in the printed verdict shows later that the preprocessor has
    // run.
    const std::string model = dir + "/top.smv";
    std::ofstream(model) << "#define TOP 3\nMODULE main\nVAR x : 0 .. TOP;\nASSIGN init(x) := 0;\n"
                            "INVARSPEC x <= TOP\n";
    const std::string empty = dir + "/bin";
    std::filesystem::create_directory(empty);
    const auto without_programs = [&](std::vector<std::string> words) {
        // env takes the assignments that precede the program's name and runs the rest with them.
        // PATH points to an empty directory, and CPP is overridden as well, so that a value
        // inherited from the caller's environment cannot supply a preprocessor.
        words.insert(words.begin(), {"PATH=" + empty, "CPP=no-such-cpp", BRANNOC_PATH, "-quiet"});
        return test_support::run_program("/usr/bin/env", "env", words, dir);
    };
    for (const std::string word : {"-cpp", "-pre"}) {
        SCOPED_TRACE(word);
        std::vector<std::string> words = {word};
        // -pre takes the preprocessor's name as an argument, while -cpp stands alone.
        if (word == "-pre") {
            words.push_back("cpp");
        }
        words.push_back(model);
        const ProgramOutcome refused = without_programs(words);
        EXPECT_EQ(255, refused.status);
        EXPECT_EQ("", refused.out);
        EXPECT_NE(std::string::npos,
                  refused.err.find("Some of the specified preprocessors does not exist\n"))
            << refused.err;
        EXPECT_NE(std::string::npos, refused.err.find(word == "-cpp"
                                                          ? "Cannot use option \"-cpp\"\n"
                                                          : "Cannot set value \"cpp\" to option "
                                                            "\"-pre\"\n"))
            << refused.err;
    }
    // The usage text depends on the machine: the notes on refusal are expected here because the
    // search for a preprocessor comes up empty.
    const ProgramOutcome help = without_programs({"-h"});
    EXPECT_EQ(2, help.status);
    EXPECT_NE(std::string::npos,
              help.err.find("      WARNING: option \"-cpp\" is deprecated\n"
                            "      NOTE: no cpp preprocessor is found, so the option is refused\n"))
        << help.err;
    EXPECT_NE(std::string::npos,
              help.err.find("      NOTE: no preprocessor is found, so the option is refused\n"))
        << help.err;
    // The skip comes after the checks of the refusals, which need no compiler and so run on every
    // machine. Only the part below depends on cc.
    if (test_support::find_on_path("cc").empty()) {
        GTEST_SKIP() << "no cc on the PATH";
    }
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"-pre", "cpp"}, std::vector<std::string>{"-cpp"}}) {
        std::vector<std::string> all = words;
        all.push_back(model);
        const ProgramOutcome run = checked(all, dir);
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_NE(std::string::npos, run.out.find("-- invariant x <= 3  is true")) << run.out;
    }
}

// What the cone of influence leaves out is warned about, and the run goes on to its end: a warning
// is no failure. The reordering writes the order to the file -o names.
TEST_F(BrannocTest, WarningsLeaveTheRunGoingAndTheOrderIsWritten) {
    const std::string m = kData + "counter.smv";
    // The plain run is the reference for the others. Its size is asserted so that two empty lists
    // cannot count as equal further down.
    const std::vector<std::string> verdicts = verdict_lines(checked({m}).out);
    ASSERT_EQ(8u, verdicts.size());
    const struct {
        const char* option;
        const char* warning;
    } cases[] = {
        {"-r", "WARNING: Statistics of reachable states is not currently available\n"
               "in batch mode if cone of influence reduction has been enabled.\n"},
        {"-ctt", "WARNING: Check for totality of the transition relation cannot currently\n"
                 "performed in batch mode if the cone of influence reduction has been enabled.\n"},
    };
    for (const auto& c : cases) {
        ProgramOutcome run = checked({"-coi", c.option, m});
        EXPECT_EQ(0, run.status) << c.option << "\n" << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.warning)) << c.option << "\n" << run.err;
        // Whole lines are compared, not just the values, so each property must keep its own
        // verdict; sorting allows the reduction to print them in another order.
        EXPECT_EQ(sorted(verdicts), sorted(verdict_lines(run.out))) << c.option;
    }
    // order.txt is relative and the run starts in dir, so the file is looked for there below.
    ProgramOutcome reordered = checked({"-reorder", "-o", "order.txt", m}, dir);
    EXPECT_EQ(0, reordered.status) << reordered.err;
    // Every variable, a scalar one by its bits.
    std::ifstream order(dir + "/order.txt");
    // A set, because the sequence is the reordering's choice and only the names are fixed. The
    // range 0 to 3 of x needs two bits, x.0 and x.1.
    std::set<std::string> names;
    for (std::string line; std::getline(order, line);) {
        names.insert(line);
    }
    EXPECT_EQ(std::set<std::string>({"b", "i", "x.0", "x.1"}), names) << reordered.out;
}

// Status 1 stands for a step that fails once the command line has been accepted, as against 255
// for a refused command line. The directory is new and empty, so the file cannot exist.
TEST_F(BrannocTest, AFailingStepEndsTheRunWithStatusOne) {
    ProgramOutcome run = checked({dir + "/absent.smv"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("\nfile " + dir + "/absent.smv: cannot open input file " + dir +
                  "/absent.smv\n\nBrannoc terminated by an error\n",
              run.err);
}

// The values of a printed trace masked: the golden files keep the run's verdicts and the shape of
// its traces.
std::string masked(const std::string& out) {
    std::istringstream in(out);
    std::string result;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("    ", 0) == 0 && line.find(" = ") != std::string::npos) {
            // The name is kept and everything after the first " = " is masked: in "    x = 2" the
            // separator is at 5, so one character from position 4 is copied and the result is "
            // x = ?".
            line = "    " + line.substr(4, line.find(" = ") - 4) + " = ?";
        }
        // Each line gets a newline, even a last one that had none, so the golden files must end in
        // one.
        result += line + "\n";
    }
    return result;
}

// A file that cannot be opened gives an empty text, so a missing golden file shows up as a
// difference from what the run printed.
std::string file_text(const std::string& name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bounded model checking of the model's LTL, LTL-like PSL and invariant properties: the verdict
// lines against the golden files, at two lengths and with the loop option.
TEST_F(BrannocTest, BoundedModelCheckingRunsEveryProperty) {
    const struct {
        std::vector<std::string> words;
        const char* golden;
    } runs[] = {
        {{"-bmc", "-bmc_length", "5"}, "bmc_ring_5.out"},
        {{"-bmc", "-bmc_length", "1"}, "bmc_ring_1.out"},
        {{"-bmc", "-bmc_length", "3", "-n", "1"}, "bmc_ring_n1.out"},
    };
    for (const auto& run : runs) {
        std::vector<std::string> words = run.words;
        words.push_back(kData + "bmc_ring.smv");
        ProgramOutcome outcome = checked(words);
        EXPECT_EQ(0, outcome.status) << run.golden << "\n" << outcome.err;
        // Only the output is masked, so a golden file has to be stored with "?" already in place
        // of the trace values.
        EXPECT_EQ(file_text(kData + run.golden), masked(outcome.out)) << run.golden;
    }
    // Each decided verdict of the length-5 run equals the BDD verdict of its property: the lines
    // refer to the properties 0, 1, 2, 4, 5, 6 and 7 (3 has no counterexample). The INVAR
    // constraint may remove transitions, so the LTL counterexamples are loops.
    std::vector<std::string> bdd = oracle(kData + "bmc_ring.smv");
    std::vector<std::string> lines =
        verdict_lines(checked({"-bmc", "-bmc_length", "5", kData + "bmc_ring.smv"}).out);
    const size_t index[] = {0, 1, 2, 4, 5, 6, 7};
    // The two sizes guard the indexing below, where line i belongs to property index[i]: lines[3]
    // is compared with bdd[4], since property 3 has no line.
    ASSERT_EQ(7u, lines.size());
    ASSERT_EQ(8u, bdd.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string verdict = value_of(lines[i]);
        // Only a decided verdict can be held against the BDD result. An invariant whose induction
        // fails is open in both directions, so for it the exact phrase is checked.
        if (verdict == "true" || verdict == "false") {
            EXPECT_EQ(bdd[index[i]], verdict) << lines[i];
        } else {
            EXPECT_EQ("true or false : the induction fails", verdict) << lines[i];
        }
    }
    // The model has eight properties, 0 to 7, so 9 is out of range. That shows only once the model
    // is read, hence status 1 and not 255.
    ProgramOutcome wrong = checked({"-bmc", "-n", "9", kData + "bmc_ring.smv"});
    EXPECT_EQ(1, wrong.status);
    EXPECT_NE(std::string::npos, wrong.err.find("Error: \"9\" is not a valid property index\n"))
        << wrong.err;
}

// Bounded model checking booleanises the assignments: a value out of the range 0..3 is warned of
// exactly when the assignment takes it from some state (and input), as counted here.
TEST_F(BrannocTest, RangeWarningsNameTheValuesAssignmentsTake) {
    // Each entry pairs the text of an assignment with the same function in C++. Several hold a
    // branch that is shadowed or only partly reached: in the fourth, x < 1 comes after x < 2 and
    // is never taken, so its x + 5 must cause no warning, while x - 3 gives -1 at x = 2.
    const struct {
        const char* next;
        std::function<int(int, bool)> value; // of x and the input i
    } cases[] = {
        {"case x < 3 : x + 1; TRUE : 0; esac", [](int x, bool) { return x < 3 ? x + 1 : 0; }},
        {"x = 3 ? 3 : x + 1", [](int x, bool) { return x == 3 ? 3 : x + 1; }},
        {"case x < 2 : x + 1; x < 3 : x + 2; TRUE : 0; esac",
         [](int x, bool) { return x < 2   ? x + 1
                                  : x < 3 ? x + 2
                                          : 0; }},
        {"case x < 2 : x + 1; x < 1 : x + 5; TRUE : x - 3; esac",
         [](int x, bool) { return x < 2 ? x + 1 : x - 3; }},
        {"case x < 2 : (x = 0 ? x + 3 : x + 4); TRUE : d; esac",
         [](int x, bool) { return x < 2 ? (x == 0 ? 3 : 5) : x - 2; }},
        {"case i & x < 3 : x + 1; !i : x * 2; TRUE : 0; esac",
         [](int x, bool i) { return i && x < 3 ? x + 1
                                    : !i       ? x * 2
                                               : 0; }},
        {"x + 2", [](int x, bool) { return x + 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        std::set<int> taken;
        // All eight pairs of state and input are tried. For "x + 2" the states 2 and 3 give 4 and
        // 5, so taken is {4, 5}; for the fifth entry only x = 1 leaves the range, with 5.
        for (int x = 0; x <= 3; ++x) {
            for (bool i : {false, true}) {
                int v = c.value(x, i);
                if (v < 0 || v > 3) {
                    taken.insert(v);
                }
            }
        }
        const std::string model = dir + "/range.smv";
        // The stream is a temporary, closed at the end of this statement, so the text is complete
        // on disk before the run reads it. Each round overwrites the file of the one before.
        std::ofstream(model) << "MODULE main\nVAR x : 0..3;\nIVAR i : boolean;\n"
                             << "DEFINE d := x - 2;\nASSIGN init(x) := 0;\n"
                             << "  next(x) := " << c.next << ";\nLTLSPEC G x < 3\n";
        ProgramOutcome run = checked({"-bmc", "-bmc_length", "1", model});
        EXPECT_EQ(0, run.status) << run.err;
        std::set<int> warned;
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) {
            const std::string prefix = "Warning: cannot assign value ";
            if (line.rfind(prefix, 0) == 0) {
                // The search starts behind the prefix and finds the space after the number, so the
                // rest of the line must be exactly this text.
                EXPECT_EQ(" to variable x", line.substr(line.find(' ', prefix.size())));
                // stoi stops at the space after the number and accepts a leading minus. A value
                // warned of more than once counts once in the set.
                warned.insert(std::stoi(line.substr(prefix.size())));
            }
        }
        // Equal sets check both directions: no value that is taken goes without a warning, and no
        // warning names a value that is never taken.
        EXPECT_EQ(taken, warned) << run.err;
    }
}

TEST_F(BrannocTest, TransitionOrderFilesAreIdentifierLists) {
    const std::string model = kData + "counter.smv";
    std::vector<std::string> plain = verdict_lines(checked({model}).out);
    const std::string order = dir + "/t.ord";
    std::ofstream(order) << "-- the clusters' order\nb\nx\n";
    ProgramOutcome run = checked({"-t", order, model});
    EXPECT_EQ(0, run.status) << run.err;
    // Here the lines are compared unsorted: the order of the clusters may change neither a verdict
    // nor the sequence in which the properties are reported.
    EXPECT_EQ(plain, verdict_lines(run.out));
    std::ofstream(order) << "b\nx[-1]\n";
    run = checked({"-t", order, model});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("\nIn id list file line 2: at token \"-\": illegal character\n\nBrannoc terminated "
              "by an error\n",
              run.err);
}

struct Fixture {
    const char* file;
    // The reachable states and all states, counted by hand: the counter reaches every pair
    // (x, b) but (1, TRUE) and (2, TRUE); the two processes every state but the two with both
    // critical.
    const char* reachable;
    // How many verdicts the flattened model lacks, its PSL properties being written as comments:
    // for counter.smv 8 - 1 = 7 lines remain.
    size_t psl_properties;
};

// Adds the parameter to the plain fixture, so these tests have the temporary directory as well as
// GetParam().
class BrannocVerdicts : public BrannocTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(BrannocVerdicts, EqualTheDatabaseVerdicts) {
    const std::string model = kData + GetParam().file;
    std::vector<std::string> expected = oracle(model);
    // With no properties the loop below would run zero times and prove nothing.
    ASSERT_FALSE(expected.empty());
    // One property per run.
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("property " + std::to_string(i));
        // oracle returns the verdicts in database order and -n takes the database index, so this
        // loop ties each verdict to its own property. The run over all properties can only be
        // compared as a sorted list.
        ProgramOutcome run = checked({"-n", std::to_string(i), model});
        EXPECT_EQ(0, run.status) << run.err;
        std::vector<std::string> lines = verdict_lines(run.out);
        ASSERT_EQ(1u, lines.size()) << run.out;
        EXPECT_EQ(expected[i], value_of(lines[0]));
    }
    // All at once, with the reachable states; the cone of influence changes no verdict.
    ProgramOutcome all = checked({"-r", model});
    EXPECT_EQ(0, all.status) << all.err;
    std::vector<std::string> lines = verdict_lines(all.out);
    ASSERT_EQ(expected.size(), lines.size()) << all.out;
    std::vector<std::string> values;
    for (const std::string& line : lines) {
        values.push_back(value_of(line));
    }
    EXPECT_EQ(sorted(expected), sorted(values));
    EXPECT_NE(std::string::npos, all.out.find(GetParam().reachable)) << all.out;
    ProgramOutcome coi = checked({"-coi", model});
    EXPECT_EQ(0, coi.status) << coi.err;
    // From here on the lines of the full run are the reference, so the text of the property has to
    // agree and not just its value.
    EXPECT_EQ(sorted(lines), sorted(verdict_lines(coi.out)));
    // The flat model written by -ofm gives the same verdicts (its PSL properties are comments).
    const std::string flat = dir + "/flat.smv";
    // Writing the flat model does not replace the checking: the same run must still report every
    // verdict.
    ProgramOutcome written = checked({"-ofm", flat, model});
    EXPECT_EQ(0, written.status) << written.err;
    EXPECT_EQ(sorted(lines), sorted(verdict_lines(written.out)));
    ProgramOutcome again = checked({flat});
    EXPECT_EQ(0, again.status) << again.err;
    std::vector<std::string> flat_lines = verdict_lines(again.out);
    EXPECT_EQ(lines.size() - GetParam().psl_properties, flat_lines.size()) << again.out;
    for (const std::string& line : flat_lines) {
        // Membership is tested instead of equality, because the lines of the PSL properties have
        // no partner here. Together with the count above, this shows that flattening leaves the
        // remaining lines unchanged.
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrannocVerdicts,
    ::testing::Values(Fixture{"counter.smv", "reachable states: 6 (2^2.58496) out of 8 (2^3)\n", 1},
                      Fixture{"mutex.smv", "reachable states: 16 (2^4) out of 18 (2^4.16993)\n",
                              0}),
    [](const ::testing::TestParamInfo<Fixture>& info) {
        // Test names may hold only letters, digits and underscores, so the extension is cut off:
        // counter.smv becomes counter. The names must also be unique within the suite.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

} // namespace
