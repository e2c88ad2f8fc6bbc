// The flat functions that fail because memory ran out say so: zent_num_memory_failures counts the
// call and the environment keeps "malloc() failed"; no exception leaves them.
#include "tests/zentrov/api/flatapi_testing.h"
#include "tests/zentrov/api/memory_exhaustion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Each table row runs one call through the same steps: build a fresh environment, read the failure
// counter, set `exhausted` just around the call, then check the error value, a rise of exactly one
// and, where the row asks for it, the kept message. The second test is the counterpart, where
// calls fail for other reasons and the counter must stand still.
struct FailingCall {
    const char* name;
    // True when the call returned its error value.
    std::function<bool(zent_env)> call;
    // Whether the environment keeps the message.
    bool keeps_message;
};

TEST(FlatApiMemoryFailures, CallsThatRunOutOfMemoryAreCountedAndSaySo) {
    // Built while memory is still available. At 64 characters it is too long for the small-string
    // buffer of the common standard libraries, so a std::string made from it has to allocate.
    const std::string long_name(64, 'x');
    const FailingCall calls[] = {
        {"zent_make_number",
         [](zent_env env) {
             return ZENT_ERROR_TERM(zent_make_number(env, "123456789012345678901234567890"));
         },
         true},
        {"zent_find_decl",
         [&long_name](zent_env env) {
             return ZENT_ERROR_DECL(zent_find_decl(env, long_name.c_str()));
         },
         false},
        {"zent_solve", [](zent_env env) { return zent_solve(env) == ZENT_UNKNOWN; }, true},
        {"zent_parse_config",
         [](zent_env) { return ZENT_ERROR_CONFIG(zent_parse_config("interpolation = true\n")); },
         false},
    };
    for (const FailingCall& failing : calls) {
        SCOPED_TRACE(failing.name);
        zent_env env = flatapi_testing::make_env({});
        // The counter carries over from row to row, so each check is relative to this reading.
        const std::size_t before = zent_num_memory_failures();
        memory_exhaustion::exhausted = true;
        const bool failed = failing.call(env);
        // Cleared before any expectation runs, because the test framework itself allocates through
        // new when it reports.
        memory_exhaustion::exhausted = false;
        EXPECT_TRUE(failed);
        EXPECT_EQ(zent_num_memory_failures(), before + 1);
        if (failing.keeps_message) {
            EXPECT_STREQ(zent_last_error_message(env), "malloc() failed");
        }
        zent_destroy_env(env);
    }
}

TEST(FlatApiMemoryFailures, OtherFailuresAreNotCounted) {
    zent_env env = flatapi_testing::make_env({});
    const std::size_t before = zent_num_memory_failures();
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_make_number(env, "not a number")));
    EXPECT_TRUE(ZENT_ERROR_DECL(zent_find_decl(zent_error_env, "x")));
    EXPECT_EQ(zent_num_memory_failures(), before);
    EXPECT_STRNE(zent_last_error_message(env), "malloc() failed");
    zent_destroy_env(env);
}

} // namespace
