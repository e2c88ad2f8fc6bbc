/*
 * Checks how an output stream indents what is printed through it, with real files as the target.
 * Each indentation level is two spaces, and the stream remembers between calls whether it stands
 * at the start of a line. In split mode each line begun by the format string is indented; in whole
 * mode a call is indented at most once. The fixture's streams write to a captured file and are
 * released without closing it, while streams made from a path own their file.
 */
#include "core/utils/output_stream.h"

#include "tests/support/captured_file.h"
#include "tests/support/fake_nodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using test_support::CapturedFile;
using test_support::FakeNodePackage;
using test_support::FakePrinter;

// The captured file is declared before the stream because members are initialised in declaration
// order and the stream's constructor call needs the open file. The destructor body then releases
// the stream while the file still exists.
class OStreamTest : public ::testing::Test {
protected:
    OStreamTest() : stream_(OStream_create(out_.get())) {}
    ~OStreamTest() override { OStream_destroy_safe(stream_); }

    CapturedFile out_;
    OStream_ptr stream_;
};

TEST_F(OStreamTest, SplitModeIndentsEveryLineTheFormatStarts) {
    OStream_set_indent_size(stream_, 2);
    OStream_printf(stream_, "a\nb");
    OStream_printf(stream_, "c\n");
    // Only newlines in the format count. The one inside the argument is copied as it is, so "y"
    // comes out without indentation.
    OStream_printf(stream_, "%s|", "x\ny");
    EXPECT_EQ(out_.text(), "    a\n    bc\n    x\ny|");
}

TEST_F(OStreamTest, WholeModeIndentsOnceAndTracksTheFinalNewline) {
    OStream_set_indent_size(stream_, 2);
    OStream_set_split_newline(stream_, false);
    OStream_printf(stream_, "a\nb\n");
    // The previous call ended in a newline, so "c" is indented; "c" itself does not end in one, so
    // "d" continues the same line.
    OStream_printf(stream_, "c");
    OStream_printf(stream_, "d\n");
    EXPECT_EQ(out_.text(), "    a\nb\n    cd\n");
}

TEST_F(OStreamTest, IndentationOperations) {
    OStream_inc_indent_size(stream_);
    OStream_inc_indent_size(stream_);
    OStream_dec_indent_size(stream_);
    EXPECT_EQ(OStream_get_indent_size(stream_), 1);
    OStream_printf(stream_, "x\n");
    OStream_reset_indent_size(stream_);
    OStream_printf(stream_, "y\n");
    EXPECT_EQ(out_.text(), "  x\ny\n");
}

TEST_F(OStreamTest, NodeConversionIsIndentedLikeAnyOutput) {
    FakeNodePackage nodes;
    FakePrinter printer{"p:"};
    OStream_inc_indent_size(stream_);
    OStream_nprintf(stream_, FakeNodePackage::printer(printer), "%N = %d\n%N\n", nodes.atom("a"), 1,
                    nodes.atom("b"));
    OStream_set_split_newline(stream_, false);
    OStream_nprintf(stream_, FakeNodePackage::printer(printer), "%N\n", nodes.atom("c"));
    EXPECT_EQ(out_.text(), "  p:a = 1\n  p:b\n  p:c\n");
}

// While detached, the stream has a null file and printing is dropped without an error. The caller
// holds the returned file and can attach it again.
TEST_F(OStreamTest, DetachedStreamDiscardsOutput) {
    FILE* file = OStream_reset_stream(stream_);
    EXPECT_EQ(file, out_.get());
    EXPECT_EQ(OStream_get_stream(stream_), nullptr);
    OStream_printf(stream_, "lost");
    OStream_set_stream(stream_, file);
    OStream_printf(stream_, "kept");
    EXPECT_EQ(out_.text(), "kept");
}

TEST_F(OStreamTest, CopySharesTheFileAndKeepsTheState) {
    OStream_set_indent_size(stream_, 1);
    OStream_ptr copy = OStream_copy(stream_);
    EXPECT_EQ(OStream_get_stream(copy), out_.get());
    EXPECT_EQ(OStream_get_indent_size(copy), 1);
    OStream_printf(copy, "z");
    OStream_destroy_safe(copy);
    EXPECT_EQ(out_.text(), "  z");
}

TEST(OStream, CreateFileWritesOrAppendsAndDestroyClosesIt) {
    char path[] = "/tmp/ostream_testXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    OStream_ptr stream = OStream_create_file(path, false);
    OStream_printf(stream, "one\n");
    // Closing flushes the buffered text, so the append below finds "one" already in the file.
    OStream_destroy(stream);
    stream = OStream_create_file(path, true);
    OStream_printf(stream, "two\n");
    OStream_destroy(stream);

    FILE* file = std::fopen(path, "r");
    char text[32] = {0};
    size_t read = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    unlink(path);
    EXPECT_EQ(std::string(text, read), "one\ntwo\n");
}

TEST(OStreamDeathTest, CreateFileOnAnUnwritablePathEndsWithStatus4) {
    EXPECT_EXIT(OStream_create_file("/nonexistent-dir/x", false), ::testing::ExitedWithCode(4),
                "reached invalid code");
}

TEST(OStreamDeathTest, NodeConversionWithoutPrinterIsUnreachableCode) {
    EXPECT_EXIT(
        {
            OStream_ptr stream = OStream_create(stdout);
            OStream_nprintf(stream, nullptr, "%N", nullptr);
        },
        ::testing::ExitedWithCode(4), "reached invalid code");
    // Repeats the check in whole mode, with the node conversion after an ordinary one.
    EXPECT_EXIT(
        {
            OStream_ptr stream = OStream_create(stdout);
            OStream_set_split_newline(stream, false);
            OStream_nprintf(stream, nullptr, "%d %N", 1, nullptr);
        },
        ::testing::ExitedWithCode(4), "reached invalid code");
}

} // namespace
