// The OAHash record, for the classes that extend it (LRUCache).
#ifndef CORE_UTILS_OA_HASH_PRIVATE_H
#define CORE_UTILS_OA_HASH_PRIVATE_H

#include "core/utils/oa_hash.h"

typedef struct OAHashSlot_TAG {
    uint64_t hash;
    void* key;
    void* value;
} OAHashSlot;

#define OAHASH_SMALL_SIZE 8

typedef struct OAHash_TAG {
    uint64_t fill; // slots in use or marking a deleted entry
    uint64_t used; // slots holding a live entry
    uint64_t mask; // number of slots minus one
    OAHashSlot* table;
    OAHashSlot small_table[OAHASH_SMALL_SIZE];
    void* hash_arg;
    void* free_arg;
    OAHashEqFun eq_fun;
    OAHashHashFun hash_fun;
    OAHashFreeFun free_fun;
} OAHash;

// Initialises an embedded table: 8 empty slots.
void oa_hash_init(OAHash_ptr self, OAHashEqFun eq_fun, OAHashHashFun hash_fun,
                  OAHashFreeFun free_fun, void* hash_arg, void* free_arg);
// Gives every live entry to the free function and releases a separate slot array.
void oa_hash_deinit(OAHash_ptr self);

#endif
