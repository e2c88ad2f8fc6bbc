/*
 * Implements a doubly linked list closed by an end node that is embedded in the list record.
 * Because of that node, each element node has a non-null next, and only the front needs a special
 * case when linking or unlinking. Insertions share dllist_link and removals share DLlist_delete,
 * which keep first, the last-node link and the size in step. Elements are plain pointers that the
 * list never releases.
 */
#include "core/utils/dllist.h"

#include "quarl/mm.h"

typedef struct DLnode_TAG {
    void* element;
    struct DLnode_TAG* prev; // null for the first node
    struct DLnode_TAG* next; // the list's end node after the last node
} DLnode;

// The embedded end node holds, in place of a node's links, the last node
// (prev) and null (next: a null next marks the end position).
typedef struct DLlist_TAG {
    // Nodes and iterators hold this member's address, so the record must not be copied or moved by
    // value.
    DLnode end;
    DLnode* first; // &end for an empty list
    int size;
} DLlist;

DLlist_ptr DLlist_create(void) {
    DLlist_ptr self = static_cast<DLlist_ptr>(MMalloc(sizeof(DLlist)));
    self->end.element = nullptr;
    self->end.prev = nullptr;
    self->end.next = nullptr;
    self->first = &self->end;
    self->size = 0;
    return self;
}

void DLlist_destroy(DLlist_ptr self) {
    DLnode* node = self->first;
    while (node != &self->end) {
        // The link must be read before the node is freed. The loop stops at the end node, which is
        // part of the record and is released with it.
        DLnode* next = node->next;
        MMfree(node);
        node = next;
    }
    MMfree(self);
}

DLlist_ptr DLlist_copy(DLlist_ptr self) {
    DLlist_ptr copy = DLlist_create();
    for (DLnode* node = self->first; node != &self->end; node = node->next) {
        DLlist_append(copy, node->element);
    }
    return copy;
}

DLlist_ptr DLlist_copy_reversed(DLlist_ptr self) {
    DLlist_ptr copy = DLlist_create();
    for (DLnode* node = self->first; node != &self->end; node = node->next) {
        DLlist_prepend(copy, node->element);
    }
    return copy;
}

void DLlist_reverse(DLlist_ptr self) {
    // An empty list has a null end.prev, which the code below would dereference; a single node
    // needs no change.
    if (self->size < 2) {
        return;
    }
    DLnode* old_first = self->first;
    DLnode* old_last = self->end.prev;
    for (DLnode* node = old_first; node != &self->end;) {
        DLnode* next = node->next;
        // Swapping both links turns a, b, c into c, b, a without moving elements, so iterators
        // keep their element. The walk uses the saved next because node->next is already
        // overwritten.
        node->next = node->prev;
        node->prev = next;
        node = next;
    }
    // Fix the two ends: the old last node is now first, the old first last.
    old_last->prev = nullptr;
    old_first->next = &self->end;
    self->first = old_last;
    self->end.prev = old_first;
}

// Links a new node between prev (null at the front) and next.
static DLnode* dllist_link(DLlist_ptr self, DLnode* prev, DLnode* next, void* element) {
    DLnode* node = static_cast<DLnode*>(MMalloc(sizeof(DLnode)));
    node->element = element;
    node->prev = prev;
    node->next = next;
    if (prev == nullptr) {
        self->first = node;
    } else {
        prev->next = node;
    }
    // When next is the end node, this records the new last node, so appending needs no case of its
    // own.
    next->prev = node;
    self->size++;
    return node;
}

void DLlist_prepend(DLlist_ptr self, void* element) {
    dllist_link(self, nullptr, self->first, element);
}

void DLlist_append(DLlist_ptr self, void* element) {
    dllist_link(self, self->end.prev, &self->end, element);
}

// The list must not be empty: first would then be the end node, which cannot be deleted.
// DLlist_delete_last has the same precondition.
void* DLlist_delete_first(DLlist_ptr self) {
    void* element = nullptr;
    DLlist_delete(self, self->first, &element);
    return element;
}

void* DLlist_delete_last(DLlist_ptr self) {
    void* element = nullptr;
    DLlist_delete(self, self->end.prev, &element);
    return element;
}

int DLlist_get_size(DLlist_ptr self) {
    return self->size;
}
bool DLlist_is_empty(DLlist_ptr self) {
    return self->size == 0;
}
DLiter DLlist_first(DLlist_ptr self) {
    return self->first;
}
DLiter DLlist_end(DLlist_ptr self) {
    return &self->end;
}
bool DLiter_is_first(DLiter iter) {
    // The second test excludes the end of an empty list, whose prev is null too.
    return iter->prev == nullptr && iter->next != nullptr;
}
bool DLiter_is_end(DLiter iter) {
    return iter->next == nullptr;
}
DLiter DLiter_next(DLiter iter) {
    return iter->next;
}
// From the end position this gives the last node; from the first node it gives null.
DLiter DLiter_prev(DLiter iter) {
    return iter->prev;
}
void* DLiter_element(DLiter iter) {
    return iter->element;
}

DLiter DLlist_insert_after(DLlist_ptr self, DLiter iter, void* element) {
    return dllist_link(self, iter, iter->next, element);
}

DLiter DLlist_insert_before(DLlist_ptr self, DLiter iter, void* element) {
    return dllist_link(self, iter->prev, iter, element);
}

// iter is freed here, so a loop that deletes must continue from the returned node. Deleting the
// last node makes next the end node, whose prev then names the new last node, or null once the
// list is empty.
DLiter DLlist_delete(DLlist_ptr self, DLiter iter, void** element) {
    DLnode* next = iter->next;
    if (iter->prev == nullptr) {
        self->first = next;
    } else {
        iter->prev->next = next;
    }
    next->prev = iter->prev;
    if (element != nullptr) {
        *element = iter->element;
    }
    MMfree(iter);
    self->size--;
    return next;
}
