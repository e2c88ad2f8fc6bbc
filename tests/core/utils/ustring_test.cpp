#include "core/utils/ustring.h"
#include "core/utils/ustring_private.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct BucketCase {
    const char* text;
    unsigned bucket;
};

class UStringBucket : public ::testing::TestWithParam<BucketCase> {};

TEST_P(UStringBucket, HashIsCharacterPlusTwiceTheHashModulo511) {
    EXPECT_EQ(ustring_bucket(GetParam().text), GetParam().bucket);
}

INSTANTIATE_TEST_SUITE_P(Texts, UStringBucket,
                         ::testing::Values(BucketCase{"", 0}, BucketCase{"a", 97},
                                           BucketCase{"ab", 292}, BucketCase{"abc", 172},
                                           // 0xff counts as -1: 2 * 97 - 1.
                                           BucketCase{"a\xff", 193},
                                           // -1 alone wraps to 2^32 - 1, modulo 511.
                                           BucketCase{"\xff", 4294967295u % 511}));

TEST(UStringMgr, EqualTextsGiveOneRecordCountedOnce) {
    UStringMgr_ptr strings = UStringMgr_create();
    std::string first = "abc";
    std::string second = "abc";
    string_ptr a = UStringMgr_find_string(strings, first.c_str());
    string_ptr b = UStringMgr_find_string(strings, second.c_str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(UStringMgr_get_count(strings), 1);
    EXPECT_STREQ(UStringMgr_get_string_text(a), "abc");
    // The record keeps its own copy.
    EXPECT_NE(UStringMgr_get_string_text(a), first.c_str());
    EXPECT_NE(UStringMgr_find_string(strings, "abd"), a);
    EXPECT_EQ(UStringMgr_get_count(strings), 2);
    UStringMgr_destroy(strings);
}

TEST(UStringMgr, RecordsComeInChunksOf1022) {
    UStringMgr_ptr strings = UStringMgr_create();
    EXPECT_EQ(UStringMgr_get_memory(strings), 0);
    UStringMgr_find_string(strings, "s0");
    long long chunk = UStringMgr_get_memory(strings);
    EXPECT_GT(chunk, 0);
    for (int i = 1; i < 1022; ++i) {
        UStringMgr_find_string(strings, ("s" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(UStringMgr_get_memory(strings), chunk);
    UStringMgr_find_string(strings, "s1022");
    EXPECT_EQ(UStringMgr_get_memory(strings), 2 * chunk);
    EXPECT_EQ(UStringMgr_get_count(strings), 1023);
    // Earlier records are still found after the chains grew.
    EXPECT_STREQ(UStringMgr_get_string_text(UStringMgr_find_string(strings, "s7")), "s7");
    EXPECT_EQ(UStringMgr_get_count(strings), 1023);
    UStringMgr_destroy(strings);
}

} // namespace
