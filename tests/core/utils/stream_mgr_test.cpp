/*
 * Exercises the stream manager on its own and then through a library environment in which a logger
 * is built on top of it. The tests hand in temporary files as streams, print through the manager
 * or logger, and then read the text back or probe the descriptor to see whether the file was
 * closed. Ownership is the common thread: replacing a redirected error file closes it, while a
 * reset hands the file back still open. Tests that lend an output or error file they keep using
 * therefore reset the stream before the manager is torn down.
 */
#include "core/utils/stream_mgr.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opts_handler.h"
#include "core/utils/logger.h"
#include "tests/support/captured_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

namespace {

using test_support::CapturedFile;

bool is_open(int fd) {
    // errno is read only when fcntl has failed, so a stale value does no harm, and a failure other
    // than EBADF still counts as open. Descriptor numbers are reused, so call this before anything
    // else opens a file.
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

TEST(StreamMgr, StartsOverTheStandardStreams) {
    StreamMgr_ptr streams = StreamMgr_create();
    EXPECT_EQ(StreamMgr_get_error_stream(streams), stderr);
    EXPECT_EQ(StreamMgr_get_output_stream(streams), stdout);
    EXPECT_EQ(StreamMgr_get_input_stream(streams), stdin);
    StreamMgr_destroy(streams);
}

TEST(StreamMgr, ResetOutputStreamDiscardsUntilAFileIsSetAgain) {
    CapturedFile out;
    StreamMgr_ptr streams = StreamMgr_create();
    StreamMgr_set_output_stream(streams, out.get());
    StreamMgr_print_output(streams, "a");
    // Reset returns the current file without closing it and leaves the manager with no output,
    // which is why the "b" printed next goes nowhere.
    FILE* detached = StreamMgr_reset_output_stream(streams);
    EXPECT_EQ(detached, out.get());
    StreamMgr_print_output(streams, "b");
    StreamMgr_set_output_stream(streams, detached);
    // The file position is still just after "a", so this appends and the file reads "ac1".
    StreamMgr_print_output(streams, "c%d", 1);
    // The detached file stayed open.
    EXPECT_EQ(out.text(), "ac1");
    // The file belongs to `out`, so it is taken off the manager before the manager is destroyed.
    StreamMgr_reset_output_stream(streams);
    StreamMgr_destroy(streams);
}

TEST(StreamMgr, RedirectingClosesTheReplacedFileButNotStandardOnes) {
    StreamMgr_ptr streams = StreamMgr_create();
    FILE* first = std::tmpfile();
    // The number is taken while the file is open; once the manager has closed it, `first` dangles
    // and fileno may no longer be called on it.
    int first_fd = fileno(first);
    StreamMgr_set_error_stream(streams, first);
    StreamMgr_print_error(streams, "x");
    // Two replacements are covered by now: the first call took the place of stderr, which must
    // stay open, and this one takes the place of `first`, which must be closed.
    StreamMgr_set_error_stream(streams, stderr);
    EXPECT_FALSE(is_open(first_fd));
    EXPECT_TRUE(is_open(fileno(stderr)));
    StreamMgr_destroy(streams);
}

TEST(StreamMgr, QuitClosesTheRedirectedErrorFile) {
    BrannocEnv_ptr env = BrannocEnv_create();
    Stream_init(env);
    StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    FILE* file = std::tmpfile();
    int fd = fileno(file);
    StreamMgr_set_error_stream(streams, file);
    // Quitting closes the redirected file and removes the manager from the environment, so
    // `streams` must not be used after this.
    Stream_quit(env);
    EXPECT_FALSE(is_open(fd));
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_STREAM_MANAGER));
    BrannocEnv_destroy(env);
}

TEST(StreamMgr, PrintsWithIndentationAppliedToBothStreams) {
    CapturedFile out;
    CapturedFile err;
    StreamMgr_ptr streams = StreamMgr_create();
    StreamMgr_set_output_stream(streams, out.get());
    StreamMgr_set_error_stream(streams, err.get());
    // One call indents both streams. Each level is two spaces: level 1 gives "  o" and "  e",
    // level 2 gives "    f", and after the reset "p" starts at the margin.
    StreamMgr_inc_indent_size(streams);
    StreamMgr_print_output(streams, "o\n");
    StreamMgr_print_error(streams, "e\n");
    EXPECT_EQ(StreamMgr_get_indent_size(streams), 1);
    EXPECT_EQ(OStream_get_indent_size(StreamMgr_get_error_ostream(streams)), 1);
    StreamMgr_set_indent_size(streams, 2);
    StreamMgr_print_error(streams, "f\n");
    StreamMgr_reset_indent_size(streams);
    StreamMgr_print_output(streams, "p\n");
    StreamMgr_flush_streams(streams);
    EXPECT_EQ(out.text(), "  o\np\n");
    EXPECT_EQ(err.text(), "  e\n    f\n");
    StreamMgr_reset_output_stream(streams);
    StreamMgr_reset_error_stream(streams);
    StreamMgr_destroy(streams);
}

TEST(StreamMgr, InputStreamIsReplacedWithoutClosing) {
    CapturedFile in;
    StreamMgr_ptr streams = StreamMgr_create();
    StreamMgr_set_input_stream(streams, in.get());
    EXPECT_EQ(StreamMgr_get_input_stream(streams), in.get());
    // Putting stdin back leaves the replaced file open, unlike the error stream, so `in` keeps its
    // file without a reset.
    StreamMgr_set_input_stream(streams, stdin);
    EXPECT_TRUE(is_open(fileno(in.get())));
    StreamMgr_destroy(streams);
}

// Gives each test a logger that writes to a temporary file. The error stream is redirected before
// Logger_init because the logger keeps the stream it finds then. `release` gives the file up to
// the stream manager, which closes it in Stream_quit.
class LoggerTest : public ::testing::Test {
protected:
    LoggerTest() : env_(BrannocEnv_create()), opts_(OptsHandler_create()) {
        OptsHandler_register_int_option(opts_, "verbose_level", 0, true);
        Stream_init(env_);
        streams_ = (StreamMgr_ptr)BrannocEnv_get_value(env_, ENV_STREAM_MANAGER);
        StreamMgr_set_error_stream(streams_, err_.release());
        Logger_init(env_);
        logger_ = (Logger_ptr)BrannocEnv_get_value(env_, ENV_LOGGER);
    }
    ~LoggerTest() override {
        // The logger goes first because the stream it writes to belongs to the stream manager.
        Logger_quit(env_);
        Stream_quit(env_);
        OptsHandler_destroy(opts_);
        BrannocEnv_destroy(env_);
    }
    std::string logged() {
        FILE* file = Logger_get_stream(logger_);
        std::fflush(file);
        // The position is at the end after writing, so it equals the length of the text. The final
        // seek puts it back there, so later log calls append and `logged` can be called again.
        long end = std::ftell(file);
        std::rewind(file);
        std::string text((size_t)end, '\0');
        text.resize(std::fread(&text[0], 1, text.size(), file));
        std::fseek(file, 0, SEEK_END);
        return text;
    }

    CapturedFile err_;
    BrannocEnv_ptr env_;
    OptsHandler_ptr opts_;
    StreamMgr_ptr streams_;
    Logger_ptr logger_;
};

TEST_F(LoggerTest, VlogWritesOnlyAtOrBelowTheVerboseLevel) {
    // With level 2, the message of level 3 is dropped and the one of level 2 passes. Raising the
    // level to 3 lets the next one through, and Logger_log does not look at the level at all.
    OptsHandler_set_int_option_value(opts_, "verbose_level", 2);
    Logger_vlog(logger_, opts_, 3, "three\n");
    Logger_vlog(logger_, opts_, 2, "two\n");
    OptsHandler_set_int_option_value(opts_, "verbose_level", 3);
    Logger_vlog(logger_, opts_, 3, "three %d\n", 3);
    Logger_log(logger_, "always\n");
    EXPECT_EQ(logged(), "two\nthree 3\nalways\n");
}

TEST_F(LoggerTest, NodeVariantsAndIndentation) {
    Logger_inc_indent_size(logger_);
    EXPECT_EQ(Logger_get_indent_size(logger_), 1);
    // The verbose level is still the registered 0, so a message of level 1 is dropped. A null node
    // is accepted by both node variants.
    Logger_vnlog(logger_, nullptr, opts_, 1, "hidden\n");
    Logger_nlog(logger_, nullptr, "shown %s\n", "text");
    Logger_set_indent_size(logger_, 2);
    Logger_log(logger_, "deeper\n");
    Logger_reset_indent_size(logger_);
    // Nothing clamps the size at zero: the reset gives 0 and this takes it to -1.
    Logger_dec_indent_size(logger_);
    EXPECT_EQ(Logger_get_indent_size(logger_), -1);
    EXPECT_EQ(logged(), "  shown text\n    deeper\n");
}

TEST_F(LoggerTest, RedirectingTheErrorStreamLaterDoesNotMoveTheLogger) {
    FILE* logger_file = Logger_get_stream(logger_);
    CapturedFile other;
    // The stream is reset rather than replaced, because replacing it would close the file the
    // logger still writes to.
    FILE* old = StreamMgr_reset_error_stream(streams_);
    StreamMgr_set_error_stream(streams_, other.get());
    Logger_log(logger_, "to the logger\n");
    EXPECT_EQ(Logger_get_stream(logger_), logger_file);
    EXPECT_EQ(other.text(), "");
    EXPECT_EQ(logged(), "to the logger\n");
    // Give the stream manager its own file back so that it closes it once.
    StreamMgr_reset_error_stream(streams_);
    StreamMgr_set_error_stream(streams_, old);
}

} // namespace
