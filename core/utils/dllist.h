// DLlist: a doubly linked list whose iterators are its nodes; the list
// record itself is the end position.
#ifndef CORE_UTILS_DLLIST_H
#define CORE_UTILS_DLLIST_H

typedef struct DLlist_TAG* DLlist_ptr;
typedef struct DLnode_TAG* DLiter;

DLlist_ptr DLlist_create(void);
void DLlist_destroy(DLlist_ptr self);
DLlist_ptr DLlist_copy(DLlist_ptr self);
DLlist_ptr DLlist_copy_reversed(DLlist_ptr self);
void DLlist_reverse(DLlist_ptr self);

void DLlist_prepend(DLlist_ptr self, void* element);
void DLlist_append(DLlist_ptr self, void* element);
void* DLlist_delete_first(DLlist_ptr self);
void* DLlist_delete_last(DLlist_ptr self);
int DLlist_get_size(DLlist_ptr self);
bool DLlist_is_empty(DLlist_ptr self);

DLiter DLlist_first(DLlist_ptr self);
DLiter DLlist_end(DLlist_ptr self);
bool DLiter_is_first(DLiter iter);
bool DLiter_is_end(DLiter iter);
DLiter DLiter_next(DLiter iter);
DLiter DLiter_prev(DLiter iter);
void* DLiter_element(DLiter iter);

// iter must not be the end.
DLiter DLlist_insert_after(DLlist_ptr self, DLiter iter, void* element);
// At the end iterator the element is appended.
DLiter DLlist_insert_before(DLlist_ptr self, DLiter iter, void* element);
// Removes iter's node (not the end); returns the node that followed it.
DLiter DLlist_delete(DLlist_ptr self, DLiter iter, void** element);

#endif
