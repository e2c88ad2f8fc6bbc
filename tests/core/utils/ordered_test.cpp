// AVL trees and heaps.
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "core/utils/avl.h"
#include "core/utils/heap.h"

namespace {

// Carries an integer in the pointer itself. Nothing is allocated, so tables and heaps holding such
// words need no free functions for them.
void* ordered_word(intptr_t v) {
    return reinterpret_cast<void*>(v);
}
intptr_t ordered_number(const void* v) {
    return reinterpret_cast<intptr_t>(v);
}

// Checks the AVL invariants below node and returns its height.
int check_subtree(const avl_node* node, avl_compare_fun compare, int* count) {
    if (node == nullptr) {
        // With -1 for an empty subtree, a leaf gets height 1 + max(-1, -1) = 0, and a node with
        // one leaf child gets 1.
        return -1;
    }
    ++*count;
    int left = check_subtree(node->left, compare, count);
    int right = check_subtree(node->right, compare, count);
    EXPECT_LE(std::abs(left - right), 1);
    EXPECT_EQ(node->height, 1 + std::max(left, right));
    if (node->left != nullptr) {
        // Equality is allowed on both sides, because the tree keeps duplicate keys and a rotation
        // can move an equal key to either side of its twin.
        EXPECT_LE(compare(node->left->key, node->key), 0);
    }
    if (node->right != nullptr) {
        EXPECT_GE(compare(node->right->key, node->key), 0);
    }
    return node->height;
}

void check_tree(avl_tree* tree) {
    int count = 0;
    check_subtree(tree->root, tree->compare, &count);
    EXPECT_EQ(count, avl_count(tree));
}

std::vector<intptr_t> keys_in_order(avl_tree* tree, int direction) {
    std::vector<intptr_t> keys;
    // The generator is a separate allocation that has to be released with avl_free_gen after the
    // walk.
    avl_generator* gen = avl_init_gen(tree, direction);
    void* key;
    void* value;
    while (avl_gen(gen, &key, &value)) {
        keys.push_back(ordered_number(key));
    }
    avl_free_gen(gen);
    return keys;
}

// Runs the same random operations on the tree and on a std::multimap, which also keeps duplicates,
// and compares return values, structure and final key order.
TEST(Avl, RandomInsertsAndDeletesAgainstAMultimap) {
    avl_tree* tree = avl_init_table(avl_numcmp);
    std::multimap<intptr_t, intptr_t> oracle;
    // The fixed seed gives the same sequence on each run, so a failing step can be reproduced. The
    // unsigned arithmetic below wraps modulo 2^64.
    uint64_t state = 99;
    for (int step = 0; step < 4000; ++step) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Keys run from -250 to 249. The cast to a signed type comes before the subtraction, so a
        // remainder of 0 becomes -250 instead of wrapping. With 500 possible keys over 4000 steps,
        // duplicates and successful deletes are frequent.
        intptr_t key = static_cast<intptr_t>((state >> 33) % 500) - 250;
        if ((state >> 20) % 3 == 0) {
            void* k = ordered_word(key);
            void* value = nullptr;
            auto it = oracle.find(key);
            // Both arguments are passed by address: on success the tree hands back the stored key
            // and value of the entry it removed.
            ASSERT_EQ(avl_delete(tree, &k, &value), it != oracle.end() ? 1 : 0);
            if (it != oracle.end()) {
                EXPECT_EQ(ordered_number(k), key);
                // One of the entries with this key went.
                auto range = oracle.equal_range(key);
                // The tree may remove whichever duplicate it likes, so the returned value
                // identifies the entry. Values are step numbers and therefore unique: with (7, 10)
                // and (7, 42) stored, a returned 42 erases just the second pair.
                auto victim = std::find_if(range.first, range.second, [&](const auto& e) {
                    return e.second == ordered_number(value);
                });
                ASSERT_NE(victim, range.second);
                oracle.erase(victim);
            }
        } else {
            // The return value is 1 if the key was already present, though the entry is added
            // either way. The oracle must be asked before the emplace below, or its count would
            // never be 0.
            EXPECT_EQ(avl_insert(tree, ordered_word(key), ordered_word(step)),
                      oracle.count(key) > 0 ? 1 : 0);
            oracle.emplace(key, step);
        }
        if (step % 97 == 0) {
            check_tree(tree);
        }
    }
    check_tree(tree);
    std::vector<intptr_t> expected;
    for (const auto& e : oracle) {
        expected.push_back(e.first);
    }
    // Only keys are compared, so the order among entries with equal keys is left open.
    EXPECT_EQ(keys_in_order(tree, AVL_FORWARD), expected);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(keys_in_order(tree, AVL_BACKWARD), expected);
    avl_free_table(tree, nullptr, nullptr);
}

TEST(Avl, EqualKeysAreKeptTwice) {
    avl_tree* tree = avl_init_table(avl_numcmp);
    EXPECT_EQ(avl_insert(tree, ordered_word(5), ordered_word(1)), 0);
    EXPECT_EQ(avl_insert(tree, ordered_word(5), ordered_word(2)), 1);
    EXPECT_EQ(avl_count(tree), 2);
    void* value = nullptr;
    EXPECT_EQ(avl_lookup(tree, ordered_word(5), &value), 1);
    EXPECT_TRUE(ordered_number(value) == 1 || ordered_number(value) == 2);
    void* key = ordered_word(5);
    EXPECT_EQ(avl_delete(tree, &key, nullptr), 1);
    EXPECT_EQ(avl_count(tree), 1);
    // The key is set again before each call because avl_delete receives its address and may write
    // to it.
    key = ordered_word(5);
    EXPECT_EQ(avl_delete(tree, &key, nullptr), 1);
    key = ordered_word(5);
    EXPECT_EQ(avl_delete(tree, &key, nullptr), 0);
    EXPECT_EQ(avl_lookup(tree, ordered_word(5), nullptr), 0);
    avl_free_table(tree, nullptr, nullptr);
}

TEST(Avl, FirstLastFindOrAddAndForeach) {
    avl_tree* tree = avl_init_table([](const void* a, const void* b) {
        return ordered_number(a) < ordered_number(b)   ? -1
               : ordered_number(a) > ordered_number(b) ? 1
                                                       : 0;
    });
    void* key = nullptr;
    void* value = nullptr;
    EXPECT_EQ(avl_first(tree, &key, &value), 0);
    EXPECT_EQ(avl_last(tree, &key, &value), 0);
    // Each value is its key plus one, so mixing up the two outputs would show.
    for (intptr_t k : {40, 10, 30, 20, 50}) {
        avl_insert(tree, ordered_word(k), ordered_word(k + 1));
    }
    EXPECT_EQ(avl_first(tree, &key, &value), 1);
    EXPECT_EQ(ordered_number(key), 10);
    EXPECT_EQ(ordered_number(value), 11);
    EXPECT_EQ(avl_last(tree, &key, nullptr), 1);
    EXPECT_EQ(ordered_number(key), 50);
    void** slot = nullptr;
    // Returns 1 for a present key and 0 for one it has just added. In both cases the slot points
    // at the value inside the tree, so the assignment below through the slot sets the value for 35
    // without another insert.
    EXPECT_EQ(avl_find_or_add(tree, ordered_word(30), &slot), 1);
    EXPECT_EQ(ordered_number(*slot), 31);
    EXPECT_EQ(avl_find_or_add(tree, ordered_word(35), &slot), 0);
    EXPECT_EQ(*slot, nullptr);
    *slot = ordered_word(36);
    EXPECT_EQ(avl_lookup(tree, ordered_word(35), &value), 1);
    EXPECT_EQ(ordered_number(value), 36);
    // The callback is a plain function pointer, so the lambda cannot capture; a static variable is
    // reachable without capturing. It outlives the test body, hence the clear.
    static std::vector<intptr_t> visited;
    visited.clear();
    avl_foreach(
        tree, [](void* k, void*) { visited.push_back(ordered_number(k)); }, AVL_BACKWARD);
    EXPECT_EQ(visited, (std::vector<intptr_t>{50, 40, 35, 30, 20, 10}));
    visited.clear();
    avl_foreach(
        tree, [](void* k, void*) { visited.push_back(ordered_number(k)); }, AVL_FORWARD);
    EXPECT_EQ(visited, (std::vector<intptr_t>{10, 20, 30, 35, 40, 50}));
    check_tree(tree);
    static int keys_freed, values_freed;
    keys_freed = values_freed = 0;
    avl_free_table(
        tree, [](void*) { keys_freed++; }, [](void*) { values_freed++; });
    // Five inserted keys plus the 35 added by avl_find_or_add.
    EXPECT_EQ(keys_freed, 6);
    EXPECT_EQ(values_freed, 6);
}

// The result is the difference of the keys, not just its sign. Because it wraps, it orders keys
// correctly only while their difference fits in 32 bits; the random test above stays within 499.
TEST(Avl, NumcmpWrapsIn32Bits) {
    EXPECT_EQ(avl_numcmp(ordered_word(3), ordered_word(5)), -2);
    EXPECT_EQ(avl_numcmp(ordered_word(5), ordered_word(5)), 0);
    // INT_MIN - 1 wraps to INT_MAX instead of overflowing.
    EXPECT_EQ(avl_numcmp(ordered_word(INT32_MIN), ordered_word(1)), INT32_MAX);
}

TEST(Heap, GetMaxInKeyOrder) {
    heap h = heap_create();
    EXPECT_TRUE(heap_isempty(h));
    heap_add(h, ordered_word(1), 1.0f);
    heap_add(h, ordered_word(3), 3.0f);
    heap_add(h, ordered_word(2), 2.0f);
    EXPECT_EQ(ordered_number(heap_getmax(h)), 3);
    EXPECT_EQ(ordered_number(heap_getmax(h)), 2);
    EXPECT_EQ(ordered_number(heap_getmax(h)), 1);
    EXPECT_TRUE(heap_isempty(h));
    heap_destroy(h);
}

TEST(Heap, ManyItemsPastSeveralGrowths) {
    heap h = heap_create();
    std::vector<float> keys;
    uint64_t state = 7;
    for (int i = 0; i < 500; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Multiples of 1/8 from 0 to 124.875 are exact in a float, so the equality check at the
        // end needs no tolerance.
        float key = static_cast<float>((state >> 40) % 1000) / 8.0f;
        keys.push_back(key);
        heap_add(h, ordered_word(i), key);
    }
    std::vector<float> popped;
    while (!heap_isempty(h)) {
        // The item is the index of its key. Comparing keys instead of items leaves the order of
        // items with equal keys open.
        popped.push_back(keys[static_cast<size_t>(ordered_number(heap_getmax(h)))]);
    }
    // Sorting through reverse iterators gives descending order. It must wait until the heap is
    // empty, since the popped items index into the unsorted vector.
    std::sort(keys.rbegin(), keys.rend());
    EXPECT_EQ(popped, keys);
    heap_destroy(h);
}

} // namespace
