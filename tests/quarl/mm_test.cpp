/*
 * Exercises the allocation functions in success and in failure. Requests that must fail use an
 * impossible size, and MMoutOfMemory decides what follows: a recording hook, no hook, or the
 * default one that ends the process. The hook is a global pointer, so the MMHook fixture swaps it
 * and puts it back around its tests, while the plain tests rely on the default being in place.
 */
#include "quarl/mm.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

// Lets the sanitizer's allocator answer an impossible request with null, so
// that the failure path of the allocation functions can be exercised.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

// More than any allocator can give, but within what malloc accepts.
const size_t kImpossible = SIZE_MAX / 4;

size_t hook_calls;
size_t hook_size;

void recording_hook(size_t size) {
    hook_calls++;
    hook_size = size;
}

class MMHook : public ::testing::Test {
protected:
    void SetUp() override {
        saved = MMoutOfMemory;
        MMoutOfMemory = recording_hook;
        hook_calls = 0;
        hook_size = 0;
    }
    void TearDown() override { MMoutOfMemory = saved; }
    MMoutOfMemoryHook saved = nullptr;
};

TEST(MM, DefaultHookIsTheReportingOne) {
    EXPECT_EQ(MMoutOfMemory, &MMout_of_memory);
}

TEST(MM, ZeroSizesGiveEightUsableBytes) {
    char* block = static_cast<char*>(MMalloc(0));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, 8);
    // Shrinking to size 0 does not free: a block of at least eight bytes comes back, and byte 7
    // still holds 0x5a.
    block = static_cast<char*>(MMrealloc(block, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[7], 0x5a);
    MMfree(block);
    MMfree(nullptr);
}

TEST(MM, ReallocKeepsContentsAndAllocatesForNull) {
    char* block = static_cast<char*>(MMrealloc(nullptr, 4));
    ASSERT_NE(block, nullptr);
    // Four bytes include the terminating zero that EXPECT_STREQ needs after the block has grown.
    std::memcpy(block, "abc", 4);
    block = static_cast<char*>(MMrealloc(block, 4096));
    EXPECT_STREQ(block, "abc");
    MMfree(block);
}

TEST_F(MMHook, FailedAllocationCallsHookAndYieldsNull) {
    EXPECT_EQ(MMalloc(kImpossible), nullptr);
    EXPECT_EQ(hook_calls, 1u);
    EXPECT_EQ(hook_size, kImpossible);
}

TEST_F(MMHook, FailedReallocKeepsTheOldBlock) {
    char* block = static_cast<char*>(MMalloc(16));
    std::memcpy(block, "kept", 5);
    EXPECT_EQ(MMrealloc(block, kImpossible), nullptr);
    EXPECT_EQ(hook_calls, 1u);
    EXPECT_EQ(hook_size, kImpossible);
    // A failed MMrealloc leaves the old block with the caller, so it is still readable and still
    // has to be freed.
    EXPECT_STREQ(block, "kept");
    MMfree(block);
}

TEST_F(MMHook, NoHookJustYieldsNull) {
    MMoutOfMemory = nullptr;
    EXPECT_EQ(MMalloc(kImpossible), nullptr);
    EXPECT_EQ(hook_calls, 0u);
}

TEST(MMDeathTest, DefaultHookReportsAndExitsWithStatusOne) {
    // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test run.
    EXPECT_EXIT(MMout_of_memory(123), ::testing::ExitedWithCode(1),
                "^\nout of memory allocating 123 bytes\n$");
    EXPECT_EXIT(MMalloc(kImpossible), ::testing::ExitedWithCode(1),
                "out of memory allocating [0-9]+ bytes");
}

} // namespace
