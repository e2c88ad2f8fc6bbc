// heap: a max-priority queue of untyped items with float keys.
#ifndef CORE_UTILS_HEAP_H
#define CORE_UTILS_HEAP_H

typedef struct heap_TAG* heap;

heap heap_create(void);
void heap_destroy(heap self);
void heap_add(heap self, void* item, float key);
bool heap_isempty(heap self);
// Removes the item with the greatest key; the heap must not be empty.
void* heap_getmax(heap self);

#endif
