// The command interpreter: splitting, dispatch, aliases, option references, autoexec, the
// missing shell escape and interrupts.

#include "tests/core/cmd/cmd_env.h"

#include <csignal>
#include <sys/stat.h>

namespace {

class CmdTest : public CmdEnv {
protected:
    struct Split {
        std::vector<std::string> words;
        std::string rest;
        std::string error;
    };

    Split split(const std::string& text) {
        int argc = 0;
        char** argv = nullptr;
        const char* rest = split_line(env, text.c_str(), &argc, &argv);
        Split result;
        for (int i = 0; i < argc; ++i) {
            result.words.emplace_back(argv[i]);
        }
        CmdFreeArgv(argc, argv);
        result.rest = rest;
        result.error = take_error();
        return result;
    }
};

using Words = std::vector<std::string>;

TEST_F(CmdTest, SplitLineTable) {
    const std::string long_word(200, 'w');
    const struct {
        std::string text;
        Words words;
        std::string rest;
        std::string error;
    } cases[] = {
        {"a b;c d", {"a", "b"}, "c d", ""},
        {"  a\t b  ", {"a", "b"}, "", ""},
        {"a # b; c", {"a"}, "", ""},
        {"a\"x;y#z\"", {"ax;y#z"}, "", ""},
        {"\"p    q\"", {"p q"}, "", ""},
        {"\"  p\"", {"p"}, "", ""},
        {"'a\"b' \"c'd\"", {"a\"b", "c'd"}, "", ""},
        {"f'1/2 x", {"f'1/2", "x"}, "", ""},
        {"'f'x", {"fx"}, "", ""},
        {"a 'b c", {"a", "b c"}, "", "ignoring unbalanced quote ...\n"},
        {"", {}, "", ""},
        {"   ;x", {}, "x", ""},
        {"#x;y", {}, "", ""},
        {long_word, {long_word}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Split result = split(c.text);
        EXPECT_EQ(c.words, result.words);
        EXPECT_EQ(c.rest, result.rest);
        EXPECT_EQ(c.error, result.error);
    }
}

TEST_F(CmdTest, DispatchRunsEachCommandUntilOneFails) {
    EXPECT_EQ(0, Cmd_CommandExecute(env, "rec a; rec \"b  c\" d"));
    EXPECT_EQ((Words{"rec|a", "rec|b c|d"}), cmd_test::calls);
    cmd_test::calls.clear();
    EXPECT_EQ(0, Cmd_CommandExecute(env, "rec a # rec b"));
    EXPECT_EQ((Words{"rec|a"}), cmd_test::calls);
    cmd_test::calls.clear();
    EXPECT_EQ(1, Cmd_CommandExecute(env, "rec 1; x 2; rec 3"));
    EXPECT_EQ((Words{"rec|1"}), cmd_test::calls);
    EXPECT_EQ("unknown command 'x'\n", take_error());
    cmd_test::calls.clear();
    EXPECT_EQ(0, Cmd_CommandExecute(env, ""));
    EXPECT_EQ(0, Cmd_CommandExecute(env, "  ;  "));
    EXPECT_TRUE(cmd_test::calls.empty());
}

TEST_F(CmdTest, RegistrationReplacesAndRemoves) {
    EXPECT_TRUE(Cmd_CommandDefined(env, "rec"));
    EXPECT_FALSE(Cmd_CommandDefined(env, "other"));
    auto fails = [](BrannocEnv_ptr, int, char**) { return 7; };
    EXPECT_EQ(0, Cmd_CommandAdd(env, "rec", fails, 3, false));
    CmdCommand* command = Cmd_CommandGet(env, "rec");
    ASSERT_NE(nullptr, command);
    EXPECT_EQ(3, command->changes_hmgr);
    EXPECT_FALSE(command->reentrant);
    EXPECT_EQ(7, Cmd_CommandExecute(env, "rec"));
    CmdCommand* copy = CmdCommandCopy(command);
    EXPECT_STREQ("rec", copy->name);
    EXPECT_NE(command->name, copy->name);
    CmdCommandFree(copy);
    EXPECT_TRUE(Cmd_CommandRemove(env, "rec"));
    EXPECT_FALSE(Cmd_CommandRemove(env, "rec"));
    EXPECT_EQ(nullptr, Cmd_CommandGet(env, "rec"));
}

TEST_F(CmdTest, ShellEscapesRunNothing) {
    std::string target = dir + "/F";
    std::string escape = "!touch " + target;
    EXPECT_EQ(1, Cmd_CommandExecute(env, escape.c_str()));
    EXPECT_EQ("shell escape is not supported\n", take_error());
    EXPECT_EQ(1, Cmd_CommandExecute(env, ("rec a; " + escape + "; rec b").c_str()));
    EXPECT_EQ((Words{"rec|a"}), cmd_test::calls);
    EXPECT_EQ("shell escape is not supported\n", take_error());
    // As the autoexec command line, after every successful command.
    OptsHandler_register_generic_option(opts, "autoexec", escape.c_str(), true);
    EXPECT_EQ(1, Cmd_CommandExecute(env, "rec c"));
    EXPECT_EQ("shell escape is not supported\n", take_error());
    // Another shell character from option "shell_char".
    OptsHandler_unregister_option(opts, "autoexec");
    OptsHandler_register_generic_option(opts, "shell_char", "@", true);
    EXPECT_EQ(1, Cmd_CommandExecute(env, ("@touch " + target).c_str()));
    EXPECT_EQ("shell escape is not supported\n", take_error());
    OptsHandler_set_option_value(opts, "shell_char", "!");
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CmdTest, AutoexecRunsOncePerSuccessfulCommand) {
    OptsHandler_register_generic_option(opts, "autoexec", "rec auto", true);
    EXPECT_EQ(0, Cmd_CommandExecute(env, "rec a; rec b"));
    EXPECT_EQ((Words{"rec|a", "rec|auto", "rec|b", "rec|auto"}), cmd_test::calls);
    cmd_test::calls.clear();
    EXPECT_EQ(1, Cmd_CommandExecute(env, "nothing"));
    EXPECT_TRUE(cmd_test::calls.empty());
    take_error();
}

TEST_F(CmdTest, AliasChainsStopAtTheTwentiethExpansion) {
    // a1 -> a2 -> ... -> a19 -> rec: 19 expansions.
    for (int i = 1; i < 19; ++i) {
        add_alias(("a" + std::to_string(i)).c_str(), {"a" + std::to_string(i + 1)});
    }
    add_alias("a19", {"rec", "end"});
    EXPECT_EQ(0, Cmd_CommandExecute(env, "a1 x"));
    EXPECT_EQ((Words{"rec|end|x"}), cmd_test::calls);
    EXPECT_EQ("", take_error());
    // One more link: the twentieth expansion fails.
    add_alias("a0", {"a1"});
    cmd_test::calls.clear();
    EXPECT_EQ(1, Cmd_CommandExecute(env, "a0 x"));
    EXPECT_TRUE(cmd_test::calls.empty());
    EXPECT_EQ("error -- alias loop\n", take_error());
    // A loop also stops there.
    add_alias("l1", {"l2"});
    add_alias("l2", {"l1"});
    EXPECT_EQ(1, Cmd_CommandExecute(env, "l1"));
    EXPECT_EQ("error -- alias loop\n", take_error());
}

TEST_F(CmdTest, AliasForms) {
    // An expansion that begins with the alias's own name expands once.
    add_alias("rec", {"rec", "-v"});
    EXPECT_EQ(0, Cmd_CommandExecute(env, "rec x"));
    EXPECT_EQ((Words{"rec|-v|x"}), cmd_test::calls);
    cmd_test::calls.clear();
    // An alias word holding several commands runs the leading ones at once.
    add_alias("two", {"rec 1; rec 2", "tail"});
    EXPECT_EQ(0, Cmd_CommandExecute(env, "two y"));
    EXPECT_EQ((Words{"rec|-v|1", "rec|-v|2|tail|y"}), cmd_test::calls);
    cmd_test::calls.clear();
    // A history reference in an alias word consumes the words after the alias name.
    add_history("rec p q");
    add_alias("h", {"rec", "%$"});
    EXPECT_EQ(0, Cmd_CommandExecute(env, "h dropped"));
    EXPECT_EQ((Words{"rec|-v|q"}), cmd_test::calls);
    // A failing history substitution fails the command.
    add_alias("bad", {"%9"});
    EXPECT_EQ(1, Cmd_CommandExecute(env, "bad"));
    EXPECT_EQ("Event 9 not found\n", take_error());
}

TEST_F(CmdTest, OptionReferences) {
    OptsHandler_register_generic_option(opts, "foo", "bar", true);
    OptsHandler_register_generic_option(opts, "via", "x/$foo:y", true);
    OptsHandler_register_generic_option(opts, "self", "$self", true);
    const struct {
        const char* word;
        const char* result;
        const char* error;
    } cases[] = {
        {"$foo", "bar", ""},
        {"x$foo/y", "xbar/y", ""},
        {"$foo:$foo", "bar:bar", ""},
        {"$via", "x/bar:y", ""},
        {"$nothing:$foo", "$nothing:bar", ""},
        {"x$", "x", ""},
        {"$foo$foo", "$foo$foo", "Cannot have nested $ signs, not found termination\n"},
        {"a$foo:$b$c", "abar:$b$c", "Cannot have nested $ signs, not found termination\n"},
        {"$self", "$self", "option references nest too deeply: $self\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        char* result = variableInterpolationRecur(env, c.word);
        EXPECT_STREQ(c.result, result);
        MMfree(result);
        EXPECT_EQ(c.error, take_error());
    }
    EXPECT_EQ(0, Cmd_CommandExecute(env, "rec $foo '$via'"));
    EXPECT_EQ((Words{"rec|bar|x/bar:y"}), cmd_test::calls);
}

int interrupting(BrannocEnv_ptr env, int argc, char** argv) {
    (void)env;
    (void)argc;
    (void)argv;
    std::raise(SIGINT);
    return 0;
}

int failing(BrannocEnv_ptr env, int argc, char** argv) {
    (void)argc;
    (void)argv;
    ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER), "inside");
    return 0;
}

TEST_F(CmdTest, InterruptsEndTheCommandWithStatusOne) {
    unset_batch(opts);
    OptsHandler_set_option_value(opts, OPT_PROGRAM_NAME, "tool");
    Cmd_CommandAdd(env, "int", interrupting, 0, false);
    Cmd_CommandAdd(env, "intr", interrupting, 0, true);
    EXPECT_EQ(1, Cmd_CommandExecute(env, "int; rec"));
    EXPECT_EQ("Interrupt\n", take_output());
    EXPECT_EQ("Warning: tool status may be not consistent. Use 'reset' command if needed.\n",
              take_error());
    EXPECT_TRUE(cmd_test::calls.empty());
    EXPECT_EQ(1, Cmd_CommandExecute(env, "intr"));
    EXPECT_EQ("Interrupt\n", take_output());
    EXPECT_EQ("", take_error());
    // Between commands the interrupt is ignored.
    std::raise(SIGINT);
    EXPECT_EQ(0, Cmd_CommandExecute(env, "rec"));
    std::signal(SIGINT, SIG_DFL);
    set_batch(opts);
}

TEST_F(CmdTest, LibraryErrorsInsideACommandGiveOne) {
    Cmd_CommandAdd(env, "fail", failing, 0, true);
    EXPECT_EQ(1, Cmd_CommandExecute(env, "fail; rec"));
    EXPECT_TRUE(cmd_test::calls.empty());
    EXPECT_EQ(1, Cmd_SecureCommandExecute(env, "fail"));
    EXPECT_EQ(0, Cmd_SecureCommandExecute(env, "rec"));
    EXPECT_TRUE(BrannocEnv_get_flag(env, CMD_REENTRANT_FLAG));
    take_error();
}

TEST_F(CmdTest, UserSignalOneFlushesAtTheNextCommand) {
    auto written = [this] {
        struct stat info {};
        fstat(fileno(StreamMgr_get_output_stream(streams)), &info);
        return info.st_size;
    };
    StreamMgr_print_output(streams, "pending");
    std::raise(SIGUSR1);
    EXPECT_EQ(0, written());
    EXPECT_EQ(0, Cmd_CommandExecute(env, "rec"));
    EXPECT_EQ(7, written());
    EXPECT_EQ("pending", take_output());
}

} // namespace
