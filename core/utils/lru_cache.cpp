/*
 * Maps keys to values up to a fixed capacity and drops the entry unused for longest when a new key
 * needs room. The hash table stores entry records, and the same records form a doubly linked list
 * running from lru to mru. Insertion and lookup move a record to the mru end. Records leave the
 * table through lru_cache_free_entry, which acts on the mode that the calling operation has set.
 */
#include "core/utils/lru_cache.h"

#include "core/utils/fatal_reports.h"
#include "core/utils/oa_hash_private.h"
#include "quarl/mm.h"

typedef struct LRUEntry_TAG {
    struct LRUEntry_TAG* more_recent;
    struct LRUEntry_TAG* less_recent;
    void* key;
    void* value;
} LRUEntry;

// What the cache's free function does with an entry record leaving the
// inner table, after the user's free function saw its key and value.
enum LRURemovalMode {
    LRU_KEEP_RECORD = 0,
    LRU_UNLINK_AND_FREE = 1,
    LRU_FREE = 2,
};

typedef struct LRUCache_TAG {
    OAHash base; // maps each key to its LRUEntry
    LRUEntry* lru;
    LRUEntry* mru;
    size_t capacity;
    // Rests at LRU_KEEP_RECORD. LRUCache_insert relies on that, since it goes on using a record
    // after OAHash_remove has handed it to the free function.
    int mode;
    OAHashFreeFun user_free;
    void* user_datum;
} LRUCache;

// The entry must be linked: with both links null it counts as the sole entry, and both ends of the
// list are set to null.
static void lru_cache_unlink(LRUCache_ptr self, LRUEntry* entry) {
    if (entry->more_recent != nullptr) {
        entry->more_recent->less_recent = entry->less_recent;
    } else {
        self->mru = entry->less_recent;
    }
    if (entry->less_recent != nullptr) {
        entry->less_recent->more_recent = entry->more_recent;
    } else {
        self->lru = entry->more_recent;
    }
    entry->more_recent = nullptr;
    entry->less_recent = nullptr;
}

static void lru_cache_make_mru(LRUCache_ptr self, LRUEntry* entry) {
    entry->more_recent = nullptr;
    entry->less_recent = self->mru;
    if (self->mru != nullptr) {
        self->mru->more_recent = entry;
    }
    self->mru = entry;
    if (self->lru == nullptr) {
        self->lru = entry;
    }
}

static void lru_cache_free_entry(void* key, void* value, void* arg) {
    LRUCache_ptr self = static_cast<LRUCache_ptr>(arg);
    LRUEntry* entry = static_cast<LRUEntry*>(value);
    if (self->user_free != nullptr) {
        self->user_free(key, entry->value, self->user_datum);
    }
    switch (self->mode) {
    case LRU_KEEP_RECORD:
        break;
    case LRU_UNLINK_AND_FREE:
        lru_cache_unlink(self, entry);
        MMfree(entry);
        break;
    case LRU_FREE:
        MMfree(entry);
        break;
    default:
        error_unreachable_code();
    }
}

LRUCache_ptr LRUCache_create(size_t capacity, OAHashEqFun eq_fun, OAHashHashFun hash_fun,
                             OAHashFreeFun free_fun, void* user_datum) {
    LRUCache_ptr self = static_cast<LRUCache_ptr>(MMalloc(sizeof(LRUCache)));
    // The key functions get the user's datum, but the free function gets the cache, because it
    // needs the mode and the list ends.
    oa_hash_init(&self->base, eq_fun, hash_fun, lru_cache_free_entry, user_datum, self);
    self->lru = nullptr;
    self->mru = nullptr;
    // With a capacity of 0 the first insertion would try to evict from an empty list and read
    // through a null lru.
    self->capacity = capacity < 1 ? 1 : capacity;
    self->mode = LRU_KEEP_RECORD;
    self->user_free = free_fun;
    self->user_datum = user_datum;
    return self;
}

void LRUCache_destroy(LRUCache_ptr self) {
    self->mode = LRU_FREE;
    oa_hash_deinit(&self->base);
    MMfree(self);
}

bool LRUCache_insert(LRUCache_ptr self, const void* key, const void* value) {
    OAHash_ptr table = &self->base;
    LRUEntry* entry = static_cast<LRUEntry*>(OAHash_lookup(table, key));
    bool present = entry != nullptr;
    if (present) {
        OAHash_remove(table, key);
        lru_cache_unlink(self, entry);
    } else if (OAHash_get_size(table) < self->capacity) {
        entry = static_cast<LRUEntry*>(MMalloc(sizeof(LRUEntry)));
        entry->more_recent = nullptr;
        entry->less_recent = nullptr;
    } else {
        // The evicted record is reused for the new key. With capacity 2, inserting A and B,
        // looking up A and inserting C evicts B, and B's record then holds C.
        entry = self->lru;
        OAHash_remove(table, entry->key);
        lru_cache_unlink(self, entry);
    }
    OAHash_insert(table, key, entry);
    entry->key = const_cast<void*>(key);
    entry->value = const_cast<void*>(value);
    lru_cache_make_mru(self, entry);
    return present;
}

// A hit changes the eviction order, so this is not a read-only call. Null means an absent key or a
// stored null value.
void* LRUCache_lookup(LRUCache_ptr self, const void* key) {
    LRUEntry* entry = static_cast<LRUEntry*>(OAHash_lookup(&self->base, key));
    if (entry == nullptr) {
        return nullptr;
    }
    lru_cache_unlink(self, entry);
    lru_cache_make_mru(self, entry);
    return entry->value;
}

bool LRUCache_remove(LRUCache_ptr self, const void* key) {
    self->mode = LRU_UNLINK_AND_FREE;
    bool removed = OAHash_remove(&self->base, key);
    self->mode = LRU_KEEP_RECORD;
    return removed;
}

void LRUCache_clear(LRUCache_ptr self) {
    // Every record goes, so unlinking them one by one is skipped and both ends are reset
    // afterwards.
    self->mode = LRU_FREE;
    OAHash_clear(&self->base);
    self->mode = LRU_KEEP_RECORD;
    self->lru = nullptr;
    self->mru = nullptr;
}

void LRUCache_iter_values(LRUCache_ptr self, OAHashIter iter, void** key, void** value) {
    void* stored_key = nullptr;
    void* entry = nullptr;
    OAHash_iter_values(&self->base, iter, &stored_key, &entry);
    if (key != nullptr) {
        *key = stored_key;
    }
    if (value != nullptr) {
        *value = static_cast<LRUEntry*>(entry)->value;
    }
}
