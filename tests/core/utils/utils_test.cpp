/*
 * Checks the general helpers: path splitting, integer parsing and printing, XML escaping, macro
 * expansion in a fixed buffer, and file and temporary-file queries. Pure functions are driven from
 * tables of inputs and expected outputs. Functions that return heap text go through one helper
 * that copies the text and frees it, so the tests do not leak. File tests work in a scratch
 * directory and must record each file they create, or the directory cannot be removed at the end.
 * Tests that change the environment or the current directory put it back, since both belong to the
 * whole process.
 */
#include "core/utils/utils.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "quarl/mm.h"

namespace {

// Takes ownership of text: it is copied first and then released with MMfree. A null result becomes
// "<null>", so a test can compare it like any other string.
std::string take(char* text) {
    std::string result = text == nullptr ? "<null>" : text;
    MMfree(text);
    return result;
}

TEST(UtilsPath, StripFunctions) {
    struct Case {
        const char* path;
        const char* base;
        const char* no_extension;
        const char* directory;
    };
    // Only the last extension goes, so "b.c.d" becomes "b.c", and a leading dot counts as the
    // start of an extension, which leaves nothing of ".hidden". The directory comes without its
    // final slash, so "/file" yields an empty directory, the same as "plain".
    for (const Case& c :
         {Case{"/a/b.c.d", "b.c.d", "b.c", "/a"}, Case{"/file", "file", "file", ""},
          Case{"plain", "plain", "plain", ""}, Case{"dir/x.smv", "x.smv", "x", "dir"},
          Case{"a/b/", "", "", "a/b"}, Case{".hidden", ".hidden", "", ""}}) {
        EXPECT_STREQ(Utils_StripPath(c.path), c.base) << c.path;
        // None of the expected results is longer than the path, so the path's length plus the
        // terminator is enough for both calls.
        std::vector<char> buffer(std::strlen(c.path) + 1);
        Utils_StripPathNoExtension(c.path, buffer.data());
        EXPECT_STREQ(buffer.data(), c.no_extension) << c.path;
        Utils_StripPathNoFilenameNoExtension(c.path, buffer.data());
        EXPECT_STREQ(buffer.data(), c.directory) << c.path;
    }
}

struct Str2IntCase {
    const char* text;
    int expected_result;
    int expected_value; // what the out holds after the call, starting from -7
};

class UtilsStr2Int : public ::testing::TestWithParam<Str2IntCase> {};

TEST_P(UtilsStr2Int, ParsesWholeDecimal) {
    int value = -7;
    EXPECT_EQ(util_str2int(GetParam().text, &value), GetParam().expected_result);
    EXPECT_EQ(value, GetParam().expected_value);
}

// Parsing stops at whitespace, so "12 34" gives 12, while "12x" is refused and leaves the out at
// -7. Empty or blank text succeeds with 0. A failure can still write the out: 4294967296 is 2^32
// and leaves 0, its low 32 bits, and 2147483648 leaves INT_MIN. Callers must therefore look at the
// result before using the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, UtilsStr2Int,
    ::testing::Values(Str2IntCase{"12", 0, 12}, Str2IntCase{"12 34", 0, 12},
                      Str2IntCase{"12\tx", 0, 12}, Str2IntCase{"12x", 1, -7},
                      Str2IntCase{"x", 1, -7}, Str2IntCase{"", 0, 0}, Str2IntCase{"   ", 0, 0},
                      Str2IntCase{" -5", 0, -5}, Str2IntCase{"2147483647", 0, INT_MAX},
                      Str2IntCase{"-2147483648", 0, INT_MIN}, Str2IntCase{"4294967296", 1, 0},
                      Str2IntCase{"2147483648", 1, INT_MIN}, Str2IntCase{nullptr, 1, -7}));

TEST(Utils, Str2IntIncr) {
    const char* text = "42 rest";
    char* end = nullptr;
    int value = -1;
    EXPECT_EQ(util_str2int_incr(text, &end, &value), 0);
    EXPECT_EQ(value, 42);
    EXPECT_STREQ(end, " rest");
    value = -1;
    // Text without digits returns success and 0, so the result code alone does not tell it from a
    // real zero.
    EXPECT_EQ(util_str2int_incr("abc", &end, &value), 0); // no digits: the caller sees end
    EXPECT_EQ(value, 0);
    value = -1;
    // 3000000000 fits a 64-bit long but not an int; the 20-digit texts fit neither. Unlike
    // util_str2int, these failures leave the value alone, which the single check after the three
    // calls confirms.
    EXPECT_EQ(util_str2int_incr("3000000000", &end, &value), 1);
    EXPECT_EQ(util_str2int_incr("99999999999999999999", &end, &value), 1);
    EXPECT_EQ(util_str2int_incr("-99999999999999999999", &end, &value), 1);
    EXPECT_EQ(value, -1);
}

TEST(Utils, StringPredicates) {
    EXPECT_TRUE(util_is_string_null(nullptr));
    EXPECT_TRUE(util_is_string_null(""));
    EXPECT_FALSE(util_is_string_null(" "));
    EXPECT_EQ(Utils_strcasecmp("Hello", "hELLO"), 0);
    EXPECT_LT(Utils_strcasecmp("abc", "ABD"), 0);
}

// Collects what the function writes to a stream. The rewind is needed between writing and reading,
// and closing the stream also deletes the temporary file.
std::string escaped(const char* text) {
    FILE* file = std::tmpfile();
    Utils_str_escape_xml_file(text, file);
    std::rewind(file);
    std::string out;
    // c stays an int so that EOF remains distinct from every byte value, including those above
    // 127.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        out += static_cast<char>(c);
    }
    std::fclose(file);
    return out;
}

TEST(Utils, XmlEscapes) {
    // Numeric escapes are decimal and padded to three digits: a space is 32 and becomes &#032;.
    EXPECT_EQ(escaped("a b<c"), "a&#032;b&lt;c");
    EXPECT_EQ(escaped("\"&'<>"), "&quot;&amp;&apos;&lt;&gt;");
    EXPECT_EQ(escaped("\t\n!"), "&#009;&#010;&#033;");
    // The other control bytes, the remaining punctuation and both bytes of a UTF-8 character pass
    // through unchanged.
    EXPECT_EQ(escaped("\x01\x08#$%(;=?z\xc3\xa9"), "\x01\x08#$%(;=?z\xc3\xa9");
    EXPECT_EQ(escaped(""), "");
    EXPECT_EQ(escaped(nullptr), "");
}

TEST(Utils, Arithmetic) {
    struct Log2Case {
        uint64_t value;
        int expected;
    };
    // The result is the number of bits needed to write the value: 255 needs 8 and 256 needs 9.
    // Zero is treated like 1 and still takes one bit.
    for (Log2Case c : {Log2Case{0, 1}, Log2Case{1, 1}, Log2Case{2, 2}, Log2Case{255, 8},
                       Log2Case{256, 9}, Log2Case{~uint64_t{0}, 64}}) {
        EXPECT_EQ(Utils_log2_round(c.value), c.expected) << c.value;
    }
    struct SizeCase {
        int value;
        int expected;
    };
    // The size is an upper bound and not always tight: 10 gets exactly 3, two digits and the
    // terminator, while 9 also gets 3 and needs only 2. INT_MIN gets 12, exactly its 11 characters
    // plus the terminator.
    for (SizeCase c : {SizeCase{1, 2}, SizeCase{9, 3}, SizeCase{10, 3}, SizeCase{11, 4},
                       SizeCase{100, 4}, SizeCase{200, 5}, SizeCase{INT_MAX, 12}, SizeCase{0, 2},
                       SizeCase{-5, 3}, SizeCase{INT_MIN, 12}}) {
        EXPECT_EQ(Utils_int_size_as_string(c.value), c.expected) << c.value;
        // Always enough room for the text and its terminator.
        EXPECT_GE(Utils_int_size_as_string(c.value),
                  static_cast<int>(std::to_string(c.value).size()) + 1);
    }
    for (int v : {0, -5, 2147483647, INT_MIN, 10, 99}) {
        EXPECT_EQ(take(Utils_int_to_str(v)), std::to_string(v));
    }
    int a = 0, b = 0;
    // The comparison function receives addresses of slots, as qsort would pass them, and orders
    // the pointers stored there. The language does not fix which local has the lower address, so
    // the expected sign is chosen at run time.
    void* slots[] = {&b, &a};
    if (&a < &b) {
        EXPECT_GT(Utils_ptr_compar(&slots[0], &slots[1]), 0);
    } else {
        EXPECT_LT(Utils_ptr_compar(&slots[0], &slots[1]), 0);
    }
    EXPECT_EQ(Utils_ptr_compar(&slots[0], &slots[0]), 0);
}

// size is the full capacity of the buffer, terminator included, and must hold both the input and
// the expanded text.
struct MacroCase {
    const char* name;
    SubstString subst;
    const char* input;
    size_t size;
    const char* expected;
};

class UtilsMacro : public ::testing::TestWithParam<MacroCase> {};

TEST_P(UtilsMacro, ExpandsEveryOccurrence) {
    const MacroCase& c = GetParam();
    // The filler is not zero, so a result that lost its terminator would show up in the
    // comparison.
    std::vector<char> buffer(c.size, '#');
    std::strcpy(buffer.data(), c.input);
    apply_string_macro_expansion(&c.subst, buffer.data(), buffer.size());
    EXPECT_STREQ(buffer.data(), c.expected);
}

// The type tag, the value member and the format must agree; each of these three helpers sets them
// together.
SubstString integer_subst(const char* symbol, int value) {
    SubstString s{symbol, sv_integer, {}, "%d"};
    s.value.integer = value;
    return s;
}

// Only the pointer is stored, so the text must live until the test runs. The string literals used
// below do.
SubstString text_subst(const char* symbol, const char* value) {
    SubstString s{symbol, sv_pointer, {}, "%s"};
    s.value.pointer = value;
    return s;
}

SubstString floating_subst(const char* symbol, double value) {
    SubstString s{symbol, sv_floating, {}, "%.2f"};
    s.value.floating = value;
    return s;
}

// Inserted text is not scanned again: "@F" becomes "x@Fy" once and stays so. exact_fit leaves no
// spare byte, since "12345" and its terminator take all 6. long_value inserts 280 characters,
// which with the brackets makes 282 of the 300 available.
INSTANTIATE_TEST_SUITE_P(
    Cases, UtilsMacro,
    ::testing::Values(MacroCase{"integer_twice", integer_subst("@k", 12), "a@kb@k", 64, "a12b12"},
                      MacroCase{"no_occurrence", integer_subst("@k", 12), "plain", 64, "plain"},
                      MacroCase{"value_contains_symbol", text_subst("@F", "x@Fy"), "@F-@F", 64,
                                "x@Fy-x@Fy"},
                      MacroCase{"shrinking", text_subst("@long", ""), "<@long>", 8, "<>"},
                      MacroCase{"floating", floating_subst("@r", 1.5), "r=@r", 16, "r=1.50"},
                      MacroCase{"exact_fit", integer_subst("@k", 12345), "@k", 6, "12345"},
                      MacroCase{"long_value",
                                text_subst("@F", "0123456789012345678901234567890123456789"
                                                 "0123456789012345678901234567890123456789"
                                                 "0123456789012345678901234567890123456789"
                                                 "0123456789012345678901234567890123456789"
                                                 "0123456789012345678901234567890123456789"
                                                 "0123456789012345678901234567890123456789"
                                                 "0123456789012345678901234567890123456789"),
                                "[@F]", 300,
                                "[0123456789012345678901234567890123456789"
                                "0123456789012345678901234567890123456789"
                                "0123456789012345678901234567890123456789"
                                "0123456789012345678901234567890123456789"
                                "0123456789012345678901234567890123456789"
                                "0123456789012345678901234567890123456789"
                                "0123456789012345678901234567890123456789]"}),
    [](const ::testing::TestParamInfo<MacroCase>& info) { return std::string(info.param.name); });

TEST(UtilsMacroDeathTest, OverflowAndUndefinedValue) {
    SubstString s = integer_subst("@k", 12345);
    // The input fits, but expanding both symbols needs 10 characters and a terminator. The
    // expansion runs in a child process, so this buffer is unchanged for the second check.
    char buffer[6] = "@k@k";
    EXPECT_EXIT(apply_string_macro_expansion(&s, buffer, sizeof buffer),
                ::testing::ExitedWithCode(5),
                "apply_string_macro_expansion: String buffer overflow$");
    SubstString undefined{"@k", sv_undef, {}, "%d"};
    EXPECT_EXIT(apply_string_macro_expansion(&undefined, buffer, sizeof buffer),
                ::testing::ExitedWithCode(4), "reached invalid code");
}

TEST(Utils, FreeListOfLists) {
    lsList outer = lsCreate();
    // One inner list holds a null element and the other is empty, so both shapes are released. The
    // elements own nothing.
    lsNewEnd(outer, lsSingleton(nullptr, nullptr), nullptr);
    lsNewEnd(outer, lsCreate(), nullptr);
    Utils_FreeListOfLists(outer); // the leak check sees everything released
}

// A scratch directory, removed afterwards with what the test made in it.
class UtilsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array and not a literal.
        char pattern[] = "/tmp/utils_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    // Files go first because rmdir removes only an empty directory. A recorded name that no longer
    // exists does no harm, as the result of unlink is ignored.
    void TearDown() override {
        for (const std::string& f : made) {
            unlink(f.c_str());
        }
        rmdir(root.c_str());
    }
    // The mode is set by chmod after creation because the umask would otherwise limit it. The file
    // is empty and is recorded for removal.
    std::string make(const std::string& name, mode_t mode) {
        std::string path = root + "/" + name;
        FILE* f = std::fopen(path.c_str(), "w");
        std::fclose(f);
        chmod(path.c_str(), mode);
        made.push_back(path);
        return path;
    }
    std::string root;
    std::vector<std::string> made;
};

TEST_F(UtilsFiles, TempFileIsCreatedAndKept) {
    // The directory ends in a slash and the second call's does not. The size check shows that no
    // second slash is added: root, one slash, and the 13 characters of the template.
    std::string name = take(Utils_get_temp_filename_in_dir((root + "/").c_str(), "BrannocXXXXXX"));
    made.push_back(name);
    EXPECT_EQ(name.rfind(root + "/Brannoc", 0), 0u) << name;
    EXPECT_EQ(name.size(), root.size() + 1 + 13);
    struct stat info;
    ASSERT_EQ(stat(name.c_str(), &info), 0); // the file made by mkstemp stays
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string second = take(Utils_get_temp_filename_in_dir(root.c_str(), "BrannocXXXXXX"));
    made.push_back(second);
    EXPECT_NE(second, name);
}

TEST_F(UtilsFiles, TempFileUsesTempdirAndFallsBackToCurrentDirectory) {
    const char* old = std::getenv("TEMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. After that, old
    // only tells whether the variable was set.
    std::string saved = old != nullptr ? old : "";
    setenv("TEMPDIR", root.c_str(), 1);
    std::string name = take(Utils_get_temp_filename_in_dir(nullptr, "tXXXXXX"));
    made.push_back(name);
    EXPECT_EQ(name.rfind(root + "/t", 0), 0u) << name;

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Names without a directory land in the current one, so the test moves into the scratch
    // directory first and returns before checking the results.
    ASSERT_EQ(chdir(root.c_str()), 0);
    std::string fallback = take(Utils_get_temp_filename_in_dir("/nonexistent/dir", "fXXXXXX"));
    // TEMPDIR is still set here, so an empty directory name means the current directory, unlike
    // null, which selects TEMPDIR.
    std::string in_cwd = take(Utils_get_temp_filename_in_dir("", "eXXXXXX"));
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(fallback.rfind("f", 0), 0u) << fallback;
    EXPECT_EQ(fallback.find('/'), std::string::npos);
    EXPECT_EQ(in_cwd.find('/'), std::string::npos);
    made.push_back(root + "/" + fallback);
    made.push_back(root + "/" + in_cwd);
    EXPECT_TRUE(Utils_file_exists((root + "/" + fallback).c_str()));
    // Without the trailing X characters no name can be made, and the result is null.
    EXPECT_EQ(take(Utils_get_temp_filename_in_dir(root.c_str(), "no_template")), "<null>");
    if (old != nullptr) {
        setenv("TEMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TEMPDIR");
    }
}

TEST_F(UtilsFiles, ExistenceChecks) {
    std::string plain = make("plain.txt", 0644);
    std::string tool = make("tool", 0755);
    EXPECT_TRUE(Utils_file_exists(plain.c_str()));
    EXPECT_FALSE(Utils_file_exists((root + "/absent").c_str()));
    EXPECT_TRUE(Utils_exe_file_exists(tool.c_str()));
    EXPECT_FALSE(Utils_exe_file_exists(plain.c_str()));
    std::string created = root + "/created";
    // The check creates the missing file, so it must be recorded for removal like the others.
    EXPECT_TRUE(Utils_file_can_be_written(created.c_str()));
    made.push_back(created);
    EXPECT_TRUE(Utils_file_exists(created.c_str()));
    EXPECT_FALSE(Utils_file_can_be_written((root + "/no/such/dir").c_str()));
    EXPECT_TRUE(Utils_file_exists_in_directory("plain.txt", root.c_str()));
    EXPECT_FALSE(Utils_file_exists_in_directory("plain", root.c_str()));
    EXPECT_FALSE(Utils_file_exists_in_directory("plain.txt", "/nonexistent"));
    // Each character of the last argument separates entries, so this holds three directories and
    // the tool is found in the second. Empty entries and an empty list give no match.
    std::string paths = "/nonexistent:" + root + ";/tmp";
    EXPECT_TRUE(Utils_file_exists_in_paths("tool", paths.c_str(), ":;"));
    EXPECT_FALSE(Utils_file_exists_in_paths("tool", "/nonexistent::", ":"));
    EXPECT_FALSE(Utils_file_exists_in_paths("tool", "", ":"));
}

TEST(Utils, TildeExpansionIsTheDecisionDiagramOne) {
    const char* old = std::getenv("HOME");
    std::string saved = old != nullptr ? old : "";
    setenv("HOME", "/home/alice", 1);
    // The name after the tilde decides the directory: the result is not the one HOME points to.
    EXPECT_EQ(take(Utils_util_tilde_expand("~bob/m.smv")), "/home/bob/m.smv");
    if (old != nullptr) {
        setenv("HOME", saved.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

} // namespace
