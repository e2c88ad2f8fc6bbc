// Olist: a singly linked list with head, tail and size, whose iterators are
// link addresses so that insertion and deletion at an iterator are
// constant-time. Elements are not owned.
#ifndef CORE_UTILS_OLIST_H
#define CORE_UTILS_OLIST_H

#include <cstdio>

#include "core/utils/handles.h"

typedef struct Olist_TAG* Olist_ptr;

// The address of a link (the list's head field or a cell's next field); the
// iterator's element is that of the cell the link points to.
typedef struct Oiter_TAG {
    struct Onode_TAG** node;
} Oiter;

typedef int (*Olist_compare_fun)(void* element1, void* element2, void* arg);
typedef void (*Olist_map_fun)(void* element);

Olist_ptr Olist_create(void);
void Olist_destroy(Olist_ptr self);
void Olist_clean(Olist_ptr self);
Olist_ptr Olist_copy(Olist_ptr self);
Olist_ptr Olist_copy_reversed(Olist_ptr self);
Olist_ptr Olist_copy_without_element(Olist_ptr self, void* element);
void Olist_reverse(Olist_ptr self);

void Olist_append(Olist_ptr self, void* element);
void Olist_prepend(Olist_ptr self, void* element);
void* Olist_delete_first(Olist_ptr self);
int Olist_get_size(Olist_ptr self);
bool Olist_is_empty(Olist_ptr self);

Oiter Olist_first(Olist_ptr self);
Oiter Olist_last(Olist_ptr self);
// The element of the last cell, without a walk; null for an empty list.
void* Olist_last_element(Olist_ptr self);
Oiter Olist_end(Olist_ptr self);
bool Olist_iter_is_first(Olist_ptr self, Oiter iter);
bool Olist_iter_is_last(Olist_ptr self, Oiter iter);
Oiter Oiter_next(Oiter iter);
bool Oiter_is_end(Oiter iter);
void* Oiter_element(Oiter iter);
void Oiter_set_element(Oiter iter, void* element);

// Returns the iterator on the new cell.
Oiter Olist_insert_after(Olist_ptr self, Oiter iter, void* element);
// The new cell takes iter's position; returns the iterator on it.
Oiter Olist_insert_before(Olist_ptr self, Oiter iter, void* element);
// Removes iter's cell; returns the iterator, now on the following cell.
Oiter Olist_delete(Olist_ptr self, Oiter iter, void** element);
bool Olist_remove(Olist_ptr self, void* element);
bool Olist_contains(Olist_ptr self, void* element);

void Olist_concat(Olist_ptr self, Olist_ptr other);
// Moves every cell of source into destination at iter; source ends empty.
void Olist_move(Olist_ptr source, Olist_ptr destination, Oiter iter);
void Olist_move_all(Olist_ptr source, Olist_ptr destination);
// Stable.
void Olist_sort(Olist_ptr self, Olist_compare_fun compare, void* arg);
void Olist_map(Olist_ptr self, Olist_map_fun fn);
void Olist_print_node(Olist_ptr self, MasterPrinter_ptr printer, FILE* file);

// Self-check on small lists, printing progress on the environment's output.
void olist_testing_function(BrannocEnv_ptr env);

#endif
