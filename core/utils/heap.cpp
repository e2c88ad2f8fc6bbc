/*
 * Stores a binary max-heap in one growable array, where the children of entry i are at 2i+1 and
 * 2i+2 and no child has a greater key than its parent. Adding sifts a new last entry up; removing
 * the maximum moves the last entry to the root and sifts it down. Items with equal keys come out
 * in no promised order.
 */
#include "core/utils/heap.h"

#include "quarl/mm.h"

#define HEAP_INITIAL_CAPACITY 31

typedef struct HeapEntry_TAG {
    float key;
    void* item;
} HeapEntry;

typedef struct heap_TAG {
    int capacity;
    int count;
    HeapEntry* entries;
} HeapRec;

heap heap_create(void) {
    heap self = static_cast<heap>(MMalloc(sizeof(HeapRec)));
    self->capacity = HEAP_INITIAL_CAPACITY;
    self->count = 0;
    self->entries = static_cast<HeapEntry*>(MMalloc(HEAP_INITIAL_CAPACITY * sizeof(HeapEntry)));
    return self;
}

void heap_destroy(heap self) {
    MMfree(self->entries);
    MMfree(self);
}

void heap_add(heap self, void* item, float key) {
    if (self->count == self->capacity) {
        // Capacity runs 31, 63, 127, each the size of a complete binary tree.
        self->capacity = 2 * self->capacity + 1;
        self->entries = static_cast<HeapEntry*>(
            MMrealloc(self->entries, static_cast<size_t>(self->capacity) * sizeof(HeapEntry)));
    }
    int i = self->count++;
    self->entries[i] = HeapEntry{key, item};
    while (i > 0) {
        int parent = (i - 1) / 2;
        if (!(self->entries[i].key > self->entries[parent].key)) {
            break;
        }
        HeapEntry swap = self->entries[i];
        self->entries[i] = self->entries[parent];
        self->entries[parent] = swap;
        i = parent;
    }
}

bool heap_isempty(heap self) {
    return self->count == 0;
}

void* heap_getmax(heap self) {
    HeapEntry* e = self->entries;
    void* result = e[0].item;
    // With keys 9, 5, 7, 3 the 3 replaces the 9, then swaps with 7, the greater child, leaving 7,
    // 5, 3.
    e[0] = e[--self->count];
    int i = 0;
    while (2 * i + 1 < self->count) {
        int left = 2 * i + 1;
        int right = left + 1;
        bool has_right = right < self->count;
        bool below_left = e[i].key < e[left].key;
        bool below_right = has_right && e[i].key < e[right].key;
        if (!below_left && !below_right) {
            break;
        }
        int child = !has_right || e[left].key >= e[right].key ? left : right;
        HeapEntry swap = e[i];
        e[i] = e[child];
        e[child] = swap;
        i = child;
    }
    return result;
}
