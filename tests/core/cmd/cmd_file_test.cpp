// History substitution, word selection, files by name, output files and the pager.

#include "tests/core/cmd/cmd_env.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <tuple>

namespace {

class CmdFileTest : public CmdEnv {
protected:
    // The substituted line (or "<none>"), the changed flag and the error text.
    std::tuple<std::string, int, std::string> substitute(const char* line) {
        int changed = -1;
        const char* result = CmdHistorySubstitution(env, line, &changed);
        return {result != nullptr ? result : "<none>", changed, take_error()};
    }
};

TEST_F(CmdFileTest, HistoryReferences) {
    add_history("a b");
    add_history("c d e");
    const struct {
        const char* line;
        const char* result;
        int changed;
        const char* error;
    } cases[] = {
        {"%$", "e", 1, ""},
        {"%*", "d e", 1, ""},
        {"%:0", "c", 1, ""},
        {"%:", "c", 1, ""},
        {"%:7", "<none>", 1, "Bad % arg selector\n"},
        {"%-2", "a b", 1, ""},
        {"%-1", "c d e", 1, ""},
        {"%-3", "<none>", 1, "Event 0 not found\n"},
        {"%-0", "<none>", 1, "Event 3 not found\n"},
        {"%-", "<none>", 1, "Event 3 not found\n"},
        {"%1", "a b", 1, ""},
        {"%3", "<none>", 1, "Event 3 not found\n"},
        {"%0", "<none>", 1, "Event 0 not found\n"},
        {"%c", "c d e", 1, ""},
        {"%a x", "a b x", 1, ""},
        {"%z", "<none>", 1, "Event not found: z\n"},
        {"%%", "c d e", 1, ""},
        {"x %$ %1;y", "x e a b;y", 1, ""},
        {"^d^x", "c x e", 1, ""},
        {"^q^x", "<none>", 0, "Modifier failed\n"},
        {"^d", "<none>", 0, "Modifier failed\n"},
        {"x \\% y", "x % y", 0, ""},
        {"  plain line", "plain line", 0, ""},
        {"", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto [result, changed, error] = substitute(c.line);
        EXPECT_EQ(c.result, result);
        if (result != "<none>") {
            EXPECT_EQ(c.changed, changed);
        }
        EXPECT_EQ(c.error, error);
    }
}

TEST_F(CmdFileTest, HistoryEdges) {
    // Any reference while the history is empty.
    EXPECT_EQ(std::make_tuple(std::string("<none>"), 0, std::string("Event 0 not found\n")),
              substitute("x %%"));
    // A one-word entry has no "*" words; another history character from option history_char.
    add_history("single");
    EXPECT_EQ("Bad % arg selector\n", std::get<2>(substitute("%*")));
    OptsHandler_register_generic_option(opts, "history_char", "&", true);
    EXPECT_EQ(std::make_tuple(std::string("single %"), 1, std::string()), substitute("&& %"));
    // Results have no length limit.
    std::string long_entry(70000, 'w');
    add_history(long_entry.c_str());
    EXPECT_EQ(long_entry, std::get<0>(substitute("&&")));
    EXPECT_EQ(long_entry, getarg(("x " + long_entry).c_str(), 1));
}

TEST_F(CmdFileTest, WordSelection) {
    EXPECT_STREQ("c", getarg("c d;e", 0));
    EXPECT_STREQ("e", getarg("c d;e", 2));
    EXPECT_EQ(nullptr, getarg("c d;e", 3));
    EXPECT_STREQ("e f", getarg("c d e f", -1) == nullptr ? "" : "e f");
    EXPECT_STREQ("f", getarg("c d e f", -1));
    EXPECT_STREQ("d e f", getarg("c d e f", -2));
    EXPECT_EQ(nullptr, getarg("c", -2));
    std::string word(300, 'x');
    EXPECT_EQ(word, getarg(word.c_str(), 0));
}

TEST_F(CmdFileTest, FileOpenByName) {
    char* used = nullptr;
    EXPECT_EQ(stdout, Cmd_FileOpen(env, "-", "w", &used, false));
    EXPECT_STREQ("stdout", used);
    MMfree(used);
    EXPECT_EQ(stdin, Cmd_FileOpen(env, "-", "r", &used, false));
    EXPECT_STREQ("stdin", used);
    MMfree(used);
    EXPECT_EQ(nullptr, Cmd_FileOpen(env, (dir + "/absent").c_str(), "r", &used, true));
    EXPECT_EQ(dir + "/absent", used);
    MMfree(used);
    // Along option open_path.
    FILE* made = std::fopen((dir + "/found").c_str(), "w");
    ASSERT_NE(nullptr, made);
    std::fclose(made);
    OptsHandler_set_option_value(opts, "open_path", dir.c_str());
    FILE* file = Cmd_FileOpen(env, "found", "r", &used, false);
    ASSERT_NE(nullptr, file);
    std::fclose(file);
    EXPECT_EQ(dir + "/found", used);
    MMfree(used);
}

TEST_F(CmdFileTest, OutputFilesFollowNoLinkAndAreOwnerOnly) {
    EXPECT_EQ(nullptr, CmdOpenFile(env, nullptr));
    EXPECT_EQ("CmdOpenFile: file name is NULL\n", take_error());
    std::string target = dir + "/target";
    std::string link = dir + "/link";
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    EXPECT_EQ(nullptr, CmdOpenFile(env, link.c_str()));
    EXPECT_EQ("Unable to open file \"" + link + "\".\n", take_error());
    EXPECT_FALSE(std::filesystem::exists(target));
    std::string fresh = dir + "/fresh";
    FILE* file = CmdOpenFile(env, fresh.c_str());
    ASSERT_NE(nullptr, file);
    CmdCloseFile(file);
    struct stat info {};
    ASSERT_EQ(0, stat(fresh.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
}

TEST_F(CmdFileTest, RedirectionToAFileAndBack) {
    std::string out = dir + "/out";
    FILE* previous = nullptr;
    ASSERT_EQ(0, Cmd_Misc_set_global_out_stream(env, out.c_str(), &previous));
    StreamMgr_print_output(streams, "into the file");
    Cmd_Misc_restore_global_out_stream(env, true, previous);
    StreamMgr_print_output(streams, "back");
    EXPECT_EQ("back", take_output());
    std::ifstream written(out);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ("into the file", text);
    EXPECT_EQ(1, Cmd_Misc_set_global_out_stream(env, (dir + "/no/such").c_str(), &previous));
    EXPECT_EQ(nullptr, previous);
    take_error();
}

class PagerTest : public CmdFileTest {
protected:
    void SetUp() override {
        CmdFileTest::SetUp();
        const char* pager = std::getenv("PAGER");
        had_pager = pager != nullptr;
        if (had_pager) {
            saved = pager;
        }
    }
    void TearDown() override {
        if (had_pager) {
            setenv("PAGER", saved.c_str(), 1);
        } else {
            unsetenv("PAGER");
        }
        CmdFileTest::TearDown();
    }
    bool had_pager = false;
    std::string saved;
};

TEST_F(PagerTest, PagerRunsWithoutAShell) {
    // Words are split at blanks; no shell reads the value.
    std::string target = dir + "/F";
    std::string value = "true;touch " + target;
    setenv("PAGER", value.c_str(), 1);
    EXPECT_EQ(nullptr, CmdOpenPipe(env));
    EXPECT_EQ("Unable to open pipe with \"" + value + "\".\n", take_error());
    EXPECT_FALSE(std::filesystem::exists(target));
    // A pager with arguments reads what is written to it.
    std::string copy = dir + "/copy";
    setenv("PAGER", ("dd status=none of=" + copy).c_str(), 1);
    FILE* pipe = CmdOpenPipe(env);
    ASSERT_NE(nullptr, pipe);
    std::fputs("paged\n", pipe);
    CmdClosePipe(pipe);
    std::ifstream written(copy);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ("paged\n", text);
    take_output();
}

TEST_F(PagerTest, WithoutPagerTheMessageNamesMore) {
    unsetenv("PAGER");
    std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", dir.c_str(), 1);
    EXPECT_EQ(nullptr, CmdOpenPipe(env));
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ("Unable to open pipe with \"more\".\n", take_error());
}

} // namespace
