#include "zentrov/utils/alloc.h"
#include "zentrov/utils/exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// Huge requests must fail by returning null (and so throw), not abort the
// sanitised test program.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

struct TestError : public zent::Exception {
    explicit TestError(const std::string& msg) : zent::Exception(msg) {}
};

TEST(ZentException, EmptyMessage) {
    zent::Exception e("");
    EXPECT_EQ(e.get_msg(), "");
    EXPECT_STREQ(e.what(), "");
}

TEST(ZentException, AppendedTextTravelsWithCopy) {
    TestError e("No interpolation group for clause: ");
    e << 42 << " " << std::string("x");
    TestError copy(e);
    EXPECT_STREQ(copy.what(), "No interpolation group for clause: 42 x");
}

TEST(ZentException, GetMsgReflectsLaterWrites) {
    zent::Exception e("a");
    EXPECT_EQ(e.get_msg(), "a");
    e << "bc";
    EXPECT_EQ(e.get_msg(), "abc");
}

TEST(ZentException, ThrownDerivedTypeKeepsContext) {
    try {
        throw TestError("bad value: ") << 7;
    } catch (const TestError& e) {
        EXPECT_STREQ(e.what(), "bad value: 7");
        return;
    } catch (...) {
    }
    FAIL() << "derived error not caught as its own type";
}

TEST(ZentAlloc, ZeroCountGivesUsableBlock) {
    char* c = zent::xmalloc<char>(0);
    ASSERT_NE(c, nullptr);
    c[0] = 'x';
    int* p = zent::xmalloc<int>(4);
    p = zent::xrealloc(p, 0);
    ASSERT_NE(p, nullptr);
    std::free(c);
    std::free(p);
}

TEST(ZentAlloc, ReallocKeepsContents) {
    int* p = zent::xmalloc<int>(3);
    p[0] = 1;
    p[1] = 2;
    p[2] = 3;
    p = zent::xrealloc(p, 1000);
    EXPECT_EQ(p[0] + p[1] + p[2], 6);
    std::free(p);
}

TEST(ZentAlloc, FailureThrowsAndKeepsOldBlock) {
    EXPECT_THROW(zent::xmalloc<char>(PTRDIFF_MAX), std::bad_alloc);
    // A count whose byte size overflows is refused rather than wrapped.
    EXPECT_THROW(zent::xmalloc<std::uint64_t>(SIZE_MAX / 4), std::bad_alloc);
    int* p = zent::xmalloc<int>(2);
    p[0] = 11;
    p[1] = 22;
    EXPECT_THROW(zent::xrealloc(p, SIZE_MAX / 8), std::bad_alloc);
    EXPECT_THROW(zent::xrealloc(p, SIZE_MAX / 2), std::bad_alloc);
    EXPECT_EQ(p[0], 11);
    EXPECT_EQ(p[1], 22);
    std::free(p);
}

} // namespace
