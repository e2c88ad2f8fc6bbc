// Stopwatches, range checks and the list self-checks, inside a library
// environment with streams, strings, options and the error manager.
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/olist.h"
#include "core/utils/range_check.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/timer_bench.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"
#include "tests/core/utils/fake_nodes.h"

namespace {

constexpr int kFailure = 130;
constexpr int kNumber = 161;

// Builds a fresh environment for each test and is shared by three suites through the aliases
// below. SetUp starts streams, strings, options and the error manager in that order, and TearDown
// quits them in reverse. Error and normal output go to temporary files, so tests can compare the
// exact text.
class LibraryEnv : public ::testing::Test {
protected:
    void SetUp() override {
        fake_nodes::install();
        // Both entry points get stub answers, a null library path and a fixed text. TearDown does
        // not put the earlier ones back.
        EntryPoints_cinit().CInit_BrannocObtainLibrary = [] { return static_cast<char*>(nullptr); };
        EntryPoints_cinit().BrannocCore_get_bug_report_message = [] { return "report it"; };
        env = BrannocEnv_create();
        Stream_init(env);
        init_string(env);
        Opt_Pkg_init(env);
        Error_init(env);
        // "%N" needs a printer; the fake node printer ignores which.
        BrannocEnv_set_value(env, ENV_WFF_PRINTER, &printer_tag);
        streams = static_cast<StreamMgr_ptr>(BrannocEnv_get_value(env, ENV_STREAM_MANAGER));
        errors = std::tmpfile();
        output = std::tmpfile();
        // From here the manager closes the file when another stream replaces it, so `errors` and
        // `output` serve only for reading the text back.
        StreamMgr_set_error_stream(streams, errors);
        StreamMgr_set_output_stream(streams, output);
    }
    void TearDown() override {
        // Setting a stream closes the one it replaces; the last ones are ours.
        for (FILE* file :
             {StreamMgr_reset_error_stream(streams), StreamMgr_reset_output_stream(streams)}) {
            if (file != nullptr && file != stderr && file != stdout) {
                std::fclose(file);
            }
        }
        Error_quit(env);
        Opt_Pkg_deinit(env);
        quit_string(env);
        Stream_quit(env);
        BrannocEnv_destroy(env);
    }
    // Returns everything written since the file was opened, not just what is new since the last
    // call. Reading runs to end of file, which leaves the position at the end and lets the manager
    // go on writing to the same stream.
    static std::string text_of(FILE* file) {
        std::fflush(file);
        std::rewind(file);
        std::string text;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            text += static_cast<char>(c);
        }
        return text;
    }
    // For death tests, whose messages are read from standard error.
    void errors_to_stderr() {
        StreamMgr_set_error_stream(streams, stderr);
        // Setting stderr has closed the temporary file, so the pointer is cleared. A test must not
        // pass `errors` to `text_of` after this.
        errors = nullptr;
    }
    ErrorMgr_ptr error_manager() {
        return static_cast<ErrorMgr_ptr>(BrannocEnv_get_value(env, ENV_ERROR_MANAGER));
    }

    BrannocEnv_ptr env = nullptr;
    StreamMgr_ptr streams = nullptr;
    FILE* errors = nullptr;
    FILE* output = nullptr;
    int printer_tag = 0;
};

using Stopwatch = LibraryEnv;

TEST_F(Stopwatch, LapsAndPrintForms) {
    TimerBench_ptr timer = TimerBench_create("t");
    EXPECT_FALSE(TimerBench_is_running(timer));
    EXPECT_EQ(TimerBench_get_time(timer), 0);
    EXPECT_EQ(TimerBench_stop(timer), 0); // nothing running: no change
    TimerBench_start(timer);
    EXPECT_TRUE(TimerBench_is_running(timer));
    int64_t first = TimerBench_stop(timer);
    TimerBench_start(timer);
    TimerBench_start(timer); // a new lap; the unfinished one is dropped
    int64_t second = TimerBench_stop(timer);
    EXPECT_GE(first, 0);
    EXPECT_EQ(TimerBench_get_time(timer), first + second);
    // Laps count starts, not stops: three starts give 3 although only two laps were completed. The
    // dropped lap adds nothing to the time, which is the sum of what the two counted stops
    // returned.
    EXPECT_EQ(TimerBench_get_laps(timer), 3);
    FILE* file = std::tmpfile();
    // A null message leaves its field empty, hence the "# #" in the expected line.
    TimerBench_print(timer, file, nullptr);
    TimerBench_start(timer);
    TimerBench_print(timer, file, "phase one");
    std::string printed = text_of(file);
    std::fclose(file);
    std::string stopped_time = std::to_string(first + second);
    // The stopped timer's time is known exactly, so its whole line is compared. The running
    // timer's time keeps moving, so for the second line only the parts around it are checked.
    EXPECT_EQ(printed.substr(0, printed.find('\n') + 1),
              "TIMER t # # " + stopped_time + " # 3 laps # Stopped\n");
    std::string running = printed.substr(printed.find('\n') + 1);
    EXPECT_EQ(running.rfind("TIMER t # phase one # ", 0), 0u) << running;
    EXPECT_NE(running.find(" # 4 laps # Running\n"), std::string::npos) << running;
    // Resetting a running timer clears the laps but keeps it running; only after a stop does a
    // reset leave it idle with time 0.
    TimerBench_reset(timer);
    EXPECT_TRUE(TimerBench_is_running(timer));
    EXPECT_EQ(TimerBench_get_laps(timer), 0);
    TimerBench_stop(timer);
    TimerBench_reset(timer);
    EXPECT_EQ(TimerBench_get_time(timer), 0);
    EXPECT_FALSE(TimerBench_is_running(timer));
    TimerBench_destroy(timer);
}

// Timers are keyed by the address of the name, not by its text. `name` gets two starts and two
// stops and prints 2 laps, stopped, while the equal text in `same_text` has its own timer with 1
// lap, still running. The string must not change in between, or `c_str` could return another
// address.
TEST_F(Stopwatch, TimersAreFoundByTheNameObject) {
    Utils_pkg_init(env);
    const char* name = "solve";
    std::string same_text = "solve";
    Utils_start_timer(env, name);
    Utils_stop_timer(env, name);
    Utils_start_timer(env, name);
    Utils_start_timer(env, same_text.c_str()); // another string object: another timer
    Utils_stop_timer(env, name);
    Utils_print_timer(env, name, nullptr);
    Utils_print_timer(env, same_text.c_str(), "other");
    // The reset comes after the print, so the printed line still shows one lap.
    Utils_reset_timer(env, same_text.c_str());
    std::string printed = text_of(errors);
    EXPECT_NE(printed.find(" # 2 laps # Stopped\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("TIMER solve # other # "), std::string::npos) << printed;
    EXPECT_NE(printed.find(" # 1 laps # Running\n"), std::string::npos) << printed;
    Utils_pkg_quit(env); // releases both timers
    EXPECT_FALSE(BrannocEnv_has_value(env, "hash_timers"));
}

TEST_F(Stopwatch, StoppingAnUnknownTimerIsAFault) {
    Utils_pkg_init(env);
    // EXPECT_EXIT runs the statement in a child process, so the exit with status 4 leaves the
    // environment here intact and the package can still be quit. The text is matched on the real
    // standard error although the manager's error stream is redirected.
    EXPECT_EXIT(Utils_stop_timer(env, "never"), ::testing::ExitedWithCode(4),
                "reached invalid code");
    Utils_pkg_quit(env);
}

// Carries the value itself in the first child slot, cast to a pointer, and its decimal text for
// use in messages. The slot must not be followed as a node.
node_ptr number_node(int value) {
    return fake_nodes::make(kNumber, reinterpret_cast<node_ptr>(static_cast<intptr_t>(value)),
                            nullptr, std::to_string(value));
}

using RangeCheck = LibraryEnv;

TEST_F(RangeCheck, WarningModeReportsEachValueOutsideTheRange) {
    node_ptr one = number_node(1);
    node_ptr two = number_node(2);
    node_ptr five = number_node(5);
    node_ptr failure = fake_nodes::make(kFailure, nullptr, nullptr, "FAILURE");
    Utils_set_data_for_range_check(env, fake_nodes::atom("v"), fake_nodes::list(one, two));
    Utils_set_mode_for_range_check(env, false);
    // A list is checked value by value: 1 is in the range, 5 is reported, and the failure node
    // passes without a warning.
    Utils_range_check(env, fake_nodes::list(one, five, failure));
    EXPECT_EQ(text_of(errors), "Warning: cannot assign value 5 to variable v\n");
    Utils_range_check(env, two);
    Utils_range_check(env, failure);
    // `text_of` rereads the whole file, so the unchanged single warning shows that the two checks
    // of lone values added nothing.
    EXPECT_EQ(text_of(errors), "Warning: cannot assign value 5 to variable v\n");
}

// Switched off, the check lets every value pass in either mode; a scope that switches it off
// gives back the state it found, nested ones included.
TEST_F(RangeCheck, SwitchedOffEveryValuePasses) {
    node_ptr one = number_node(1);
    node_ptr five = number_node(5);
    Utils_set_data_for_range_check(env, fake_nodes::atom("v"), fake_nodes::list(one));
    EXPECT_TRUE(Utils_range_check_enabled(env));
    {
        RangeChecksOff off(env, true);
        EXPECT_FALSE(Utils_range_check_enabled(env));
        {
            // With false the guard switches nothing off and keeps the state it finds, so the check
            // stays off both inside this scope and after it.
            RangeChecksOff kept(env, false);
            EXPECT_FALSE(Utils_range_check_enabled(env));
        }
        EXPECT_FALSE(Utils_range_check_enabled(env));
        // In error mode an active check would end the process on the value 5, so getting past this
        // loop also shows that the check is off.
        for (bool is_error : {false, true}) {
            Utils_set_mode_for_range_check(env, is_error);
            Utils_range_check(env, fake_nodes::list(one, five));
        }
        EXPECT_EQ(text_of(errors), "");
    }
    EXPECT_TRUE(Utils_range_check_enabled(env));
    // The loop left the mode at error, so it goes back to warning before a value outside the range
    // is checked with the check on.
    Utils_set_mode_for_range_check(env, false);
    Utils_range_check(env, five);
    EXPECT_EQ(text_of(errors), "Warning: cannot assign value 5 to variable v\n");
}

// Switched off with recording, a value outside the range counts its variable as violated in
// either mode, silently; without recording, or for values inside the range, nothing is kept.
TEST_F(RangeCheck, SwitchedOffWithRecordingKeepsTheVariableSilently) {
    node_ptr one = number_node(1);
    node_ptr five = number_node(5);
    node_ptr failure = fake_nodes::make(kFailure, nullptr, nullptr, "FAILURE");
    node_ptr v = fake_nodes::atom("v");
    Utils_set_data_for_range_check(env, v, fake_nodes::list(one));
    {
        RangeChecksOff off(env, true);
        Utils_range_check(env, five);
    }
    EXPECT_FALSE(Utils_has_range_violations(env));
    {
        // The third argument turns recording on. The value 1 is in the range and a failure node
        // does not count as outside it, so neither marks the variable.
        RangeChecksOff off(env, true, true);
        Utils_range_check(env, fake_nodes::list(one, failure));
        EXPECT_FALSE(Utils_has_range_violations(env));
        {
            // A nested guard without recording suspends it, and leaving the scope brings it back.
            RangeChecksOff nested(env, true);
            EXPECT_FALSE(Utils_range_check_recording(env));
        }
        EXPECT_TRUE(Utils_range_check_recording(env));
        for (bool is_error : {false, true}) {
            Utils_set_mode_for_range_check(env, is_error);
            Utils_range_check(env, fake_nodes::list(one, five));
        }
    }
    EXPECT_FALSE(Utils_range_check_recording(env));
    EXPECT_EQ(text_of(errors), "");
    // The record outlives the guard that switched recording on. It is a table keyed by the
    // variable node, so `v` itself is the key to look up.
    EXPECT_TRUE(Utils_has_range_violations(env));
    EXPECT_NE(find_assoc(Utils_range_violated_variables(env), v), nullptr);
}

TEST_F(RangeCheck, ErrorModeIsTheDefaultAndEndsWithStatusOne) {
    node_ptr one = number_node(1);
    Utils_set_data_for_range_check(env, fake_nodes::atom("v"), fake_nodes::list(one));
    // Death tests match on standard error, so the manager must write there and not to the
    // temporary file. No mode has been set yet, so the first check runs in the default one.
    errors_to_stderr();
    EXPECT_EXIT(Utils_range_check(env, number_node(7)), ::testing::ExitedWithCode(1),
                "\nfile stdin: cannot assign value 7 to variable v\n");
    Utils_set_mode_for_range_check(env, true);
    EXPECT_EXIT(Utils_range_check(env, fake_nodes::list(one, number_node(8))),
                ::testing::ExitedWithCode(1), "cannot assign value 8 to variable v\n");
    // The newest data replaces the old.
    Utils_set_data_for_range_check(env, fake_nodes::atom("w"), fake_nodes::list(number_node(7)));
    EXPECT_EXIT(Utils_range_check(env, one), ::testing::ExitedWithCode(1),
                "cannot assign value 1 to variable w\n");
    // A null value is an internal error rather than a value outside the range. The asterisks are
    // escaped because the expected text is a regular expression.
    EXPECT_EXIT(Utils_range_check(env, nullptr), ::testing::ExitedWithCode(1),
                "internal error \\*\\*\\* \nUtils_range_check: n == Nil");
}

TEST_F(RangeCheck, RangesAndSubranges) {
    node_ptr one = number_node(1);
    node_ptr two = number_node(2);
    node_ptr three = number_node(3);
    node_ptr range = fake_nodes::list(one, two);
    // A null range contains nothing.
    EXPECT_FALSE(Utils_is_in_range(one, nullptr));
    EXPECT_TRUE(Utils_is_in_range(one, range));
    EXPECT_FALSE(Utils_is_in_range(three, range));
    // A list is in the range only if all its elements are, in whatever order: (2, 1) passes and
    // (2, 3) fails because of 3.
    EXPECT_TRUE(Utils_is_in_range(fake_nodes::list(two, one), range));
    EXPECT_FALSE(Utils_is_in_range(fake_nodes::list(two, three), range));
    struct Case {
        int low;
        int high;
        bool subrange;
        bool not_negative;
    };
    // A subrange needs low <= high, so 3..3 holds and 4..3 does not. The second check also needs a
    // low bound of at least zero: -2..3 is a subrange but fails it, while 0..0 passes both.
    for (Case c : {Case{1, 3, true, true}, Case{3, 3, true, true}, Case{4, 3, false, false},
                   Case{-2, 3, true, false}, Case{0, 0, true, true}}) {
        node_ptr twodots = fake_nodes::make(148, number_node(c.low), number_node(c.high));
        EXPECT_EQ(Utils_check_subrange(twodots), c.subrange) << c.low << ".." << c.high;
        EXPECT_EQ(Utils_check_subrange_not_negative(twodots), c.not_negative)
            << c.low << ".." << c.high;
    }
}

TEST_F(RangeCheck, FailureNodeCheck) {
    Utils_failure_node_check(env, number_node(3)); // passes
    node_ptr failure = ErrorMgr_failure_make(error_manager(), "Division by zero", 0, 12);
    errors_to_stderr();
    EXPECT_EXIT(Utils_failure_node_check(env, failure), ::testing::ExitedWithCode(1),
                "\nfile stdin: line 12: Division by zero\n");
}

using SelfCheck = LibraryEnv;

TEST_F(SelfCheck, NodeListAndOlistRoutinesPass) {
    NodeList_test(env);
    olist_testing_function(env);
    // The whole output is compared, so an extra line from either routine, or running them in the
    // other order, would fail the test.
    EXPECT_EQ(text_of(output), "BEGIN TEST 001\n0 1 2 3 4 2 2 4 2 1 \nEND TEST 001\n"
                               "TESTING Olist class : in process ....\n"
                               "TESTING Olist class : DONE\n");
}

} // namespace
