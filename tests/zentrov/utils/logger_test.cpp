/*
 * Checks which log messages reach a stream and what bytes they leave there, how terminals are
 * recognised, and what the process and memory readings return. Logger tests capture text in a
 * string stream, while spinner tests write to the slave end of a pseudo-terminal and read the
 * bytes back from its master end. GoogleTest builds a fresh fixture for each test, so verbosity,
 * sections and captured text do not carry over.
 */
#include "zentrov/utils/logger.h"
#include "zentrov/utils/qnumber.h"
#include "zentrov/utils/rusage.h"
#include "zentrov/utils/terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// The stream is declared before the logger that writes to it, so it is built first and destroyed
// last.
class LoggerTest : public ::testing::Test {
protected:
    LoggerTest() { log.set_stream(out); }
    std::ostringstream out;
    zent::Logger log;
};

TEST_F(LoggerTest, LevelsAgainstVerbosity) {
    log << zent::loglevel(1) << "hidden" << zent::endlog;
    log << "shown " << 3 << zent::endlog;
    EXPECT_EQ(out.str(), "shown 3\n");
    log.set_verbosity(2);
    log << zent::loglevel(2) << "two" << zent::endlog;
    // A negative level stays hidden although -1 is below the verbosity of 2, so the test is more
    // than level <= verbosity.
    log << zent::loglevel(-1) << "never" << zent::endlog;
    EXPECT_EQ(out.str(), "shown 3\ntwo\n");
}

TEST_F(LoggerTest, NegativeVerbositySuppressesEverything) {
    log.set_verbosity(-1);
    log << "a" << zent::endlog;
    log << zent::loglevel(0) << "b" << zent::flushlog;
    EXPECT_EQ(out.str(), "");
}

TEST_F(LoggerTest, Sections) {
    log("x") << "muted" << zent::endlog;
    EXPECT_EQ(out.str(), "");
    log("") << "empty section" << zent::endlog;
    EXPECT_EQ(out.str(), "empty section\n");
    out.str("");
    log.enable_section("x");
    log("x") << "x on" << zent::endlog;
    log("y") << "y off" << zent::endlog;
    EXPECT_EQ(out.str(), "x on\n");
    out.str("");
    log.enable_all_sections(true);
    log("y") << "all" << zent::endlog;
    EXPECT_EQ(out.str(), "all\n");
}

TEST_F(LoggerTest, SectionSetKeepsOneCopy) {
    std::string name = "dpll";
    log.enable_section(name.c_str());
    log.enable_section("dpll");
    name[0] = 'X'; // the logger holds its own copy
    EXPECT_TRUE(log.section_enabled("dpll"));
    log.disable_section("absent");
    EXPECT_TRUE(log.section_enabled("dpll"));
    // One disable undoes two enables: names form a set and are not counted.
    log.disable_section("dpll");
    EXPECT_FALSE(log.section_enabled("dpll"));
    EXPECT_TRUE(log.section_enabled(""));
}

TEST_F(LoggerTest, MessageStateResetsAfterEnd) {
    log("x") << "muted" << zent::endlog;
    log << "next" << zent::endlog;
    // The level belongs to this message alone, and flushlog ends a message as endlog does but
    // without a newline.
    log << zent::loglevel(3) << "high" << zent::flushlog;
    log << "flushed" << zent::flushlog;
    EXPECT_EQ(out.str(), "next\nflushed");
}

TEST_F(LoggerTest, TtyLogMutesOnNonTerminal) {
    // Once TTYLog has muted the message, the later loglevel(0) does not reopen it.
    log << "a" << zent::TTYLog() << "b" << zent::loglevel(0) << "c" << zent::endlog;
    log << "d" << zent::endlog;
    // The muted message ends without its newline.
    EXPECT_EQ(out.str(), "ad\n");
}

TEST_F(LoggerTest, ValueTexts) {
    const char* null_text = nullptr;
    log << true << ' ' << false << ' ' << 42 << ' ' << 7UL << ' ' << std::string("s") << ' '
        << zent::QNumber(7) << ' ' << zent::QNumber(-7, 2) << zent::endlog;
    EXPECT_EQ(out.str(), "1 0 42 7 s 7 -7/2\n");
    // Inserting a null character pointer sets badbit, and a bad stream takes no more text, so this
    // step comes last.
    log << null_text;
    EXPECT_TRUE(out.bad());
}

TEST_F(LoggerTest, PendingSpinnerOnNonTerminalIsJustForgotten) {
    log.enable_interactive_progress(true);
    log << "a" << zent::endlog;
    log.show_interactive_progress();
    log << "b" << zent::endlog;
    EXPECT_EQ(out.str(), "a\nb\n");
}

// A pseudo-terminal in raw mode, written through a stdio file buffer.
class PtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        // The slave can be opened after grantpt and unlockpt; O_NOCTTY keeps it from becoming the
        // controlling terminal.
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        termios mode;
        tcgetattr(slave, &mode);
        // Raw mode turns off output processing, which could otherwise turn "\n" into "\r\n" and
        // break the exact comparisons.
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
        // The file buffer takes over the slave descriptor and closes it when destroyed.
        buffer.reset(new __gnu_cxx::stdio_filebuf<char>(slave, std::ios::out));
        tty.reset(new std::ostream(buffer.get()));
    }
    // The stream goes before the buffer it points to. TearDown also runs after a failed SetUp,
    // hence the test of master.
    void TearDown() override {
        tty.reset();
        buffer.reset();
        if (master >= 0) {
            close(master);
        }
    }
    std::string drain() {
        tty->flush();
        std::string text;
        char chunk[256];
        int flags = fcntl(master, F_GETFL);
        // The slave is still open, so a blocking read would hang once the pending bytes are used
        // up.
        fcntl(master, F_SETFL, flags | O_NONBLOCK);
        for (;;) {
            ssize_t got = read(master, chunk, sizeof chunk);
            if (got <= 0) {
                break;
            }
            text.append(chunk, static_cast<std::size_t>(got));
        }
        return text;
    }
    int master = -1;
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buffer;
    std::unique_ptr<std::ostream> tty;
};

TEST_F(PtyTest, TerminalDetection) {
    EXPECT_TRUE(zent::is_terminal(*tty));
    std::ostringstream text;
    EXPECT_FALSE(zent::is_terminal(text));
    std::istringstream in;
    EXPECT_FALSE(zent::is_terminal(in));
    std::ostream no_buffer(nullptr);
    EXPECT_FALSE(zent::is_terminal(no_buffer));
    // The synchronised buffers of the standard streams do not count.
    EXPECT_FALSE(zent::is_terminal(std::cout));
}

TEST_F(PtyTest, SpinnerCyclesOnTerminal) {
    zent::Logger log;
    log.set_stream(*tty);
    log.enable_interactive_progress(true);
    for (int i = 0; i < 5; ++i) {
        log.show_interactive_progress();
    }
    // Four characters make a cycle, so the fifth call draws the first one again.
    EXPECT_EQ(drain(), "\r-\r\\\r|\r/\r-");
    log << "msg" << zent::endlog;
    log << "next" << zent::endlog;
    EXPECT_EQ(drain(), "msg\n\rnext\n");
    log << zent::TTYLog() << "tty only" << zent::endlog;
    EXPECT_EQ(drain(), "\rtty only\n");
    // A muted message leaves the indicator for the next printed one.
    log << zent::loglevel(1) << "muted" << zent::endlog;
    EXPECT_EQ(drain(), "");
    log << "shown" << zent::endlog;
    EXPECT_EQ(drain(), "\rshown\n");
}

TEST(ZentRusage, Readings) {
    EXPECT_GE(zent::get_cpu_time_sec(), 0.0);
    EXPECT_GT(zent::get_mem_used_bytes(), 0);
    EXPECT_GT(zent::get_mem_allocated_bytes(), 0);
    EXPECT_GT(zent::get_total_system_memory_bytes(), 0u);
    std::time_t t = 0;
    std::tm tm = zent::get_local_time(&t);
    // Time zero is still 1969 in zones west of Greenwich, and tm_year counts from 1900.
    EXPECT_GE(tm.tm_year, 69);
}

TEST(ZentRusage, StatmFields) {
    EXPECT_EQ(zent::rusage_detail::statm_field("100 20 5 3 0 40 0\n", 0), 100);
    EXPECT_EQ(zent::rusage_detail::statm_field("100 20 5 3 0 40 0\n", 3), 3);
    // An index past the last field yields the first field, here 100.
    EXPECT_EQ(zent::rusage_detail::statm_field("100 20", 5), 100);
}

TEST(ZentRusage, MemTotalIn64Bits) {
    // mkstemp fills in the X characters in place, so the path must be a writable array.
    char path[] = "/tmp/zent_meminfo_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "MemTotal:       16777216 kB\nMemFree: 1 kB\n";
    ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    close(fd);
    // 16777216 kB * 1024 = 2^34 bytes, which 32 bits cannot hold.
    EXPECT_EQ(zent::rusage_detail::mem_total_from(path), 17179869184ULL);
    // The temporary stream truncates the file and closes it at the end of the statement, before
    // the next read.
    std::ofstream(path) << "MemFree: 5 kB\n";
    EXPECT_EQ(zent::rusage_detail::mem_total_from(path), 0u);
    std::remove(path);
    EXPECT_EQ(zent::rusage_detail::mem_total_from(path), 0u);
}

} // namespace
