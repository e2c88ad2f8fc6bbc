/*
 * Tests the master printer: how it splits text at line breaks, tracks the column, and delivers the
 * pieces to a function, a string buffer or a file. The fixture's master starts with no node
 * printers, so text is mostly printed on it directly; tests that need real node output take a
 * printer from the environment. A recorder stands in for the output function and can refuse pieces
 * from a chosen call on. Stream changes decide what is kept or closed, so their order within a
 * test matters.
 */
#include "core/node/printers/master_printer_private.h"
#include "core/node/printers/printer_base.h"
#include "tests/core/library_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every piece the printer hands to its output function; fails from the given call on.
struct Recorder {
    std::vector<std::string> pieces;
    // Number of pieces accepted before writes start to fail; a negative value means no failure.
    int fail_from = -1;
};

int record_piece(const char* text, void* arg) {
    auto recorder = (Recorder*)arg;
    // The refused piece isn't recorded, so the list holds just what was written successfully. With
    // 2, the first two calls succeed and the third returns 0.
    if (recorder->fail_from >= 0 && (int)recorder->pieces.size() >= recorder->fail_from) {
        return 0;
    }
    recorder->pieces.push_back(text);
    return 1;
}

class MasterPrinterTest : public NodePkgEnv {
public:
    void SetUp() override {
        NodePkgEnv::SetUp();
        master = MasterPrinter_create(env);
    }
    void TearDown() override {
        MasterPrinter_destroy(master);
        NodePkgEnv::TearDown();
    }
    // Passes the fixture's own recorder as the argument of the output function, so the pieces can
    // be read back from the member.
    void to_recorder() {
        StreamTarget target;
        target.function = record_piece;
        MasterPrinter_set_stream_type(master, STREAM_TYPE_FUNCTION, target, &recorder);
    }
    void to_string_buffer() {
        MasterPrinter_set_stream_type(master, STREAM_TYPE_STRING, StreamTarget{}, nullptr);
    }

    MasterPrinter_ptr master = nullptr;
    Recorder recorder;
};

TEST_F(MasterPrinterTest, CreatedOnTheDefaultStream) {
    EXPECT_EQ(STREAM_TYPE_DEFAULT, MasterPrinter_get_stream_type(master));
    // The new buffer has room for the terminator alone, which already makes it a valid empty
    // string.
    EXPECT_EQ(1u, master->sstream_cap);
    EXPECT_STREQ("", MasterPrinter_get_streamed_string(master));
    EXPECT_EQ(0, master->current_offset);
}

// The column given to reset is only the current position, not an indentation. After the break the
// column restarts at 0, and b moves it to 1.
TEST_F(MasterPrinterTest, LineBreakWithoutRememberedColumnStartsAtZero) {
    to_recorder();
    MasterPrinter_reset_stream(master, 5);
    EXPECT_EQ(1, MasterPrinter_print_string(master, "a\nb"));
    EXPECT_EQ((std::vector<std::string>{"a", "\n", "b"}), recorder.pieces);
    EXPECT_EQ(1, master->current_offset);
}

TEST_F(MasterPrinterTest, LineBreakIsFollowedByTheRememberedColumn) {
    to_recorder();
    MasterPrinter_reset_stream(master, 0);
    MasterPrinter_print_string(master, "abc");
    // Remembers the current column, 3 after "abc", as the one to return to after each line break.
    master_printer_indent(master);
    EXPECT_EQ(1, MasterPrinter_print_string(master, "\nd\n"));
    // The text "\nd\n" is cut at its breaks into an empty piece, d and another empty piece. Each
    // break is followed by three separate one-space writes, which leaves the column at 3.
    EXPECT_EQ(
        (std::vector<std::string>{"abc", "", "\n", " ", " ", " ", "d", "\n", " ", " ", " ", ""}),
        recorder.pieces);
    EXPECT_EQ(3, master->current_offset);
    master_printer_deindent(master);
    MasterPrinter_print_string(master, "\n");
    EXPECT_EQ(0, master->current_offset);
}

TEST_F(MasterPrinterTest, NegativeResetColumnIsZero) {
    MasterPrinter_reset_stream(master, -3);
    EXPECT_EQ(0, master->current_offset);
}

TEST_F(MasterPrinterTest, FailedOutputStopsPrinting) {
    to_recorder();
    // Allows "a" and the first line break, so writing "b" fails and the whole call returns 0.
    recorder.fail_from = 2;
    EXPECT_EQ(0, MasterPrinter_print_string(master, "a\nb\nc"));
    EXPECT_EQ((std::vector<std::string>{"a", "\n"}), recorder.pieces);

    // A node printer stops at the first failed write.
    MasterPrinter_ptr wff = printer(ENV_WFF_PRINTER);
    Recorder node_recorder;
    // Only the opening parenthesis gets through; the write of a fails and the node printer reports
    // 0.
    node_recorder.fail_from = 1;
    StreamTarget target;
    target.function = record_piece;
    MasterPrinter_set_stream_type(wff, STREAM_TYPE_FUNCTION, target, &node_recorder);
    EXPECT_EQ(0, MasterPrinter_print_node(wff, find(AND, atom("a"), atom("b"))));
    EXPECT_EQ((std::vector<std::string>{"("}), node_recorder.pieces);
}

// The capacity grows only when the text and its terminator no longer fit, to the new length plus
// the mean of the lengths that caused a growth, plus one.
TEST_F(MasterPrinterTest, StringBufferGrowsByTheMeanOfRequestedLengths) {
    to_string_buffer();
    MasterPrinter_print_string(master, "abc");
    EXPECT_EQ(7u, master->sstream_cap); // 3 + 3 / 1 + 1
    MasterPrinter_print_string(master, "de");
    // Five characters and the terminator still fit in 7, so this print doesn't count as a growth.
    EXPECT_EQ(7u, master->sstream_cap);
    MasterPrinter_print_string(master, "fgh");
    // The 11 is 3 + 8, the lengths at the two growths, and integer division makes the mean 5.
    EXPECT_EQ(14u, master->sstream_cap); // 8 + 11 / 2 + 1
    EXPECT_EQ(2, master->sstream_grow_num);
    EXPECT_STREQ("abcdefgh", MasterPrinter_get_streamed_string(master));
    MasterPrinter_print_string(master, "\nij");
    EXPECT_STREQ("abcdefgh\nij", MasterPrinter_get_streamed_string(master));
    // The length leaves out the terminator: 8 characters, the line break and 2 more.
    EXPECT_EQ(11u, master->sstream_len);
}

// Selecting the string stream again while it is in use keeps the text. A reset, a close or a
// change to another stream drops it.
TEST_F(MasterPrinterTest, StringStreamKeepsTextUntilReset) {
    to_string_buffer();
    MasterPrinter_print_string(master, "kept");
    to_string_buffer();
    EXPECT_STREQ("kept", MasterPrinter_get_streamed_string(master));
    MasterPrinter_reset_stream(master, 0);
    EXPECT_STREQ("", MasterPrinter_get_streamed_string(master));
    MasterPrinter_print_string(master, "again");
    MasterPrinter_close_stream(master);
    EXPECT_STREQ("", MasterPrinter_get_streamed_string(master));
    EXPECT_EQ(STREAM_TYPE_DEFAULT, MasterPrinter_get_stream_type(master));
    // Leaving the string stream and coming back starts empty.
    to_string_buffer();
    MasterPrinter_print_string(master, "x");
    MasterPrinter_set_stream_type(master, STREAM_TYPE_STDOUT, StreamTarget{}, nullptr);
    to_string_buffer();
    EXPECT_STREQ("", MasterPrinter_get_streamed_string(master));
}

TEST_F(MasterPrinterTest, ClosingKeepsTheLibraryStreamsOpen) {
    StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    FILE* out = std::tmpfile();
    // Makes the file the library's own output stream, which is what keeps the close below from
    // closing it.
    StreamMgr_set_output_stream(streams, out);
    StreamTarget target;
    target.file = out;
    MasterPrinter_set_stream_type(master, STREAM_TYPE_FILE, target, nullptr);
    MasterPrinter_close_stream(master);
    EXPECT_EQ(STREAM_TYPE_DEFAULT, MasterPrinter_get_stream_type(master));
    // Still open: printing on it works.
    EXPECT_EQ(1, print_node(printer(ENV_WFF_PRINTER), out, atom("a")));
    std::rewind(out);
    EXPECT_EQ('a', std::fgetc(out));

    // This file isn't one of the library's streams, so closing the printer's stream closes it and
    // the test must not do so again.
    FILE* own = std::tmpfile();
    target.file = own;
    MasterPrinter_set_stream_type(master, STREAM_TYPE_FILE, target, nullptr);
    MasterPrinter_close_stream(master); // closes own
    // Puts standard output back so that the manager no longer refers to the temporary file.
    StreamMgr_set_output_stream(streams, stdout);
}

TEST_F(MasterPrinterTest, FlushResults) {
    struct Case {
        StreamType type;
        int expected;
    } cases[] = {{STREAM_TYPE_DEFAULT, 1},
                 {STREAM_TYPE_STDOUT, 1},
                 {STREAM_TYPE_STDERR, 1},
                 {STREAM_TYPE_STRING, 1}};
    for (const Case& c : cases) {
        MasterPrinter_set_stream_type(master, c.type, StreamTarget{}, nullptr);
        EXPECT_EQ(c.expected, MasterPrinter_flush_stream(master)) << c.type;
    }
    to_recorder();
    // An output function has nothing to flush, and that counts as success.
    EXPECT_EQ(1, MasterPrinter_flush_stream(master));
}

TEST_F(MasterPrinterTest, ErrorsOfTheStreamAndIndentation) {
    bool thrown = false;
    // Removing an indentation when none was remembered raises an error instead of being ignored.
    std::string text = error_output([&] { master_printer_deindent(master); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos, text.find("printout failure: empty indentation stack!")) << text;

    text = error_output(
        [&] { MasterPrinter_set_stream_type(master, (StreamType)6, StreamTarget{}, nullptr); },
        &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos,
              text.find("MasterPrinter::set_stream_type: Invalid stream type\n"));

    // The setter refuses invalid types, so the field is written directly to reach the checks in
    // the other functions.
    master->stream_type = (StreamType)9;
    text = error_output([&] { MasterPrinter_print_string(master, "a"); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos, text.find("MasterPrinter::print_string: Invalid stream type\n"));
    // Unlike printing, a reset on an invalid type ends the process with code 4. The check runs it
    // in a child process, so the test itself goes on.
    EXPECT_EXIT(MasterPrinter_reset_stream(master, 0), ::testing::ExitedWithCode(4),
                "reached invalid code");
    // Restores a valid type before the tear-down destroys the master.
    master->stream_type = STREAM_TYPE_DEFAULT;
}

TEST_F(MasterPrinterTest, NodeWithoutPrinterPrintsNothingAndSucceeds) {
    to_string_buffer();
    EXPECT_EQ(1, MasterPrinter_print_node(master, find(AND, atom("a"), atom("b"))));
    EXPECT_STREQ("", MasterPrinter_get_streamed_string(master));
    // The caller owns the returned string, even an empty one, and frees it with MMfree.
    char* text = sprint_node(master, atom("a"));
    EXPECT_STREQ("", text);
    MMfree(text);
}

TEST_F(MasterPrinterTest, BasePrinterIsPureVirtual) {
    PrinterBase_ptr base = PrinterBase_create(env, "base", 100, 156);
    // After registration the base printer belongs to the master, so the tear-down frees it.
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(master), NODE_WALKER(base));
    EXPECT_FALSE(NodeWalker_can_handle(NODE_WALKER(base), nullptr));
    bool thrown = false;
    std::string text = error_output([&] { MasterPrinter_print_node(master, atom("a")); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos,
              text.find("PrinterBase: Pure virtual method print_node not implemented\n"));
}

TEST_F(MasterPrinterTest, PrintFunctionsOnFilesAndStreams) {
    FILE* file = std::tmpfile();
    node_ptr expression = find(PLUS, atom("a"), number(1));
    EXPECT_EQ(1, print_node(printer(ENV_WFF_PRINTER), file, expression));
    // The first print ends without a line break, so the s-expression follows directly on the same
    // line.
    EXPECT_EQ(1, print_node_indent(printer(ENV_SEXP_PRINTER), file, find(TRUE)));
    std::rewind(file);
    char buffer[64] = {};
    size_t length = std::fread(buffer, 1, sizeof(buffer) - 1, file);
    EXPECT_EQ("a + 1(TRUE)\n", std::string(buffer, length));
    std::fclose(file);

    StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    FILE* out = std::tmpfile();
    // The debug functions take no file; they write to the environment's output stream, which is
    // redirected here to be read back.
    StreamMgr_set_output_stream(streams, out);
    EXPECT_EQ(1, debug_print_node(env, expression));
    EXPECT_EQ(1, debug_print_sexp(env, find(FALSE)));
    std::rewind(out);
    char text[64] = {};
    ASSERT_NE(nullptr, std::fgets(text, sizeof(text), out));
    EXPECT_STREQ("a + 1(FALSE)\n", text);
    StreamMgr_set_output_stream(streams, stdout);

    char* indented = sprint_node_indent(printer(ENV_WFF_PRINTER), expression);
    EXPECT_STREQ("a + 1", indented);
    MMfree(indented);
}

} // namespace
