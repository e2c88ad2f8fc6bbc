#include "core/utils/oa_hash.h"

#include <cstdio>
#include <cstring>

#include "core/utils/fatal_reports.h"
#include "core/utils/oa_hash_private.h"
#include "quarl/mm.h"

// A removed entry's key; neither it nor null can be a key.
#define OAHASH_DUMMY (reinterpret_cast<void*>(~uintptr_t{0}))
#define OAHASH_SMALL_TARGET 7
#define OAHASH_FAST_GROWTH_LIMIT 50000

static bool oa_hash_is_live(const OAHashSlot* slot) {
    return slot->key != nullptr && slot->key != OAHASH_DUMMY;
}

static OAHashSlot* oa_hash_alloc_slots(uint64_t count) {
    size_t bytes = static_cast<size_t>(count) * sizeof(OAHashSlot);
    OAHashSlot* slots = static_cast<OAHashSlot*>(MMalloc(bytes));
    std::memset(slots, 0, bytes);
    return slots;
}

void oa_hash_init(OAHash_ptr self, OAHashEqFun eq_fun, OAHashHashFun hash_fun,
                  OAHashFreeFun free_fun, void* hash_arg, void* free_arg) {
    self->fill = 0;
    self->used = 0;
    self->mask = OAHASH_SMALL_SIZE - 1;
    self->table = self->small_table;
    std::memset(self->small_table, 0, sizeof(self->small_table));
    self->hash_arg = hash_arg;
    self->free_arg = free_arg;
    self->eq_fun = eq_fun;
    self->hash_fun = hash_fun;
    self->free_fun = free_fun;
}

static void oa_hash_free_entries(OAHash_ptr self) {
    if (self->free_fun == nullptr) {
        return;
    }
    for (uint64_t i = 0; i <= self->mask; ++i) {
        OAHashSlot* slot = &self->table[i];
        if (oa_hash_is_live(slot)) {
            self->free_fun(slot->key, slot->value, self->free_arg);
        }
    }
}

void oa_hash_deinit(OAHash_ptr self) {
    oa_hash_free_entries(self);
    if (self->table != self->small_table) {
        MMfree(self->table);
    }
    self->table = self->small_table;
}

OAHash_ptr OAHash_create(OAHashEqFun eq_fun, OAHashHashFun hash_fun, OAHashFreeFun free_fun,
                         void* arg) {
    OAHash_ptr self = static_cast<OAHash_ptr>(MMalloc(sizeof(OAHash)));
    oa_hash_init(self, eq_fun, hash_fun, free_fun, arg, arg);
    return self;
}

void OAHash_destroy(OAHash_ptr self) {
    oa_hash_deinit(self);
    MMfree(self);
}

OAHash_ptr OAHash_copy(OAHash_ptr self) {
    OAHash_ptr copy = static_cast<OAHash_ptr>(MMalloc(sizeof(OAHash)));
    *copy = *self;
    if (self->table == self->small_table) {
        copy->table = copy->small_table;
    } else {
        copy->table = oa_hash_alloc_slots(self->mask + 1);
        std::memcpy(copy->table, self->table, (self->mask + 1) * sizeof(OAHashSlot));
    }
    return copy;
}

// The slot holding key, or null; *free_slot receives where the key would go
// (the first deleted slot seen, else the empty slot that ended the probe).
static OAHashSlot* oa_hash_probe(OAHash_ptr self, const void* key, uint64_t hash,
                                 OAHashSlot** free_slot) {
    OAHashSlot* first_dummy = nullptr;
    uint64_t i = hash & self->mask;
    uint64_t perturb = hash;
    for (bool first_step = true;; first_step = false) {
        OAHashSlot* slot = &self->table[i & self->mask];
        if (slot->key == nullptr) {
            if (free_slot != nullptr) {
                *free_slot = first_dummy != nullptr ? first_dummy : slot;
            }
            return nullptr;
        }
        if (slot->key == key) {
            return slot;
        }
        if (slot->key == OAHASH_DUMMY) {
            if (first_dummy == nullptr) {
                first_dummy = slot;
            }
        } else if (slot->hash == hash && self->eq_fun(slot->key, key, self->hash_arg)) {
            return slot;
        }
        if (!first_step) {
            perturb >>= 5;
        }
        i = 5 * i + 1 + perturb;
    }
}

// Rebuilds the slot array for the live entries, dropping deleted markers.
static void oa_hash_resize(OAHash_ptr self) {
    uint64_t target = self->used <= OAHASH_FAST_GROWTH_LIMIT ? self->used * 4 : self->used * 2;
    uint64_t new_size = OAHASH_SMALL_SIZE;
    if (target > OAHASH_SMALL_TARGET) {
        new_size = 1;
        while (new_size <= target) {
            new_size <<= 1;
        }
    }
    OAHashSlot small_copy[OAHASH_SMALL_SIZE];
    OAHashSlot* old_table = self->table;
    uint64_t old_size = self->mask + 1;
    if (old_table == self->small_table) {
        std::memcpy(small_copy, self->small_table, sizeof(small_copy));
        old_table = small_copy;
    }
    if (new_size == OAHASH_SMALL_SIZE) {
        self->table = self->small_table;
        std::memset(self->small_table, 0, sizeof(self->small_table));
    } else {
        self->table = oa_hash_alloc_slots(new_size);
    }
    self->mask = new_size - 1;
    uint64_t live = 0;
    for (uint64_t k = 0; k < old_size; ++k) {
        const OAHashSlot* old_slot = &old_table[k];
        if (!oa_hash_is_live(old_slot)) {
            continue;
        }
        uint64_t i = old_slot->hash & self->mask;
        uint64_t perturb = old_slot->hash;
        for (bool first_step = true; self->table[i & self->mask].key != nullptr;
             first_step = false) {
            if (!first_step) {
                perturb >>= 5;
            }
            i = 5 * i + 1 + perturb;
        }
        self->table[i & self->mask] = *old_slot;
        live++;
    }
    self->fill = live;
    self->used = live;
    if (old_table != small_copy) {
        MMfree(old_table);
    }
}

bool OAHash_insert(OAHash_ptr self, const void* key, const void* value) {
    if (key == OAHASH_DUMMY) {
        std::fprintf(stdout, "Inserting key that conflicts with dummy value\n");
        std::fflush(stdout);
        error_unreachable_code();
    }
    uint64_t hash = self->hash_fun(key, self->hash_arg);
    OAHashSlot* free_slot = nullptr;
    OAHashSlot* slot = oa_hash_probe(self, key, hash, &free_slot);
    if (slot != nullptr) {
        void* old_key = slot->key;
        void* old_value = slot->value;
        slot->hash = hash;
        slot->key = const_cast<void*>(key);
        slot->value = const_cast<void*>(value);
        if (self->free_fun != nullptr) {
            self->free_fun(old_key, old_value, self->free_arg);
        }
        return true;
    }
    if (free_slot->key == nullptr) {
        self->fill++;
    }
    free_slot->hash = hash;
    free_slot->key = const_cast<void*>(key);
    free_slot->value = const_cast<void*>(value);
    self->used++;
    if (3 * self->fill >= 2 * (self->mask + 1)) {
        oa_hash_resize(self);
    }
    return false;
}

void* OAHash_lookup(OAHash_ptr self, const void* key) {
    OAHashSlot* slot = oa_hash_probe(self, key, self->hash_fun(key, self->hash_arg), nullptr);
    return slot != nullptr ? slot->value : nullptr;
}

bool OAHash_has_key(OAHash_ptr self, const void* key) {
    return oa_hash_probe(self, key, self->hash_fun(key, self->hash_arg), nullptr) != nullptr;
}

bool OAHash_remove(OAHash_ptr self, const void* key) {
    OAHashSlot* slot = oa_hash_probe(self, key, self->hash_fun(key, self->hash_arg), nullptr);
    if (slot == nullptr) {
        return false;
    }
    void* old_key = slot->key;
    void* old_value = slot->value;
    slot->key = OAHASH_DUMMY;
    slot->hash = 0;
    slot->value = nullptr;
    self->used--;
    if (self->free_fun != nullptr) {
        self->free_fun(old_key, old_value, self->free_arg);
    }
    return true;
}

size_t OAHash_get_size(OAHash_ptr self) {
    return static_cast<size_t>(self->used);
}

void OAHash_clear(OAHash_ptr self) {
    oa_hash_deinit(self);
    self->fill = 0;
    self->used = 0;
    self->mask = OAHASH_SMALL_SIZE - 1;
    std::memset(self->small_table, 0, sizeof(self->small_table));
}

OAHashIter OAHash_iter_next(OAHash_ptr self, OAHashIter iter) {
    OAHashIter i = iter + 1;
    while (i <= self->mask && !oa_hash_is_live(&self->table[i])) {
        ++i;
    }
    return i;
}

OAHashIter OAHash_get_first_iter(OAHash_ptr self) {
    if (oa_hash_is_live(&self->table[0])) {
        return 0;
    }
    return OAHash_iter_next(self, 0);
}

bool OAHash_iter_is_end(OAHash_ptr self, OAHashIter iter) {
    return iter > self->mask;
}

void OAHash_iter_values(OAHash_ptr self, OAHashIter iter, void** key, void** value) {
    if (key != nullptr) {
        *key = self->table[iter].key;
    }
    if (value != nullptr) {
        *value = self->table[iter].value;
    }
}

bool OAHash_pointer_eq_fun(const void* key1, const void* key2, void*) {
    return key1 == key2;
}

uint64_t OAHash_pointer_hash_fun(const void* key, void*) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
}

uint64_t OAHash_mixed_pointer_hash_fun(const void* key, void*) {
    uint64_t word = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    word ^= word >> 29;
    word *= 0xBF58476D1CE4E5B9ull;
    return word ^ (word >> 32);
}

bool OAHash_string_eq_fun(const void* key1, const void* key2, void*) {
    return key1 == key2 ||
           std::strcmp(static_cast<const char*>(key1), static_cast<const char*>(key2)) == 0;
}

uint64_t OAHash_string_hash_fun(const void* key, void*) {
    uint64_t h = 0;
    for (const signed char* c = static_cast<const signed char*>(key); *c != 0; ++c) {
        h += static_cast<uint64_t>(static_cast<int64_t>(*c));
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}
