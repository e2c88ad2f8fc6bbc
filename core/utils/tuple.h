// Pair, Triple and Tuple5: fixed records of untyped values that can serve as
// keys of hash tables. The records are public so that they can live on the
// caller's stack (Pair_init ...).
#ifndef CORE_UTILS_TUPLE_H
#define CORE_UTILS_TUPLE_H

typedef struct Pair_TAG {
    void* first;
    void* second;
    bool frozen; // set once the pair is a hash-table key
} Pair;
typedef Pair* Pair_ptr;

typedef struct Triple_TAG {
    void* first;
    void* second;
    void* third;
    bool frozen;
} Triple;
typedef Triple* Triple_ptr;

typedef struct Tuple5_TAG {
    void* first;
    void* second;
    void* third;
    void* forth;
    void* fifth;
    bool frozen;
} Tuple5;
typedef Tuple5* Tuple5_ptr;

// Comparisons give 0 for equal tuples (identical members); hashes give a
// bucket in [0, size). Both fit the hash tables' key functions.
Pair_ptr Pair_create(void* first, void* second);
void Pair_init(Pair_ptr self, void* first, void* second);
void Pair_destroy(Pair_ptr self);
void Pair_freeze(Pair_ptr self);
bool Pair_is_freezed(const Pair* self);
void* Pair_get_first(const Pair* self);
void* Pair_get_second(const Pair* self);
void Pair_set_first(Pair_ptr self, void* first);
void Pair_set_second(Pair_ptr self, void* second);
void Pair_set_values(Pair_ptr self, void* first, void* second);
int Pair_compare(const void* pair1, const void* pair2);
int Pair_hash(const void* pair, int size);

Triple_ptr Triple_create(void* first, void* second, void* third);
void Triple_init(Triple_ptr self, void* first, void* second, void* third);
void Triple_destroy(Triple_ptr self);
void Triple_freeze(Triple_ptr self);
bool Triple_is_freezed(const Triple* self);
void* Triple_get_first(const Triple* self);
void* Triple_get_second(const Triple* self);
void* Triple_get_third(const Triple* self);
void Triple_set_first(Triple_ptr self, void* first);
void Triple_set_second(Triple_ptr self, void* second);
void Triple_set_third(Triple_ptr self, void* third);
void Triple_set_values(Triple_ptr self, void* first, void* second, void* third);
int Triple_compare(const void* triple1, const void* triple2);
int Triple_hash(const void* triple, int size);

Tuple5_ptr Tuple5_create(void* first, void* second, void* third, void* forth, void* fifth);
void Tuple5_init(Tuple5_ptr self, void* first, void* second, void* third, void* forth, void* fifth);
void Tuple5_destroy(Tuple5_ptr self);
void Tuple5_freeze(Tuple5_ptr self);
bool Tuple5_is_freezed(const Tuple5* self);
void* Tuple5_get_first(const Tuple5* self);
void* Tuple5_get_second(const Tuple5* self);
void* Tuple5_get_third(const Tuple5* self);
void* Tuple5_get_forth(const Tuple5* self);
void* Tuple5_get_fifth(const Tuple5* self);
void Tuple5_set_first(Tuple5_ptr self, void* first);
void Tuple5_set_second(Tuple5_ptr self, void* second);
void Tuple5_set_third(Tuple5_ptr self, void* third);
void Tuple5_set_forth(Tuple5_ptr self, void* forth);
void Tuple5_set_fifth(Tuple5_ptr self, void* fifth);
void Tuple5_set_values(Tuple5_ptr self, void* first, void* second, void* third, void* forth,
                       void* fifth);
int Tuple5_compare(const void* tuple1, const void* tuple2);
int Tuple5_hash(const void* tuple, int size);

#endif
