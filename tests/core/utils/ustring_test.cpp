#include "core/utils/ustring.h"
#include "core/utils/ustring_private.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Numbered names, the texts a flattened model is made of, must not pile up in few buckets: a hash
// that weighs each byte by a power of two gives 100,000 such names fewer than 500 values.
TEST(UStringHash, NumberedNamesSpreadOverTheBuckets) {
    const char* const formats[] = {"v%d", "c%d.lo", "proc%d.state"};
    const int names = 100000;
    const uint64_t buckets = 1u << 17;
    for (const char* format : formats) {
        std::vector<char> used(buckets, 0);
        int distinct = 0;
        for (int i = 0; i < names; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, format, i);
            char& slot = used[ustring_hash(text) & (buckets - 1)];
            distinct += slot == 0 ? 1 : 0;
            slot = 1;
        }
        // A random spread fills about 70,000 of the buckets.
        EXPECT_GT(distinct, 60000) << format;
    }
}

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

// The table doubles many times on the way; every text keeps its one record through each move.
TEST(UStringMgr, RecordsSurviveTheTableGrowing) {
    UStringMgr_ptr strings = UStringMgr_create();
    const int names = 20000;
    std::vector<string_ptr> records;
    for (int i = 0; i < names; ++i) {
        records.push_back(UStringMgr_find_string(strings, ("n" + std::to_string(i)).c_str()));
    }
    EXPECT_EQ(UStringMgr_get_count(strings), names);
    for (int i = names - 1; i >= 0; --i) {
        std::string text = "n" + std::to_string(i);
        ASSERT_EQ(UStringMgr_find_string(strings, text.c_str()), records[(size_t)i]) << text;
        ASSERT_STREQ(UStringMgr_get_string_text(records[(size_t)i]), text.c_str());
    }
    EXPECT_EQ(UStringMgr_get_count(strings), names);
    UStringMgr_destroy(strings);
}

} // namespace
