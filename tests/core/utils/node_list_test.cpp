/*
 * Tests two node containers, NodeList and Olist, mostly with integers cast to pointers in place of
 * real nodes. Each has a builder and an overload of contents, which reads the elements back and
 * cross-checks size, emptiness and either element counts or the two ends. A randomized test
 * compares NodeList with a plain vector after each edit. Many Olist tests append after a change,
 * because a wrong tail shows up there. Tests that print or read cons lists call
 * fake_nodes::install before making atoms.
 */
#include "core/utils/node_list.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "core/utils/olist.h"
#include "tests/core/utils/fake_nodes.h"

namespace {

// The result is an opaque token, good for storing and comparing but not for dereferencing. Tests
// that print use atoms from fake_nodes instead.
node_ptr node(intptr_t v) {
    return reinterpret_cast<node_ptr>(v);
}
// Takes an untyped pointer so that it serves both NodeList elements and the void pointers Olist
// hands out.
intptr_t number(const void* v) {
    return reinterpret_cast<intptr_t>(v);
}

// The caller owns the list and must destroy it.
NodeList_ptr make_list(const std::vector<intptr_t>& values) {
    NodeList_ptr list = NodeList_create();
    for (intptr_t v : values) {
        NodeList_append(list, node(v));
    }
    return list;
}

std::vector<intptr_t> contents(NodeList_ptr list) {
    std::vector<intptr_t> values;
    for (ListIter_ptr i = NodeList_get_first_iter(list); !ListIter_is_end(i);
         i = ListIter_get_next(i)) {
        values.push_back(number(NodeList_get_elem_at(list, i)));
    }
    EXPECT_EQ(NodeList_get_length(list), static_cast<int>(values.size()));
    EXPECT_EQ(NodeList_is_empty(list), values.empty());
    // Compares the count the list reports with one taken from the walked values. For {2, 3, 3} it
    // asks about 3 twice and expects 2 each time.
    for (intptr_t v : values) {
        EXPECT_EQ(NodeList_count_elem(list, node(v)),
                  static_cast<int>(std::count(values.begin(), values.end(), v)));
    }
    return values;
}

TEST(NodeList, CountsOccurrences) {
    NodeList_ptr list = make_list({1, 2, 1});
    EXPECT_EQ(NodeList_count_elem(list, node(1)), 2);
    EXPECT_EQ(NodeList_count_elem(list, node(3)), 0);
    // Removes the first 1 of {1, 2, 1}. The other remains, so membership must hold while the count
    // drops to 1.
    NodeList_remove_elem_at(list, NodeList_get_first_iter(list));
    EXPECT_TRUE(NodeList_belongs_to(list, node(1)));
    EXPECT_EQ(NodeList_count_elem(list, node(1)), 1);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{2, 1}));
    NodeList_destroy(list);
}

// Counts and membership against a plain vector while random edits take lists across the length
// at which the list starts to index its elements, and back below it.
TEST(NodeList, CountsHoldAcrossGrowthAndShrinking) {
    // The fixed seed repeats the same edits on each run, so a reported round and edit number can
    // be reproduced.
    std::mt19937 random(20261229);
    for (int round = 0; round < 200; ++round) {
        NodeList_ptr list = NodeList_create();
        std::vector<intptr_t> model;
        const int edits = 1 + static_cast<int>(random() % 80);
        for (int e = 0; e < edits; ++e) {
            // Just twelve distinct values, so longer lists are bound to hold duplicates and counts
            // go well above 1.
            const intptr_t value = 1 + static_cast<intptr_t>(random() % 12);
            // 0 prepends, 1 and 2 append, and 3 removes, or appends when there is nothing to
            // remove. Additions outnumber removals, so lists tend to grow while still shrinking at
            // times.
            const unsigned what = random() % 4;
            if (what == 0) {
                NodeList_prepend(list, node(value));
                model.insert(model.begin(), value);
            } else if (what == 3 && !model.empty()) {
                // Remove the first occurrence of a value taken from the list.
                const intptr_t gone = model[random() % model.size()];
                // The value was picked from the model, so the loop is sure to find it if list and
                // model agree.
                for (ListIter_ptr i = NodeList_get_first_iter(list); !ListIter_is_end(i);
                     i = ListIter_get_next(i)) {
                    if (number(NodeList_get_elem_at(list, i)) == gone) {
                        NodeList_remove_elem_at(list, i);
                        // Leaves at once, both because one occurrence is to go and because i
                        // refers to the element just removed.
                        break;
                    }
                }
                // std::find also gives the first occurrence, which keeps the order of the model
                // equal to that of the list.
                model.erase(std::find(model.begin(), model.end(), gone));
            } else {
                NodeList_append(list, node(value));
                model.push_back(value);
            }
            // Asks about the whole value range after each edit, so values that are absent or were
            // just removed are checked for a count of 0 too.
            for (intptr_t v = 1; v <= 12; ++v) {
                const int expected = static_cast<int>(std::count(model.begin(), model.end(), v));
                ASSERT_EQ(expected, NodeList_count_elem(list, node(v))) << round << " " << e;
                ASSERT_EQ(expected > 0, NodeList_belongs_to(list, node(v)));
            }
        }
        EXPECT_EQ(model, contents(list));
        // The copy is checked with its own counts, at whatever length the round ended.
        NodeList_ptr copy = NodeList_copy(list);
        EXPECT_EQ(model, contents(copy));
        NodeList_destroy(copy);
        NodeList_destroy(list);
    }
}

TEST(NodeList, Insertions) {
    NodeList_ptr list = NodeList_create_from_element(node(2));
    NodeList_prepend(list, node(1));
    NodeList_insert_before(list, ListIter_get_end(), node(4)); // appends
    // The list is 1, 2, 4 here, so this iterator stands on 2 and inserting after it puts 3 in its
    // place.
    ListIter_ptr second = ListIter_get_next(NodeList_get_first_iter(list));
    NodeList_insert_after(list, second, node(3));
    NodeList_insert_before(list, NodeList_get_first_iter(list), node(0));
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{0, 1, 2, 3, 4}));
    // Removal hands back the element, here the 0 that was inserted before the first one.
    EXPECT_EQ(number(NodeList_remove_elem_at(list, NodeList_get_first_iter(list))), 0);
    NodeList_reverse(list);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{4, 3, 2, 1}));
    // Reversing swaps the ends, so the append must land after 1, the former head.
    NodeList_append(list, node(0));
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{4, 3, 2, 1, 0}));
    NodeList_destroy(list);
}

TEST(NodeList, ConcatAndConcatUnique) {
    NodeList_ptr list = make_list({1, 2});
    NodeList_ptr other = make_list({2, 3, 3});
    // 2 is already present, the first 3 is added, and the second 3 is by then a duplicate, which
    // gives {1, 2, 3}.
    NodeList_concat_unique(list, other);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 2, 3}));
    // With itself as the source each element is already present, so nothing changes.
    NodeList_concat_unique(list, list);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 2, 3}));
    NodeList_concat(list, other);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 2, 3, 2, 3, 3}));
    // The source grows during the call unless its end is fixed first. The result must be the three
    // elements twice, not an endless loop.
    NodeList_concat(other, other);
    EXPECT_EQ(contents(other), (std::vector<intptr_t>{2, 3, 3, 2, 3, 3}));
    NodeList_destroy(list);
    NodeList_destroy(other);
}

TEST(NodeList, RemoveElems) {
    NodeList_ptr list = make_list({1, 2, 3, 2, 4});
    NodeList_ptr none = NodeList_create();
    // An empty set of elements to remove gives 0, and the callback may be null.
    EXPECT_EQ(NodeList_remove_elems(list, none, nullptr, nullptr), 0);
    NodeList_ptr other = make_list({2, 4});
    std::vector<intptr_t> seen;
    // Stops after the second removal.
    EXPECT_EQ(NodeList_remove_elems(
                  list, other,
                  [](node_ptr e, void* arg) {
                      auto* s = static_cast<std::vector<intptr_t>*>(arg);
                      s->push_back(number(e));
                      // True after the first removal and false after the second. The element whose
                      // callback answers false is still removed and counted, so both 2s go, the
                      // result is 2, and 4 stays.
                      return s->size() < 2;
                  },
                  &seen),
              2);
    EXPECT_EQ(seen, (std::vector<intptr_t>{2, 2}));
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 3, 4}));
    // Without a callback the removal runs to the end and takes the 4 left behind above.
    EXPECT_EQ(NodeList_remove_elems(list, other, nullptr, nullptr), 1);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 3}));
    for (NodeList_ptr l : {list, none, other}) {
        NodeList_destroy(l);
    }
}

TEST(NodeList, ForeachSearchMapFilterSortCopy) {
    NodeList_ptr list = make_list({5, 3, 8, 1});
    // Returns the number of calls, including the one that answered false: 5, 3 and 8 make 3, and 1
    // is not visited.
    int calls = NodeList_foreach(
        list,
        [](NodeList_ptr l, ListIter_ptr i, void*) {
            return number(NodeList_get_elem_at(l, i)) != 8;
        },
        nullptr);
    EXPECT_EQ(calls, 3);
    // The predicate gets the element and then the search data, so this looks for the first element
    // above 4, which is 5.
    ListIter_ptr found = NodeList_search(
        list, [](node_ptr e, void* data) { return number(e) > number(data); }, node(4));
    EXPECT_EQ(number(NodeList_get_elem_at(list, found)), 5);
    // A null predicate means comparing the elements with the data itself, and a miss gives a null
    // iterator.
    EXPECT_EQ(NodeList_search(list, nullptr, node(7)), nullptr);
    found = NodeList_search(list, nullptr, node(8));
    EXPECT_EQ(number(NodeList_get_elem_at(list, found)), 8);

    NodeList_ptr doubled = NodeList_map(list, [](node_ptr e) { return node(number(e) * 2); });
    EXPECT_EQ(contents(doubled), (std::vector<intptr_t>{10, 6, 16, 2}));
    NodeList_ptr odd = NodeList_filter(list, [](node_ptr e) { return number(e) % 2 == 1; });
    EXPECT_EQ(contents(odd), (std::vector<intptr_t>{5, 3, 1}));
    // Taken before the sort, to show later that sorting in place leaves a copy in its old order.
    NodeList_ptr copy = NodeList_copy(list);
    // As with qsort, the comparator receives pointers to the elements, so each argument is
    // dereferenced once before its number is read.
    NodeList_sort(list, [](const void* a, const void* b) {
        return static_cast<int>(number(*static_cast<const node_ptr*>(a)) -
                                number(*static_cast<const node_ptr*>(b)));
    });
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 3, 5, 8}));
    EXPECT_EQ(contents(copy), (std::vector<intptr_t>{5, 3, 8, 1}));
    for (NodeList_ptr l : {list, doubled, odd, copy}) {
        NodeList_destroy(l);
    }
}

TEST(NodeList, PoolSurvivesManyListsAndChunks) {
    // More cells than one chunk, over lists made and destroyed in turn.
    std::vector<NodeList_ptr> lists;
    // Each round holds 5 lists of 700 elements, 3500 cells at once, and later rounds run after the
    // earlier ones have been destroyed.
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 5; ++k) {
            std::vector<intptr_t> values;
            for (int i = 0; i < 700; ++i) {
                // k stays below 8, so values differ within a list and between the five lists of a
                // round.
                values.push_back(i * 8 + k);
            }
            lists.push_back(make_list(values));
        }
        // Destroys from the newest back and spares the first list, whose length is checked after
        // the others have gone.
        while (lists.size() > 1) {
            NodeList_destroy(lists.back());
            lists.pop_back();
        }
        EXPECT_EQ(NodeList_get_length(lists.front()), 700);
        NodeList_destroy(lists.front());
        // Drops the pointer to the destroyed list so that the next round starts empty.
        lists.clear();
    }
}

TEST(NodeList, FromConsListAndPrinting) {
    fake_nodes::install();
    node_ptr a = fake_nodes::atom("a");
    node_ptr b = fake_nodes::atom("b");
    // The atom a appears twice as the same pointer, so its count is 2.
    NodeList_ptr list = NodeList_create_from_list(fake_nodes::list(a, b, a));
    EXPECT_EQ(NodeList_get_length(list), 3);
    EXPECT_EQ(NodeList_count_elem(list, a), 2);
    // A space follows each element, the last one too.
    EXPECT_EQ(fake_nodes::printed([&](FILE* f) { NodeList_print_nodes(list, nullptr, f); }),
              "a b a ");
    // A null cons list is the empty list, and the result is still a list that has to be destroyed.
    NodeList_ptr empty = NodeList_create_from_list(nullptr);
    EXPECT_TRUE(NodeList_is_empty(empty));
    NodeList_destroy(list);
    NodeList_destroy(empty);
}

// The Olist counterpart of the overload above. It compares the element at the stored tail with the
// last one reached by walking, which catches a tail left stale by an edit.
std::vector<intptr_t> contents(Olist_ptr list) {
    std::vector<intptr_t> values;
    for (Oiter i = Olist_first(list); !Oiter_is_end(i); i = Oiter_next(i)) {
        values.push_back(number(Oiter_element(i)));
    }
    EXPECT_EQ(Olist_get_size(list), static_cast<int>(values.size()));
    EXPECT_EQ(Olist_is_empty(list), values.empty());
    // An empty list has no last element to read, so the checks of both ends are skipped.
    if (!values.empty()) {
        EXPECT_EQ(number(Oiter_element(Olist_last(list))), values.back());
        EXPECT_TRUE(Olist_iter_is_last(list, Olist_last(list)));
        EXPECT_TRUE(Olist_iter_is_first(list, Olist_first(list)));
    }
    EXPECT_TRUE(Oiter_is_end(Olist_end(list)));
    return values;
}

Olist_ptr make_olist(const std::vector<intptr_t>& values) {
    Olist_ptr list = Olist_create();
    for (intptr_t v : values) {
        Olist_append(list, node(v));
    }
    return list;
}

TEST(Olist, DeleteAtIteratorFixesTail) {
    Olist_ptr list = make_olist({1, 2, 3});
    void* element = nullptr;
    // Returns the position after the removed element, which is the end here because the tail was
    // removed.
    Oiter after = Olist_delete(list, Olist_last(list), &element);
    EXPECT_EQ(number(element), 3);
    EXPECT_TRUE(Oiter_is_end(after));
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 2}));
    Olist_append(list, node(4)); // goes after the new tail
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 2, 4}));
    Olist_ptr single = make_olist({9});
    // Removing the sole element must reset both ends, or the append below would not start a fresh
    // list. The null argument declines the removed element.
    Olist_delete(single, Olist_first(single), nullptr);
    EXPECT_EQ(contents(single), std::vector<intptr_t>{});
    Olist_append(single, node(5));
    EXPECT_EQ(contents(single), std::vector<intptr_t>{5});
    EXPECT_EQ(number(Olist_delete_first(list)), 1);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{2, 4}));
    Olist_destroy(list);
    Olist_destroy(single);
}

TEST(Olist, InsertionsAtIterators) {
    Olist_ptr list = Olist_create();
    // An empty list answers with the end iterator.
    EXPECT_TRUE(Oiter_is_end(Olist_last(list)));
    Oiter at = Olist_insert_before(list, Olist_end(list), node(3)); // into an empty list
    EXPECT_EQ(number(Oiter_element(at)), 3);
    // Inserting before the first element must move the head, so the next call to Olist_first finds
    // 1.
    Olist_insert_before(list, Olist_first(list), node(1));
    Oiter one = Olist_first(list);
    Oiter two = Olist_insert_after(list, one, node(2));
    EXPECT_EQ(number(Oiter_element(two)), 2);
    Olist_insert_after(list, Olist_last(list), node(4)); // new tail
    Olist_prepend(list, node(0));
    // Overwrites the element in place: 0 becomes -1 and the size stays the same.
    Oiter_set_element(Olist_first(list), node(-1));
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{-1, 1, 2, 3, 4}));
    EXPECT_TRUE(Olist_contains(list, node(3)));
    EXPECT_FALSE(Olist_contains(list, node(7)));
    Olist_append(list, node(2));
    // One call removes all occurrences: the list is -1, 1, 2, 3, 4, 2, and the second call finds
    // nothing left. The last 2 was also the tail.
    EXPECT_TRUE(Olist_remove(list, node(2)));
    EXPECT_FALSE(Olist_remove(list, node(2)));
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{-1, 1, 3, 4}));
    // Takes away the tail again, so 5 must be linked after 3.
    Olist_remove(list, node(4));
    Olist_append(list, node(5));
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{-1, 1, 3, 5}));
    Olist_destroy(list);
}

TEST(Olist, CopiesReverseConcatClean) {
    Olist_ptr list = make_olist({1, 2, 3, 2});
    Olist_ptr copy = Olist_copy(list);
    Olist_ptr reversed = Olist_copy_reversed(list);
    // Leaves out both 2s, not just the first.
    Olist_ptr without = Olist_copy_without_element(list, node(2));
    EXPECT_EQ(contents(copy), (std::vector<intptr_t>{1, 2, 3, 2}));
    EXPECT_EQ(contents(reversed), (std::vector<intptr_t>{2, 3, 2, 1}));
    EXPECT_EQ(contents(without), (std::vector<intptr_t>{1, 3}));
    // Reverses in place, so the append after it must follow the old head, 1.
    Olist_reverse(list);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{2, 3, 2, 1}));
    Olist_append(list, node(0));
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{2, 3, 2, 1, 0}));
    // Appending a list to itself must stop at its original end, giving the two elements twice.
    Olist_concat(without, without);
    EXPECT_EQ(contents(without), (std::vector<intptr_t>{1, 3, 1, 3}));
    // Empties the list but keeps it alive, so it is still destroyed with the others below.
    Olist_clean(copy);
    EXPECT_EQ(contents(copy), std::vector<intptr_t>{});
    // Static so that the lambda can reach it without a capture. It is cleared next because its
    // contents would outlast one run of the test.
    static std::vector<intptr_t> mapped;
    mapped.clear();
    Olist_map(reversed, [](void* e) { mapped.push_back(number(e)); });
    EXPECT_EQ(mapped, (std::vector<intptr_t>{2, 3, 2, 1}));
    for (Olist_ptr l : {list, copy, reversed, without}) {
        Olist_destroy(l);
    }
}

TEST(Olist, MoveInConstantTime) {
    Olist_ptr destination = make_olist({1, 4});
    Olist_ptr source = make_olist({2, 3});
    // Moves the elements in front of the given position and leaves source empty but usable, as the
    // appends to it below rely on.
    Olist_move(source, destination, Oiter_next(Olist_first(destination))); // before 4
    EXPECT_EQ(contents(destination), (std::vector<intptr_t>{1, 2, 3, 4}));
    EXPECT_EQ(contents(source), std::vector<intptr_t>{});
    Olist_append(source, node(5));
    Olist_append(source, node(6));
    Olist_move_all(source, destination);
    EXPECT_EQ(contents(destination), (std::vector<intptr_t>{1, 2, 3, 4, 5, 6}));
    Olist_append(destination, node(7)); // the tail followed the move
    EXPECT_EQ(contents(destination), (std::vector<intptr_t>{1, 2, 3, 4, 5, 6, 7}));
    Olist_ptr empty = Olist_create();
    // An empty destination has no tail to link to, so it must take over both ends.
    Olist_move_all(destination, empty);
    EXPECT_EQ(contents(empty), (std::vector<intptr_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(contents(destination), std::vector<intptr_t>{});
    Olist_move_all(destination, empty); // moving an empty list changes nothing
    EXPECT_EQ(Olist_get_size(empty), 7);
    Olist_destroy(destination);
    Olist_destroy(source);
    Olist_destroy(empty);
}

// The parameter is the input list. The expected order is computed in the test, not listed with the
// cases.
class OlistSort : public ::testing::TestWithParam<std::vector<intptr_t>> {};

TEST_P(OlistSort, StableMergeSortFixesTail) {
    std::vector<intptr_t> values = GetParam();
    Olist_ptr list = make_olist(values);
    // Compares by tens, so 31 and 33 tie and must keep their input order.
    Olist_sort(
        list,
        [](void* a, void* b, void*) { return static_cast<int>(number(a) / 10 - number(b) / 10); },
        nullptr);
    // The reference result uses the same key, so 12, 14, 15, 17, 11 stay in that order ahead of
    // 22.
    std::stable_sort(values.begin(), values.end(),
                     [](intptr_t a, intptr_t b) { return a / 10 < b / 10; });
    EXPECT_EQ(contents(list), values);
    // Appending after the sort shows whether the tail is the new last element. In the empty case
    // it becomes the first one.
    Olist_append(list, node(999));
    values.push_back(999);
    EXPECT_EQ(contents(list), values);
    Olist_destroy(list);
}

// Covers an empty list, a single element, many ties, and keys in strictly falling order from 9 to
// 3.
INSTANTIATE_TEST_SUITE_P(Cases, OlistSort,
                         ::testing::Values(std::vector<intptr_t>{}, std::vector<intptr_t>{7},
                                           std::vector<intptr_t>{31, 12, 33, 14, 15, 36, 17, 22,
                                                                 11},
                                           std::vector<intptr_t>{90, 81, 72, 63, 54, 45, 36}));

TEST(Olist, PrintNodeSeparatesWithComma) {
    fake_nodes::install();
    Olist_ptr list = Olist_create();
    Olist_append(list, fake_nodes::atom("x"));
    Olist_append(list, fake_nodes::atom("y"));
    // The separator follows each element, so the text ends in a comma and a space.
    EXPECT_EQ(fake_nodes::printed([&](FILE* f) { Olist_print_node(list, nullptr, f); }), "x, y, ");
    Olist_destroy(list);
}

} // namespace
