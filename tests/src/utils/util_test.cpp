/*
 * Checks the small helpers for time, memory, environment, identifiers and text, using shapes or
 * bounds where the result depends on the machine and exact values elsewhere. A minimal statistics
 * record at the end checks the base class behind it.
 */
#include "src/utils/stat.h"
#include "src/utils/util.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <sstream>

#include "tests/support/text_shape.h"

namespace {

TEST(UtilTest, LocalTimeHasTheCtimeFormAndEndsWithALineBreak) {
    const std::string text = vostrel::get_local_time();
    EXPECT_TRUE(has_shape(text, "Aaa Aaa _9 99:99:99 9999\n")) << text;
}

TEST(UtilTest, CpuTimeGrowsWithWork) {
    const double before = vostrel::get_cpu_time();
    // Being volatile keeps the additions from being optimized away, so the loop really uses
    // processor time.
    volatile unsigned long sum = 0;
    while (vostrel::get_cpu_time() - before < 0.02) {
        for (int i = 0; i < 100000; ++i) {
            sum = sum + static_cast<unsigned long>(i);
        }
    }
    EXPECT_GE(before, 0.0);
    EXPECT_GE(vostrel::get_cpu_time() - before, 0.02);
}

TEST(UtilTest, PeakMemoryIsInMegabytes) {
    const std::int64_t megabytes = vostrel::get_max_mem();
    EXPECT_GE(megabytes, 1);
    // The bound is 1048576, which a count in bytes would reach as soon as the process had used one
    // megabyte.
    EXPECT_LT(megabytes, 1 << 20);
}

TEST(UtilTest, EnvironmentVariables) {
    const std::string name = "TARNWICK_UTIL_TEST_VARIABLE";
    // An unset variable and an empty one both read as empty text.
    EXPECT_EQ(vostrel::get_environment_variable(name), "");
    EXPECT_EQ(vostrel::set_environment_variable(name, ""), 0);
    EXPECT_EQ(vostrel::get_environment_variable(name), "");
    EXPECT_EQ(vostrel::set_environment_variable(name, "first"), 0);
    EXPECT_EQ(vostrel::set_environment_variable(name, "second"), 0);
    EXPECT_EQ(vostrel::get_environment_variable(name), "second");
    EXPECT_EQ(vostrel::set_environment_variable(name, ""), 0);
    EXPECT_EQ(vostrel::get_environment_variable(name), "");
}

TEST(UtilTest, FreshIdentifiersAreConsecutive) {
    const std::uint64_t first = vostrel::UId::fresh_id();
    EXPECT_EQ(vostrel::UId::fresh_id(), first + 1);
    // The shared counter holds the next identifier to hand out, so two calls leave it two past the
    // first.
    EXPECT_EQ(vostrel::UId::id, first + 2);
}

TEST(UtilTest, IntegerToText) {
    EXPECT_EQ(vostrel::to_string<int>(-7), "-7");
    EXPECT_EQ(vostrel::to_string<int>(0), "0");
    // The smallest int has no positive counterpart, so negating it before conversion would
    // overflow.
    EXPECT_EQ(vostrel::to_string<int>(INT_MIN), "-2147483648");
}

class CountingStat : public vostrel::Stat {
public:
    void reset() override { count = 0; }
    void print(std::ostream& out) const override { out << "  Count : " << count << '\n'; }
    int count = 3;
};

TEST(StatTest, StreamingARecordPrintsIt) {
    CountingStat stat;
    CountingStat other;
    // The record does not override accumulate(), and the inherited one leaves the count at 3
    // instead of adding to 6.
    stat.accumulate(other);
    std::ostringstream out;
    out << "Heading : \n" << stat;
    EXPECT_EQ(out.str(), "Heading : \n  Count : 3\n");
    stat.reset();
    EXPECT_EQ(stat.count, 0);
}

} // namespace
