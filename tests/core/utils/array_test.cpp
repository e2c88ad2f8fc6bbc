/*
 * Exercises the growable array of fixed-size elements: its growth rule, zero filling, copying,
 * sorting, joining and refusal to overflow, and the way misuse ends the process. The ordinary
 * tests build an array with array_alloc, change it through the macros and release it, looking at
 * the raw data and capacity fields where the macros would refuse the index. The misuse tests take
 * their calls from a table of captureless lambdas and run each one in two child processes, one
 * matched on standard error and one on standard output, because the call is expected to exit
 * rather than return.
 */
#include "core/utils/array.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Arrays of the misuse cases stay reachable, so the leak check of the
// exiting child process stays quiet.
std::vector<array_t*> kept_arrays;
// Returns its argument so that it can wrap an allocation in place. The vector is appended to and
// not read, so an array that is freed later, as in AppendAndJoin, may stay listed.
array_t* keep(array_t* array) {
    kept_arrays.push_back(array);
    return array;
}

// Reads through array_fetch with int, so the array must hold elements of that size. It stops at
// array_n, so spare capacity does not show up in comparisons.
std::vector<int> array_contents(array_t* array) {
    std::vector<int> values;
    for (int i = 0; i < array_n(array); ++i) {
        values.push_back(array_fetch(int, array, i));
    }
    return values;
}

// The sign of the difference gives the order: 1 against 3 yields -2, so 1 sorts first. The
// difference itself must fit in an int, which holds for the small values used here.
int compare_ints(const void* a, const void* b) {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

// One insertion into a fresh array. Since slots skipped by the insertion count as elements,
// expected_num is insert_index + 1, while expected_capacity covers the spare slots too.
struct GrowthCase {
    int initial_capacity;
    int insert_index;
    int expected_capacity;
    int expected_num;
};

class ArrayGrowth : public ::testing::TestWithParam<GrowthCase> {};

// Capacity starts at max(initial, 3) and grows to max(index + 1, 2 x capacity),
// zero-filled.
TEST_P(ArrayGrowth, InsertGrowsAndZeroFills) {
    const GrowthCase& c = GetParam();
    array_t* array = array_alloc(int, c.initial_capacity);
    EXPECT_EQ(array->capacity, std::max(c.initial_capacity, 3));
    array_insert(int, array, c.insert_index, 77);
    EXPECT_EQ(array->capacity, c.expected_capacity);
    EXPECT_EQ(array_n(array), c.expected_num);
    // The loop runs to the capacity, not to array_n, and copies the bytes directly because
    // array_fetch aborts on an index past the last element.
    for (int i = 0; i < array->capacity; ++i) {
        int value;
        std::memcpy(&value, array->data + i * sizeof(int), sizeof(int));
        EXPECT_EQ(value, i == c.insert_index ? 77 : 0) << i;
    }
    array_free(array);
}

// The two sides of the growth rule: from capacity 3, index 10 needs 11 slots, more than the
// doubled 6, so 11 wins; index 3 needs 4, so 6 wins. Index 2 still fits in the minimum of 3, and
// index 0 in 8 leaves the capacity alone.
INSTANTIATE_TEST_SUITE_P(Cases, ArrayGrowth,
                         ::testing::Values(GrowthCase{0, 10, 11, 11}, GrowthCase{0, 2, 3, 3},
                                           GrowthCase{0, 3, 6, 4}, GrowthCase{5, 5, 10, 6},
                                           GrowthCase{4, 20, 21, 21}, GrowthCase{8, 0, 8, 1}));

TEST(Array, AppendOneAtATime) {
    array_t* array = array_alloc(int, 0);
    for (int i = 0; i < 100; ++i) {
        array_insert_last(int, array, i* i);
    }
    EXPECT_EQ(array_n(array), 100);
    EXPECT_EQ(array_fetch_last(int, array), 99 * 99);
    EXPECT_EQ(*array_fetch_p(int, array, 7), 49);
    // array_data hands out a separate block that the caller must release; the array stays usable
    // after that block is freed.
    int* data = array_data(int, array);
    EXPECT_EQ(data[10], 100);
    brannoc_FREE(data);
    brannoc_FREE(nullptr);
    array_insert(int, array, 3, -1); // overwrite inside
    EXPECT_EQ(array_fetch(int, array, 3), -1);
    EXPECT_EQ(array_n(array), 100);
    array_free(array);
    array_free(nullptr);
}

// The copy is compared before the sort, since array_sort reorders the array in place.
TEST(Array, DupSortUniq) {
    array_t* array = array_alloc(int, 0);
    for (int v : {3, 1, 2, 2, 1, 2}) {
        array_insert_last(int, array, v);
    }
    array_t* copy = array_dup(array);
    // Six appended values take the original from 3 slots to 6, so here its capacity and its count
    // are the same number.
    EXPECT_EQ(copy->capacity, 6);
    EXPECT_EQ(array_contents(copy), array_contents(array));
    array_sort(array, compare_ints);
    EXPECT_EQ(array_contents(array), (std::vector<int>{1, 1, 2, 2, 2, 3}));
    // Static, because the lambda passed below has to convert to a plain function pointer and so
    // cannot capture a local. The separate assignment resets the count if the test is run again in
    // the same process.
    static int freed;
    freed = 0;
    // The sorted values 1 1 2 2 2 3 lose one 1 and two 2s, so the callback runs three times, once
    // for each dropped element.
    array_uniq(array, compare_ints, [](void*) { freed++; });
    EXPECT_EQ(array_contents(array), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(freed, 3);
    // Slots past the elements are zero again.
    int past;
    std::memcpy(&past, array->data + 3 * sizeof(int), sizeof(int));
    EXPECT_EQ(past, 0);
    array_free(array);
    array_free(copy);
}

TEST(Array, UniqKeepsLastOfEachRun) {
    // Pairs compared by their first member; the second tells which one stayed.
    struct Item {
        int key;
        int tag;
    };
    array_t* array = array_alloc(Item, 0);
    // Tags number the items in order of insertion. The runs by key are tags {0, 1}, {2} and {3,
    // 4}, so keeping the last of each leaves 1, 2 and 4.
    for (Item item : {Item{1, 0}, Item{1, 1}, Item{2, 2}, Item{3, 3}, Item{3, 4}}) {
        array_insert_last(Item, array, item);
    }
    array_uniq(
        array,
        [](const void* a, const void* b) {
            return static_cast<const Item*>(a)->key - static_cast<const Item*>(b)->key;
        },
        nullptr);
    ASSERT_EQ(array_n(array), 3);
    EXPECT_EQ(array_fetch(Item, array, 0).tag, 1);
    EXPECT_EQ(array_fetch(Item, array, 1).tag, 2);
    EXPECT_EQ(array_fetch(Item, array, 2).tag, 4);
    array_free(array);
}

TEST(Array, AppendAndJoin) {
    array_t* a = keep(array_alloc(int, 0));
    array_t* b = array_alloc(int, 0);
    for (int i = 0; i < 3; ++i) {
        array_insert_last(int, a, i);
        array_insert_last(int, b, 10 + i);
    }
    // The join makes a third array with room for 3 + 3 elements and leaves both inputs as they
    // were, so it needs its own array_free.
    array_t* joined = array_join(a, b);
    EXPECT_EQ(joined->capacity, 6);
    EXPECT_EQ(array_contents(joined), (std::vector<int>{0, 1, 2, 10, 11, 12}));
    EXPECT_EQ(array_append(a, b), 1);
    EXPECT_EQ(array_contents(a), (std::vector<int>{0, 1, 2, 10, 11, 12}));
    // Source and destination are the same array, whose 3 slots are full. Growing may move the very
    // data being copied, and the count read as the source length must not follow the growing
    // destination.
    EXPECT_EQ(array_append(b, b), 1);
    EXPECT_EQ(array_contents(b), (std::vector<int>{10, 11, 12, 10, 11, 12}));
    array_free(a);
    array_free(b);
    array_free(joined);
}

TEST(Array, GrowthPastTheCountIsRefusedNotOverflowed) {
    array_t* array = array_alloc(char, 0);
    // The value is 1073741824, whose double is 2147483648, one more than INT_MAX. The field alone
    // is changed; the block behind it keeps its small size, so nothing may be stored until the
    // real capacity is back.
    array->capacity = INT_MAX / 2 + 1; // pretend: doubling would overflow 32 bits
    EXPECT_EQ(array_resize(array, 5), ARRAY_OUT_OF_MEM);
    EXPECT_EQ(array->capacity, INT_MAX / 2 + 1);
    array->capacity = 3;
    // The macro gives no result, so the refusal is read from resize_result; the value is dropped
    // and the count and capacity keep their old values.
    array_insert(char, array, INT_MAX, 'x'); // index + 1 would overflow
    EXPECT_EQ(array->resize_result, ARRAY_OUT_OF_MEM);
    EXPECT_EQ(array_n(array), 0);
    EXPECT_EQ(array->capacity, 3);
    array_insert(char, array, 1, 'y'); // a later insertion within capacity is stored
    EXPECT_EQ(array_fetch(char, array, 1), 'y');
    array_free(array);
}

// With no elements the data copy is still a block that is not null and must be freed, and a
// duplicate of an empty array can still take its first element.
TEST(Array, DoDataOfEmptyArray) {
    array_t* array = array_alloc(double, 0);
    void* data = array_do_data(array);
    EXPECT_NE(data, nullptr);
    brannoc_FREE(data);
    array_t* copy = array_dup(array);
    array_insert_last(double, copy, 1.5);
    EXPECT_EQ(array_fetch(double, copy, 0), 1.5);
    array_free(copy);
    array_free(array);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The misuse is a plain function pointer, so its lambda cannot capture anything.
struct AbortCase {
    const char* name;
    void (*misuse)();
    const char* expected_stdout;
};

// GoogleTest runs suites whose names end in DeathTest ahead of the others, which keeps the forking
// away from state or threads that other tests leave.
class ArrayAbortDeathTest : public ::testing::TestWithParam<AbortCase> {};

// Each misuse prints its line on standard output, the unreachable-code line on
// standard error and ends with status 4.
TEST_P(ArrayAbortDeathTest, ReportsAndExitsWithFour) {
    const AbortCase& c = GetParam();
    // EXPECT_EXIT matches standard error alone, which is why the misuse is run a second time below
    // for its standard output.
    EXPECT_EXIT(
        {
            c.misuse();
            std::fflush(stdout);
        },
        ::testing::ExitedWithCode(4), "array\\.cpp:[0-9]+:array_abort: reached invalid code\n");
    // The standard output line, from a child of our own.
    ::testing::internal::CaptureStdout();
    // The child inherits the redirected standard output, so what it prints ends up in the parent's
    // capture.
    pid_t pid = fork();
    if (pid == 0) {
        c.misuse();
        // Reached only if the misuse returns. Status 0 then fails the comparison with 4, and _exit
        // keeps the child from running the parent's exit handlers or remaining tests.
        _exit(0);
    }
    int status = 0;
    // Waiting first makes sure that the child has finished writing before the capture is read.
    waitpid(pid, &status, 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.expected_stdout);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayAbortDeathTest,
    ::testing::Values(AbortCase{"fetch_past_end",
                                [] {
                                    // One element makes index 1 the first bad one. The reported
                                    // upper bound is the count minus one, hence [0,0] here and
                                    // [0,-1] for the empty array in the next case.
                                    array_t* a = keep(array_alloc(int, 0));
                                    array_insert_last(int, a, 1);
                                    (void)array_fetch(int, a, 1);
                                },
                                "array_t: fetch index 1 not in [0,0]\n"},
                      AbortCase{"fetch_negative",
                                [] {
                                    array_t* a = keep(array_alloc(int, 0));
                                    (void)array_fetch(int, a, -2);
                                },
                                "array_t: fetch index -2 not in [0,-1]\n"},
                      AbortCase{"insert_negative",
                                [] {
                                    array_t* a = keep(array_alloc(int, 0));
                                    array_insert(int, a, -1, 5);
                                },
                                "array_t: insert of -1\n"},
                      AbortCase{"size_mismatch",
                                [] {
                                    array_t* a = keep(array_alloc(int, 0));
                                    array_insert(double, a, 0, 5.0);
                                },
                                "array_t: object size mismatch\n"},
                      AbortCase{"append_sizes",
                                [] {
                                    array_t* a = keep(array_alloc(int, 0));
                                    array_t* b = keep(array_alloc(double, 0));
                                    array_append(a, b);
                                },
                                "array_t: append undefined for arrays of different sizes\n"},
                      AbortCase{"join_sizes",
                                [] {
                                    array_t* a = keep(array_alloc(int, 0));
                                    array_t* b = keep(array_alloc(double, 0));
                                    array_join(a, b);
                                },
                                "array_t: join not defined for arrays of different sizes\n"},
                      AbortCase{"free_during_insert",
                                [] {
                                    array_t* a = keep(array_alloc(int, 0));
                                    // An index of 0 already counts as busy, so array_free has to
                                    // report the nesting instead of releasing the array.
                                    a->index = 0; // an insertion in progress
                                    array_free(a);
                                },
                                "array_t: nested insert, append, or free operations\n"},
                      AbortCase{"unknown_code", [] { array_abort(nullptr, 9); },
                                "array_t: unknown error\n"}),
    [](const ::testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

} // namespace
