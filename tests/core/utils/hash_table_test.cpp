// Assoc tables, OAHash, LRUCache and BiMap.
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/utils/assoc.h"
#include "core/utils/bimap.h"
#include "core/utils/lru_cache.h"
#include "core/utils/oa_hash.h"
#include "core/utils/oa_hash_private.h"
#include "tests/core/utils/fake_nodes.h"

namespace {

// Turns a small number into a pointer that can serve as a key or a value. The address is not
// backed by memory, so such keys suit only tables that hash and compare the pointer itself, and 0
// becomes the null pointer.
node_ptr key_node(intptr_t v) {
    return reinterpret_cast<node_ptr>(v);
}
void* key_word(intptr_t v) {
    return reinterpret_cast<void*>(v);
}
// Inverse of the two casts above, so a callback can recover the number from an entry:
// key_number(key_word(-7)) is -7.
intptr_t key_number(const void* v) {
    return reinterpret_cast<intptr_t>(v);
}

// One growth scenario: how many distinct keys go in and how many bins the table must then have.
struct AssocGrowthCase {
    int keys;
    int expected_bins;
};

class AssocGrowth : public ::testing::TestWithParam<AssocGrowthCase> {};

// new_assoc: 127 bins, grows when entries / bins reaches 5 before a new key.
TEST_P(AssocGrowth, GrowsBeforeTheKeyPastDensityFive) {
    hash_ptr table = new_assoc();
    // Numbering starts at 1 because find_assoc returns null for an absent key. A value of 0 would
    // look the same as a lost entry.
    for (int i = 1; i <= GetParam().keys; ++i) {
        insert_assoc(table, key_node(i * 8), key_node(i));
    }
    EXPECT_EQ(table->bin_count, GetParam().expected_bins);
    // Looks up the whole key set again, since growing moves entries to other bins and a wrong
    // rehash would lose some of them.
    for (int i = 1; i <= GetParam().keys; ++i) {
        ASSERT_EQ(find_assoc(table, key_node(i * 8)), key_node(i));
    }
    free_assoc(table);
}

// The cases sit on both sides of each threshold. 635 keys are exactly 5 * 127, and the last of
// them was added while the density was still below 5. Key 636 finds 635 / 127 = 5 and grows the
// table first, to 2 * 127 + 1 = 255 bins. In the same way 1275 = 5 * 255 still fits, and key 1276
// leads to 511.
INSTANTIATE_TEST_SUITE_P(Cases, AssocGrowth,
                         ::testing::Values(AssocGrowthCase{0, 127}, AssocGrowthCase{635, 127},
                                           AssocGrowthCase{636, 255}, AssocGrowthCase{1275, 255},
                                           AssocGrowthCase{1276, 511}));

// Fills the table to exactly density 5, where one more new key would make it grow, and then
// inserts a key that is already there. The insert has to find the existing entry before it tests
// the density, or the bin count would jump to 255.
TEST(Assoc, ReplacingNeverGrows) {
    hash_ptr table = new_assoc();
    for (int i = 1; i <= 635; ++i) {
        insert_assoc(table, key_node(i), key_node(i));
    }
    insert_assoc(table, key_node(1), key_node(100));
    EXPECT_EQ(table->bin_count, 127);
    EXPECT_EQ(table->entry_count, 635);
    EXPECT_EQ(find_assoc(table, key_node(1)), key_node(100));
    free_assoc(table);
}

// Pins the defaults that the growth cases rest on: a density limit of 5 and a growth factor of 2.
// Only the bin count is given by the caller, and the string-key constructor differs in its hash
// function while keeping 127 bins.
TEST(Assoc, ConstructorParameters) {
    hash_ptr sized = new_assoc_with_size(13);
    EXPECT_EQ(sized->bin_count, 13);
    EXPECT_EQ(sized->max_density, 5);
    EXPECT_EQ(sized->growth_factor, 2.0);
    EXPECT_EQ(sized->move_to_front, 0);
    hash_ptr strings = new_assoc_string_key();
    EXPECT_EQ(strings->bin_count, 127);
    EXPECT_EQ(strings->hash_fn, assoc_hash_string);
    free_assoc(sized);
    free_assoc(strings);
}

// A missing key yields null from both find_assoc and remove_assoc, while a successful removal
// hands back the stored value. Clearing empties the table but leaves it ready for new inserts.
TEST(Assoc, FindRemoveAndClear) {
    hash_ptr table = new_assoc();
    EXPECT_EQ(find_assoc(table, key_node(8)), nullptr);
    EXPECT_EQ(remove_assoc(table, key_node(8)), nullptr);
    insert_assoc(table, key_node(8), key_node(1));
    insert_assoc(table, key_node(16), key_node(2));
    EXPECT_EQ(remove_assoc(table, key_node(8)), key_node(1));
    EXPECT_EQ(find_assoc(table, key_node(8)), nullptr);
    clear_assoc(table);
    EXPECT_EQ(table->entry_count, 0);
    EXPECT_EQ(find_assoc(table, key_node(16)), nullptr);
    insert_assoc(table, key_node(24), key_node(3)); // still usable
    EXPECT_EQ(find_assoc(table, key_node(24)), key_node(3));
    free_assoc(table);
}

// The two strings hold the same text in different buffers, so the lookup succeeds only if keys are
// hashed and compared by content. Pointer comparison would miss.
TEST(Assoc, StringKeysCompareByText) {
    hash_ptr table = new_assoc_string_key();
    std::string stored = "alpha";
    std::string probe = "alpha";
    insert_assoc(table, reinterpret_cast<node_ptr>(stored.data()), key_node(1));
    EXPECT_EQ(find_assoc(table, reinterpret_cast<node_ptr>(probe.data())), key_node(1));
    EXPECT_EQ(find_assoc(table, reinterpret_cast<node_ptr>(const_cast<char*>("beta"))), nullptr);
    free_assoc(table);
}

// Input and result for one call of assoc_hash_string. The result depends on the table size as well
// as the text, which is why the same text appears with sizes 127 and 1000003.
struct StringHashCase {
    const char* text;
    int size;
    int expected;
};

// The "\xff" cases matter because the byte has its high bit set: widening it as a signed or an
// unsigned char gives different numbers. The empty text must hash to 0.
class AssocStringHash : public ::testing::TestWithParam<StringHashCase> {};

TEST_P(AssocStringHash, OneAtATimeVariant) {
    EXPECT_EQ(assoc_hash_string(GetParam().text, GetParam().size), GetParam().expected);
}

// Values computed independently with signed 32-bit arithmetic.
INSTANTIATE_TEST_SUITE_P(Cases, AssocStringHash,
                         ::testing::Values(StringHashCase{"", 127, 0}, StringHashCase{"a", 127, 13},
                                           StringHashCase{"a", 1000003, 914348},
                                           StringHashCase{"abc", 127, 50},
                                           StringHashCase{"abc", 1000003, 512942},
                                           StringHashCase{"\xff", 127, 25},
                                           StringHashCase{"\xff", 1000003, 847998},
                                           StringHashCase{"hello world", 1000003, 529469}));

// Compares a plain copy, which takes over the entries as they are, with a deep copy, where a
// callback decides what reaches the new table. Starting from 3 bins makes the source grow on the
// way to 40 entries, so the copies are made from a table that has already been rehashed.
TEST(Assoc, CopyAndDeepCopy) {
    hash_ptr table = new_assoc_with_size(3);
    for (int i = 1; i <= 40; ++i) {
        insert_assoc(table, key_node(i), key_node(i * 2));
    }
    hash_ptr copy = copy_assoc(table);
    EXPECT_EQ(copy->entry_count, 40);
    // Changes key 1 in the copy only. The source must still answer 2, which shows that the two
    // tables do not share entries.
    insert_assoc(copy, key_node(1), key_node(0));
    EXPECT_EQ(find_assoc(table, key_node(1)), key_node(2));

    // Keeps the odd keys, with values plus one.
    hash_ptr deep = assoc_deep_copy(table, [](void* key, void* value, void* target) {
        // The callback does the inserting itself, so an entry it skips is absent from the result.
        // Key 3 with value 6 arrives as 7, and key 4 is dropped, which leaves 20 of the 40
        // entries.
        if (key_number(key) % 2 == 1) {
            insert_assoc(static_cast<hash_ptr>(target), static_cast<node_ptr>(key),
                         key_node(key_number(value) + 1));
        }
        return ASSOC_CONTINUE;
    });
    // The deep copy takes its bin count and hash function from the source, even though it ends up
    // with half as many entries.
    EXPECT_EQ(deep->bin_count, table->bin_count);
    EXPECT_EQ(deep->hash_fn, table->hash_fn);
    EXPECT_EQ(deep->entry_count, 20);
    EXPECT_EQ(find_assoc(deep, key_node(3)), key_node(7));
    EXPECT_EQ(find_assoc(deep, key_node(4)), nullptr);
    EXPECT_EQ(table->entry_count, 40);
    for (hash_ptr h : {table, copy, deep}) {
        free_assoc(h);
    }
}

TEST(Assoc, ForeachAndClearWithFreeCallbacks) {
    hash_ptr table = new_assoc();
    for (int i = 1; i <= 10; ++i) {
        insert_assoc(table, key_node(i), key_node(i));
    }
    int visits = 0;
    assoc_foreach(
        table,
        [](void*, void*, void* arg) {
            // The counter is raised before the comparison, so the third visit returns ASSOC_STOP
            // and the walk ends at 3 of 10 entries. A walk that ignored the result would count 10.
            return ++*static_cast<int*>(arg) == 3 ? ASSOC_STOP : ASSOC_CONTINUE;
        },
        &visits);
    EXPECT_EQ(visits, 3);
    std::vector<intptr_t> released;
    clear_assoc_and_free_entries_arg(
        table,
        [](void* key, void*, void* arg) {
            // Notes the key of an entry being cleared. The test checks only how many arrive,
            // because the order follows the bins.
            static_cast<std::vector<intptr_t>*>(arg)->push_back(key_number(key));
            return ASSOC_DELETE;
        },
        &released);
    EXPECT_EQ(released.size(), 10u);
    EXPECT_EQ(table->entry_count, 0);
    insert_assoc(table, key_node(5), key_node(5));
    // The variant without a user argument, run on a table that was cleared and filled again. The
    // lambda captures nothing, so it converts to a plain function pointer.
    clear_assoc_and_free_entries(table, [](void*, void*, void*) { return ASSOC_DELETE; });
    EXPECT_EQ(table->entry_count, 0);
    free_assoc(table);
}

TEST(Assoc, GetKeysBuildsConsListInReverseWalkOrder) {
    // Has to run before assoc_get_keys, because the key list is made of CONS cells and these come
    // from the registered node entry points.
    fake_nodes::install();
    hash_ptr table = new_assoc();
    node_ptr a = fake_nodes::atom("a");
    node_ptr b = fake_nodes::atom("b");
    node_ptr c = fake_nodes::atom("c");
    insert_assoc(table, a, key_node(1));
    // A key with a null value is still an entry. It is the one that the filtered key list below
    // must leave out.
    insert_assoc(table, b, nullptr);
    insert_assoc(table, c, key_node(3));
    // The order of a walk depends on where the atoms were allocated, so it is recorded here and
    // not written into the expectation.
    std::vector<node_ptr> walk;
    assoc_foreach(
        table,
        [](void* key, void*, void* arg) {
            static_cast<std::vector<node_ptr>*>(arg)->push_back(static_cast<node_ptr>(key));
            return ASSOC_CONTINUE;
        },
        &walk);
    // Flattens a CONS list into a vector by following the right links up to the null that ends the
    // list, checking the type of each cell on the way.
    auto keys_of = [](node_ptr list) {
        std::vector<node_ptr> keys;
        for (; list != nullptr; list = fake_nodes::of(list)->right) {
            EXPECT_EQ(fake_nodes::of(list)->type, fake_nodes::kCons);
            keys.push_back(fake_nodes::of(list)->left);
        }
        return keys;
    };
    // The list comes out reversed relative to the walk, as happens when each key is put in front
    // of the previous ones: a walk of a, b, c gives the list c, b, a.
    EXPECT_EQ(keys_of(assoc_get_keys(table, nullptr, false)),
              std::vector<node_ptr>(walk.rbegin(), walk.rend()));
    // With true as the last argument, b is dropped because its value is null. Comparing sets
    // leaves the order out of this check.
    std::vector<node_ptr> non_nil = keys_of(assoc_get_keys(table, nullptr, true));
    EXPECT_EQ(std::set<node_ptr>(non_nil.begin(), non_nil.end()), (std::set<node_ptr>{a, c}));
    free_assoc(table);
}

// OAHash with keys that are small integers hashed to themselves.
uint64_t identity_hash(const void* key, void*) {
    return static_cast<uint64_t>(key_number(key));
}
// Sends every key to the same first slot, so that any second key has to probe further.
uint64_t zero_hash(const void*, void*) {
    return 0;
}

// Log of the entries passed to a table's free function, in call order, as pairs of key and value.
struct Released {
    std::vector<std::pair<intptr_t, intptr_t>> entries;
};

// Free function that only writes the two numbers down and releases nothing. Its argument must
// point to a Released that outlives the table, since destroying a table calls it too.
void record_release(void* key, void* value, void* arg) {
    static_cast<Released*>(arg)->entries.emplace_back(key_number(key), key_number(value));
}

// The 8 slots built into the table serve while three times the fill stays below twice the slot
// count. Five keys give 15 < 16 and stay. The sixth gives 18 and forces a rebuild, aimed at four
// times the live entries: 4 * 6 = 24, so 32 slots and a mask of 31.
TEST(OAHash, SixthKeyGrowsFrom8To32Slots) {
    OAHash_ptr table =
        OAHash_create(OAHash_pointer_eq_fun, OAHash_pointer_hash_fun, nullptr, nullptr);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_FALSE(OAHash_insert(table, key_word(i * 16), key_word(i)));
    }
    EXPECT_EQ(table->mask, 7u);
    EXPECT_EQ(table->table, table->small_table);
    EXPECT_FALSE(OAHash_insert(table, key_word(96), key_word(6)));
    EXPECT_EQ(table->mask, 31u);
    EXPECT_NE(table->table, table->small_table);
    EXPECT_EQ(table->fill, 6u);
    EXPECT_EQ(OAHash_get_size(table), 6u);
    // Slot positions depend on the mask, so each key must be found again after the move to the
    // larger table.
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(OAHash_lookup(table, key_word(i * 16)), key_word(i));
    }
    OAHash_destroy(table);
}

// Addresses of nodes a few words apart: the plain hash gives their first slots a stride, the
// mixed one spreads them over nearly every slot of a table of their size.
TEST(OAHash, MixedPointerHashSpreadsNeighbouringAddresses) {
    for (uintptr_t stride : {8u, 32u, 40u, 4096u}) {
        std::set<uint64_t> slots;
        for (uintptr_t i = 0; i < 4096; ++i) {
            void* key = reinterpret_cast<void*>(0x7f0000000000u + i * stride);
            // Keeps the low 12 bits, the slot in a table of 4096. The unmixed hash is the address
            // itself, so a stride of 4096 would put all keys in one slot and a stride of 8 would
            // reach just 512. Random placement of 4096 keys fills about 63 percent, or 2590 slots,
            // which puts the bound of 2400 a little below that.
            slots.insert(OAHash_mixed_pointer_hash_fun(key, nullptr) & 4095u);
        }
        EXPECT_GT(slots.size(), 2400u) << stride;
    }
}

TEST(OAHash, ProbePassesDeletedMarkerAndInsertReusesIt) {
    OAHash_ptr table = OAHash_create(OAHash_pointer_eq_fun, zero_hash, nullptr, nullptr);
    OAHash_insert(table, key_word(1), key_word(10)); // slot 0
    OAHash_insert(table, key_word(2), key_word(20)); // next probe slot
    EXPECT_TRUE(OAHash_remove(table, key_word(1)));
    EXPECT_FALSE(OAHash_remove(table, key_word(1)));
    // fill counts live entries plus deleted markers, whereas used counts live entries alone. A
    // removal therefore lowers only used.
    EXPECT_EQ(table->fill, 2u);
    EXPECT_EQ(table->used, 1u);
    // The probe for key 2 starts at slot 0, where key 1 was. If removal had left that slot empty,
    // the search would end there and key 2 would be lost.
    EXPECT_EQ(OAHash_lookup(table, key_word(2)), key_word(20));
    EXPECT_TRUE(OAHash_has_key(table, key_word(2)));
    EXPECT_FALSE(OAHash_has_key(table, key_word(1)));
    EXPECT_FALSE(OAHash_insert(table, key_word(3), key_word(30)));
    EXPECT_EQ(table->fill, 2u); // the marker was reused
    EXPECT_EQ(table->used, 2u);
    EXPECT_EQ(table->table[0].key, key_word(3));
    OAHash_destroy(table);
}

// One sequence of operations, with the mask expected at the end. The mask is the slot count minus
// one, so 15 means 16 slots.
struct RebuildCase {
    const char* name;
    std::vector<intptr_t> inserts;
    std::vector<intptr_t> removes;
    intptr_t last_insert;
    uint64_t expected_mask;
};

class OAHashRebuild : public ::testing::TestWithParam<RebuildCase> {};

// The rebuild sizes for the live entries only and drops deleted markers.
TEST_P(OAHashRebuild, SizesForLiveEntries) {
    const RebuildCase& c = GetParam();
    OAHash_ptr table = OAHash_create(OAHash_pointer_eq_fun, identity_hash, nullptr, nullptr);
    // Mirrors what the table should contain, and gives the expected counts and the expected
    // iteration result.
    std::set<intptr_t> live;
    for (intptr_t k : c.inserts) {
        OAHash_insert(table, key_word(k), key_word(k));
        live.insert(k);
    }
    // Each removal leaves a marker behind, so fill stays at 5 in the first two cases and the next
    // key that takes an empty slot triggers the rebuild.
    for (intptr_t k : c.removes) {
        OAHash_remove(table, key_word(k));
        live.erase(k);
    }
    OAHash_insert(table, key_word(c.last_insert), key_word(c.last_insert));
    live.insert(c.last_insert);
    EXPECT_EQ(table->mask, c.expected_mask);
    // fill equals the number of live entries only when no marker is left, so this proves that the
    // rebuild dropped them.
    EXPECT_EQ(table->fill, live.size());
    EXPECT_EQ(table->used, live.size());
    std::set<intptr_t> seen;
    // Iteration has to skip empty slots, and must produce the live keys with their own values
    // whatever the slot order is.
    for (OAHashIter i = OAHash_get_first_iter(table); !OAHash_iter_is_end(table, i);
         i = OAHash_iter_next(table, i)) {
        void* key;
        void* value;
        OAHash_iter_values(table, i, &key, &value);
        EXPECT_EQ(key, value);
        seen.insert(key_number(key));
    }
    EXPECT_EQ(seen, live);
    OAHash_destroy(table);
}

// The new size is the first power of two above four times the live entries, so a target of 8 gives
// 16 slots, not 8. The last key has to land in an empty slot: one that reused a marker, such as 10
// in slot 2, would leave fill at 5 and cause no rebuild.
INSTANTIATE_TEST_SUITE_P(
    Cases, OAHashRebuild,
    ::testing::Values(
        // key 9 probes slot 1 (taken), then slot 7: fill 6, used 2 -> target 8 -> 16 slots
        RebuildCase{"two_live", {1, 2, 3, 4, 5}, {2, 3, 4, 5}, 9, 15},
        // key 8 lands in empty slot 0: fill 6, used 1 -> target 4 -> the small table
        RebuildCase{"back_to_small", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 8, 7},
        RebuildCase{"no_rebuild", {1, 2, 3, 4}, {}, 5, 7}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });

// Both strings have equal text but different addresses, so the log shows which key pointer the
// table holds. A replacing insert returns true, releases the old key with the old value, and keeps
// the new pointer. The later removal accordingly reports the address of second.
TEST(OAHash, ReplacingGivesOldEntryToFreeFunction) {
    Released released;
    OAHash_ptr table =
        OAHash_create(OAHash_string_eq_fun, OAHash_string_hash_fun, record_release, &released);
    std::string first = "key";
    std::string second = "key";
    EXPECT_FALSE(OAHash_insert(table, first.data(), key_word(1)));
    EXPECT_TRUE(OAHash_insert(table, second.data(), key_word(2)));
    ASSERT_EQ(released.entries.size(), 1u);
    EXPECT_EQ(released.entries[0].first, key_number(first.data()));
    EXPECT_EQ(released.entries[0].second, 1);
    EXPECT_EQ(OAHash_lookup(table, "key"), key_word(2));
    EXPECT_EQ(OAHash_get_size(table), 1u);
    EXPECT_TRUE(OAHash_remove(table, "key"));
    EXPECT_EQ(released.entries.size(), 2u);
    EXPECT_EQ(released.entries[1].first, key_number(second.data()));
    OAHash_destroy(table);
}

// Follows the release calls through clear, copy and destroy. A copy carries the free function and
// its argument along, so the same keys and values are released once for each table. That works
// here because record_release frees nothing; a function that did free them would run twice on the
// same pointers.
TEST(OAHash, ClearCopyAndDestroyReleaseLiveEntries) {
    Released released;
    OAHash_ptr table =
        OAHash_create(OAHash_pointer_eq_fun, OAHash_pointer_hash_fun, record_release, &released);
    for (int i = 1; i <= 20; ++i) {
        OAHash_insert(table, key_word(i), key_word(-i));
    }
    OAHash_ptr copy = OAHash_copy(table);
    EXPECT_EQ(OAHash_get_size(copy), 20u);
    EXPECT_EQ(copy->mask, table->mask);
    EXPECT_NE(copy->table, table->table);
    // Clearing releases the 20 live entries and also goes back to the 8 built-in slots, while the
    // copy keeps its own entries.
    OAHash_clear(table);
    EXPECT_EQ(released.entries.size(), 20u);
    EXPECT_EQ(OAHash_get_size(table), 0u);
    EXPECT_EQ(table->mask, 7u);
    EXPECT_EQ(table->table, table->small_table);
    EXPECT_TRUE(OAHash_iter_is_end(table, OAHash_get_first_iter(table)));
    EXPECT_EQ(OAHash_lookup(copy, key_word(7)), key_word(-7));
    OAHash_insert(table, key_word(1), key_word(1));
    OAHash_ptr small_copy = OAHash_copy(table);
    // A copy of a small table must point at its own built-in slots. Copying the pointer as it
    // stands would leave it aimed at the slots of the source.
    EXPECT_EQ(small_copy->table, small_copy->small_table);
    EXPECT_EQ(OAHash_lookup(small_copy, key_word(1)), key_word(1));
    released.entries.clear();
    OAHash_destroy(copy);
    EXPECT_EQ(released.entries.size(), 20u);
    OAHash_destroy(table);
    OAHash_destroy(small_copy);
    // 20 entries from the large copy, plus one each from the table and its small copy, make 22.
    EXPECT_EQ(released.entries.size(), 22u);
}

// Runs 20000 pseudo-random operations on the table and on a std::map side by side and compares
// their answers. The start value is fixed, so each run repeats the same sequence.
TEST(OAHash, ManyKeysAgainstAMap) {
    OAHash_ptr table =
        OAHash_create(OAHash_pointer_eq_fun, OAHash_pointer_hash_fun, nullptr, nullptr);
    std::map<intptr_t, intptr_t> oracle;
    uint64_t state = 12345;
    for (int step = 0; step < 20000; ++step) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Gives multiples of 8 from 8 to 24000. The small range makes keys repeat, which exercises
        // replacing and removing, and the added 8 keeps the null key out.
        intptr_t key = static_cast<intptr_t>((state >> 33) % 3000) * 8 + 8;
        if ((state >> 20) % 3 == 0) {
            EXPECT_EQ(OAHash_remove(table, key_word(key)), oracle.erase(key) == 1);
        } else {
            // Insert returns true exactly when the key was already present. The map must be asked
            // before the assignment below adds the key.
            EXPECT_EQ(OAHash_insert(table, key_word(key), key_word(step)), oracle.count(key) == 1);
            oracle[key] = step;
        }
    }
    EXPECT_EQ(OAHash_get_size(table), oracle.size());
    for (const auto& [key, value] : oracle) {
        ASSERT_EQ(OAHash_lookup(table, key_word(key)), key_word(value));
    }
    // The load stays under two thirds, markers included, so there is always an empty slot to end
    // an unsuccessful probe.
    EXPECT_LT(3 * table->fill, 2 * (table->mask + 1));
    OAHash_destroy(table);
}

TEST(OAHash, KeyFunctions) {
    EXPECT_EQ(OAHash_pointer_hash_fun(key_word(12345), nullptr), 12345u);
    EXPECT_TRUE(OAHash_pointer_eq_fun(key_word(1), key_word(1), nullptr));
    EXPECT_FALSE(OAHash_pointer_eq_fun(key_word(1), key_word(2), nullptr));
    std::string a = "text";
    EXPECT_TRUE(OAHash_string_eq_fun(a.c_str(), "text", nullptr));
    // One text is a prefix of the other, so a comparison that stopped at the shorter length would
    // wrongly report a match.
    EXPECT_FALSE(OAHash_string_eq_fun(a.c_str(), "texts", nullptr));
    // Values computed independently in unsigned 64-bit arithmetic.
    EXPECT_EQ(OAHash_string_hash_fun("", nullptr), 0u);
    EXPECT_EQ(OAHash_string_hash_fun("a", nullptr), 0x6ca2e9442u);
    EXPECT_EQ(OAHash_string_hash_fun("abc", nullptr), 0x6cf406b6071f5bu);
    EXPECT_EQ(OAHash_string_hash_fun("\xff", nullptr), 0x9c1b8000124a2494u);
    EXPECT_EQ(OAHash_string_hash_fun("hello world", nullptr), 0xd354db7f295bf971u);
}

TEST(OAHashDeathTest, DummyKeyIsRefused) {
    OAHash_ptr table =
        OAHash_create(OAHash_pointer_eq_fun, OAHash_pointer_hash_fun, nullptr, nullptr);
    // Inserting the key -1 ends the process with status 4 and a message on stderr. EXPECT_EXIT
    // runs the statement in a child process, so the table in this process is unchanged and still
    // has to be destroyed.
    EXPECT_EXIT(OAHash_insert(table, key_word(-1), key_word(1)), ::testing::ExitedWithCode(4),
                "reached invalid code");
    OAHash_destroy(table);
}

TEST(LRUCache, EvictsLeastRecentlyUsed) {
    Released released;
    LRUCache_ptr cache = LRUCache_create(2, OAHash_pointer_eq_fun, OAHash_pointer_hash_fun,
                                         record_release, &released);
    EXPECT_FALSE(LRUCache_insert(cache, key_word(8), key_word(1)));  // a
    EXPECT_FALSE(LRUCache_insert(cache, key_word(16), key_word(2))); // b
    // A lookup counts as use. It makes 8 more recent than 16, so 16 is the one to go when the
    // third key exceeds the capacity of 2.
    EXPECT_EQ(LRUCache_lookup(cache, key_word(8)), key_word(1));
    EXPECT_FALSE(LRUCache_insert(cache, key_word(24), key_word(3))); // c evicts b
    ASSERT_EQ(released.entries.size(), 1u);
    // The evicted entry reaches the caller's free function with the caller's own key and value.
    EXPECT_EQ(released.entries[0], (std::pair<intptr_t, intptr_t>{16, 2}));
    // The order of these two lookups matters: 8 first and 24 second leaves 8 as the least recent,
    // which the next eviction relies on.
    EXPECT_EQ(LRUCache_lookup(cache, key_word(8)), key_word(1));
    EXPECT_EQ(LRUCache_lookup(cache, key_word(24)), key_word(3));
    EXPECT_EQ(LRUCache_lookup(cache, key_word(16)), nullptr);
    EXPECT_EQ(OAHash_get_size(OAHASH(cache)), 2u);
    // Now c is the most recent: inserting d evicts a.
    LRUCache_insert(cache, key_word(32), key_word(4));
    EXPECT_EQ(released.entries.back(), (std::pair<intptr_t, intptr_t>{8, 1}));
    LRUCache_destroy(cache);
    // Two evictions plus the two entries still cached at destruction.
    EXPECT_EQ(released.entries.size(), 4u);
}

TEST(LRUCache, ReplaceRemoveClearAndIterate) {
    Released released;
    LRUCache_ptr cache = LRUCache_create(3, OAHash_pointer_eq_fun, OAHash_pointer_hash_fun,
                                         record_release, &released);
    LRUCache_insert(cache, key_word(8), key_word(1));
    LRUCache_insert(cache, key_word(16), key_word(2));
    // Replacing returns true, releases the old pair (8, 1) and refreshes the key, all without
    // using up another place.
    EXPECT_TRUE(LRUCache_insert(cache, key_word(8), key_word(10)));
    ASSERT_EQ(released.entries.size(), 1u);
    EXPECT_EQ(released.entries[0], (std::pair<intptr_t, intptr_t>{8, 1}));
    // 8 became the most recent; filling up evicts 16 first.
    LRUCache_insert(cache, key_word(24), key_word(3));
    LRUCache_insert(cache, key_word(32), key_word(4));
    EXPECT_EQ(released.entries.back(), (std::pair<intptr_t, intptr_t>{16, 2}));
    std::map<intptr_t, intptr_t> seen;
    for (OAHashIter i = OAHash_get_first_iter(OAHASH(cache)); !OAHash_iter_is_end(OAHASH(cache), i);
         i = OAHash_iter_next(OAHASH(cache), i)) {
        void* key;
        void* value;
        // The iterator belongs to the underlying hash table, but values are read through the
        // cache's own accessor so that the caller's value comes back.
        LRUCache_iter_values(cache, i, &key, &value);
        seen[key_number(key)] = key_number(value);
    }
    EXPECT_EQ(seen, (std::map<intptr_t, intptr_t>{{8, 10}, {24, 3}, {32, 4}}));
    // Takes an entry out of the recency order from between 8 and 32, whose links must then be
    // joined. Key 40 fills the free place, and key 48 evicts 8.
    EXPECT_TRUE(LRUCache_remove(cache, key_word(24)));
    EXPECT_FALSE(LRUCache_remove(cache, key_word(24)));
    EXPECT_EQ(released.entries.back(), (std::pair<intptr_t, intptr_t>{24, 3}));
    // After the removal the recency list still works: 8 is now least recent.
    LRUCache_insert(cache, key_word(40), key_word(5));
    LRUCache_insert(cache, key_word(48), key_word(6));
    EXPECT_EQ(released.entries.back(), (std::pair<intptr_t, intptr_t>{8, 10}));
    size_t before = released.entries.size();
    LRUCache_clear(cache);
    // The three entries released are 32, 40 and 48. The insert that follows shows that clearing
    // leaves the cache usable.
    EXPECT_EQ(released.entries.size(), before + 3);
    EXPECT_EQ(OAHash_get_size(OAHASH(cache)), 0u);
    LRUCache_insert(cache, key_word(8), key_word(7));
    EXPECT_EQ(LRUCache_lookup(cache, key_word(8)), key_word(7));
    LRUCache_destroy(cache);
}

TEST(BiMap, KeepsBothDirectionsAndPutOrder) {
    BiMap_ptr map = BiMap_create();
    EXPECT_TRUE(BiMap_is_empty(map));
    EXPECT_EQ(BiMap_get(map, key_node(8)), nullptr); // caches a miss
    BiMap_put(map, key_node(8), key_node(1));        // a -> 1
    BiMap_put(map, key_node(16), key_node(2));       // b -> 2
    // The earlier miss for this key must not be served again after the put. Asking twice also
    // covers an answer that comes from the remembered lookup.
    EXPECT_EQ(BiMap_get(map, key_node(8)), key_node(1));
    EXPECT_EQ(BiMap_get(map, key_node(8)), key_node(1));
    EXPECT_EQ(BiMap_inverse_get(map, key_node(2)), key_node(16));
    EXPECT_EQ(BiMap_inverse_get(map, key_node(3)), nullptr);
    EXPECT_EQ(BiMap_size(map), 2u);
    EXPECT_TRUE(BiMap_domain_contains(map, key_node(16)));
    // Keys and values are separate sets: 1 occurs only as a value and 8 only as a key, so each
    // must be absent from the other side.
    EXPECT_FALSE(BiMap_domain_contains(map, key_node(1)));
    EXPECT_TRUE(BiMap_codomain_contains(map, key_node(1)));
    EXPECT_FALSE(BiMap_codomain_contains(map, key_node(8)));
    std::vector<std::pair<node_ptr, node_ptr>> pairs;
    BiMapIter iter;
    // Advancing needs only the iterator, while the end test and the element accessors need the map
    // too. The pairs must come in the order they were put.
    for (BiMap_gen_iter(map, &iter); !BiMap_iter_is_end(map, &iter); BiMap_iter_next(&iter)) {
        pairs.emplace_back(BiMap_iter_get_domain_element(map, &iter),
                           BiMap_iter_get_codomain_element(map, &iter));
    }
    EXPECT_EQ(pairs, (std::vector<std::pair<node_ptr, node_ptr>>{{key_node(8), key_node(1)},
                                                                 {key_node(16), key_node(2)}}));
    EXPECT_EQ(NodeList_get_length(BiMap_domain(map)), 2);
    EXPECT_EQ(NodeList_get_length(BiMap_codomain(map)), 2);
    // Both directions are plain assoc tables, the second with the roles of key and value swapped.
    EXPECT_EQ(find_assoc(BiMap_map(map), key_node(16)), key_node(2));
    EXPECT_EQ(find_assoc(BiMap_inverse_map(map), key_node(1)), key_node(8));
    BiMap_clear(map);
    EXPECT_TRUE(BiMap_is_empty(map));
    // Key 8 was found before the clear, so this fails if a remembered answer survives it.
    EXPECT_EQ(BiMap_get(map, key_node(8)), nullptr);
    EXPECT_EQ(BiMap_inverse_get(map, key_node(2)), nullptr);
    // The new value differs from the earlier 1, so a stale answer would show, as would the miss
    // just looked up.
    BiMap_put(map, key_node(8), key_node(5));
    EXPECT_EQ(BiMap_get(map, key_node(8)), key_node(5));
    BiMap_destroy(map);
}

} // namespace
