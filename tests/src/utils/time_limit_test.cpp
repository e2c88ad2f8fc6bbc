#include "src/utils/time_limit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// A deadline that has passed stops a check at once, and a loop that polls it within a few
// calls, however long each of its steps takes (here a few milliseconds).
TEST(TimeLimitTest, PassedDeadlineStopsLongStepsSoon) {
    const vostrel::DeadlineScope passed(0.0);
    EXPECT_TRUE(vostrel::deadline_passed());
    EXPECT_THROW(vostrel::check_deadline(), vostrel::TimeLimitReached);
    int calls = 0;
    try {
        for (; calls < 64; ++calls) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            vostrel::poll_deadline();
        }
    } catch (const vostrel::TimeLimitReached&) {
    }
    EXPECT_LT(calls, 8);
}

TEST(TimeLimitTest, WithoutDeadlineNothingStops) {
    const vostrel::DeadlineScope none(-1.0);
    EXPECT_EQ(vostrel::deadline(), -1.0);
    EXPECT_FALSE(vostrel::deadline_passed());
    for (int i = 0; i < 1000; ++i) {
        vostrel::poll_deadline();
    }
    EXPECT_NO_THROW(vostrel::check_deadline());
    {
        const vostrel::DeadlineScope passed(0.0);
        EXPECT_EQ(vostrel::deadline(), 0.0);
    }
    EXPECT_EQ(vostrel::deadline(), -1.0);
}

} // namespace
