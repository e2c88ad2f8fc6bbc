/*
 * Exercises string copying, resource figures, option scanning, tilde expansion and file search
 * against the real process and file system. Strings the library returns mostly go through take,
 * which copies and frees them, so the checks compare plain std::string values. Option scanning and
 * tilde expansion run from tables of cases, while the searches run on files made in a scratch
 * directory. Two pieces of process-wide state link the tests: the scanner's position, cleared by
 * util_getopt_reset around scans, and the environment, which ScopedEnv changes and puts back.
 */
#include "quarl/util.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Text made by the library, released with MMfree.
std::string take(char* text) {
    // A null result becomes "<null>", since std::string cannot be built from a null pointer and a
    // failed search must still be comparable. The copy is made before MMfree, so the returned
    // string does not depend on the library's buffer.
    std::string result = text == nullptr ? "<null>" : text;
    MMfree(text);
    return result;
}

// Sets or unsets an environment variable for one test.
class ScopedEnv {
public:
    // The old value is copied before the change because the pointer from getenv may no longer be
    // valid after setenv. A null value removes the variable; an empty string sets it to empty,
    // which is a different case.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) {
            old_ = old;
        }
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }
    // had_ tells a variable that was unset from one that was empty, as old_ is empty in both
    // cases.
    ~ScopedEnv() {
        if (had_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

TEST(Util, StrsavCopies) {
    const char* text = "some text";
    char* copy = util_strsav(text);
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, text);
    MMfree(copy);
    EXPECT_EQ(take(util_strsav("")), "");
}

TEST(Util, CpuTimeIsUserTimeInMilliseconds) {
    int64_t before = util_cpu_time();
    // volatile keeps the compiler from dropping the loop, which is there to use up some user time
    // between the two readings.
    volatile uint64_t sink = 0;
    for (int i = 0; i < 2000000; ++i) {
        sink = sink + static_cast<uint64_t>(i) * 31;
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Whole milliseconds, rounded down: 1 s and 234567 us give 1000 + 234 = 1234. This reading
    // lies between two calls of util_cpu_time, so the test checks an order and does not need equal
    // values while the clock runs on.
    int64_t oracle = usage.ru_utime.tv_sec * 1000 + usage.ru_utime.tv_usec / 1000;
    int64_t after = util_cpu_time();
    EXPECT_GE(before, 0);
    EXPECT_LE(before, oracle);
    EXPECT_LE(oracle, after);
}

TEST(Util, SoftDataLimitMatchesTheResourceLimit) {
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_DATA, &limit), 0);
    // With no soft limit the function is expected to answer 67108864 instead of RLIM_INFINITY.
    size_t expected = limit.rlim_cur == RLIM_INFINITY ? 67108864 : limit.rlim_cur;
    EXPECT_EQ(getSoftDataLimit(), expected);
}

TEST(Util, CpuStatsReportLinesInOrder) {
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    util_print_cpu_stats(stream);
    // The stream was just written, so it must be repositioned before it can be read.
    std::rewind(stream);
    std::vector<std::string> lines;
    char buffer[512];
    // fgets keeps the line break, so an empty line arrives as "\n" and can be matched like the
    // others. A line of 512 or more characters would arrive in pieces and upset the count.
    while (std::fgets(buffer, sizeof buffer, stream) != nullptr) {
        lines.emplace_back(buffer);
    }
    std::fclose(stream);
    const std::vector<std::string> prefixes = {
        "Runtime Statistics\n",
        "------------------\n",
        "Machine name: ",
        "User time   ",
        "System time ",
        "\n",
        "Average resident text size       = ",
        "Average resident data+stack size = ",
        "Maximum resident size            = ",
        "\n",
        "Virtual text size                = ",
        "Virtual data size                = ",
        "    data size initialized        = ",
        "    data size uninitialized      = ",
        "    data size sbrk               = ",
        "Virtual memory limit             = ",
        "\n",
        "Major page faults = ",
        "Minor page faults = ",
        "Swaps = ",
        "Input blocks = ",
        "Output blocks = ",
        "Context switch (voluntary) = ",
        "Context switch (involuntary) = ",
    };
    // Must be fatal: the loop below indexes both lists with the same i.
    ASSERT_EQ(lines.size(), prefixes.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // Only the start of each line is compared, because the machine name and the figures differ
        // from run to run.
        EXPECT_EQ(lines[i].compare(0, prefixes[i].size(), prefixes[i]), 0) << lines[i];
    }
    // Entry 3 is the user time line and entry 15 the virtual memory limit; both indexes follow the
    // prefix list and must move with it.
    EXPECT_NE(lines[3].find(" seconds\n"), std::string::npos);
    EXPECT_NE(lines[15].find("K ("), std::string::npos);
}

// One scan of util_getopt over an argument vector: the answers in order
// (until -1), util_optarg after each, util_optind at the end and what went
// to standard error.
struct GetoptCase {
    // Also used as the name of the generated test, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<const char*> args;
    const char* optstring;
    std::string expected; // answers, each followed by "=" and the argument when there is one
    int final_optind;
    std::string expected_stderr;
};

class UtilGetopt : public ::testing::TestWithParam<GetoptCase> {};

TEST_P(UtilGetopt, Scans) {
    const GetoptCase& c = GetParam();
    // util_getopt takes char* arguments, so the literals are copied into writable strings. storage
    // must not grow once argv holds pointers into it.
    std::vector<std::string> storage(c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    util_getopt_reset();
    ::testing::internal::CaptureStderr();
    std::string answers;
    int answer;
    int guard = 0;
    // The guard ends a scan that never answers -1 after 20 answers, so a broken scanner fails the
    // comparison and does not hang the run.
    while ((answer = util_getopt(static_cast<int>(storage.size()), argv.data(), c.optstring)) !=
               -1 &&
           guard++ < 20) {
        answers += static_cast<char>(answer);
        if (util_optarg != nullptr) {
            answers += "=" + std::string(util_optarg);
        }
        answers += " ";
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answers, c.expected);
    EXPECT_EQ(util_optind, c.final_optind);
    // The final -1 must also clear the argument left by an earlier option, such as the "x" of "-ab
    // x".
    EXPECT_EQ(util_optarg, nullptr);
    EXPECT_EQ(err, c.expected_stderr);
    util_getopt_reset();
}

// Scanning {"prog", "-ab", "x", "rest"} with "ab:" gives a without argument, then b with "x", and
// stops at index 3, "rest". A lone "-" or an operand is left unconsumed, so the index stays 1,
// whereas "--" is skipped and the index points past it.
INSTANTIATE_TEST_SUITE_P(
    Cases, UtilGetopt,
    ::testing::Values(
        GetoptCase{
            "grouped_with_next_argument", {"prog", "-ab", "x", "rest"}, "ab:", "a b=x ", 3, ""},
        GetoptCase{"missing_argument",
                   {"prog", "-ab"},
                   "ab:",
                   "a ? ",
                   2,
                   "prog: b requires an argument\n"},
        GetoptCase{"attached_argument", {"prog", "-bvalue", "-a"}, "ab:", "b=value a ", 3, ""},
        GetoptCase{"unknown_option", {"prog", "-za"}, "ab:", "? a ", 2, "prog: unknown option z\n"},
        GetoptCase{
            "colon_is_no_option", {"prog", "-:"}, "ab:", "? ", 2, "prog: unknown option :\n"},
        GetoptCase{"double_dash_is_consumed", {"prog", "-a", "--", "-b"}, "ab:", "a ", 3, ""},
        GetoptCase{"lone_dash_stops", {"prog", "-", "-a"}, "ab:", "", 1, ""},
        GetoptCase{"operand_stops", {"prog", "file", "-a"}, "ab:", "", 1, ""},
        GetoptCase{"no_arguments", {"prog"}, "ab:", "", 1, ""}),
    [](const ::testing::TestParamInfo<GetoptCase>& info) { return std::string(info.param.name); });

TEST(UtilGetoptState, PositionIsKeptAcrossCallsUntilReset) {
    std::string a0 = "prog", a1 = "-aa";
    char* argv[] = {a0.data(), a1.data(), nullptr};
    util_getopt_reset();
    EXPECT_EQ(util_optind, 0);
    EXPECT_EQ(util_getopt(2, argv, "a"), 'a');
    // The index already points past "-aa" although its second a is still to come, so the place
    // within the word is kept apart from util_optind.
    EXPECT_EQ(util_optind, 2);
    // Drops the pending second a. Without it, the scan below would find one a instead of two
    // before -1.
    util_getopt_reset();
    EXPECT_EQ(util_getopt(2, argv, "a"), 'a');
    EXPECT_EQ(util_getopt(2, argv, "a"), 'a');
    EXPECT_EQ(util_getopt(2, argv, "a"), -1);
    util_getopt_reset();
}

struct TildeCase {
    const char* name;
    const char* home; // null: HOME unset
    std::string input;
    std::string expected;
};

class UtilTilde : public ::testing::TestWithParam<TildeCase> {};

TEST_P(UtilTilde, Expands) {
    const TildeCase& c = GetParam();
    // Lives until the end of the test body, so HOME is still changed when the expansion runs.
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(take(util_tilde_expand(c.input.c_str())), c.expected);
}

// Lengths 707, 600 and 901: the long_home result has 1608 characters and the long_user result
// 2203, and both must come back uncut. The case table keeps kLongHome.c_str(), so that string must
// stay alive and unchanged.
const std::string kLongHome = "/" + std::string(700, 'h') + "/alice";
const std::string kLongUser(600, 'u');
const std::string kLongRest = "/" + std::string(900, 'r');

// "~bob" takes the place of the last component of HOME: "/home/alice//" loses its trailing slashes
// and "alice", which gives "/home/bob". A HOME without a slash leaves just "bob/x". When HOME is
// unset or empty the input comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, UtilTilde,
    ::testing::Values(TildeCase{"lone_tilde_home_unset", nullptr, "~", "~"},
                      TildeCase{"lone_tilde", "/home/alice", "~", "/home/alice"},
                      TildeCase{"own_home", "/home/alice", "~/x/y", "/home/alice/x/y"},
                      TildeCase{"other_user", "/home/alice", "~bob/x", "/home/bob/x"},
                      TildeCase{"other_user_backslash", "/home/alice", "~bob\\x", "/home/bob\\x"},
                      TildeCase{"other_user_only", "/home/alice", "~bob", "/home/bob"},
                      TildeCase{"home_trailing_slashes", "/home/alice//", "~bob/x", "/home/bob/x"},
                      TildeCase{"home_without_slash", "alice", "~bob/x", "bob/x"},
                      TildeCase{"home_is_root", "/", "~bob/x", "/bob/x"},
                      TildeCase{"other_user_home_unset", nullptr, "~bob/x", "~bob/x"},
                      TildeCase{"empty_home", "", "~/x", "~/x"},
                      TildeCase{"no_tilde", "/home/alice", "a/~b", "a/~b"},
                      TildeCase{"empty_name", "/home/alice", "", ""},
                      TildeCase{"long_home", kLongHome.c_str(), "~" + kLongRest,
                                kLongHome + kLongRest},
                      TildeCase{"long_user", kLongHome.c_str(), "~" + kLongUser + kLongRest,
                                "/" + std::string(700, 'h') + "/" + kLongUser + kLongRest}),
    [](const ::testing::TestParamInfo<TildeCase>& info) { return std::string(info.param.name); });

// A scratch directory with subdirectories a and b, removed afterwards.
class UtilFileSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/quarl_search_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(mkdir((root + "/a").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root + "/b").c_str(), 0755), 0);
    }
    void TearDown() override {
        // Files go first, as rmdir removes only empty directories. A file not created through make
        // would keep its directory from being removed.
        for (const std::string& f : files) {
            unlink(f.c_str());
        }
        rmdir((root + "/a").c_str());
        rmdir((root + "/b").c_str());
        rmdir(root.c_str());
    }
    void make(const std::string& relative, mode_t mode) {
        std::string path = root + "/" + relative;
        int fd = open(path.c_str(), O_CREAT | O_WRONLY, mode);
        ASSERT_GE(fd, 0);
        close(fd);
        // open applies the umask to the mode; chmod sets the exact bits that the access checks
        // depend on.
        chmod(path.c_str(), mode);
        files.push_back(path);
    }
    std::string root;
    std::vector<std::string> files;
};

TEST_F(UtilFileSearch, TriesComponentsInOrder) {
    make("b/f", 0644);
    std::string path = root + "/a:" + root + "/b";
    EXPECT_EQ(take(util_file_search("f", path.c_str(), "r")), root + "/b/f");
    // The same name now exists in both directories, and the earlier component must win.
    make("a/f", 0644);
    EXPECT_EQ(take(util_file_search("f", path.c_str(), "r")), root + "/a/f");
    EXPECT_EQ(take(util_file_search("g", path.c_str(), "r")), "<null>");
}

TEST_F(UtilFileSearch, ModeSelectsTheAccessCheck) {
    make("a/plain", 0644);
    make("b/plain", 0755);
    std::string path = root + "/a:" + root + "/b";
    // a/plain has no execute bit, so "x" passes over it to b/plain, while "w" and the empty mode
    // accept the first file found.
    EXPECT_EQ(take(util_file_search("plain", path.c_str(), "x")), root + "/b/plain");
    EXPECT_EQ(take(util_file_search("plain", path.c_str(), "w")), root + "/a/plain");
    EXPECT_EQ(take(util_file_search("plain", path.c_str(), "")), root + "/a/plain");
    EXPECT_EQ(take(util_path_search("no-such-program-here")), "<null>");
    // Set only after the lookup above has used the real PATH. The result b/plain shows that
    // util_path_search looks for an executable file.
    ScopedEnv search_path("PATH", (root + "/a:" + root + "/b").c_str());
    EXPECT_EQ(take(util_path_search("plain")), root + "/b/plain");
}

TEST_F(UtilFileSearch, DotAndEmptyPathMeanTheFileItself) {
    make("a/f", 0644);
    std::string file = root + "/a/f";
    // The name must come back exactly as given, with no "./" put in front, whether the path is
    // null, empty or reaches a "." component.
    EXPECT_EQ(take(util_file_search(file.c_str(), nullptr, "r")), file);
    EXPECT_EQ(take(util_file_search(file.c_str(), "", "r")), file);
    EXPECT_EQ(take(util_file_search(file.c_str(), "/nonexistent:.", "r")), file);
    // An empty component counts as the current directory, not as "/".
    EXPECT_EQ(take(util_file_search(file.c_str(), "/nonexistent:", "r")), file);
}

TEST_F(UtilFileSearch, ComponentsAreTildeExpanded) {
    make("b/f", 0644);
    ScopedEnv home("HOME", root.c_str());
    EXPECT_EQ(take(util_file_search("f", "~/a:~/b", "r")), root + "/b/f");
}

} // namespace
