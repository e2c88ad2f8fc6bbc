// The assoc table: the library's default memo table, a thin layer over the
// st table keyed by node identity (or, in a second flavour, by text).
// Neither keys nor values are owned.
#ifndef CORE_UTILS_ASSOC_H
#define CORE_UTILS_ASSOC_H

#include <cstdint>

#include "core/utils/handles.h"
#include "quarl/st.h"

typedef st_table* hash_ptr;

// Answers of assoc_foreach callbacks.
typedef enum StVisitResult assoc_retval;
#define ASSOC_CONTINUE ST_CONTINUE
#define ASSOC_STOP ST_STOP
#define ASSOC_DELETE ST_DELETE

// (key, value, argument) -> an assoc_retval.
typedef st_foreach_fn ST_PFSR;

// 127 bins, density 5, growth factor 2.0, no reordering; keys by identity.
hash_ptr new_assoc(void);
hash_ptr new_assoc_with_size(int initial_size);
hash_ptr new_assoc_with_params(st_compare_fn compare_fn, st_hash_fn hash_fn);
// Keys are texts, equal when byte-equal.
hash_ptr new_assoc_string_key(void);

node_ptr find_assoc(hash_ptr hash, node_ptr key);
void insert_assoc(hash_ptr hash, node_ptr key, node_ptr value);
node_ptr remove_assoc(hash_ptr hash, node_ptr key);
hash_ptr copy_assoc(hash_ptr hash);
// A new empty table with the same functions and parameters and the source's
// current bin count; copy_fn(key, value, new table) fills it per pair.
hash_ptr assoc_deep_copy(hash_ptr hash, ST_PFSR copy_fn);
// CONS list of the keys (reverse walk order); with ignore_nils keys whose
// value is null are left out.
node_ptr assoc_get_keys(hash_ptr hash, NodeMgr_ptr nodemgr, bool ignore_nils);
void assoc_foreach(hash_ptr hash, ST_PFSR callback, void* arg);
void clear_assoc(hash_ptr hash);
void clear_assoc_and_free_entries(hash_ptr hash, ST_PFSR callback);
void clear_assoc_and_free_entries_arg(hash_ptr hash, ST_PFSR callback, void* arg);
void free_assoc(hash_ptr hash);

// The key functions of new_assoc (with st_ptrcmp) and new_assoc_string_key.
int assoc_hash_ptr(const void* key, int size);
int assoc_hash_string(const void* key, int size);
int assoc_eq_string(const void* key1, const void* key2);

#endif
