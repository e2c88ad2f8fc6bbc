/*
 * Checks that a stop thrown through a reference to the base test can be caught as the library's
 * general exception.
 */
#include "zentrov/utils/terminationtest.h"

#include <gtest/gtest.h>

namespace {

struct Stop : zent::TerminationTest {
    void operator()() const override { throw terminated("stop"); }
};

TEST(TerminationTest, BaseGoesOnAndAStopIsASolverError) {
    zent::TerminationTest go;
    EXPECT_NO_THROW(go());
    Stop stop;
    const zent::TerminationTest& test = stop;
    try {
        test();
        FAIL();
    } catch (const zent::Exception& e) {
        EXPECT_STREQ(e.what(), "stop");
        // Catching by reference keeps the thrown object's dynamic type for this cast.
        EXPECT_NE(dynamic_cast<const zent::TerminationTest::terminated*>(&e), nullptr);
    }
}

} // namespace
