// The tool's command line: options, conflicts, dependencies, the usage, the wrapped layout and
// the interactive start without a "source" command.

#include "core/cinit/cinit.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/stream_mgr.h"
#include "tests/support/captured_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds a fully initialized core whose error and output streams are redirected to captured files,
// so a run can be judged by its status and its text.
class CmdLineTest : public ::testing::Test {
protected:
    // The options handler and the stream manager are fetched from the environment, so this can
    // happen only after the core has been initialized.
    void SetUp() override {
        BrannocCore_init_data();
        env = BrannocEnv_create();
        BrannocCore_init(env, nullptr, 0);
        BrannocCore_init_cmd_options(env);
        opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
        streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
        StreamMgr_set_error_stream(streams, error.get());
        StreamMgr_set_output_stream(streams, output.get());
    }
    void TearDown() override {
        // The streams return to stderr and stdout before the core quits, so nothing printed during
        // shutdown ends up in the captured files.
        StreamMgr_reset_error_stream(streams);
        StreamMgr_reset_output_stream(streams);
        StreamMgr_set_error_stream(streams, stderr);
        StreamMgr_set_output_stream(streams, stdout);
        BrannocCore_quit(env);
        BrannocEnv_destroy(env);
    }

    // Runs the tool on the words (the program name comes first): the status and the error text.
    std::pair<int, std::string> run(std::vector<const char*> words) {
        words.insert(words.begin(), "brannoc");
        // A status of 99 is used by no test, so a run that failed to write its status would show
        // up.
        int status = 99;
        EXPECT_TRUE(BrannocCore_main(env, (int)words.size(), words.data(), &status));
        // The text is everything captured so far: a second run in the same test also returns the
        // errors of the first.
        return {status, error.text()};
    }

    test_support::CapturedFile error;
    test_support::CapturedFile output;
    BrannocEnv_ptr env = nullptr;
    OptsHandler_ptr opts = nullptr;
    StreamMgr_ptr streams = nullptr;
};

TEST_F(CmdLineTest, RefusedCommandLines) {
    const std::string repeated = "Warning: Option \"-v\" given more than once.\nWarning: Only the "
                                 "first occurrence will be taken into account\n";
    // A repeated option is skipped, but its argument is not: in "-v 2 -v 3 m.smv" the 3 is read as
    // a word of its own and refused. An input file is accepted as the last word, so "m.smv" in
    // front of "-v" counts as an unknown option.
    const struct {
        std::vector<const char*> words;
        std::string error;
    } cases[] = {
        {{"-mono", "-thresh", "10"}, "Option -mono cannot be used with option -thresh\n"},
        {{"-mono", "-thresh", "10", "-iwls95", "5"},
         "Option -mono cannot be used with options -thresh -iwls95\n"},
        {{"-bmc_length", "5"}, "Option \"-bmc_length\" requires option \"-bmc\"\n"},
        {{"-dp"},
         "WARNING: Disjunctive partitioning is no longer supported.\nCannot use option "
         "\"-dp\"\n"},
        {{"-v", "2", "-v", "3", "m.smv"}, repeated + "The command line option \"3\" is unknown\n"},
        {{"m.smv", "-v", "2"}, "The command line option \"m.smv\" is unknown\n"},
        {{"-v"}, "The \"-v\" command line option requires an argument.\n"},
        {{"-sin", "maybe"}, "Cannot set value \"maybe\" to option \"-sin\"\n"},
        {{"-load", "a", "-source", "b"},
         "Warning: -load is deprecated\nOption -load cannot be used with option -source\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // No package registers the bounded model checker's options yet.
        OptsHandler_register_int_option(opts, "bmc_length", 10, true);
        EXPECT_EQ(std::make_pair(-1, c.error), run(c.words));
        // Every case needs a new core, since options set by one command line would affect the
        // next. The order is fixed: TearDown detaches the stream from the captured file, the file
        // is then destroyed and rebuilt in place to empty it, and SetUp attaches the new one. The
        // last SetUp is matched by the framework's own TearDown.
        TearDown();
        error.~CapturedFile();
        new (&error) test_support::CapturedFile();
        SetUp();
    }
}

TEST_F(CmdLineTest, AcceptedWordsSetTheirOptions) {
    set_batch(opts);
    // Without a batch function the run ends after the options have been applied, so the model file
    // need not exist. The function is not part of the environment and outlives the fixture, so it
    // has to be restored below.
    BrannocCore_set_batch_fun(nullptr);
    auto [status, text] =
        run({"-quiet", "-coi", "-sin", "on", "-thresh", "77", "-v", "0", "-df", "model.smv"});
    BrannocCore_set_batch_fun(cinitBatchMain);
    EXPECT_EQ(0, status);
    EXPECT_EQ("", text);
    EXPECT_TRUE(opt_cone_of_influence(opts));
    EXPECT_TRUE(OptsHandler_get_bool_option_value(opts, "sexp_inlining"));
    EXPECT_EQ(77, OptsHandler_get_int_option_value(opts, "conj_part_threshold"));
    // "-df" switches an option off, so false is the value it sets.
    EXPECT_FALSE(OptsHandler_get_bool_option_value(opts, "forward_search"));
    EXPECT_STREQ("model.smv", get_input_file(opts));
    EXPECT_STREQ("brannoc", OptsHandler_get_string_option_value(opts, OPT_PROGRAM_PATH));
}

TEST_F(CmdLineTest, InteractiveModeEndsWithoutASourceCommand) {
    auto [status, text] = run({"-quiet", "-s", "-int"});
    EXPECT_EQ(-1, status);
    EXPECT_EQ("unknown command 'source'\n", text);
    // This run uses the same core and error file as the first one, so the part already seen is cut
    // off before comparing.
    auto again = run({"-quiet", "-int", "-source", "/nonexistent/script"});
    EXPECT_EQ(-1, again.first);
    EXPECT_EQ("No such file or directory. Exiting...\n", again.second.substr(text.size()));
}

TEST_F(CmdLineTest, UsageListsThePublicOptionsSorted) {
    set_quiet_mode(opts);
    auto [status, text] = run({"-h"});
    // Asking for the usage ends with status 2, which differs both from success and from the -1 of
    // a refused command line.
    EXPECT_EQ(2, status);
    EXPECT_EQ(0u, text.find("Usage:  Brannoc [-h | -help] [options]* [input_file]\n"
                            "   -h | -help\n"
                            "      prints out current message\n"
                            "   -AG\n"
                            "      enables AG only search\n"
                            "   -bdd_soh heuristics\n"))
        << text;
    EXPECT_NE(std::string::npos,
              text.find("   -cp cp_t\n      conjunctive partitioning with threshold of each "
                        "partition set to \"cp_t\" (DEFAULT, \n      with cp_t=1000). Use "
                        "-thresh instead of this.\n      NOTE: Incompatible with options "
                        "-iwls95 -mono -thresh\n      WARNING: option \"-cp\" is deprecated\n"))
        << text;
    EXPECT_NE(std::string::npos,
              text.find("   -bmc_length k\n      sets bmc_length variable, used by BMC\n      "
                        "NOTE: Requires option \"-bmc\"\n"))
        << text;
    // Options registered as not public are left out of the usage, although the command line still
    // recognizes them.
    EXPECT_EQ(std::string::npos, text.find("   -dp")) << text;
    EXPECT_EQ(std::string::npos, text.find("   -quiet")) << text;
    EXPECT_NE(std::string::npos,
              text.find("   input-file\n      the file both the model and the spec were read "
                        "from\n"))
        << text;
    // Case-blind order: -iwl95preorder before -iwls95, -m before -mono, -o before -obm.
    EXPECT_LT(text.find("   -iwl95preorder"), text.find("   -iwls95"));
    // The argument name in the searched text keeps "-m" from matching "-mono", which begins with
    // the same letters.
    EXPECT_LT(text.find("   -m method"), text.find("   -mono"));
    EXPECT_LT(text.find("   -o ov_file"), text.find("   -obm"));
}

TEST_F(CmdLineTest, WrappedLayout) {
    test_support::CapturedFile out;
    // Runs of blanks shrink to one and the empty line disappears, so the text gives two lines,
    // each indented by 2.
    CInit_print_wrapped(out.get(), "a  b\n\nc", 2);
    CInit_print_wrapped(out.get(), " lead trail ", 0);
    // A word longer than a line is not split. It stays whole with the blank after it, and the rest
    // goes to a new line with the same indent of 3.
    std::string longer(80, 'x');
    CInit_print_wrapped(out.get(), (longer + " y z").c_str(), 3);
    EXPECT_EQ("  a b\n  c\nlead trail\n   " + longer + " \n   y z\n", out.text());
}

TEST_F(CmdLineTest, ALaterRegistrationReplacesTheWord) {
    // Registering "-AG" again replaces its description and conflicts. The conflict list is cleaned
    // on the way: "-x  -x -y" has a double blank and a duplicate, and is printed as "-x -y".
    BrannocCore_add_env_command_line_option("-AG", "other text", nullptr, "ag_only_search", true,
                                            false, nullptr, "-x  -x -y");
    set_quiet_mode(opts);
    std::string text = run({"-help"}).second;
    EXPECT_NE(std::string::npos,
              text.find("   -AG\n      other text\n      NOTE: Incompatible with options -x -y\n"))
        << text;
}

} // namespace
