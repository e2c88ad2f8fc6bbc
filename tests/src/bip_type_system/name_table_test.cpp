/*
 * Fixes the exact hash values, bucket counts and iteration order of the name table. Expected
 * orders are worked out by hand: the hash of a key modulo the bucket count gives its bucket, and a
 * new entry goes to the head of its chain. Changing the hash or the prime list therefore breaks
 * these tests.
 */
#include "src/bip_type_system/name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

std::vector<std::string> keys_in_order(const NameTable<int>& table) {
    std::vector<std::string> keys;
    for (const auto& entry : table) {
        keys.push_back(entry.key);
    }
    return keys;
}

TEST(NameHash, MultipliesByFiveOverSignedBytesUpToTheFirstNul) {
    EXPECT_EQ(name_hash(""), 0u);
    EXPECT_EQ(name_hash("a"), 97u);
    EXPECT_EQ(name_hash("ab"), 5u * 97 + 98);
    // Bytes above 127 count as negative.
    EXPECT_EQ(name_hash("A\xdd"), 5u * 65 - 35);
    // The one byte counts as -1, which wraps to the largest 64-bit value.
    EXPECT_EQ(name_hash("\xff"), static_cast<std::uint64_t>(-1));
    EXPECT_EQ(name_hash(std::string("a\0z", 3)), name_hash("a"));
}

TEST(NameTable, StartsWith193BucketsAndGrowsAlongThePrimeList) {
    NameTable<int> table;
    EXPECT_EQ(table.bucket_count(), 193u);
    for (int i = 0; i < 193; ++i) {
        table.insert("n" + std::to_string(i), i);
    }
    EXPECT_EQ(table.bucket_count(), 193u);
    // With 193 entries in 193 buckets the table is full but not rebuilt; the 194th entry makes it
    // grow. Likewise the 390th entry exceeds 389 buckets and leads to 769.
    table.insert("n193", 193);
    EXPECT_EQ(table.bucket_count(), 389u);
    for (int i = 194; i < 390; ++i) {
        table.insert("n" + std::to_string(i), i);
    }
    EXPECT_EQ(table.bucket_count(), 769u);
    EXPECT_EQ(table.size(), 390u);
    for (int i = 0; i < 390; ++i) {
        const int* value = table.find("n" + std::to_string(i));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, i);
    }
    EXPECT_EQ(keys_in_order(table).size(), 390u);
}

TEST(NameTable, IteratesBucketsInIndexOrderAndChainsFromTheirHead) {
    // "a" (97), "1-" (5 * 49 + 45 = 290) and "A\xdd" (290) share bucket 97 of 193.
    NameTable<int> table;
    table.insert("b", 1);
    table.insert("a", 2);
    table.insert("1-", 3);
    table.insert("A\xdd", 4);
    table.insert("\x01", 5);
    // Bucket 1 comes first, then bucket 97 with its newest entry in front, then "b" in bucket 98.
    EXPECT_EQ(keys_in_order(table), (std::vector<std::string>{"\x01", "A\xdd", "1-", "a", "b"}));
}

TEST(NameTable, RebuildSpreadsAChainByTheNewBucketCount) {
    NameTable<int> table;
    table.insert("a", 0);
    table.insert("1-", 1);
    ASSERT_EQ(keys_in_order(table), (std::vector<std::string>{"1-", "a"}));
    for (int i = 0; i < 192; ++i) {
        // The two characters differ for each i, so 192 new keys join the first two and reach 194
        // entries.
        table.insert(std::string("x") + char('0' + i / 16) + char('A' + i % 16), i);
    }
    ASSERT_EQ(table.bucket_count(), 389u);
    // Now "a" is in bucket 97 and "1-" in bucket 290 of 389.
    std::vector<std::string> keys = keys_in_order(table);
    auto position = [&keys](const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) - keys.begin();
    };
    EXPECT_LT(position("a"), position("1-"));
}

// Both keys hash alike because hashing stops at the NUL, so lookup has to compare whole strings,
// length included.
TEST(NameTable, KeysWithTheSamePrefixBeforeANulAreDistinct) {
    NameTable<int> table;
    table.insert("a", 1);
    table.insert(std::string("a\0z", 3), 2);
    EXPECT_EQ(*table.find("a"), 1);
    EXPECT_EQ(*table.find(std::string("a\0z", 3)), 2);
    EXPECT_EQ(table.find(std::string("a\0y", 3)), nullptr);
}

} // namespace
} // namespace tarnwick
