/*
 * Builds identity-keyed and text-keyed hash tables on the st table and turns its status codes into
 * plain results. The constructors and copies pass through assoc_checked, which reports a null
 * table as lack of memory. The compare and hash functions given at creation stay with the table,
 * where assoc_deep_copy reads them back. Emptying a table is a walk in which the callback's answer
 * decides whether an entry goes.
 */
#include "core/utils/assoc.h"

#include <cstdio>
#include <cstring>

#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"

#define ASSOC_HASH_SIZE 127
#define ASSOC_MAX_DENSITY 5
#define ASSOC_GROWTH_FACTOR 2.0

static hash_ptr assoc_checked(hash_ptr hash) {
    if (hash == nullptr) {
        std::fprintf(stderr, "new_assoc: Out of Memory\n");
        error_unreachable_code();
    }
    return hash;
}

static hash_ptr assoc_make(st_compare_fn compare_fn, st_hash_fn hash_fn, int size) {
    return assoc_checked(st_init_table_with_params(compare_fn, hash_fn, size, ASSOC_MAX_DENSITY, 0,
                                                   ASSOC_GROWTH_FACTOR));
}

// Taking the remainder on the unsigned address keeps it in [0, size) even with the top bit set;
// size must be positive. Odd sizes suit aligned keys: multiples of 8 reach all 127 residues, but
// just 16 of 128.
int assoc_hash_ptr(const void* key, int size) {
    return static_cast<int>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) %
                            static_cast<uint64_t>(size));
}

// Arithmetic right shift of a 32-bit pattern (the sign is copied in).
static uint32_t assoc_asr(uint32_t h, int n) {
    uint32_t shifted = h >> n;
    // The OR fills the n vacated top bits: 0x80000000 with n = 6 gives 0x02000000 | 0xFC000000 =
    // 0xFE000000.
    return (h & 0x80000000u) != 0 ? shifted | ~(0xFFFFFFFFu >> n) : shifted;
}

int assoc_hash_string(const void* key, int size) {
    // All steps wrap around in 32 bits, computed unsigned to stay defined.
    uint32_t h = 0;
    for (const signed char* c = static_cast<const signed char*>(key); *c != 0; ++c) {
        h += static_cast<uint32_t>(static_cast<int32_t>(*c));
        h *= 1025u;
        h ^= assoc_asr(h, 6);
    }
    h *= 9u;
    h ^= assoc_asr(h, 11);
    h *= 32769u;
    // |h| of the signed value; for the most negative value that is 2^31.
    uint32_t magnitude = (h & 0x80000000u) != 0 ? 0u - h : h;
    // For the text "a" and size 127, h ends as 0xCA2E9442, magnitude is 0x35D16BBE and the bin is
    // 13. The remainder stays unsigned because 2^31 does not fit an int.
    return static_cast<int>(magnitude % static_cast<uint32_t>(size));
}

// Returns 0 for equal texts and 1 otherwise, as a comparator does, so the result is not a truth
// value.
int assoc_eq_string(const void* key1, const void* key2) {
    if (key1 == key2) {
        return 0;
    }
    return std::strcmp(static_cast<const char*>(key1), static_cast<const char*>(key2)) != 0;
}

hash_ptr new_assoc(void) {
    return assoc_make(st_ptrcmp, assoc_hash_ptr, ASSOC_HASH_SIZE);
}

hash_ptr new_assoc_with_size(int initial_size) {
    return assoc_make(st_ptrcmp, assoc_hash_ptr, initial_size);
}

hash_ptr new_assoc_with_params(st_compare_fn compare_fn, st_hash_fn hash_fn) {
    return assoc_make(compare_fn, hash_fn, ASSOC_HASH_SIZE);
}

hash_ptr new_assoc_string_key(void) {
    return assoc_make(assoc_eq_string, assoc_hash_string, ASSOC_HASH_SIZE);
}

// Null means either no entry or an entry whose value is null.
node_ptr find_assoc(hash_ptr hash, node_ptr key) {
    void* value = nullptr;
    if (st_lookup(hash, key, &value) == 1) {
        return static_cast<node_ptr>(value);
    }
    return nullptr;
}

void insert_assoc(hash_ptr hash, node_ptr key, node_ptr value) {
    if (st_insert(hash, key, value) == ST_NO_MEMORY) {
        std::fprintf(stderr, "insert_assoc: Out of Memory\n");
        error_unreachable_code();
    }
}

node_ptr remove_assoc(hash_ptr hash, node_ptr key) {
    void* stored_key = key;
    void* value = nullptr;
    if (st_delete(hash, &stored_key, &value) == 1) {
        return static_cast<node_ptr>(value);
    }
    return nullptr;
}

hash_ptr copy_assoc(hash_ptr hash) {
    return assoc_checked(st_copy(hash));
}

hash_ptr assoc_deep_copy(hash_ptr hash, ST_PFSR copy_fn) {
    hash_ptr copy = assoc_checked(
        st_init_table_with_params(hash->compare_fn, hash->hash_fn, hash->bin_count,
                                  hash->max_density, hash->move_to_front, hash->growth_factor));
    // copy_fn must do the inserting itself, and its answer steers the walk over the source:
    // ASSOC_DELETE would drop the entry from hash.
    st_foreach(hash, copy_fn, copy);
    return copy;
}

node_ptr assoc_get_keys(hash_ptr hash, NodeMgr_ptr nodemgr, bool ignore_nils) {
    node_ptr result = nullptr;
    StTableIterator* gen = st_init_gen(hash);
    void* key = nullptr;
    void* value = nullptr;
    while (st_gen(gen, &key, &value) == 1) {
        if (!ignore_nils || value != nullptr) {
            // Each key goes in front, so a walk over a, b, c yields the list c, b, a.
            result = ENTRY_POINT(EntryPoints_node_pkg(),
                                 NodeMgr_cons)(nodemgr, static_cast<node_ptr>(key), result);
        }
    }
    st_free_gen(gen);
    return result;
}

void assoc_foreach(hash_ptr hash, ST_PFSR callback, void* arg) {
    st_foreach(hash, callback, arg);
}

static assoc_retval assoc_delete_entry(void*, void*, void*) {
    return ASSOC_DELETE;
}

void clear_assoc(hash_ptr hash) {
    st_foreach(hash, assoc_delete_entry, nullptr);
}

// An entry leaves the table only when callback answers ASSOC_DELETE, so a callback that releases a
// value must answer that.
void clear_assoc_and_free_entries(hash_ptr hash, ST_PFSR callback) {
    st_foreach(hash, callback, nullptr);
}

void clear_assoc_and_free_entries_arg(hash_ptr hash, ST_PFSR callback, void* arg) {
    st_foreach(hash, callback, arg);
}

void free_assoc(hash_ptr hash) {
    st_free_table(hash);
}
