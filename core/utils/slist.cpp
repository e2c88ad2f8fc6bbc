/*
 * Keeps untyped element pointers in a chain of cells with a separate count, so the size is known
 * without a walk. New cells go in at the front, which makes push and pop constant in time and
 * leaves the latest element first. The list owns its cells but not the elements, which are
 * compared by address and copied as pointers. Iterators are the cells themselves: they stay usable
 * until their cell is popped, removed or cleared.
 */
#include "core/utils/slist.h"

#include "core/utils/entry_points.h"
#include "core/utils/linked_sort_private.h"
#include "quarl/mm.h"

typedef struct Snode_TAG {
    void* element;
    struct Snode_TAG* next;
} Snode;

typedef struct Slist_TAG {
    unsigned int size;
    Snode* first;
} Slist;

static Snode* slist_new_node(void* element, Snode* next) {
    Snode* node = static_cast<Snode*>(MMalloc(sizeof(Snode)));
    node->element = element;
    node->next = next;
    return node;
}

Slist_ptr Slist_create(void) {
    Slist_ptr self = static_cast<Slist_ptr>(MMalloc(sizeof(Slist)));
    self->size = 0;
    self->first = nullptr;
    return self;
}

void Slist_destroy(Slist_ptr self) {
    Slist_clear(self);
    MMfree(self);
}

void Slist_destroy_and_free_elements(Slist_ptr self, Slist_free_fun free_fn) {
    // Runs once per cell, so an element held twice reaches free_fn twice. The cells are released
    // only afterwards, which keeps node->next readable here.
    for (Snode* node = self->first; node != nullptr; node = node->next) {
        free_fn(node->element);
    }
    Slist_destroy(self);
}

Slist_ptr Slist_copy(Slist_ptr self) {
    Slist_ptr copy = Slist_create();
    // link points to the pointer the next cell must be hung on, first the head and then each next
    // field. That keeps the order without a special case for the first cell.
    Snode** link = &copy->first;
    for (Snode* node = self->first; node != nullptr; node = node->next) {
        *link = slist_new_node(node->element, nullptr);
        link = &(*link)->next;
    }
    copy->size = self->size;
    return copy;
}

Slist_ptr Slist_copy_reversed(Slist_ptr self) {
    Slist_ptr copy = Slist_create();
    for (Snode* node = self->first; node != nullptr; node = node->next) {
        // Pushing at the front while walking forward turns the order round: (a, b, c) becomes (c,
        // b, a).
        Slist_push(copy, node->element);
    }
    return copy;
}

void Slist_reverse(Slist_ptr self) {
    Snode* reversed = nullptr;
    Snode* node = self->first;
    while (node != nullptr) {
        // Saved before the link is turned, or the rest of the chain would be lost.
        Snode* next = node->next;
        node->next = reversed;
        reversed = node;
        node = next;
    }
    self->first = reversed;
}

Siter Slist_push(Slist_ptr self, void* element) {
    self->first = slist_new_node(element, self->first);
    self->size++;
    return self->first;
}

// The list must not be empty, since the first cell is read unchecked; the same holds for
// Slist_top.
void* Slist_pop(Slist_ptr self) {
    Snode* node = self->first;
    void* element = node->element;
    self->first = node->next;
    self->size--;
    MMfree(node);
    return element;
}

void* Slist_top(Slist_ptr self) {
    return self->first->element;
}
unsigned int Slist_get_size(Slist_ptr self) {
    return self->size;
}
bool Slist_is_empty(Slist_ptr self) {
    return self->size == 0;
}
Siter Slist_first(Slist_ptr self) {
    return self->first;
}
Siter Slist_end(Slist_ptr) {
    return nullptr;
}
bool Siter_is_end(Siter iter) {
    return iter == nullptr;
}
Siter Siter_next(Siter iter) {
    return iter->next;
}
// False for the end iterator, so it can be asked on an empty list, whereas Siter_next and
// Siter_element need a real cell.
bool Siter_is_last(Siter iter) {
    return iter != nullptr && iter->next == nullptr;
}
void* Siter_element(Siter iter) {
    return iter->element;
}

bool Slist_equals(Slist_ptr self, Slist_ptr other) {
    if (self == other) {
        return true;
    }
    // A cheap way out before the walk. Equal means the same pointers in the same order.
    if (self->size != other->size) {
        return false;
    }
    Snode* a = self->first;
    Snode* b = other->first;
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
        if (a->element != b->element) {
            return false;
        }
    }
    return a == nullptr && b == nullptr;
}

Siter Slist_find(Slist_ptr self, void* element) {
    Snode* node = self->first;
    while (node != nullptr && node->element != element) {
        node = node->next;
    }
    return node;
}

bool Slist_contains(Slist_ptr self, void* element) {
    return Slist_find(self, element) != nullptr;
}

// Takes out every occurrence, not just the first: removing a from (a, b, a) leaves (b) with size
// 1.
bool Slist_remove(Slist_ptr self, void* element) {
    bool removed = false;
    Snode** link = &self->first;
    while (*link != nullptr) {
        Snode* node = *link;
        if (node->element == element) {
            *link = node->next;
            MMfree(node);
            self->size--;
            removed = true;
        } else {
            // Moves on only when the cell stays. After a removal link already leads to the
            // following cell, which must be tested too, so neighbouring duplicates also go.
            link = &node->next;
        }
    }
    return removed;
}

void Slist_clear(Slist_ptr self) {
    Snode* node = self->first;
    while (node != nullptr) {
        Snode* next = node->next;
        MMfree(node);
        node = next;
    }
    // The list remains usable after clearing, so head and count must not keep their old values.
    self->first = nullptr;
    self->size = 0;
}

void Slist_append(Slist_ptr self, Slist_ptr other) {
    // Counted, so that appending a list to itself ends.
    unsigned int count = other->size;
    Snode* node = other->first;
    for (unsigned int i = 0; i < count; ++i, node = node->next) {
        // The pushed elements end up in reverse: (x, y) appended to (a) gives (y, x, a).
        Slist_push(self, node->element);
    }
}

void Slist_sort(Slist_ptr self, Slist_compare_fun compare, void* user_datum) {
    if (self->size < 2) {
        return;
    }
    Snode* tail;
    // Sorting relinks the chain, so the head has to be taken anew from the result.
    self->first = linked_merge_sort(
        self->first,
        [&](Snode* a, Snode* b) { return compare(a->element, b->element, user_datum); }, &tail);
}

void Slist_print(Slist_ptr self, MasterPrinter_ptr printer, Slist_print_fun print_fn, FILE* file,
                 void* user_datum) {
    for (Snode* node = self->first; node != nullptr; node = node->next) {
        if (print_fn != nullptr) {
            print_fn(file, node->element, user_datum);
        } else {
            // Without print_fn the elements must be nodes, as they are cast unchecked.
            ENTRY_POINT(EntryPoints_node_pkg(), print_node)
            (printer, file, static_cast<node_ptr>(node->element));
        }
    }
    std::fprintf(file, "\n");
}
