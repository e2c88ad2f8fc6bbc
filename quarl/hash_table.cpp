// Node hash tables: exact chained tables keyed by node pointers whose items
// expire after an expected number of lookups.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <cstring>

namespace {

const int ITEM_CHUNK_UNITS = 1023;

inline NodeHashItem* itemAt(NodeHashItem* base, unsigned int itemSize, int i) {
    return (NodeHashItem*)((uintptr_t*)base + (size_t)i * itemSize);
}

inline uint32_t hash1(const DdNode* f, int shift) {
    return (((uint32_t)(uintptr_t)f * DD_P1 + (uint32_t)(uintptr_t)f) * DD_P2) >> shift;
}
inline uint32_t hash2(const DdNode* f, const DdNode* g, int shift) {
    return (((uint32_t)(uintptr_t)f * DD_P1 + (uint32_t)(uintptr_t)g) * DD_P2) >> shift;
}
inline uint32_t hash3(const DdNode* f, const DdNode* g, const DdNode* h, int shift) {
    return ((((uint32_t)(uintptr_t)f + (uint32_t)(uintptr_t)g) * DD_P1 + (uint32_t)(uintptr_t)h) *
            DD_P2) >>
           shift;
}
inline uint32_t hashKey(DdNode* const* key, unsigned int keySize, int shift) {
    uint32_t value = (uint32_t)(uintptr_t)key[0] * DD_P2;
    for (unsigned int i = 1; i < keySize; i++) {
        value = value * DD_P1 + (uint32_t)(uintptr_t)key[i];
    }
    return value >> shift;
}

uint32_t positionOf(NodeHashTable* table, DdNode* const* key) {
    switch (table->key_size) {
    case 1:
        return hash1(key[0], table->shift);
    case 2:
        return hash2(key[0], key[1], table->shift);
    case 3:
        return hash3(key[0], key[1], key[2], table->shift);
    default:
        return hashKey(key, table->key_size, table->shift);
    }
}

void grow(NodeHashTable* table) {
    unsigned int oldCount = table->bucket_count;
    unsigned int count = oldCount << 1;
    NodeHashItem** buckets = (NodeHashItem**)quarlAllocQuietly(count * sizeof(NodeHashItem*));
    if (buckets == nullptr) {
        table->max_size <<= 1;
        return;
    }
    memset(buckets, 0, count * sizeof(NodeHashItem*));
    NodeHashItem** oldBuckets = table->buckets;
    table->buckets = buckets;
    table->bucket_count = count;
    table->shift--;
    table->max_size = count * 2;
    for (unsigned int j = 0; j < oldCount; j++) {
        NodeHashItem* item = oldBuckets[j];
        while (item != nullptr) {
            NodeHashItem* next = item->next;
            uint32_t position = positionOf(table, item->key);
            item->next = buckets[position];
            buckets[position] = item;
            item = next;
        }
    }
    MMfree(oldBuckets);
}

NodeHashItem* takeItem(NodeHashTable* table) {
    if (table->free_items == nullptr) {
        DecisionDiagramManager* manager = table->manager;
        size_t bytes = (size_t)ITEM_CHUNK_UNITS * table->item_size * sizeof(uintptr_t);
        NodeHashItem** chunk = (NodeHashItem**)quarlAllocQuietly(bytes);
        if (chunk == nullptr) {
            if (manager->memory_reserve != nullptr) {
                MMfree(manager->memory_reserve);
                manager->memory_reserve = nullptr;
                quarlSlowTableGrowth(manager);
                chunk = (NodeHashItem**)quarlAllocQuietly(bytes);
            }
            if (chunk == nullptr) {
                if (MMoutOfMemory != nullptr) {
                    MMoutOfMemory(bytes);
                }
                manager->error_code = ERROR_OUT_OF_MEMORY;
                return nullptr;
            }
        }
        *chunk = (NodeHashItem*)table->item_chunks;
        table->item_chunks = chunk;
        NodeHashItem* first = itemAt((NodeHashItem*)chunk, table->item_size, 1);
        for (int i = 0; i < ITEM_CHUNK_UNITS - 1; i++) {
            NodeHashItem* item = itemAt(first, table->item_size, i);
            item->next =
                i + 1 < ITEM_CHUNK_UNITS - 1 ? itemAt(first, table->item_size, i + 1) : nullptr;
        }
        table->free_items = first;
    }
    NodeHashItem* item = table->free_items;
    table->free_items = item->next;
    return item;
}

int insertKey(NodeHashTable* table, DdNode* const* key, DdNode* value, intptr_t count) {
    if (table->size > table->max_size) {
        grow(table);
    }
    NodeHashItem* item = takeItem(table);
    if (item == nullptr) {
        return 0;
    }
    table->size++;
    item->value = value;
    Quarl_Ref(value);
    item->count = count;
    memcpy(item->key, key, table->key_size * sizeof(DdNode*));
    uint32_t position = positionOf(table, key);
    item->next = table->buckets[position];
    table->buckets[position] = item;
    return 1;
}

DdNode* lookupKey(NodeHashTable* table, DdNode* const* key) {
    uint32_t position = positionOf(table, key);
    NodeHashItem** previous = &table->buckets[position];
    for (NodeHashItem* item = *previous; item != nullptr; item = item->next) {
        if (memcmp(item->key, key, table->key_size * sizeof(DdNode*)) == 0) {
            DdNode* value = item->value;
            item->count--;
            if (item->count == 0) {
                Quarl_Deref(value);
                *previous = item->next;
                item->next = table->free_items;
                table->free_items = item;
                table->size--;
            }
            return value;
        }
        previous = &item->next;
    }
    return nullptr;
}

} // namespace

NodeHashTable* quarlHashTableInit(DecisionDiagramManager* manager, unsigned int keySize,
                                  unsigned int initSize) {
    NodeHashTable* table = (NodeHashTable*)MMalloc(sizeof(NodeHashTable));
    if (table == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    table->key_size = keySize;
    table->item_size = (unsigned int)((offsetof(NodeHashItem, key) / sizeof(uintptr_t)) + keySize);
    int logSize = quarlComputeFloorLog2(initSize > 2 ? initSize : 2);
    table->bucket_count = 1u << logSize;
    table->shift = 32 - logSize;
    table->size = 0;
    table->max_size = 2 * table->bucket_count;
    table->manager = manager;
    table->free_items = nullptr;
    table->item_chunks = nullptr;
    table->buckets = (NodeHashItem**)MMalloc(table->bucket_count * sizeof(NodeHashItem*));
    if (table->buckets == nullptr) {
        MMfree(table);
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    memset(table->buckets, 0, table->bucket_count * sizeof(NodeHashItem*));
    return table;
}

void quarlHashTableQuit(NodeHashTable* table) {
    for (unsigned int j = 0; j < table->bucket_count; j++) {
        for (NodeHashItem* item = table->buckets[j]; item != nullptr; item = item->next) {
            Quarl_RecursiveDeref(table->manager, item->value);
        }
    }
    NodeHashItem** chunk = table->item_chunks;
    while (chunk != nullptr) {
        NodeHashItem** next = (NodeHashItem**)*chunk;
        MMfree(chunk);
        chunk = next;
    }
    MMfree(table->buckets);
    MMfree(table);
}

int quarlHashTableInsert(NodeHashTable* table, DdNode** key, DdNode* value, intptr_t count) {
    return insertKey(table, key, value, count);
}

int quarlHashTableInsert1(NodeHashTable* table, DdNode* f, DdNode* value, intptr_t count) {
    DdNode* key[1] = {f};
    return insertKey(table, key, value, count);
}

int quarlHashTableInsert2(NodeHashTable* table, DdNode* f, DdNode* g, DdNode* value,
                          intptr_t count) {
    DdNode* key[2] = {f, g};
    return insertKey(table, key, value, count);
}

int quarlHashTableInsert3(NodeHashTable* table, DdNode* f, DdNode* g, DdNode* h, DdNode* value,
                          intptr_t count) {
    DdNode* key[3] = {f, g, h};
    return insertKey(table, key, value, count);
}

DdNode* quarlHashTableLookup(NodeHashTable* table, DdNode** key) {
    return lookupKey(table, key);
}

DdNode* quarlHashTableLookup1(NodeHashTable* table, DdNode* f) {
    DdNode* key[1] = {f};
    return lookupKey(table, key);
}

DdNode* quarlHashTableLookup2(NodeHashTable* table, DdNode* f, DdNode* g) {
    DdNode* key[2] = {f, g};
    return lookupKey(table, key);
}

DdNode* quarlHashTableLookup3(NodeHashTable* table, DdNode* f, DdNode* g, DdNode* h) {
    DdNode* key[3] = {f, g, h};
    return lookupKey(table, key);
}
