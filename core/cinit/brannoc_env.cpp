/*
 * Routes each key to one of two stores: keys starting with "+" index a fixed array directly, while
 * others are interned and then looked up by pointer in a hash table. Flags sit in a separate table
 * but share the same string manager. The hash table, the flag table and the list of memo tables
 * start null and are created by the first write that needs them, so readers and removers test for
 * null first. A memo table is stored as an ordinary value and also recorded in a list, and that
 * list is what destruction walks to free it.
 */
#include "core/cinit/brannoc_env.h"

#include "core/utils/assoc.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/oa_hash.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"

#include <cstdint>
#include <cstdio>

namespace {

enum {
    FAST_KEY_FIRST_CHAR = 33, // "!"
    // 256 - 33 gives 223 slots, so the highest character code, 255, maps to the last index, 222.
    FAST_KEY_SLOTS = 256 - FAST_KEY_FIRST_CHAR,
    FLAG_FALSE = 1, // so that an absent flag (0) differs from a false one
    FLAG_TRUE = 2,
    HANDLED_HASH_ASSOC = 0,
};

// Pairs a memo table with a tag that tells destruction how to free it; a new kind needs its own
// branch in brannoc_env_deinit.
struct HandledHash {
    int kind;
    hash_ptr table;
};

bool is_fast_key(const char* key) {
    return key[0] == '+';
}

// A second character below "!" (a lone "+" included) has no slot.
int fast_slot(const char* key) {
    // The unsigned cast keeps characters above 127 from turning negative where char is signed. For
    // "++_normalizer" the second character is 43, giving slot 10.
    int slot = (int)(unsigned char)key[1] - FAST_KEY_FIRST_CHAR;
    if (slot < 0) {
        error_unreachable_code();
    }
    return slot;
}

} // namespace

struct BrannocEnv_TAG {
    OAHash_ptr values;
    hash_ptr flags;
    UStringMgr_ptr keys;
    void* fast_values[FAST_KEY_SLOTS];
    NodeList_ptr handled_hashes;
};

BrannocEnv_ptr BrannocEnv_create(void) {
    BrannocEnv_ptr self = (BrannocEnv_ptr)MMalloc(sizeof(BrannocEnv_TAG));
    self->values = nullptr;
    self->flags = nullptr;
    self->keys = UStringMgr_create();
    // The allocation is not assumed to be zeroed, and a null slot is what marks a fast key as
    // absent.
    for (void*& slot : self->fast_values) {
        slot = nullptr;
    }
    self->handled_hashes = nullptr;
    return self;
}

static void brannoc_env_deinit(BrannocEnv_ptr self) {
    if (self->values != nullptr) {
        OAHash_destroy(self->values);
    }
    if (self->flags != nullptr) {
        free_assoc(self->flags);
    }
    if (self->handled_hashes != nullptr) {
        for (ListIter_ptr iter = NodeList_get_first_iter(self->handled_hashes);
             !ListIter_is_end(iter); iter = ListIter_get_next(iter)) {
            HandledHash* record = (HandledHash*)NodeList_get_elem_at(self->handled_hashes, iter);
            if (record->kind != HANDLED_HASH_ASSOC) {
                std::printf("Unhandled structure type");
                error_unreachable_code();
            }
            // The same table is also reachable as a stored value, but it has one record here, so
            // it is freed once.
            free_assoc(record->table);
            MMfree(record);
        }
        NodeList_destroy(self->handled_hashes);
    }
    // Goes after the tables, whose keys point into its texts.
    UStringMgr_destroy(self->keys);
}

void BrannocEnv_destroy(BrannocEnv_ptr self) {
    brannoc_env_deinit(self);
    MMfree(self);
}

static void* env_key(BrannocEnv_ptr self, const char* key) {
    return UStringMgr_find_string(self->keys, key);
}

void* BrannocEnv_get_value(const BrannocEnv_ptr self, const char* key) {
    if (is_fast_key(key)) {
        return self->fast_values[fast_slot(key)];
    }
    if (self->values == nullptr) {
        return nullptr;
    }
    return OAHash_lookup(self->values, env_key(self, key));
}

// A key stored with a null value counts as absent.
bool BrannocEnv_has_value(const BrannocEnv_ptr self, const char* key) {
    return BrannocEnv_get_value(self, key) != nullptr;
}

void BrannocEnv_set_value(BrannocEnv_ptr self, const char* key, void* value) {
    (void)BrannocEnv_set_or_replace_value(self, key, value);
}

void* BrannocEnv_set_or_replace_value(BrannocEnv_ptr self, const char* key, void* value) {
    if (is_fast_key(key)) {
        void* previous = self->fast_values[fast_slot(key)];
        self->fast_values[fast_slot(key)] = value;
        return previous;
    }
    if (self->values == nullptr) {
        self->values =
            OAHash_create(OAHash_pointer_eq_fun, OAHash_pointer_hash_fun, nullptr, nullptr);
    }
    void* interned = env_key(self, key);
    // Read before the insert, which overwrites the old value.
    void* previous = OAHash_lookup(self->values, interned);
    OAHash_insert(self->values, interned, value);
    return previous;
}

void* BrannocEnv_remove_value(BrannocEnv_ptr self, const char* key) {
    if (is_fast_key(key)) {
        void* previous = self->fast_values[fast_slot(key)];
        self->fast_values[fast_slot(key)] = nullptr;
        return previous;
    }
    if (self->values == nullptr) {
        return nullptr;
    }
    void* interned = env_key(self, key);
    void* previous = OAHash_lookup(self->values, interned);
    OAHash_remove(self->values, interned);
    return previous;
}

// Gives 0 for an absent flag, 1 for false and 2 for true. After a flag is set to false the code is
// 1, so has_flag answers true and get_flag false.
static intptr_t env_flag_code(const BrannocEnv_ptr self, const char* name) {
    if (self->flags == nullptr) {
        return 0;
    }
    return (intptr_t)find_assoc(self->flags, (node_ptr)env_key(self, name));
}

bool BrannocEnv_get_flag(const BrannocEnv_ptr self, const char* name) {
    return env_flag_code(self, name) == FLAG_TRUE;
}

bool BrannocEnv_has_flag(const BrannocEnv_ptr self, const char* name) {
    return env_flag_code(self, name) != 0;
}

void BrannocEnv_set_flag(BrannocEnv_ptr self, const char* name, bool value) {
    if (self->flags == nullptr) {
        self->flags = new_assoc();
    }
    insert_assoc(self->flags, (node_ptr)env_key(self, name),
                 (node_ptr)(intptr_t)(value ? FLAG_TRUE : FLAG_FALSE));
}

// False covers both an absent flag and one stored as false.
bool BrannocEnv_remove_flag(BrannocEnv_ptr self, const char* name) {
    if (self->flags == nullptr) {
        return false;
    }
    return (intptr_t)remove_assoc(self->flags, (node_ptr)env_key(self, name)) == FLAG_TRUE;
}

// A value already under the key is cast without a check, so the key must be used for memo tables
// alone. If the key is removed or overwritten, the next call makes a second table, and the first
// stays on the list until the environment is destroyed.
hash_ptr BrannocEnv_get_handled_hash_ptr(BrannocEnv_ptr self, const char* key) {
    if (BrannocEnv_has_value(self, key)) {
        return (hash_ptr)BrannocEnv_get_value(self, key);
    }
    HandledHash* record = (HandledHash*)MMalloc(sizeof(HandledHash));
    record->kind = HANDLED_HASH_ASSOC;
    record->table = new_assoc();
    BrannocEnv_set_value(self, key, record->table);
    if (self->handled_hashes == nullptr) {
        self->handled_hashes = NodeList_create();
    }
    NodeList_append(self->handled_hashes, (node_ptr)record);
    return record->table;
}
