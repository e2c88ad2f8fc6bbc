// LRUCache: an OAHash holding at most a fixed number of entries, evicting the
// least recently used one. Its slots are walked with the OAHash iterator
// operations on OAHASH(cache), reading entries with LRUCache_iter_values.
#ifndef CORE_UTILS_LRU_CACHE_H
#define CORE_UTILS_LRU_CACHE_H

#include "core/utils/oa_hash.h"

typedef struct LRUCache_TAG* LRUCache_ptr;

// free_fun receives (key, value, user datum) of every entry that leaves the
// cache; user_datum is also the argument of the key functions.
LRUCache_ptr LRUCache_create(size_t capacity, OAHashEqFun eq_fun, OAHashHashFun hash_fun,
                             OAHashFreeFun free_fun, void* user_datum);
void LRUCache_destroy(LRUCache_ptr self);
// True when the key was present.
bool LRUCache_insert(LRUCache_ptr self, const void* key, const void* value);
void* LRUCache_lookup(LRUCache_ptr self, const void* key);
bool LRUCache_remove(LRUCache_ptr self, const void* key);
void LRUCache_clear(LRUCache_ptr self);
void LRUCache_iter_values(LRUCache_ptr self, OAHashIter iter, void** key, void** value);

#endif
