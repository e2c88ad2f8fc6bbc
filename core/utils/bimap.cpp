/*
 * Stores each pair in two hash tables, one per direction, and in two parallel lists that keep the
 * order of insertion. Lookups go through a one-pair cache shared by both directions, which
 * BiMap_put also refreshes. Iteration steps through the two lists together and does not use the
 * tables.
 */
#include "core/utils/bimap.h"

#include "quarl/mm.h"

typedef struct BiMap_TAG {
    hash_ptr map;     // domain -> codomain
    hash_ptr inverse; // codomain -> domain
    NodeList_ptr domain;
    NodeList_ptr codomain;
    // The last pair looked up or put (the codomain side null after a miss).
    node_ptr last_dom;
    node_ptr last_cod;
} BiMap;

// Overwrites the container pointers without releasing them, so on a map in use
// bimap_free_containers must run first. It also resets the cache, which would otherwise answer
// from the old contents.
static void bimap_make_containers(BiMap_ptr self) {
    self->map = new_assoc();
    self->inverse = new_assoc();
    self->domain = NodeList_create();
    self->codomain = NodeList_create();
    self->last_dom = nullptr;
    self->last_cod = nullptr;
}

static void bimap_free_containers(BiMap_ptr self) {
    free_assoc(self->map);
    free_assoc(self->inverse);
    NodeList_destroy(self->domain);
    NodeList_destroy(self->codomain);
}

BiMap_ptr BiMap_create(void) {
    BiMap_ptr self = static_cast<BiMap_ptr>(MMalloc(sizeof(BiMap)));
    bimap_make_containers(self);
    return self;
}

void BiMap_destroy(BiMap_ptr self) {
    bimap_free_containers(self);
    MMfree(self);
}

void BiMap_put(BiMap_ptr self, node_ptr dom_element, node_ptr cod_element) {
    insert_assoc(self->map, dom_element, cod_element);
    insert_assoc(self->inverse, cod_element, dom_element);
    // The lists grow without a check for duplicates: putting the same pair twice would list it
    // twice. Each append needs its partner, as iteration pairs elements by position.
    NodeList_append(self->domain, dom_element);
    NodeList_append(self->codomain, cod_element);
    // Updating the cache is required, not just faster: after a failed BiMap_get for a, it holds a
    // with null, and a later get would still return null although a has been put.
    self->last_dom = dom_element;
    self->last_cod = cod_element;
}

node_ptr BiMap_get(BiMap_ptr self, node_ptr dom_element) {
    if (dom_element != self->last_dom) {
        self->last_dom = dom_element;
        self->last_cod = find_assoc(self->map, dom_element);
    }
    return self->last_cod;
}

// A miss leaves last_dom null, so a null argument to BiMap_get would match the cache; this is why
// elements must not be null.
node_ptr BiMap_inverse_get(BiMap_ptr self, node_ptr cod_element) {
    if (cod_element != self->last_cod) {
        self->last_cod = cod_element;
        self->last_dom = find_assoc(self->inverse, cod_element);
    }
    return self->last_dom;
}

bool BiMap_domain_contains(BiMap_ptr self, node_ptr element) {
    return BiMap_get(self, element) != nullptr;
}

bool BiMap_codomain_contains(BiMap_ptr self, node_ptr element) {
    return BiMap_inverse_get(self, element) != nullptr;
}

unsigned BiMap_size(BiMap_ptr self) {
    // Counts distinct codomain elements, which equals the number of pairs as long as the mapping
    // is one-to-one.
    return static_cast<unsigned>(self->inverse->entry_count);
}

bool BiMap_is_empty(BiMap_ptr self) {
    return BiMap_size(self) == 0;
}

// Lists and tables obtained earlier from the accessors, and any running iterators, are invalid
// afterwards.
void BiMap_clear(BiMap_ptr self) {
    bimap_free_containers(self);
    bimap_make_containers(self);
}

void BiMap_gen_iter(BiMap_ptr self, BiMapIter* iter) {
    iter->d_iter = NodeList_get_first_iter(self->domain);
    iter->c_iter = NodeList_get_first_iter(self->codomain);
}

bool BiMap_iter_is_end(BiMap_ptr, BiMapIter* iter) {
    // Testing one list is enough because both have the same length and advance together.
    return ListIter_is_end(iter->d_iter);
}

void BiMap_iter_next(BiMapIter* iter) {
    iter->d_iter = ListIter_get_next(iter->d_iter);
    iter->c_iter = ListIter_get_next(iter->c_iter);
}

node_ptr BiMap_iter_get_domain_element(BiMap_ptr self, BiMapIter* iter) {
    return NodeList_get_elem_at(self->domain, iter->d_iter);
}

node_ptr BiMap_iter_get_codomain_element(BiMap_ptr self, BiMapIter* iter) {
    return NodeList_get_elem_at(self->codomain, iter->c_iter);
}

NodeList_ptr BiMap_domain(BiMap_ptr self) {
    return self->domain;
}
NodeList_ptr BiMap_codomain(BiMap_ptr self) {
    return self->codomain;
}
hash_ptr BiMap_map(BiMap_ptr self) {
    return self->map;
}
hash_ptr BiMap_inverse_map(BiMap_ptr self) {
    return self->inverse;
}
