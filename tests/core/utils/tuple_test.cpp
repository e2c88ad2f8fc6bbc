/*
 * Checks hashing, comparison, member access and freezing of tuples with two, three and five
 * members. The members are small integers cast to pointers, which nothing may dereference, so
 * tuples are equal when their pointer values are equal in the same positions. The last test passes
 * the pair's compare and hash functions to a hash table and finds an entry through a different but
 * equal pair.
 */
#include "core/utils/tuple.h"

#include <cstdint>
#include <gtest/gtest.h>

#include "core/utils/assoc.h"

namespace {

void* word(uintptr_t v) {
    return reinterpret_cast<void*>(v);
}

// `tuple` is untyped so that one parameter type serves all three structs; `hash` must be the
// function for the struct it really points to.
struct HashCase {
    const char* name;
    int (*hash)(const void*, int);
    const void* tuple;
    int size;
    int expected;
};

// The hash cases store only the addresses of these tuples, so they live at namespace scope and
// outlast every test run.
const Pair kPair12 = {word(1), word(2), false};
const Triple kTriple123 = {word(1), word(2), word(3), false};
const Tuple5 kTuple12345 = {word(1), word(2), word(3), word(4), word(5), false};
// Members near 2^64: the sums wrap around in unsigned arithmetic.
const Pair kPairWrap = {word(~uintptr_t{0}), word(~uintptr_t{0}), false};

class TupleHash : public ::testing::TestWithParam<HashCase> {};

TEST_P(TupleHash, WeightedSumPlus31ModuloSize) {
    // The weights double with each position, 1, 2, 4, 8, 16, and 31 is added before the modulo.
    // For the pair (1, 2) that is 1 + 4 + 31 = 36, and 36 % 7 = 1; the five-member case gives 160.
    EXPECT_EQ(GetParam().hash(GetParam().tuple, GetParam().size), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TupleHash,
    ::testing::Values(HashCase{"pair", Pair_hash, &kPair12, 7, (1 + 4 + 31) % 7},
                      HashCase{"triple", Triple_hash, &kTriple123, 100, (1 + 4 + 12 + 31) % 100},
                      HashCase{"tuple5", Tuple5_hash, &kTuple12345, 1000,
                               (1 + 4 + 12 + 32 + 80 + 31) % 1000},
                      // (2^64 - 1) * 3 + 31 wraps to 28.
                      HashCase{"pair_wraps", Pair_hash, &kPairWrap, 1000, 28}),
    [](const ::testing::TestParamInfo<HashCase>& info) { return std::string(info.param.name); });

TEST(Tuple, CompareByMembers) {
    Pair_ptr a = Pair_create(word(1), word(2));
    Pair b;
    Pair_init(&b, word(1), word(2));
    EXPECT_EQ(Pair_compare(a, a), 0);
    EXPECT_EQ(Pair_compare(a, &b), 0);
    Pair_set_second(&b, word(3));
    EXPECT_NE(Pair_compare(a, &b), 0);
    // The same two values in swapped order must not compare equal.
    Pair_set_values(&b, word(2), word(1));
    EXPECT_NE(Pair_compare(a, &b), 0);
    Pair_destroy(a);
    // Destroying a null pair is allowed and does nothing.
    Pair_destroy(nullptr);

    Triple t1, t2;
    Triple_init(&t1, word(1), word(2), word(3));
    Triple_init(&t2, word(1), word(2), word(3));
    EXPECT_EQ(Triple_compare(&t1, &t2), 0);
    Triple_set_third(&t2, word(4));
    EXPECT_NE(Triple_compare(&t1, &t2), 0);

    Tuple5 q1, q2;
    Tuple5_init(&q1, word(1), word(2), word(3), word(4), word(5));
    Tuple5_init(&q2, word(1), word(2), word(3), word(4), word(5));
    EXPECT_EQ(Tuple5_compare(&q1, &q2), 0);
    // A change in a single member, here 4 to 0, is enough to make the tuples differ.
    Tuple5_set_forth(&q2, word(0));
    EXPECT_NE(Tuple5_compare(&q1, &q2), 0);
}

TEST(Tuple, AccessorsAndFreezing) {
    Triple_ptr t = Triple_create(word(1), word(2), word(3));
    EXPECT_FALSE(Triple_is_freezed(t));
    Triple_freeze(t);
    EXPECT_TRUE(Triple_is_freezed(t));
    Triple_set_first(t, word(7)); // setters ignore the flag
    EXPECT_EQ(Triple_get_first(t), word(7));
    EXPECT_EQ(Triple_get_second(t), word(2));
    EXPECT_EQ(Triple_get_third(t), word(3));
    Triple_destroy(t);

    Tuple5_ptr q = Tuple5_create(word(1), word(2), word(3), word(4), word(5));
    Tuple5_set_fifth(q, word(50));
    EXPECT_EQ(Tuple5_get_first(q), word(1));
    EXPECT_EQ(Tuple5_get_second(q), word(2));
    EXPECT_EQ(Tuple5_get_third(q), word(3));
    EXPECT_EQ(Tuple5_get_forth(q), word(4));
    EXPECT_EQ(Tuple5_get_fifth(q), word(50));
    Tuple5_freeze(q);
    EXPECT_TRUE(Tuple5_is_freezed(q));
    Tuple5_destroy(q);

    Pair_ptr p = Pair_create(word(1), word(2));
    Pair_set_first(p, word(3));
    EXPECT_EQ(Pair_get_first(p), word(3));
    EXPECT_EQ(Pair_get_second(p), word(2));
    Pair_freeze(p);
    EXPECT_TRUE(Pair_is_freezed(p));
    Pair_destroy(p);
}

TEST(Tuple, PairsAsAssocKeysFindEqualPairs) {
    hash_ptr table = new_assoc_with_params(Pair_compare, Pair_hash);
    Pair_ptr key = Pair_create(word(10), word(20));
    Pair_freeze(key);
    insert_assoc(table, reinterpret_cast<node_ptr>(key), reinterpret_cast<node_ptr>(word(99)));
    Pair probe;
    // The probe is a separate object that is never frozen, while the stored key is, so a hit shows
    // that lookup goes by the members and not by address or flag.
    Pair_init(&probe, word(10), word(20));
    EXPECT_EQ(find_assoc(table, reinterpret_cast<node_ptr>(&probe)),
              reinterpret_cast<node_ptr>(word(99)));
    Pair_set_second(&probe, word(21));
    // A miss yields null, so a null stored as a value could not be told from an absent key.
    EXPECT_EQ(find_assoc(table, reinterpret_cast<node_ptr>(&probe)), nullptr);
    free_assoc(table);
    // The table does not release its keys, so the key is destroyed here, after the table that
    // refers to it.
    Pair_destroy(key);
}

} // namespace
