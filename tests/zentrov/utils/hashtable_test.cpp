#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/memorypool.h"
#include "zentrov/utils/qnumber.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using zent::hsh::HashMap;
using zent::hsh::HashSet;

namespace {

template <class Table> std::vector<typename Table::value_type> in_order(const Table& t) {
    return std::vector<typename Table::value_type>(t.begin(), t.end());
}

// ---------------------------------------------------------------------------
// Memory pool

TEST(ZentMemoryPool, ChunksGrowGeometricallyUpToTheCap) {
    zent::MemoryPool<16> pool(16, 2.0f, 8192);
    EXPECT_EQ(pool.chunk_count(), 0u);
    std::vector<void*> items;
    for (int i = 0; i < 17; ++i) {
        items.push_back(pool.allocate());
    }
    EXPECT_EQ(pool.chunk_count(), 2u);
    EXPECT_EQ(pool.next_chunk_items(), 64u);
    for (void* item : items) {
        pool.deallocate(item);
    }
    std::set<void*> distinct;
    for (int i = 0; i < 48; ++i) {
        distinct.insert(pool.allocate());
    }
    EXPECT_EQ(pool.chunk_count(), 2u);
    EXPECT_EQ(distinct.size(), 48u);

    // 16, 32, ..., 4096 hold 8176 items; then 8192 per chunk.
    for (int i = 48; i < 8176 + 8192 + 1; ++i) {
        pool.allocate();
    }
    EXPECT_EQ(pool.chunk_count(), 11u);
    EXPECT_EQ(pool.next_chunk_items(), 8192u);
}

TEST(ZentMemoryPool, UncappedFixedChunks) {
    zent::MemoryPool<24> pool(1024, 1.0f, 0);
    for (int i = 0; i < 3000; ++i) {
        pool.allocate();
    }
    EXPECT_EQ(pool.chunk_count(), 3u);
    EXPECT_EQ(pool.next_chunk_items(), 1024u);
}

TEST(ZentMemoryPool, LastGivenBackIsNextTaken) {
    zent::MemoryPool<8> pool(16, 2.0f, 8192);
    void* a = pool.allocate();
    void* b = pool.allocate();
    pool.deallocate(a);
    pool.deallocate(b);
    EXPECT_EQ(pool.allocate(), b);
    EXPECT_EQ(pool.allocate(), a);
}

// ---------------------------------------------------------------------------
// Table growth

TEST(ZentHashtable, GrowthLimits) {
    HashSet<long> set;
    EXPECT_EQ(set.bucket_count(), 31u);
    std::vector<std::size_t> grew_at;
    std::vector<std::size_t> counts;
    for (long i = 0; i < 1000; ++i) {
        std::size_t before = set.bucket_count();
        std::size_t size = set.size();
        set.insert(i);
        if (set.bucket_count() != before) {
            grew_at.push_back(size);
            counts.push_back(set.bucket_count());
        }
    }
    EXPECT_EQ(grew_at, (std::vector<std::size_t>{22, 52, 106, 220, 451, 904}));
    EXPECT_EQ(counts, (std::vector<std::size_t>{73, 151, 313, 643, 1291, 2593}));
}

// The least element count that makes a table of the given size grow.
std::uint64_t growth_limit(std::uint64_t buckets) {
    std::uint64_t lo = 0;
    std::uint64_t hi = buckets;
    while (lo < hi) {
        std::uint64_t mid = lo + (hi - lo) / 2;
        if (zent::hsh::load_exceeded(mid, buckets)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

TEST(ZentHashtable, SinglePrecisionLimitsOfLargeTables) {
    for (std::uint64_t b : {31ULL, 73ULL, 151ULL, 313ULL, 643ULL, 1291ULL, 10798093ULL}) {
        EXPECT_EQ(growth_limit(b), b * 7 / 10 + 1) << b;
    }
    auto off_by = [](std::uint64_t b) {
        std::int64_t exact = static_cast<std::int64_t>(b * 7 / 10 + 1);
        std::int64_t limit = static_cast<std::int64_t>(growth_limit(b));
        return limit > exact ? limit - exact : exact - limit;
    };
    EXPECT_EQ(off_by(21596719ULL), 1);
    EXPECT_EQ(off_by(4294867387ULL), 126);
}

TEST(ZentHashtable, PresentKeyStillTriggersGrowth) {
    HashSet<int> set;
    for (int i = 0; i < 22; ++i) {
        set.insert(i);
    }
    EXPECT_EQ(set.bucket_count(), 31u);
    auto result = set.insert(5);
    EXPECT_FALSE(result.second);
    EXPECT_EQ(*result.first, 5);
    EXPECT_EQ(set.bucket_count(), 73u);
    EXPECT_EQ(set.size(), 22u);
}

TEST(ZentHashtable, Rehash) {
    HashSet<int> a;
    a.rehash(73);
    EXPECT_EQ(a.bucket_count(), 73u);
    HashSet<int> b;
    b.rehash(74);
    EXPECT_EQ(b.bucket_count(), 151u);
    b.rehash(31);
    EXPECT_EQ(b.bucket_count(), 151u);
    EXPECT_EQ(zent::hsh::prime_at_least(4294867387ULL), 4294867387ULL);
    EXPECT_EQ(zent::hsh::prime_at_least(4294867388ULL), 4294867387ULL);
    EXPECT_EQ(zent::hsh::prime_at_least(1ULL << 40), 4294867387ULL);
    EXPECT_EQ(zent::hsh::prime_at_least(0), 31u);
}

// ---------------------------------------------------------------------------
// Lookup, removal and clearing

struct CountingHash {
    static int calls;
    std::size_t operator()(int v) const {
        ++calls;
        return static_cast<std::size_t>(v);
    }
};
int CountingHash::calls = 0;

TEST(ZentHashtable, FindOnEmptyTableDoesNotHash) {
    HashSet<int, CountingHash> set;
    CountingHash::calls = 0;
    EXPECT_TRUE(set.find(3) == set.end());
    EXPECT_EQ(CountingHash::calls, 0);
    set.insert(3);
    EXPECT_TRUE(set.find(3) != set.end());
    EXPECT_TRUE(set.find(4) == set.end());
}

TEST(ZentHashtable, EraseKeepsOrderAndBucketCount) {
    HashSet<int> set;
    for (int i = 0; i < 100; ++i) {
        set.insert(i * 31);
    }
    std::size_t buckets = set.bucket_count();
    EXPECT_FALSE(set.erase(1));
    EXPECT_EQ(set.size(), 100u);
    std::vector<int> before = in_order(set);
    EXPECT_TRUE(set.erase(31 * 50));
    std::vector<int> after = in_order(set);
    before.erase(std::find(before.begin(), before.end(), 31 * 50));
    EXPECT_EQ(after, before);
    for (int i = 0; i < 100; ++i) {
        set.erase(i * 31);
    }
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.bucket_count(), buckets);
}

TEST(ZentHashtable, ClearReusesLastReleasedNode) {
    HashSet<long> set;
    for (long i = 0; i < 40; ++i) {
        set.insert(i);
    }
    // The last node released is the tail of the last non-empty bucket.
    const long* last = nullptr;
    for (const long& v : set) {
        last = &v;
    }
    std::size_t buckets = set.bucket_count();
    set.clear(false);
    EXPECT_EQ(set.bucket_count(), buckets);
    EXPECT_TRUE(set.begin() == set.end());
    EXPECT_EQ(set.size(), 0u);
    auto it = set.insert(1000).first;
    EXPECT_EQ(&*it, last);
}

TEST(ZentHashtable, ClearWithResetKeepsBucketCount) {
    HashSet<int> set;
    set.rehash(151);
    set.insert(4);
    set.clear(true);
    EXPECT_EQ(set.bucket_count(), 151u);
    EXPECT_TRUE(set.empty());
    set.clear(true);
    EXPECT_EQ(set.bucket_count(), 151u);
}

// ---------------------------------------------------------------------------
// Iteration order

TEST(ZentHashtable, ChainOrderAndGrowthReversal) {
    HashSet<int> set;
    set.insert(0);
    set.insert(2263); // 2263 = 31 * 73: bucket 0 in both sizes
    EXPECT_EQ(in_order(set), (std::vector<int>{2263, 0}));
    for (int i = 1; i <= 21; ++i) {
        set.insert(i);
    }
    EXPECT_EQ(set.bucket_count(), 73u);
    std::vector<int> order = in_order(set);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 2263);
}

TEST(ZentHashtable, CopyAndAssignmentKeepOrder) {
    HashSet<int> source;
    for (int i = 0; i < 300; ++i) {
        source.insert((i * 7919) % 1000);
    }
    HashSet<int> copy(source);
    EXPECT_EQ(copy.bucket_count(), source.bucket_count());
    EXPECT_EQ(in_order(copy), in_order(source));

    HashSet<int> target;
    for (int i = 0; i < 5; ++i) {
        target.insert(-i);
    }
    target = source;
    EXPECT_EQ(target.size(), source.size());
    EXPECT_EQ(in_order(target), in_order(source));
    EXPECT_TRUE(target.find(-3) == target.end());
}

TEST(ZentHashtable, IteratorsAndDoInsert) {
    HashMap<int, std::string> map;
    std::size_t index = 99;
    HashMap<int, std::string>::Bucket* node = nullptr;
    EXPECT_TRUE(map.do_insert({-1, "minus one"}, &index, &node));
    EXPECT_EQ(index, 15u); // 2^64 - 1 mod 31
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value.second, "minus one");
    HashMap<int, std::string>::Bucket* again = nullptr;
    EXPECT_FALSE(map.do_insert({-1, "other"}, &index, &again));
    EXPECT_EQ(again, node);
    EXPECT_EQ(node->value.second, "minus one");

    for (int i = 0; i < 60; ++i) {
        map[i] = std::to_string(i);
    }
    EXPECT_EQ(map.find(-1)->second, "minus one");
    std::size_t hash_of_minus_one = zent::hsh::hash<int>()(-1);
    EXPECT_EQ(hash_of_minus_one % map.bucket_count(), map.bucket_count() == 73 ? 1u : 15u);
    const auto& view = map;
    std::size_t count = 0;
    for (auto it = view.begin(); it != view.end(); ++it) {
        ++count;
    }
    EXPECT_EQ(count, map.size());
}

// ---------------------------------------------------------------------------
// Maps

TEST(ZentHashMap, SubscriptInsertsDefault) {
    HashMap<int, int*> pointers;
    int*& slot = pointers[7];
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(&pointers[7], &slot);
    EXPECT_EQ(pointers.size(), 1u);

    HashMap<int, HashSet<int>> nested;
    HashSet<int>& inner = nested[1];
    EXPECT_TRUE(inner.empty());
    EXPECT_EQ(inner.bucket_count(), 31u);
    inner.insert(5);
    HashMap<int, HashSet<int>> copy(nested);
    EXPECT_TRUE(copy[1].find(5) != copy[1].end());

    HashMap<int, zent::QNumber> numbers;
    EXPECT_EQ(numbers[3], 0);
}

TEST(ZentHashMap, InsertDoesNotOverwrite) {
    HashMap<std::string, int> map;
    EXPECT_TRUE(map.insert({"a", 1}).second);
    auto result = map.insert({"a", 2});
    EXPECT_FALSE(result.second);
    EXPECT_EQ(result.first->second, 1);
    EXPECT_EQ(map["a"], 1);
}

TEST(ZentHashMap, ValuesNeverMove) {
    HashMap<long, std::string> map;
    std::string& first = map[0];
    first = "zero";
    for (long i = 1; i < 5000; ++i) {
        map[i] = std::to_string(i);
    }
    EXPECT_GT(map.bucket_count(), 5000u);
    EXPECT_EQ(&map[0], &first);
    EXPECT_EQ(first, "zero");
}

// ---------------------------------------------------------------------------
// Hash functions

TEST(ZentHash, Integers) {
    EXPECT_EQ(zent::hsh::hash<int>()(-1), 18446744073709551615ULL);
    EXPECT_EQ(zent::hsh::hash<int>()(-1) % 31, 15u);
    EXPECT_EQ(zent::hsh::hash<int>()(-1) % 73, 1u);
    EXPECT_EQ(zent::hsh::hash<long>()(-2), 18446744073709551614ULL);
    EXPECT_EQ(zent::hsh::hash<unsigned long>()(12345), 12345u);
    EXPECT_EQ(zent::hsh::hash<const unsigned long>()(12345), 12345u);
    EXPECT_EQ(zent::hsh::hash<bool>()(true), 1u);
    int x = 0;
    EXPECT_EQ(zent::hsh::hash<int*>()(&x), reinterpret_cast<std::uintptr_t>(&x));
}

TEST(ZentHash, Texts) {
    zent::hsh::hash<const char*> h;
    EXPECT_EQ(h(""), 0u);
    EXPECT_EQ(h("ab"), 583u);
    EXPECT_EQ(h("\xff"), static_cast<std::size_t>(-1));
    EXPECT_EQ(h("a\xff"), 5u * 97u - 1u);
    char buffer[] = "ab";
    EXPECT_EQ(zent::hsh::hash<char*>()(buffer), 583u);

    zent::hsh::hash<std::string> hs;
    std::string with_nul("ab\0cd", 5);
    EXPECT_EQ(hs(with_nul), 583u);
    HashSet<std::string> set;
    set.insert(with_nul);
    EXPECT_TRUE(set.find(std::string("ab")) == set.end());
    EXPECT_TRUE(set.find(with_nul) != set.end());
}

TEST(ZentHash, NumbersHashThemselves) {
    zent::QNumber big = zent::QNumber::from_str("7/3");
    big.make_big();
    zent::Hasher hasher;
    EXPECT_EQ(hasher(zent::QNumber(7, 3)), zent::QNumber(7, 3).hash());
    HashMap<zent::QNumber, int, zent::Hasher> map;
    map[zent::QNumber(7, 3)] = 1;
    // Equal numbers are one key whatever their form.
    EXPECT_FALSE(map.insert({big, 2}).second);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map[big], 1);
}

} // namespace
