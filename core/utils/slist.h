// Slist: a singly linked list, used as a stack and as a light sequence.
#ifndef CORE_UTILS_SLIST_H
#define CORE_UTILS_SLIST_H

#include <cstdio>

#include "core/utils/handles.h"

typedef struct Slist_TAG* Slist_ptr;
// A cell of the list; the end iterator is null.
typedef struct Snode_TAG* Siter;

typedef void (*Slist_free_fun)(void* element);
// Answers 0 or less when the first element may stay before the second.
typedef int (*Slist_compare_fun)(void* element1, void* element2, void* user_datum);
typedef void (*Slist_print_fun)(FILE* file, void* element, void* user_datum);

Slist_ptr Slist_create(void);
void Slist_destroy(Slist_ptr self);
void Slist_destroy_and_free_elements(Slist_ptr self, Slist_free_fun free_fn);
Slist_ptr Slist_copy(Slist_ptr self);
Slist_ptr Slist_copy_reversed(Slist_ptr self);
void Slist_reverse(Slist_ptr self);

Siter Slist_push(Slist_ptr self, void* element);
void* Slist_pop(Slist_ptr self);
void* Slist_top(Slist_ptr self);
unsigned int Slist_get_size(Slist_ptr self);
bool Slist_is_empty(Slist_ptr self);

Siter Slist_first(Slist_ptr self);
Siter Slist_end(Slist_ptr self);
bool Siter_is_end(Siter iter);
Siter Siter_next(Siter iter);
bool Siter_is_last(Siter iter);
void* Siter_element(Siter iter);

bool Slist_equals(Slist_ptr self, Slist_ptr other);
Siter Slist_find(Slist_ptr self, void* element);
bool Slist_contains(Slist_ptr self, void* element);
bool Slist_remove(Slist_ptr self, void* element);
void Slist_clear(Slist_ptr self);
// Pushes other's elements, first to last, on the front of self.
void Slist_append(Slist_ptr self, Slist_ptr other);
void Slist_sort(Slist_ptr self, Slist_compare_fun compare, void* user_datum);
// Each element with print_fn when given, else with the node printer; then "\n".
void Slist_print(Slist_ptr self, MasterPrinter_ptr printer, Slist_print_fun print_fn, FILE* file,
                 void* user_datum);

#endif
