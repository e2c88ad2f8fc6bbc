// OAHash: an open-addressing hash table with an 8-slot table embedded in its
// record, probing by perturbation. Keys are never null nor all ones.
#ifndef CORE_UTILS_OA_HASH_H
#define CORE_UTILS_OA_HASH_H

#include <cstddef>
#include <cstdint>

typedef struct OAHash_TAG* OAHash_ptr;
#define OAHASH(x) ((OAHash_ptr)(x))

typedef bool (*OAHashEqFun)(const void* key1, const void* key2, void* arg);
typedef uint64_t (*OAHashHashFun)(const void* key, void* arg);
// Receives every entry that leaves the table.
typedef void (*OAHashFreeFun)(void* key, void* value, void* arg);

// Index of a slot; the end is mask + 1.
typedef uint64_t OAHashIter;

// arg becomes both the hash and the free argument.
OAHash_ptr OAHash_create(OAHashEqFun eq_fun, OAHashHashFun hash_fun, OAHashFreeFun free_fun,
                         void* arg);
void OAHash_destroy(OAHash_ptr self);
OAHash_ptr OAHash_copy(OAHash_ptr self);
// True when the key was present (its value is replaced).
bool OAHash_insert(OAHash_ptr self, const void* key, const void* value);
void* OAHash_lookup(OAHash_ptr self, const void* key);
bool OAHash_has_key(OAHash_ptr self, const void* key);
bool OAHash_remove(OAHash_ptr self, const void* key);
size_t OAHash_get_size(OAHash_ptr self);
void OAHash_clear(OAHash_ptr self);

OAHashIter OAHash_get_first_iter(OAHash_ptr self);
OAHashIter OAHash_iter_next(OAHash_ptr self, OAHashIter iter);
bool OAHash_iter_is_end(OAHash_ptr self, OAHashIter iter);
void OAHash_iter_values(OAHash_ptr self, OAHashIter iter, void** key, void** value);

bool OAHash_pointer_eq_fun(const void* key1, const void* key2, void* arg);
uint64_t OAHash_pointer_hash_fun(const void* key, void* arg);
// The address mixed over all 64 bits: keys a few words apart land in unrelated slots.
uint64_t OAHash_mixed_pointer_hash_fun(const void* key, void* arg);
bool OAHash_string_eq_fun(const void* key1, const void* key2, void* arg);
uint64_t OAHash_string_hash_fun(const void* key, void* arg);

#endif
