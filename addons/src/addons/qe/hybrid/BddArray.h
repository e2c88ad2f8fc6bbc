#ifndef ADDONS_SRC_ADDONS_QE_HYBRID_BDDARRAY_H
#define ADDONS_SRC_ADDONS_QE_HYBRID_BDDARRAY_H

// A formula kept as a conjunction of BDDs, split on its top variable one element at a time, and
// a stack of such arrays, one per depth of a search over variable values.

#include "core/utils/array.h"
#include "core/utils/handles.h"

#include <cstdint>
#include <cstdio>

typedef struct BddArray_TAG* BddArray_ptr;
typedef struct BddArrayStack_TAG* BddArrayStack_ptr;

typedef struct BddArray_TAG {
    DDMgr_ptr dd;      // not owned
    array_t* elements; // bdd_ptr; one reference per non-empty slot
    int32_t level;     // smallest level of the top variables inserted since the last clear
    int32_t index;     // smallest index of those top variables
    uint32_t size;     // elements in slots 0 to size - 1
} BddArray;

typedef struct BddArrayStack_TAG {
    array_t* arrays; // BddArray_ptr, owned
    int32_t top;
} BddArrayStack;

BddArray_ptr BddArray_create(DDMgr_ptr dd, int slots);
// One element per conjunct of the expression's top-level conjunction; [TRUE] when none is left.
BddArray_ptr BddArray_create_from_expr(BddEnc_ptr enc, node_ptr expr);
void BddArray_destroy(BddArray_ptr self);
void BddArray_clear(BddArray_ptr self);
// Keeps a new reference to the BDD.
void BddArray_insert(BddArray_ptr self, bdd_ptr bdd);

uint32_t BddArray_get_size(const BddArray_ptr self);
DDMgr_ptr BddArray_get_dd(const BddArray_ptr self);
int BddArray_level(const BddArray_ptr self);
int BddArray_index(const BddArray_ptr self);
// No new reference.
bdd_ptr BddArray_get_element_at_index(const BddArray_ptr self, int index);

// The positive (negative) cofactor at the level into the destination, which callers clear first.
void BddArray_then_at_level(const BddArray_ptr self, BddArray_ptr dest, int level);
void BddArray_else_at_level(const BddArray_ptr self, BddArray_ptr dest, int level);

// 1 when an element is FALSE or two elements at the array's level force opposite values.
int BddArray_any_zero(const BddArray_ptr self);
int BddArray_all_one(const BddArray_ptr self);
// 3 both values possible, 2 forced false, 1 forced true, 0 contradiction.
int BddArray_get_value(const BddArray_ptr self, bdd_ptr var);

// New BDDs owned by the caller.
bdd_ptr BddArray_get_monolithicbdd(const BddArray_ptr self);
bdd_ptr BddArray_get_supportbdd(const BddArray_ptr self);
// A new array in which elements of at most threshold nodes are conjoined into groups.
BddArray_ptr BddArray_apply_threshold(const BddArray_ptr self, int threshold);
// By decreasing level of the top variables.
void BddArray_sort_by_level(BddArray_ptr self);

void BddArray_gen_iter(const BddArray_ptr self, int32_t* iter);
bool BddArray_iter_is_end(const BddArray_ptr self, int32_t iter);
void BddArray_iter_next(int32_t* iter);
bdd_ptr BddArray_iter_get_element(const BddArray_ptr self, int32_t iter);
bool BddArray_iter_is_last(const BddArray_ptr self, int32_t iter);
bool BddArray_iter_is_first(const BddArray_ptr self, int32_t iter);

void BddArray_print_minterms(const BddArray_ptr self, FILE* stream);
void BddArray_print_minterm_at_index(const BddArray_ptr self, FILE* stream, int index);
void BddArray_print_sizes(const BddArray_ptr self, FILE* stream);
void BddArray_print_wffs(const BddArray_ptr self, BddEnc_ptr enc, FILE* stream);
void BddArray_print_wff_at_index(const BddArray_ptr self, BddEnc_ptr enc, FILE* stream, int index);

BddArrayStack_ptr BddArrayStack_create(DDMgr_ptr dd, int arrays, int slots);
void BddArrayStack_destroy(BddArrayStack_ptr self);
void BddArrayStack_push(BddArrayStack_ptr self);
BddArray_ptr BddArrayStack_top(const BddArrayStack_ptr self);
// The top array, then the top is lowered; the array is not cleared.
BddArray_ptr BddArrayStack_pop(BddArrayStack_ptr self);

#endif
