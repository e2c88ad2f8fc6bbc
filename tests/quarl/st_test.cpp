/*
 * Exercises a chained hash table that maps pointer-sized keys to pointer-sized values: growth,
 * chain order, lookup, insertion, deletion, iteration, copying, and the predefined hash and
 * comparison functions. Small integers are cast into the pointers, so expected contents can be
 * written as plain numbers, and the bins are read directly where order matters. Growth,
 * move-to-front, visiting and hashing run as parameterised suites fed by case structs; the other
 * tests build one scenario each. Much of the expected order follows from two rules: a new entry
 * goes to the front of its chain, and walks take bins by ascending index.
 */
#include "quarl/st.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Carries an integer in the pointer itself. Such a key or value must never be dereferenced, so
// tables using these keys are built with the numeric comparison rather than the string one.
void* word(intptr_t value) {
    return reinterpret_cast<void*>(value);
}
intptr_t number(const void* value) {
    return reinterpret_cast<intptr_t>(value);
}

// Sends every key to bin 0, so one chain holds the whole table and its order depends only on the
// operations performed.
int constant_hash(const void*, int) {
    return 0;
}

int string_compare(const void* a, const void* b) {
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// The keys of one bin, front first.
std::vector<intptr_t> chain(const st_table* table, int bin) {
    std::vector<intptr_t> keys;
    // Reads the links directly instead of calling st_lookup, which could itself reorder the chain
    // when the move-to-front flag is set.
    for (const StTableEntry* e = table->bins[bin]; e != nullptr; e = e->next) {
        keys.push_back(number(e->key));
    }
    return keys;
}

struct GrowthCase {
    // Zero or a negative count gives a table of one bin. A positive count is kept as it is, even
    // when even: 4 stays 4 until the first growth makes it 9.
    int initial_bins;
    double growth_factor;
    int inserts;
    int expected_bins;
};

class StGrowth : public ::testing::TestWithParam<GrowthCase> {};

// A table grows before adding a key once entries / bins (integer division)
// has reached the density, to floor(bins * factor) made odd.
TEST_P(StGrowth, GrowsAtDensityToOddSize) {
    const GrowthCase& c = GetParam();
    st_table* table =
        st_init_table_with_params(st_numcmp, st_numhash, c.initial_bins, 5, 0, c.growth_factor);
    for (int i = 0; i < c.inserts; ++i) {
        // The result 0 means the key was new; replacing a present key gives 1.
        ASSERT_EQ(st_insert(table, word(i), word(i * 10)), 0);
    }
    EXPECT_EQ(table->bin_count, c.expected_bins);
    EXPECT_EQ(table->entry_count, c.inserts);
    // Growth spreads the entries over a different number of bins, so each key is looked up again
    // to show that none was lost or separated from its value.
    for (int i = 0; i < c.inserts; ++i) {
        void* value = nullptr;
        ASSERT_EQ(st_lookup(table, word(i), &value), 1);
        EXPECT_EQ(number(value), i * 10);
    }
    st_free_table(table);
}

// The cases come in pairs around a threshold. With one bin, 5 inserts fit; the sixth finds 5 / 1 =
// 5 and grows to 2, made odd as 3. The sixteenth finds 15 / 3 = 5 and grows to 6, made 7. With
// factor 1.5, 11 bins give 16.5, cut to 16 and made 17.
INSTANTIATE_TEST_SUITE_P(Cases, StGrowth,
                         ::testing::Values(GrowthCase{0, 2.0, 0, 1}, GrowthCase{0, 2.0, 5, 1},
                                           GrowthCase{0, 2.0, 6, 3}, GrowthCase{0, 2.0, 15, 3},
                                           GrowthCase{0, 2.0, 16, 7}, GrowthCase{-4, 2.0, 6, 3},
                                           GrowthCase{11, 2.0, 55, 11}, GrowthCase{11, 2.0, 56, 23},
                                           GrowthCase{11, 1.5, 56, 17}, GrowthCase{4, 2.0, 21, 9}));

// These defaults place the first growth at the 56th distinct key, since 55 / 11 reaches the
// density of 5.
TEST(StTable, InitTableDefaults) {
    st_table* table = st_init_table(st_ptrcmp, st_ptrhash);
    EXPECT_EQ(table->bin_count, 11);
    EXPECT_EQ(table->max_density, 5);
    EXPECT_EQ(table->move_to_front, 0);
    EXPECT_EQ(table->growth_factor, 2.0);
    EXPECT_EQ(table->entry_count, 0);
    st_free_table(table);
}

TEST(StTable, InsertOfPresentKeyReplacesWithoutGrowing) {
    st_table* table = st_init_table_with_params(st_numcmp, st_numhash, 0, 5, 0, 2.0);
    for (int i = 0; i < 5; ++i) {
        st_insert(table, word(i), word(i));
    }
    // The single bin is already at its density, so a new key here would grow the table to 3 bins.
    // Key 3 is present, so only its value changes.
    EXPECT_EQ(st_insert(table, word(3), word(33)), 1);
    EXPECT_EQ(table->entry_count, 5);
    EXPECT_EQ(table->bin_count, 1);
    int value = 0;
    EXPECT_EQ(st_lookup_int(table, word(3), &value), 1);
    EXPECT_EQ(value, 33);
    st_free_table(table);
}

TEST(StTable, NewEntriesGoToTheFrontOfTheirBin) {
    st_table* table = st_init_table(st_numcmp, constant_hash);
    st_insert(table, word(1), nullptr);
    st_insert(table, word(2), nullptr);
    // Returns 1 for a key that was just added, whereas st_insert returns 0 in that case.
    EXPECT_EQ(st_add_direct(table, word(3), nullptr), 1);
    EXPECT_EQ(chain(table, 0), (std::vector<intptr_t>{3, 2, 1}));
    st_free_table(table);
}

struct ReorderCase {
    int move_to_front;
    std::vector<intptr_t> after_lookup_of_1;
};

class StReorder : public ::testing::TestWithParam<ReorderCase> {};

// With the flag, a found entry moves to the front of its chain; deletion and
// a miss never reorder.
TEST_P(StReorder, LookupMovesEntryOnlyWithFlag) {
    st_table* table =
        st_init_table_with_params(st_numcmp, constant_hash, 1, 100, GetParam().move_to_front, 2.0);
    for (int i = 1; i <= 3; ++i) {
        st_insert(table, word(i), word(i));
    }
    ASSERT_EQ(chain(table, 0), (std::vector<intptr_t>{3, 2, 1}));
    // A null value pointer is accepted: the call then reports only whether the key is present.
    EXPECT_EQ(st_lookup(table, word(1), nullptr), 1);
    EXPECT_EQ(chain(table, 0), GetParam().after_lookup_of_1);
    EXPECT_EQ(st_lookup(table, word(9), nullptr), 0);
    EXPECT_EQ(chain(table, 0), GetParam().after_lookup_of_1);
    st_free_table(table);
}

INSTANTIATE_TEST_SUITE_P(Cases, StReorder,
                         ::testing::Values(ReorderCase{0, {3, 2, 1}}, ReorderCase{1, {1, 3, 2}}));

// The chain starts as 4 3 2 1. Finding 1 gives 1 4 3 2, replacing 2 gives 2 1 4 3, and find-or-add
// of 3 gives 3 2 1 4. Deleting 4 from the back then leaves 3 2 1.
TEST(StTable, ReorderAlsoOnFindInsertAndFindOrAdd) {
    st_table* table = st_init_table_with_params(st_numcmp, constant_hash, 1, 100, 1, 2.0);
    for (int i = 1; i <= 4; ++i) {
        st_insert(table, word(i), word(i));
    }
    void** slot = nullptr;
    EXPECT_EQ(st_find(table, word(1), &slot), 1);
    EXPECT_EQ(chain(table, 0).front(), 1);
    EXPECT_EQ(st_insert(table, word(2), word(20)), 1);
    EXPECT_EQ(chain(table, 0).front(), 2);
    EXPECT_EQ(st_find_or_add(table, word(3), &slot), 1);
    EXPECT_EQ(chain(table, 0).front(), 3);
    void* key = word(4);
    EXPECT_EQ(st_delete(table, &key, nullptr), 1);
    EXPECT_EQ(chain(table, 0), (std::vector<intptr_t>{3, 2, 1}));
    st_free_table(table);
}

TEST(StTable, FindAndFindOrAddGiveTheValueSlot) {
    st_table* table = st_init_table(st_ptrcmp, st_ptrhash);
    int a = 0;
    void** slot = nullptr;
    EXPECT_EQ(st_find(table, &a, &slot), 0);
    // Returns 0 because the key had to be added, with a null value. The slot points at the value
    // inside the table, so writing through it changes what later lookups return.
    EXPECT_EQ(st_find_or_add(table, &a, &slot), 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    *slot = word(7);
    void* value = nullptr;
    EXPECT_EQ(st_lookup(table, &a, &value), 1);
    EXPECT_EQ(number(value), 7);
    EXPECT_EQ(st_find_or_add(table, &a, &slot), 1);
    EXPECT_EQ(number(*slot), 7);
    EXPECT_EQ(st_find(table, &a, &slot), 1);
    *slot = word(8);
    EXPECT_EQ(st_lookup(table, &a, &value), 1);
    EXPECT_EQ(number(value), 8);
    EXPECT_EQ(table->entry_count, 1);
    st_free_table(table);
}

// The key argument works in both directions: it goes in as the key to search for and comes back as
// the pointer the table held, which lets a caller release the stored key. The two arrays have
// equal text but different addresses, so the check can tell them apart.
TEST(StTable, DeleteGivesTheStoredKeyAndValue) {
    st_table* table = st_init_table(string_compare, st_strhash);
    char stored[] = "alpha";
    st_insert(table, stored, word(5));
    char probe[] = "alpha";
    void* key = probe;
    void* value = nullptr;
    EXPECT_EQ(st_delete(table, &key, &value), 1);
    EXPECT_EQ(key, static_cast<void*>(stored));
    EXPECT_EQ(number(value), 5);
    EXPECT_EQ(table->entry_count, 0);
    // The successful deletion overwrote key with the stored pointer, so it is set back before
    // checking that a miss leaves it unchanged.
    key = probe;
    EXPECT_EQ(st_delete(table, &key, &value), 0);
    EXPECT_EQ(key, static_cast<void*>(probe));

    st_insert(table, stored, word(0x100000007));
    int low = 0;
    key = probe;
    // The int variant keeps the low 32 bits of the value: 0x100000007 becomes 7.
    EXPECT_EQ(st_delete_int(table, &key, &low), 1);
    EXPECT_EQ(low, 7);
    st_free_table(table);
}

// What a foreach callback does at the n-th entry it sees, by entry key.
struct VisitLog {
    std::vector<intptr_t> seen;
    StVisitResult (*answer)(intptr_t key, size_t position);
};

StVisitResult logging_visit(void* key, void*, void* arg) {
    VisitLog* log = static_cast<VisitLog*>(arg);
    log->seen.push_back(number(key));
    // The key is logged before the size is read, so positions count from 1.
    return log->answer(number(key), log->seen.size());
}

struct ForeachCase {
    // Becomes part of the test name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    StVisitResult (*answer)(intptr_t key, size_t position);
    // 1 when the walk reached the end, 0 when the callback stopped it.
    int expected_result;
    size_t expected_visits;
    int expected_entries;
};

class StForeach : public ::testing::TestWithParam<ForeachCase> {};

TEST_P(StForeach, ResultAndRemainingEntries) {
    const ForeachCase& c = GetParam();
    st_table* table = st_init_table(st_numcmp, st_numhash);
    for (int i = 0; i < 40; ++i) {
        st_insert(table, word(i), nullptr);
    }
    VisitLog log{{}, c.answer};
    EXPECT_EQ(st_foreach(table, logging_visit, &log), c.expected_result);
    EXPECT_EQ(log.seen.size(), c.expected_visits);
    EXPECT_EQ(table->entry_count, c.expected_entries);
    // Counts the entries still linked in the bins, so that entry_count is checked against the
    // chains and not just against itself.
    int walked = 0;
    for (int i = 0; i < table->bin_count; ++i) {
        walked += static_cast<int>(chain(table, i).size());
    }
    EXPECT_EQ(walked, c.expected_entries);
    st_free_table(table);
}

// In the last case positions 1 to 4 delete and position 5 stops: five visits, four removals and 36
// entries left. The entry that answers stop stays in the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, StForeach,
    ::testing::Values(
        ForeachCase{"continue", [](intptr_t, size_t) { return ST_CONTINUE; }, 1, 40, 40},
        ForeachCase{"stop_at_third",
                    [](intptr_t, size_t n) { return n == 3 ? ST_STOP : ST_CONTINUE; }, 0, 3, 40},
        ForeachCase{"delete_all", [](intptr_t, size_t) { return ST_DELETE; }, 1, 40, 0},
        ForeachCase{"delete_even",
                    [](intptr_t k, size_t) { return k % 2 == 0 ? ST_DELETE : ST_CONTINUE; }, 1, 40,
                    20},
        ForeachCase{"delete_then_stop",
                    [](intptr_t, size_t n) { return n < 5 ? ST_DELETE : ST_STOP; }, 0, 5, 36}),
    [](const ::testing::TestParamInfo<ForeachCase>& info) { return std::string(info.param.name); });

// Keys fall into bin key % 3 and later ones go in front, so bin 0 reads 6 3 0, bin 1 reads 7 4 1
// and bin 2 reads 8 5 2.
TEST(StTable, ForeachWalksBinsInOrderAndChainsFromTheFront) {
    st_table* table = st_init_table_with_params(st_numcmp, st_numhash, 3, 100, 0, 2.0);
    for (int i = 0; i < 9; ++i) {
        st_insert(table, word(i), nullptr);
    }
    VisitLog log{{}, [](intptr_t, size_t) { return ST_CONTINUE; }};
    st_foreach(table, logging_visit, &log);
    EXPECT_EQ(log.seen, (std::vector<intptr_t>{6, 3, 0, 7, 4, 1, 8, 5, 2}));
    st_free_table(table);
}

TEST(StTable, GeneratorVisitsInTableOrder) {
    st_table* table = st_init_table_with_params(st_numcmp, st_numhash, 5, 100, 0, 2.0);
    std::vector<intptr_t> expected;
    for (int i = 0; i < 12; i += 2) {
        // The value exceeds 32 bits, which shows that st_gen hands it over whole while st_gen_int
        // below cuts it to its low half, equal to the key.
        st_insert(table, word(i), word(i + 0x100000000));
    }
    for (int bin = 0; bin < table->bin_count; ++bin) {
        for (intptr_t key : chain(table, bin)) {
            expected.push_back(key);
        }
    }
    StTableIterator* gen = st_init_gen(table);
    std::vector<intptr_t> keys;
    void* key = nullptr;
    void* value = nullptr;
    while (st_gen(gen, &key, &value) == 1) {
        keys.push_back(number(key));
        EXPECT_EQ(number(value), number(key) + 0x100000000);
    }
    EXPECT_EQ(keys, expected);
    // An exhausted generator gives 0.
    EXPECT_EQ(st_gen(gen, &key, &value), 0);
    st_free_gen(gen);

    gen = st_init_gen(table);
    int low = -1;
    ASSERT_EQ(st_gen_int(gen, &key, &low), 1);
    EXPECT_EQ(low, number(key));
    ASSERT_EQ(st_gen(gen, &key, nullptr), 1);
    st_free_gen(gen);
    // Freeing a null generator is allowed.
    st_free_gen(nullptr);
    st_free_table(table);
}

TEST(StTable, GeneratorOnEmptyTable) {
    st_table* table = st_init_table(st_ptrcmp, st_ptrhash);
    StTableIterator* gen = st_init_gen(table);
    void* key = nullptr;
    EXPECT_EQ(st_gen(gen, &key, nullptr), 0);
    EXPECT_EQ(st_gen(gen, &key, nullptr), 0);
    st_free_gen(gen);
    st_free_table(table);
}

TEST(StTable, CopyKeepsParametersAndReversesEachChain) {
    st_table* table = st_init_table_with_params(st_numcmp, st_numhash, 3, 7, 1, 1.5);
    for (int i = 0; i < 10; ++i) {
        st_insert(table, word(i), word(100 + i));
    }
    st_table* copy = st_copy(table);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->compare_fn, table->compare_fn);
    EXPECT_EQ(copy->hash_fn, table->hash_fn);
    EXPECT_EQ(copy->bin_count, table->bin_count);
    EXPECT_EQ(copy->entry_count, table->entry_count);
    EXPECT_EQ(copy->max_density, 7);
    EXPECT_EQ(copy->move_to_front, 1);
    EXPECT_EQ(copy->growth_factor, 1.5);
    // The chains are compared before the lookups below, because this table has move-to-front set
    // and a lookup would change the order. Bin 0 holds 9 6 3 0 in the source and 0 3 6 9 in the
    // copy.
    for (int bin = 0; bin < table->bin_count; ++bin) {
        std::vector<intptr_t> original = chain(table, bin);
        std::vector<intptr_t> copied = chain(copy, bin);
        EXPECT_EQ(copied, std::vector<intptr_t>(original.rbegin(), original.rend()));
    }
    // The two tables are independent.
    st_insert(copy, word(3), word(0));
    void* value = nullptr;
    st_lookup(table, word(3), &value);
    EXPECT_EQ(number(value), 103);
    void* key = word(4);
    st_delete(table, &key, nullptr);
    EXPECT_EQ(st_lookup(copy, word(4), nullptr), 1);
    st_free_table(copy);
    st_free_table(table);
}

TEST(StTable, StringKeysCompareByContents) {
    st_table* table = st_init_table(string_compare, st_strhash);
    std::map<std::string, intptr_t> oracle;
    std::vector<std::string> keys;
    for (int i = 0; i < 200; ++i) {
        keys.push_back("key" + std::to_string(i * 7919 % 1000));
    }
    // The table keeps the pointers it is given, so the strings are all built first: adding to the
    // vector later could move them and leave the stored keys dangling. The 200 keys are distinct,
    // enough to make the table grow several times from 11 bins.
    for (size_t i = 0; i < keys.size(); ++i) {
        int present = oracle.count(keys[i]) != 0;
        EXPECT_EQ(st_insert(table, const_cast<char*>(keys[i].c_str()), word(i)), present);
        oracle[keys[i]] = static_cast<intptr_t>(i);
    }
    EXPECT_EQ(table->entry_count, static_cast<int>(oracle.size()));
    for (const auto& [text, expected] : oracle) {
        void* value = nullptr;
        // The text comes from the map, at another address than the stored key, so a match must
        // come from the characters.
        ASSERT_EQ(st_lookup(table, text.c_str(), &value), 1) << text;
        EXPECT_EQ(number(value), expected);
    }
    st_free_table(table);
}

// A hash takes the key and the number of bins and returns a bin index, which must not be negative
// even for negative or extreme keys.
struct HashCase {
    const char* name;
    int (*hash)(const void*, int);
    const void* key;
    int bins;
    int expected;
};

class StHash : public ::testing::TestWithParam<HashCase> {};

TEST_P(StHash, PredefinedHashes) {
    const HashCase& c = GetParam();
    EXPECT_EQ(c.hash(c.key, c.bins), c.expected);
}

// For "ab" the hash is 97 * 997 + 98 = 96807, which gives 807 in 1000 bins. The pointer hash drops
// the three low bits first: 0x1238 becomes 0x247, or 583, giving bin 83 of 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, StHash,
    ::testing::Values(
        HashCase{"str_empty", st_strhash, "", 7, 0},
        HashCase{"str_ab", st_strhash, "ab", 1000, (97 * 997 + 98) % 1000},
        // A negative byte counts as a signed character: h = -1, |h| = 1.
        HashCase{"str_negative_byte", st_strhash, "\xff", 7, 1},
        // "nW/=/" hashes to the most negative 32-bit value; its magnitude is
        // 2^31, taken without overflow.
        HashCase{"str_most_negative", st_strhash, "nW/=/", 1000, 648},
        HashCase{"str_most_negative_7", st_strhash, "nW/=/", 7, 2},
        HashCase{"num_positive", st_numhash, reinterpret_cast<const void*>(intptr_t{23}), 7, 2},
        HashCase{"num_negative", st_numhash, reinterpret_cast<const void*>(intptr_t{-23}), 7, 2},
        // 2^63 modulo 7 is 1.
        HashCase{"num_most_negative", st_numhash, reinterpret_cast<const void*>(INTPTR_MIN), 7, 1},
        HashCase{"ptr", st_ptrhash, reinterpret_cast<const void*>(uintptr_t{0x1238}), 100,
                 0x247 % 100},
        // Only the low 32 bits of the shifted pointer count.
        HashCase{"ptr_high_bits", st_ptrhash, reinterpret_cast<const void*>(uintptr_t{0x800000008}),
                 1000, 1}),
    [](const ::testing::TestParamInfo<HashCase>& info) { return std::string(info.param.name); });

// Only zero against nonzero is checked, since the table needs equality and not an ordering.
TEST(StTable, PredefinedComparisons) {
    int a = 0;
    int b = 0;
    EXPECT_EQ(st_ptrcmp(&a, &a), 0);
    EXPECT_NE(st_ptrcmp(&a, &b), 0);
    EXPECT_EQ(st_numcmp(word(5), word(5)), 0);
    EXPECT_NE(st_numcmp(word(5), word(-5)), 0);
}

} // namespace
