// BiMap: a one-to-one mapping kept in both directions, with the order in
// which its pairs were put. Elements are never null and are not owned.
#ifndef CORE_UTILS_BIMAP_H
#define CORE_UTILS_BIMAP_H

#include "core/utils/assoc.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

typedef struct BiMap_TAG* BiMap_ptr;

// Positions in the domain and codomain lists, advanced together.
typedef struct BiMapIter_TAG {
    ListIter_ptr d_iter;
    ListIter_ptr c_iter;
} BiMapIter;

BiMap_ptr BiMap_create(void);
void BiMap_destroy(BiMap_ptr self);
void BiMap_put(BiMap_ptr self, node_ptr dom_element, node_ptr cod_element);
node_ptr BiMap_get(BiMap_ptr self, node_ptr dom_element);
node_ptr BiMap_inverse_get(BiMap_ptr self, node_ptr cod_element);
bool BiMap_domain_contains(BiMap_ptr self, node_ptr element);
bool BiMap_codomain_contains(BiMap_ptr self, node_ptr element);
unsigned BiMap_size(BiMap_ptr self);
bool BiMap_is_empty(BiMap_ptr self);
void BiMap_clear(BiMap_ptr self);

void BiMap_gen_iter(BiMap_ptr self, BiMapIter* iter);
bool BiMap_iter_is_end(BiMap_ptr self, BiMapIter* iter);
void BiMap_iter_next(BiMapIter* iter);
node_ptr BiMap_iter_get_domain_element(BiMap_ptr self, BiMapIter* iter);
node_ptr BiMap_iter_get_codomain_element(BiMap_ptr self, BiMapIter* iter);

// Owned by the map.
NodeList_ptr BiMap_domain(BiMap_ptr self);
NodeList_ptr BiMap_codomain(BiMap_ptr self);
hash_ptr BiMap_map(BiMap_ptr self);
hash_ptr BiMap_inverse_map(BiMap_ptr self);

#endif
