// st: a chained hash table from one machine word to another, with pointer,
// integer and string hashing and an iterator. Keys and values are not owned.
#ifndef QUARL_ST_H
#define QUARL_ST_H

// Result of an allocation failure inside the table.
#define ST_NO_MEMORY (-10000)

// Answers of st_foreach callbacks.
enum StVisitResult { ST_CONTINUE = 0, ST_STOP = 1, ST_DELETE = 2 };

// 0 when the two keys are equal.
typedef int (*st_compare_fn)(const void* key1, const void* key2);
// A bin number in [0, bin_count).
typedef int (*st_hash_fn)(const void* key, int bin_count);
typedef enum StVisitResult (*st_foreach_fn)(void* key, void* value, void* arg);

typedef struct StTableEntry {
    void* key;
    void* value;
    struct StTableEntry* next;
} StTableEntry;

typedef struct st_table {
    st_compare_fn compare_fn;
    st_hash_fn hash_fn;
    int bin_count;
    int entry_count;
    int max_density;   // entries per bin (integer quotient) at which an insertion grows
    int move_to_front; // a successful lookup moves the entry to the front of its bin
    double growth_factor;
    StTableEntry** bins;
} st_table;

typedef struct StTableIterator {
    st_table* table;
    StTableEntry* next_entry;
    int bin_index;
} StTableIterator;

st_table* st_init_table_with_params(st_compare_fn compare_fn, st_hash_fn hash_fn, int size,
                                    int density, int move_to_front, double growth_factor);
// 11 bins, density 5, no move to front, growth factor 2.0.
st_table* st_init_table(st_compare_fn compare_fn, st_hash_fn hash_fn);
void st_free_table(st_table* table);

int st_lookup(st_table* table, const void* key, void** value);
int st_lookup_int(st_table* table, const void* key, int* value);
int st_find(st_table* table, const void* key, void*** slot);

int st_insert(st_table* table, void* key, void* value);
int st_add_direct(st_table* table, void* key, void* value);
int st_find_or_add(st_table* table, void* key, void*** slot);

// *key: the key to remove on entry, the stored key on success.
int st_delete(st_table* table, void** key, void** value);
int st_delete_int(st_table* table, void** key, int* value);

st_table* st_copy(const st_table* table);
int st_foreach(st_table* table, st_foreach_fn callback, void* arg);

// The table must not change while an iterator is in use.
StTableIterator* st_init_gen(st_table* table);
int st_gen(StTableIterator* gen, void** key, void** value);
int st_gen_int(StTableIterator* gen, void** key, int* value);
void st_free_gen(StTableIterator* gen);

int st_ptrcmp(const void* key1, const void* key2);
int st_numcmp(const void* key1, const void* key2);
int st_ptrhash(const void* key, int bin_count);
int st_numhash(const void* key, int bin_count);
int st_strhash(const void* key, int bin_count);

#endif
