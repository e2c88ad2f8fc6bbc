/*
 * Writes messages through loggers bound to string streams and compares the exact text that comes
 * out. A message is printed when its level is not above the logger's verbosity, and the end token
 * adds the line break and puts the level back to its default, so a level holds for one message.
 */
#include "src/utils/logger.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using vostrel::Logger;

TEST(LoggerTest, MessageAboveTheVerbosityPrintsNothingAndTheNextUnleveledOnePrints) {
    std::ostringstream out;
    Logger logger(0, out);
    logger << Logger::level(1) << "hidden " << 42 << Logger::end;
    EXPECT_EQ(out.str(), "");
    logger << "shown " << 7 << Logger::end;
    EXPECT_EQ(out.str(), "shown 7\n");
}

TEST(LoggerTest, LevelsAreComparedAsSignedIntegers) {
    struct Case {
        int verbosity;
        int level; // -1: no level set
        bool printed;
    };
    const Case cases[] = {
        {0, 0, true},    {0, 1, false},  {2, 2, true},  {2, 3, false}, {-1, -1, true},
        {-2, -1, false}, {-2, -2, true}, {0, -5, true}, {5, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "verbosity " << c.verbosity << ", level " << c.level);
        std::ostringstream out;
        Logger logger(c.verbosity, out);
        // Skipping the call for -1 pins down the default level: such a message prints at verbosity
        // -1 but not at -2, so an unset level counts as -1.
        if (c.level != -1) {
            logger << Logger::level(c.level);
        }
        logger << "message" << Logger::end;
        EXPECT_EQ(out.str(), c.printed ? "message\n" : "");
    }
}

TEST(LoggerTest, EndTokenResetsTheLevelEvenWhenSuppressed) {
    std::ostringstream out;
    Logger logger(1, out);
    logger << Logger::level(3) << "a" << Logger::end;
    // At verbosity 1 this would vanish too if level 3 outlived the dropped message.
    logger << "b" << Logger::end;
    logger << Logger::level(1) << "c" << Logger::end;
    EXPECT_EQ(out.str(), "b\nc\n");
}

TEST(LoggerTest, VerbosityCanBeChanged) {
    std::ostringstream out;
    Logger logger(0, out);
    logger.set_verbosity(-2);
    EXPECT_EQ(logger.get_verbosity(), -2);
    logger << "quiet" << Logger::end;
    logger.flush();
    EXPECT_EQ(out.str(), "");
}

TEST(LoggerTest, GlobalLoggerStartsAtVerbosityTwo) {
    EXPECT_EQ(Logger::log.get_verbosity(), 2);
}

} // namespace
