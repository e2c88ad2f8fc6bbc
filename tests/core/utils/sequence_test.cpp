// Slist, DLlist and Stack.
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "core/utils/dllist.h"
#include "core/utils/slist.h"
#include "core/utils/stack.h"
#include "tests/core/utils/fake_nodes.h"

namespace {

void* sequence_word(intptr_t v) {
    return reinterpret_cast<void*>(v);
}
intptr_t sequence_number(void* v) {
    return reinterpret_cast<intptr_t>(v);
}

// Slist_push adds at the front, so the values are pushed from last to first to make the list read
// in the given order.
Slist_ptr make_slist(const std::vector<intptr_t>& values) {
    Slist_ptr list = Slist_create();
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        Slist_push(list, sequence_word(*it));
    }
    return list;
}

// Also checks the stored size against the number of elements reached, so each use of this helper
// verifies both.
std::vector<intptr_t> sequence_contents(Slist_ptr list) {
    std::vector<intptr_t> values;
    for (Siter i = Slist_first(list); !Siter_is_end(i); i = Siter_next(i)) {
        values.push_back(sequence_number(Siter_element(i)));
    }
    EXPECT_EQ(Slist_get_size(list), values.size());
    return values;
}

TEST(Slist, StackOperations) {
    Slist_ptr list = Slist_create();
    EXPECT_TRUE(Slist_is_empty(list));
    EXPECT_TRUE(Siter_is_end(Slist_first(list)));
    Siter pushed = Slist_push(list, sequence_word(1));
    // Push returns an iterator to the new element, which is now the first.
    EXPECT_EQ(pushed, Slist_first(list));
    EXPECT_TRUE(Siter_is_last(pushed));
    Slist_push(list, sequence_word(2));
    EXPECT_FALSE(Siter_is_last(Slist_first(list)));
    // The end position lies past the last element and does not count as last itself.
    EXPECT_FALSE(Siter_is_last(Slist_end(list)));
    EXPECT_EQ(sequence_number(Slist_top(list)), 2);
    EXPECT_EQ(sequence_number(Slist_pop(list)), 2);
    EXPECT_EQ(sequence_number(Slist_pop(list)), 1);
    EXPECT_TRUE(Slist_is_empty(list));
    Slist_destroy(list);
}

TEST(Slist, CopiesReverseFindRemoveClear) {
    Slist_ptr list = make_slist({1, 2, 3, 2});
    Slist_ptr copy = Slist_copy(list);
    Slist_ptr reversed = Slist_copy_reversed(list);
    EXPECT_EQ(sequence_contents(copy), (std::vector<intptr_t>{1, 2, 3, 2}));
    EXPECT_EQ(sequence_contents(reversed), (std::vector<intptr_t>{2, 3, 2, 1}));
    Slist_reverse(reversed);
    // Reversing the reversed copy in place must bring back the original order.
    EXPECT_TRUE(Slist_equals(list, reversed));
    EXPECT_EQ(Slist_find(list, sequence_word(3)), Siter_next(Siter_next(Slist_first(list))));
    EXPECT_TRUE(Siter_is_end(Slist_find(list, sequence_word(9))));
    EXPECT_TRUE(Slist_contains(list, sequence_word(2)));
    // Removes all occurrences, not just the first: {1, 2, 3, 2} becomes {1, 3}, so the second call
    // finds nothing and returns false.
    EXPECT_TRUE(Slist_remove(list, sequence_word(2)));
    EXPECT_FALSE(Slist_remove(list, sequence_word(2)));
    EXPECT_EQ(sequence_contents(list), (std::vector<intptr_t>{1, 3}));
    Slist_clear(copy);
    EXPECT_TRUE(Slist_is_empty(copy));
    Slist_destroy(list);
    Slist_destroy(copy);
    Slist_destroy(reversed);
}

// Covers the same list, equal contents, a difference in the last element, a list that is a prefix
// of the other, and two empty lists.
TEST(Slist, Equals) {
    Slist_ptr a = make_slist({1, 2});
    Slist_ptr b = make_slist({1, 2});
    Slist_ptr c = make_slist({1, 3});
    Slist_ptr d = make_slist({1});
    Slist_ptr e1 = Slist_create();
    Slist_ptr e2 = Slist_create();
    EXPECT_TRUE(Slist_equals(a, a));
    EXPECT_TRUE(Slist_equals(a, b));
    EXPECT_FALSE(Slist_equals(a, c));
    EXPECT_FALSE(Slist_equals(a, d));
    EXPECT_TRUE(Slist_equals(e1, e2));
    for (Slist_ptr l : {a, b, c, d, e1, e2}) {
        Slist_destroy(l);
    }
}

TEST(Slist, AppendPushesOtherInReverseBeforeOwnElements) {
    Slist_ptr list = make_slist({'a'});
    Slist_ptr other = make_slist({'x', 'y'});
    // Pushing 'x' and then 'y' in front of 'a' gives y, x, a. The other list keeps its contents.
    Slist_append(list, other);
    EXPECT_EQ(sequence_contents(list), (std::vector<intptr_t>{'y', 'x', 'a'}));
    EXPECT_EQ(sequence_contents(other), (std::vector<intptr_t>{'x', 'y'}));
    // Appending a list to itself must take in only the elements it had at the start: x, y becomes
    // y, x, x, y, and the walk does not meet the newly pushed ones.
    Slist_append(other, other);
    EXPECT_EQ(sequence_contents(other), (std::vector<intptr_t>{'y', 'x', 'x', 'y'}));
    Slist_destroy(list);
    Slist_destroy(other);
}

// Sits at namespace scope because the free callback gets only the element, with no argument for
// context, and a capturing lambda could not be passed.
std::vector<intptr_t> freed;

TEST(Slist, DestroyAndFreeElementsFirstToLast) {
    freed.clear();
    // The call consumes the list as well as its elements, so there is no Slist_destroy afterwards.
    Slist_destroy_and_free_elements(make_slist({5, 6, 7}),
                                    [](void* e) { freed.push_back(sequence_number(e)); });
    EXPECT_EQ(freed, (std::vector<intptr_t>{5, 6, 7}));
}

class SlistSort : public ::testing::TestWithParam<std::vector<intptr_t>> {};

// Values 10*k + tag sorted by k: stable, checked against std::stable_sort.
TEST_P(SlistSort, StableBottomUpMergeSort) {
    std::vector<intptr_t> values = GetParam();
    Slist_ptr list = make_slist(values);
    int calls = 0;
    Slist_sort(
        list,
        [](void* a, void* b, void* datum) {
            // Counting through the datum shows that the sort hands the caller's pointer on to the
            // comparison.
            ++*static_cast<int*>(datum);
            // Compares the tens only, so 31 and 33 tie and their order shows whether the sort is
            // stable. For example, 31, 12, 33, 14, 15, 36, 17, 22, 11 must become 12, 14, 15, 17,
            // 11, 22, 31, 33, 36.
            return static_cast<int>(sequence_number(a) / 10 - sequence_number(b) / 10);
        },
        &calls);
    std::stable_sort(values.begin(), values.end(),
                     [](intptr_t a, intptr_t b) { return a / 10 < b / 10; });
    EXPECT_EQ(sequence_contents(list), values);
    // A list of zero or one element can be sorted without any comparison.
    if (values.size() > 1) {
        EXPECT_GT(calls, 0);
    }
    Slist_destroy(list);
}

// Besides the empty, single and swapped-pair lists, the lengths 9 and 13 are not powers of two, so
// merging runs of doubling length has to cope with a shorter run at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlistSort,
    ::testing::Values(std::vector<intptr_t>{}, std::vector<intptr_t>{42},
                      std::vector<intptr_t>{21, 10},
                      std::vector<intptr_t>{31, 12, 33, 14, 15, 36, 17, 22, 11},
                      std::vector<intptr_t>{50, 41, 32, 23, 14, 5, 51, 42, 33, 24, 15, 6, 52}));

// Without a print function the elements are printed as nodes by the installed fake printer; with
// one, each element and the datum go to that function. A newline follows the last element in both
// cases.
TEST(Slist, PrintUsesPrintFunctionOrNodePrinter) {
    fake_nodes::install();
    Slist_ptr list = Slist_create();
    Slist_push(list, fake_nodes::atom("b"));
    Slist_push(list, fake_nodes::atom("a"));
    EXPECT_EQ(
        fake_nodes::printed([&](FILE* f) { Slist_print(list, nullptr, nullptr, f, nullptr); }),
        "ab\n");
    int datum = 0;
    EXPECT_EQ(fake_nodes::printed([&](FILE* f) {
                  Slist_print(
                      list, nullptr,
                      [](FILE* file, void* e, void* d) {
                          std::fprintf(file, "<%s%d>",
                                       fake_nodes::of(static_cast<node_ptr>(e))->name.c_str(),
                                       *static_cast<int*>(d));
                      },
                      f, &datum);
              }),
              "<a0><b0>\n");
    Slist_destroy(list);
}

// Walks the list in both directions, so a wrong backward link fails even where the forward links
// are right.
std::vector<intptr_t> sequence_contents(DLlist_ptr list) {
    std::vector<intptr_t> forward;
    for (DLiter i = DLlist_first(list); !DLiter_is_end(i); i = DLiter_next(i)) {
        forward.push_back(sequence_number(DLiter_element(i)));
    }
    std::vector<intptr_t> backward;
    DLiter i = DLlist_end(list);
    // Starts at the end position, whose predecessor is the last element, and takes exactly as many
    // steps as the forward walk, so it does not step back past the first element.
    for (size_t k = 0; k < forward.size(); ++k) {
        i = DLiter_prev(i);
        backward.insert(backward.begin(), sequence_number(DLiter_element(i)));
    }
    // In an empty list the iterator has not moved from the end, which is not reported as first.
    if (!forward.empty()) {
        EXPECT_TRUE(DLiter_is_first(i));
    }
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(DLlist_get_size(list), static_cast<int>(forward.size()));
    return forward;
}

TEST(DLlist, EndIteratorAndInsertions) {
    DLlist_ptr list = DLlist_create();
    EXPECT_TRUE(DLlist_is_empty(list));
    EXPECT_TRUE(DLiter_is_end(DLlist_first(list)));
    EXPECT_FALSE(DLiter_is_first(DLlist_end(list)));
    // The end position is a valid place to insert before, even in an empty list.
    DLlist_insert_before(list, DLlist_end(list), sequence_word(2)); // appends
    DLlist_prepend(list, sequence_word(1));
    DLlist_append(list, sequence_word(4));
    EXPECT_EQ(sequence_number(DLiter_element(DLiter_prev(DLlist_end(list)))), 4);
    DLiter second = DLiter_next(DLlist_first(list));
    DLiter inserted = DLlist_insert_after(list, second, sequence_word(3));
    EXPECT_EQ(sequence_number(DLiter_element(inserted)), 3);
    EXPECT_EQ(sequence_contents(list), (std::vector<intptr_t>{1, 2, 3, 4}));
    void* element = nullptr;
    // Delete returns the position after the removed element, here the end, and stores the element
    // through the last argument unless that is null.
    DLiter after = DLlist_delete(list, DLiter_prev(DLlist_end(list)), &element);
    EXPECT_EQ(sequence_number(element), 4);
    EXPECT_TRUE(DLiter_is_end(after));
    after = DLlist_delete(list, DLlist_first(list), nullptr);
    EXPECT_EQ(sequence_number(DLiter_element(after)), 2);
    EXPECT_TRUE(DLiter_is_first(after));
    EXPECT_EQ(sequence_contents(list), (std::vector<intptr_t>{2, 3}));
    EXPECT_EQ(sequence_number(DLlist_delete_first(list)), 2);
    EXPECT_EQ(sequence_number(DLlist_delete_last(list)), 3);
    EXPECT_EQ(sequence_contents(list), std::vector<intptr_t>{});
    // Appending to a list that has been emptied shows that both of its ends were reset by the last
    // delete.
    DLlist_append(list, sequence_word(5));
    EXPECT_EQ(sequence_contents(list), std::vector<intptr_t>{5});
    DLlist_destroy(list);
}

TEST(DLlist, CopiesAndReverse) {
    // Lengths 0, 1 and 3 cover no links, a node that is both first and last, and a node with
    // neighbours on both sides.
    for (const std::vector<intptr_t>& values :
         {std::vector<intptr_t>{}, std::vector<intptr_t>{1}, std::vector<intptr_t>{1, 2, 3}}) {
        DLlist_ptr list = DLlist_create();
        for (intptr_t v : values) {
            DLlist_append(list, sequence_word(v));
        }
        std::vector<intptr_t> reversed(values.rbegin(), values.rend());
        DLlist_ptr copy = DLlist_copy(list);
        DLlist_ptr copy_reversed = DLlist_copy_reversed(list);
        EXPECT_EQ(sequence_contents(copy), values);
        EXPECT_EQ(sequence_contents(copy_reversed), reversed);
        DLlist_reverse(list);
        EXPECT_EQ(sequence_contents(list), reversed);
        // An append after the reversal checks that the list's tail moved too: 1, 2, 3 becomes 3,
        // 2, 1 and then 3, 2, 1, 9.
        DLlist_append(list, sequence_word(9));
        reversed.push_back(9);
        EXPECT_EQ(sequence_contents(list), reversed);
        DLlist_destroy(list);
        DLlist_destroy(copy);
        DLlist_destroy(copy_reversed);
    }
}

// One growth scenario. An initial capacity of 0 selects Stack_create with its default, and the
// expected capacity is the one left after all pushes and then all pops.
struct StackCase {
    int initial_capacity;
    int pushes;
    int pops;
    size_t expected_capacity;
};

// Reads the capacity from the record: its first member.
size_t capacity_of(Stack_ptr stack) {
    // Putting another member at the front of the stack record would make the capacity checks read
    // that member instead.
    return *reinterpret_cast<size_t*>(stack);
}

class StackGrowth : public ::testing::TestWithParam<StackCase> {};

TEST_P(StackGrowth, DoublesWhenFullAndHalvesBelowAQuarter) {
    const StackCase& c = GetParam();
    Stack_ptr stack =
        c.initial_capacity == 0 ? Stack_create() : Stack_create_with_param(c.initial_capacity);
    for (int i = 0; i < c.pushes; ++i) {
        Stack_push(stack, sequence_word(i));
    }
    for (int i = 0; i < c.pops; ++i) {
        // Values come back in reverse: after 129 pushes the first pop gives 128. This also shows
        // that resizing keeps the contents.
        EXPECT_EQ(sequence_number(Stack_pop(stack)), c.pushes - 1 - i);
    }
    EXPECT_EQ(Stack_get_size(stack), static_cast<size_t>(c.pushes - c.pops));
    EXPECT_EQ(capacity_of(stack), c.expected_capacity);
    Stack_destroy(stack);
}

// The 129th push doubles 128 to 256. A quarter of 256 is 64, so a pop that finds 64 elements keeps
// the capacity and one that finds 63 halves it. Halving happens at most once per pop and stops
// once the capacity is 128 or less: 1024 with ten pops goes 512, 256, 128 and stays there, while
// 200 goes to 100 and no further. A small initial capacity grows by the same doubling, 1 to 2 to
// 4.
INSTANTIATE_TEST_SUITE_P(Cases, StackGrowth,
                         ::testing::Values(StackCase{0, 128, 0, 128}, StackCase{0, 129, 0, 256},
                                           // the pop with 64 elements before it keeps 256
                                           StackCase{0, 129, 66, 256},
                                           // the next pop (63 before it) halves
                                           StackCase{0, 129, 67, 128}, StackCase{0, 129, 129, 128},
                                           StackCase{1024, 1, 1, 512}, StackCase{1024, 10, 10, 128},
                                           StackCase{200, 5, 5, 100}, StackCase{1, 3, 0, 4}));

TEST(Stack, CopyTopAndEmpty) {
    // Capacity 1 makes the second push grow the stack, so the copy is taken from one that has
    // already been resized.
    Stack_ptr stack = Stack_create_with_param(1);
    EXPECT_TRUE(Stack_is_empty(stack));
    Stack_push(stack, sequence_word(1));
    Stack_push(stack, sequence_word(2));
    Stack_ptr copy = Stack_copy(stack);
    EXPECT_EQ(sequence_number(Stack_top(copy)), 2);
    EXPECT_EQ(capacity_of(copy), capacity_of(stack));
    Stack_pop(stack);
    // The pop from the original must not show in the copy, which has its own size and elements.
    EXPECT_EQ(Stack_get_size(copy), 2u);
    EXPECT_EQ(sequence_number(Stack_pop(copy)), 2);
    EXPECT_EQ(sequence_number(Stack_pop(copy)), 1);
    EXPECT_TRUE(Stack_is_empty(copy));
    Stack_destroy(stack);
    Stack_destroy(copy);
}

} // namespace
