/*
 * Maps one word to another through singly linked chains, one per bin, and enlarges the bin array
 * when the average chain reaches a set length. Lookups and insertions pick a bin with st_bin_of
 * and search it through st_find_entry, while removals cut the entry out with st_unlink. Entries
 * are separate heap nodes that growth and reordering relink but never move, so a slot address
 * handed out by st_find or st_find_or_add holds until its entry is removed. st_foreach and the
 * iterator go through the bins in index order and follow the chain in each.
 */
#include "quarl/st.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "quarl/mm.h"

// The result depends on the current bin_count, so a bin number taken before a rehash must not be
// used after it.
static int st_bin_of(const st_table* table, const void* key) {
    // The predefined hashes are recognised by identity and computed inline.
    if (table->hash_fn == st_ptrhash) {
        return st_ptrhash(key, table->bin_count);
    }
    if (table->hash_fn == st_numhash) {
        return st_numhash(key, table->bin_count);
    }
    return table->hash_fn(key, table->bin_count);
}

// The two predefined comparisons reduce to word identity and are not called. Any other compare_fn
// answers 0 for equal, and the sign of its result is ignored.
static bool st_keys_equal(const st_table* table, const void* key1, const void* key2) {
    if (table->compare_fn == st_ptrcmp || table->compare_fn == st_numcmp) {
        return key1 == key2;
    }
    return table->compare_fn(key1, key2) == 0;
}

static StTableEntry** st_alloc_bins(int count) {
    size_t bytes = static_cast<size_t>(count) * sizeof(StTableEntry*);
    StTableEntry** bins = static_cast<StTableEntry**>(MMalloc(bytes));
    if (bins != nullptr) {
        // Null heads mark empty bins; the searches and the walks all stop on them.
        std::memset(bins, 0, bytes);
    }
    return bins;
}

// The entry holding key in bin, or null. With move_to_front set on the
// table and `reorder` asked for, a found entry becomes the head of its bin.
static StTableEntry* st_find_entry(st_table* table, const void* key, int bin, bool reorder) {
    // link is the address of the pointer that leads to entry, either the bin head or the next
    // field of the entry before it. Unlinking therefore needs no special case for the head.
    StTableEntry** link = &table->bins[bin];
    for (StTableEntry* entry = *link; entry != nullptr; link = &entry->next, entry = *link) {
        if (st_keys_equal(table, key, entry->key)) {
            if (reorder && table->move_to_front && link != &table->bins[bin]) {
                *link = entry->next;
                // The predecessor already skips this entry by now. Overwriting next any earlier
                // would lose the rest of the chain.
                entry->next = table->bins[bin];
                table->bins[bin] = entry;
            }
            return entry;
        }
    }
    return nullptr;
}

// Grows the bin array by the growth factor to an odd size. On allocation
// failure the table is left exactly as it was.
static int st_rehash(st_table* table) {
    double target = std::floor(static_cast<double>(table->bin_count) * table->growth_factor);
    int new_count;
    // Written as a negated comparison so that a NaN product lands here as well as a small or
    // negative one. The size then becomes 1, never 0, which keeps the modulo in the hashes
    // defined.
    if (!(target >= 1.0)) {
        new_count = 0;
    } else if (target >= static_cast<double>(INT32_MAX)) {
        new_count = INT32_MAX; // odd already
    } else {
        new_count = static_cast<int>(target);
    }
    // With 11 bins and a factor of 2.0 the target 22 becomes 23. The largest even value that gets
    // here is INT32_MAX - 1, so the addition can't overflow.
    if (new_count % 2 == 0) {
        new_count += 1;
    }
    StTableEntry** new_bins = st_alloc_bins(new_count);
    if (new_bins == nullptr) {
        return ST_NO_MEMORY;
    }
    StTableEntry** old_bins = table->bins;
    int old_count = table->bin_count;
    // The new array and count go in before the loop because st_bin_of reads bin_count from the
    // table.
    table->bins = new_bins;
    table->bin_count = new_count;
    for (int i = 0; i < old_count; ++i) {
        StTableEntry* entry = old_bins[i];
        while (entry != nullptr) {
            // The successor is saved first, since next is about to point into the new chain.
            // Pushing at the front can reverse the relative order of entries that share a bin
            // again.
            StTableEntry* next = entry->next;
            int bin = st_bin_of(table, entry->key);
            entry->next = new_bins[bin];
            new_bins[bin] = entry;
            entry = next;
        }
    }
    MMfree(old_bins);
    return 1;
}

// Adds a new entry at the front of its bin, growing the table first when the
// density is reached. Returns the entry, or null when memory ran out.
static StTableEntry* st_add_entry(st_table* table, void* key, void* value) {
    // Integer division: with 11 bins and density 5, 54 entries give 4 and 55 give 5, so the 56th
    // insertion is the one that grows the table.
    if (table->entry_count / table->bin_count >= table->max_density) {
        if (st_rehash(table) == ST_NO_MEMORY) {
            return nullptr;
        }
    }
    StTableEntry* entry = static_cast<StTableEntry*>(MMalloc(sizeof(StTableEntry)));
    if (entry == nullptr) {
        return nullptr;
    }
    // Hashed after the possible rehash, when bin_count is final. If the entry allocation above
    // fails, the table may have grown but its contents are unchanged.
    int bin = st_bin_of(table, key);
    entry->key = key;
    entry->value = value;
    entry->next = table->bins[bin];
    table->bins[bin] = entry;
    table->entry_count++;
    return entry;
}

st_table* st_init_table_with_params(st_compare_fn compare_fn, st_hash_fn hash_fn, int size,
                                    int density, int move_to_front, double growth_factor) {
    st_table* table = static_cast<st_table*>(MMalloc(sizeof(st_table)));
    if (table == nullptr) {
        return nullptr;
    }
    // At least one bin must exist, or the hashes and the density test would divide by zero.
    if (size <= 0) {
        size = 1;
    }
    table->compare_fn = compare_fn;
    table->hash_fn = hash_fn;
    table->bin_count = size;
    table->entry_count = 0;
    table->max_density = density;
    table->move_to_front = move_to_front;
    table->growth_factor = growth_factor;
    table->bins = st_alloc_bins(size);
    if (table->bins == nullptr) {
        MMfree(table);
        return nullptr;
    }
    return table;
}

st_table* st_init_table(st_compare_fn compare_fn, st_hash_fn hash_fn) {
    return st_init_table_with_params(compare_fn, hash_fn, 11, 5, 0, 2.0);
}

// Frees the entries, the bins and the table itself, but not what the keys and values point to. The
// table must not be null.
void st_free_table(st_table* table) {
    for (int i = 0; i < table->bin_count; ++i) {
        StTableEntry* entry = table->bins[i];
        while (entry != nullptr) {
            StTableEntry* next = entry->next;
            MMfree(entry);
            entry = next;
        }
    }
    MMfree(table->bins);
    MMfree(table);
}

// Returns 1 when the key is present and 0 otherwise, leaving *value untouched on a miss. A null
// value pointer turns the call into a membership test.
int st_lookup(st_table* table, const void* key, void** value) {
    StTableEntry* entry = st_find_entry(table, key, st_bin_of(table, key), true);
    if (entry == nullptr) {
        return 0;
    }
    if (value != nullptr) {
        *value = entry->value;
    }
    return 1;
}

// The low 32 bits of a value word, as stored by callers that keep integers.
static int st_word_to_int(const void* word) {
    // A word whose low 32 bits are all ones comes back as -1, whatever its upper half holds.
    return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(word)));
}

int st_lookup_int(st_table* table, const void* key, int* value) {
    StTableEntry* entry = st_find_entry(table, key, st_bin_of(table, key), true);
    if (entry == nullptr) {
        return 0;
    }
    if (value != nullptr) {
        *value = st_word_to_int(entry->value);
    }
    return 1;
}

// Hands out the address of the value inside the entry, so the caller can change it in place
// without a second search.
int st_find(st_table* table, const void* key, void*** slot) {
    StTableEntry* entry = st_find_entry(table, key, st_bin_of(table, key), true);
    if (entry == nullptr) {
        return 0;
    }
    if (slot != nullptr) {
        *slot = &entry->value;
    }
    return 1;
}

// Returns 1 when an existing value was replaced, 0 when a new entry was made. On replacement the
// stored key stays, and the key passed in is not kept.
int st_insert(st_table* table, void* key, void* value) {
    StTableEntry* entry = st_find_entry(table, key, st_bin_of(table, key), true);
    if (entry != nullptr) {
        entry->value = value;
        return 1;
    }
    return st_add_entry(table, key, value) != nullptr ? 0 : ST_NO_MEMORY;
}

// Skips the search, so the caller must know that the key is absent. A duplicate would sit in the
// same bin, and which of the two a lookup finds could change after a rehash reverses their order.
int st_add_direct(st_table* table, void* key, void* value) {
    return st_add_entry(table, key, value) != nullptr ? 1 : ST_NO_MEMORY;
}

int st_find_or_add(st_table* table, void* key, void*** slot) {
    StTableEntry* entry = st_find_entry(table, key, st_bin_of(table, key), true);
    int result = 1;
    if (entry == nullptr) {
        // A new entry starts with a null value; the result 0 tells the caller to fill it through
        // the slot.
        entry = st_add_entry(table, key, nullptr);
        if (entry == nullptr) {
            return ST_NO_MEMORY;
        }
        result = 0;
    }
    if (slot != nullptr) {
        *slot = &entry->value;
    }
    return result;
}

// Unlinks the entry of *key (no move to front); its key and value go out.
static StTableEntry* st_unlink(st_table* table, const void* key) {
    StTableEntry** link = &table->bins[st_bin_of(table, key)];
    for (StTableEntry* entry = *link; entry != nullptr; link = &entry->next, entry = *link) {
        if (st_keys_equal(table, key, entry->key)) {
            *link = entry->next;
            table->entry_count--;
            return entry;
        }
    }
    return nullptr;
}

// Handing back the stored key matters when compare_fn treats distinct pointers as equal: the
// caller can then release the key the table was holding.
int st_delete(st_table* table, void** key, void** value) {
    StTableEntry* entry = st_unlink(table, *key);
    if (entry == nullptr) {
        return 0;
    }
    *key = entry->key;
    if (value != nullptr) {
        *value = entry->value;
    }
    MMfree(entry);
    return 1;
}

int st_delete_int(st_table* table, void** key, int* value) {
    StTableEntry* entry = st_unlink(table, *key);
    if (entry == nullptr) {
        return 0;
    }
    *key = entry->key;
    if (value != nullptr) {
        *value = st_word_to_int(entry->value);
    }
    MMfree(entry);
    return 1;
}

// A shallow copy: entries are duplicated, while key and value words are shared with the source.
// Bin numbers carry over without hashing because hash_fn and bin_count are the same.
st_table* st_copy(const st_table* table) {
    st_table* copy = static_cast<st_table*>(MMalloc(sizeof(st_table)));
    if (copy == nullptr) {
        return nullptr;
    }
    *copy = *table;
    copy->bins = st_alloc_bins(table->bin_count);
    if (copy->bins == nullptr) {
        MMfree(copy);
        return nullptr;
    }
    // Counting from zero over empty bins keeps a partial copy well formed, so st_free_table can
    // dispose of it if an allocation fails midway.
    copy->entry_count = 0;
    for (int i = 0; i < table->bin_count; ++i) {
        for (const StTableEntry* entry = table->bins[i]; entry != nullptr; entry = entry->next) {
            StTableEntry* fresh = static_cast<StTableEntry*>(MMalloc(sizeof(StTableEntry)));
            if (fresh == nullptr) {
                st_free_table(copy);
                return nullptr;
            }
            fresh->key = entry->key;
            fresh->value = entry->value;
            fresh->next = copy->bins[i];
            copy->bins[i] = fresh;
            copy->entry_count++;
        }
    }
    return copy;
}

// Returns 1 after visiting all entries, 0 when the callback stopped the walk. The callback must
// not insert: a rehash would free the bin array that link may point into.
int st_foreach(st_table* table, st_foreach_fn callback, void* arg) {
    for (int i = 0; i < table->bin_count; ++i) {
        StTableEntry** link = &table->bins[i];
        while (*link != nullptr) {
            StTableEntry* entry = *link;
            switch (callback(entry->key, entry->value, arg)) {
            case ST_CONTINUE:
                link = &entry->next;
                break;
            case ST_DELETE:
                *link = entry->next;
                // link stays where it is, as it now leads to the successor of the removed entry.
                table->entry_count--;
                MMfree(entry);
                break;
            default: // ST_STOP; callbacks answer nothing else
                return 0;
            }
        }
    }
    return 1;
}

StTableIterator* st_init_gen(st_table* table) {
    StTableIterator* gen = static_cast<StTableIterator*>(MMalloc(sizeof(StTableIterator)));
    if (gen == nullptr) {
        return nullptr;
    }
    gen->table = table;
    // A null next_entry makes the first st_gen_next call search for a bin, starting at bin_index.
    gen->next_entry = nullptr;
    gen->bin_index = 0;
    return gen;
}

// bin_index is the next bin to search, not the one being walked. If bin 1 is the first filled one
// and holds A then B, the first call returns A with bin_index 2, the second returns B, and the
// third searches from bin 2. At the end bin_index equals bin_count, so further calls keep
// returning null.
static StTableEntry* st_gen_next(StTableIterator* gen) {
    if (gen->next_entry == nullptr) {
        const st_table* table = gen->table;
        int i = gen->bin_index;
        while (i < table->bin_count && table->bins[i] == nullptr) {
            ++i;
        }
        gen->bin_index = i;
        if (i >= table->bin_count) {
            return nullptr;
        }
        gen->next_entry = table->bins[i];
        gen->bin_index = i + 1;
    }
    StTableEntry* entry = gen->next_entry;
    gen->next_entry = entry->next;
    return entry;
}

int st_gen(StTableIterator* gen, void** key, void** value) {
    StTableEntry* entry = st_gen_next(gen);
    if (entry == nullptr) {
        return 0;
    }
    if (key != nullptr) {
        *key = entry->key;
    }
    if (value != nullptr) {
        *value = entry->value;
    }
    return 1;
}

int st_gen_int(StTableIterator* gen, void** key, int* value) {
    StTableEntry* entry = st_gen_next(gen);
    if (entry == nullptr) {
        return 0;
    }
    if (key != nullptr) {
        *key = entry->key;
    }
    if (value != nullptr) {
        *value = st_word_to_int(entry->value);
    }
    return 1;
}

void st_free_gen(StTableIterator* gen) {
    MMfree(gen);
}

int st_ptrcmp(const void* key1, const void* key2) {
    return key1 != key2;
}

int st_numcmp(const void* key1, const void* key2) {
    return key1 != key2;
}

// The low three bits are dropped, so keys differing only there share a bin. Key 0x1000 becomes
// 512, which is bin 6 of 11.
int st_ptrhash(const void* key, int bin_count) {
    uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key) >> 3);
    return static_cast<int>(word % static_cast<uint32_t>(bin_count));
}

int st_numhash(const void* key, int bin_count) {
    // |key| in unsigned arithmetic, so the most negative key is defined too.
    uint64_t word = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    // Keys 7 and -7 both give magnitude 7 and so share a bin.
    uint64_t magnitude = (word >> 63) != 0 ? 0 - word : word;
    return static_cast<int>(magnitude % static_cast<uint64_t>(bin_count));
}

int st_strhash(const void* key, int bin_count) {
    uint32_t h = 0;
    // Reading signed char makes bytes above 127 count as negative on every platform, whatever the
    // sign of plain char. For "ab" the sum is 97 * 997 + 98 = 96807, bin 7 of 11. The string must
    // end in a zero byte.
    for (const signed char* c = static_cast<const signed char*>(key); *c != 0; ++c) {
        h = h * 997u + static_cast<uint32_t>(static_cast<int32_t>(*c));
    }
    uint32_t magnitude = (h >> 31) != 0 ? 0 - h : h;
    return static_cast<int>(magnitude % static_cast<uint32_t>(bin_count));
}
