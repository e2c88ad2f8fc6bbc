// Local caches: private lossy caches of one operation with keys of any fixed
// length, linked into the manager so that collections and reorderings can
// clean them.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <cstring>

namespace {

// The shift leaves the top log2(slots) bits: 1024 slots go with a shift of 22 and positions 0 to
// 1023. A key has at least one word.
inline uint32_t keyPosition(const uintptr_t* key, unsigned int keySize, int shift) {
    uint32_t value = (uint32_t)key[0] * DD_P2;
    for (unsigned int i = 1; i < keySize; i++) {
        value = value * DD_P1 + (uint32_t)key[i];
    }
    return value >> shift;
}

// An item is its value in word 0 followed by the key words; a zero value word marks an empty item.
inline uintptr_t* itemAt(LocalCache* cache, uint32_t position) {
    return cache->items + (size_t)position * cache->item_size;
}

void resize(LocalCache* cache) {
    unsigned int oldSlots = cache->slots;
    unsigned int slots = oldSlots << 1;
    size_t itemBytes = cache->item_size * sizeof(uintptr_t);
    uintptr_t* items = (uintptr_t*)quarlAllocQuietly(slots * itemBytes);
    if (items == nullptr) {
        // A limit below the current size keeps quarlLocalCacheLookup from trying to grow again.
        cache->max_slots = oldSlots - 1;
        return;
    }
    uintptr_t* oldItems = cache->items;
    memset(items, 0, slots * itemBytes);
    cache->items = items;
    cache->slots = slots;
    // Must precede the copying: one more hash bit moves an item from position p to 2p or 2p + 1,
    // so no two old items collide.
    cache->shift--;
    cache->manager->memory_in_use += (uint64_t)(slots - oldSlots) * itemBytes;
    for (unsigned int i = 0; i < oldSlots; i++) {
        uintptr_t* old = oldItems + (size_t)i * cache->item_size;
        if (old[0] == 0) {
            continue;
        }
        uintptr_t* item = itemAt(cache, keyPosition(old + 1, cache->key_size, cache->shift));
        memcpy(item, old, itemBytes);
    }
    MMfree(oldItems);
    // The statistics restart with a credit of lookups: 1024 slots at a min_hit of 0.3 give 308, so
    // at least 93 hits are needed before the next growth.
    cache->lookups = (double)(unsigned int)((double)slots * cache->min_hit + 1);
    cache->hits = 0;
}

} // namespace

LocalCache* quarlLocalCacheInit(DecisionDiagramManager* manager, unsigned int keySize,
                                unsigned int cacheSize, unsigned int maxCacheSize) {
    LocalCache* cache = (LocalCache*)MMalloc(sizeof(LocalCache));
    if (cache == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    cache->manager = manager;
    cache->key_size = keySize;
    cache->item_size = keySize + 1;
    // The larger of the two is rounded down to a power of two, which the shift requires: with 4096
    // manager slots and a cacheSize of 1000, the cache gets 2048 slots and a shift of 21.
    unsigned int requested = cacheSize > manager->slots / 2 ? cacheSize : manager->slots / 2;
    int logSize = quarlComputeFloorLog2(requested);
    cache->slots = 1u << logSize;
    cache->shift = 32 - logSize;
    cache->max_slots = maxCacheSize < manager->slots ? maxCacheSize : manager->slots;
    cache->min_hit = manager->min_hit;
    cache->lookups = (double)(unsigned int)((double)cache->slots * cache->min_hit + 1);
    cache->hits = 0;
    size_t bytes = (size_t)cache->slots * cache->item_size * sizeof(uintptr_t);
    cache->items = (uintptr_t*)MMalloc(bytes);
    if (cache->items == nullptr) {
        MMfree(cache);
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    memset(cache->items, 0, bytes);
    manager->memory_in_use += bytes + sizeof(LocalCache);
    cache->next = manager->local_caches;
    manager->local_caches = cache;
    return cache;
}

void quarlLocalCacheQuit(LocalCache* cache) {
    DecisionDiagramManager* manager = cache->manager;
    manager->memory_in_use -=
        (uint64_t)cache->slots * cache->item_size * sizeof(uintptr_t) + sizeof(LocalCache);
    // link points at the pointer that leads to cache, so the list head needs no case of its own.
    LocalCache** link = &manager->local_caches;
    while (*link != nullptr && *link != cache) {
        link = &(*link)->next;
    }
    if (*link == cache) {
        *link = cache->next;
    }
    MMfree(cache->items);
    MMfree(cache);
}

// Overwrites whatever occupies the position. No reference is taken on key or value, which is why
// dead entries have to be cleared separately. A null value would read as an empty item.
void quarlLocalCacheInsert(LocalCache* cache, DdNode** key, DdNode* value) {
    uintptr_t* item = itemAt(cache, keyPosition((uintptr_t*)key, cache->key_size, cache->shift));
    memcpy(item + 1, key, cache->key_size * sizeof(uintptr_t));
    item[0] = (uintptr_t)value;
}

DdNode* quarlLocalCacheLookup(LocalCache* cache, DdNode** key) {
    cache->lookups++;
    uintptr_t* item = itemAt(cache, keyPosition((uintptr_t*)key, cache->key_size, cache->shift));
    if (item[0] != 0 && memcmp(item + 1, key, cache->key_size * sizeof(uintptr_t)) == 0) {
        cache->hits++;
        DdNode* value = regular((DdNode*)item[0]);
        // The value may have lost its last reference since it was inserted; it is revived before
        // it is handed out.
        if (value->ref_count == 0) {
            quarlReclaim(cache->manager, value);
        }
        return (DdNode*)item[0];
    }
    // Growth is considered only after a miss, and only while the hit rate is above min_hit.
    if (cache->slots < cache->max_slots && cache->hits > cache->lookups * cache->min_hit) {
        resize(cache);
    }
    return nullptr;
}

// Must run while dead nodes are still allocated, since it reads their counts. A dead key matters
// as much as a dead value: its address may later belong to another node and match by mistake. Keys
// must therefore consist of node pointers.
void quarlLocalCacheClearDead(DecisionDiagramManager* manager) {
    for (LocalCache* cache = manager->local_caches; cache != nullptr; cache = cache->next) {
        for (unsigned int i = 0; i < cache->slots; i++) {
            uintptr_t* item = itemAt(cache, i);
            if (item[0] == 0) {
                continue;
            }
            int dead = regular((DdNode*)item[0])->ref_count == 0;
            for (unsigned int k = 0; !dead && k < cache->key_size; k++) {
                dead = regular((DdNode*)item[k + 1])->ref_count == 0;
            }
            if (dead) {
                memset(item, 0, cache->item_size * sizeof(uintptr_t));
            }
        }
    }
}

void quarlLocalCacheClearAll(DecisionDiagramManager* manager) {
    for (LocalCache* cache = manager->local_caches; cache != nullptr; cache = cache->next) {
        memset(cache->items, 0, (size_t)cache->slots * cache->item_size * sizeof(uintptr_t));
    }
}
