#include "core/utils/olist.h"

#include <cstddef>

#include "core/utils/entry_points.h"
#include "quarl/mm.h"

typedef struct Onode_TAG {
    void* element;
    struct Onode_TAG* next;
} Onode;

typedef struct Olist_TAG {
    Onode* first;
    Onode* last;
    int size;
} Olist;

static Onode* olist_new_node(void* element, Onode* next) {
    Onode* node = static_cast<Onode*>(MMalloc(sizeof(Onode)));
    node->element = element;
    node->next = next;
    return node;
}

// The cell whose next field is link (link is not the list's head field).
static Onode* olist_owner_of_link(Onode** link) {
    return reinterpret_cast<Onode*>(reinterpret_cast<char*>(link) - offsetof(Onode, next));
}

Olist_ptr Olist_create(void) {
    Olist_ptr self = static_cast<Olist_ptr>(MMalloc(sizeof(Olist)));
    self->first = nullptr;
    self->last = nullptr;
    self->size = 0;
    return self;
}

void Olist_destroy(Olist_ptr self) {
    Olist_clean(self);
    MMfree(self);
}

void Olist_clean(Olist_ptr self) {
    Onode* node = self->first;
    while (node != nullptr) {
        Onode* next = node->next;
        MMfree(node);
        node = next;
    }
    self->first = nullptr;
    self->last = nullptr;
    self->size = 0;
}

Olist_ptr Olist_copy(Olist_ptr self) {
    Olist_ptr copy = Olist_create();
    for (Onode* node = self->first; node != nullptr; node = node->next) {
        Olist_append(copy, node->element);
    }
    return copy;
}

Olist_ptr Olist_copy_reversed(Olist_ptr self) {
    Olist_ptr copy = Olist_create();
    for (Onode* node = self->first; node != nullptr; node = node->next) {
        Olist_prepend(copy, node->element);
    }
    return copy;
}

Olist_ptr Olist_copy_without_element(Olist_ptr self, void* element) {
    Olist_ptr copy = Olist_create();
    for (Onode* node = self->first; node != nullptr; node = node->next) {
        if (node->element != element) {
            Olist_append(copy, node->element);
        }
    }
    return copy;
}

void Olist_reverse(Olist_ptr self) {
    Onode* reversed = nullptr;
    Onode* node = self->first;
    self->last = node;
    while (node != nullptr) {
        Onode* next = node->next;
        node->next = reversed;
        reversed = node;
        node = next;
    }
    self->first = reversed;
}

void Olist_append(Olist_ptr self, void* element) {
    Onode* node = olist_new_node(element, nullptr);
    if (self->last == nullptr) {
        self->first = node;
    } else {
        self->last->next = node;
    }
    self->last = node;
    self->size++;
}

void Olist_prepend(Olist_ptr self, void* element) {
    self->first = olist_new_node(element, self->first);
    if (self->last == nullptr) {
        self->last = self->first;
    }
    self->size++;
}

void* Olist_delete_first(Olist_ptr self) {
    void* element = nullptr;
    Olist_delete(self, Olist_first(self), &element);
    return element;
}

int Olist_get_size(Olist_ptr self) {
    return self->size;
}
bool Olist_is_empty(Olist_ptr self) {
    return self->first == nullptr;
}

Oiter Olist_first(Olist_ptr self) {
    return Oiter{&self->first};
}

Oiter Olist_last(Olist_ptr self) {
    // The link that points at the tail; found by a walk so that the iterator
    // is a real link of the list.
    Onode** link = &self->first;
    while (*link != nullptr && (*link)->next != nullptr) {
        link = &(*link)->next;
    }
    return Oiter{link};
}

Oiter Olist_end(Olist_ptr self) {
    return Oiter{self->last == nullptr ? &self->first : &self->last->next};
}

bool Olist_iter_is_first(Olist_ptr self, Oiter iter) {
    return *iter.node != nullptr && *iter.node == self->first;
}

bool Olist_iter_is_last(Olist_ptr self, Oiter iter) {
    return *iter.node != nullptr && *iter.node == self->last;
}

Oiter Oiter_next(Oiter iter) {
    return Oiter{&(*iter.node)->next};
}
bool Oiter_is_end(Oiter iter) {
    return *iter.node == nullptr;
}
void* Oiter_element(Oiter iter) {
    return (*iter.node)->element;
}
void Oiter_set_element(Oiter iter, void* element) {
    (*iter.node)->element = element;
}

Oiter Olist_insert_after(Olist_ptr self, Oiter iter, void* element) {
    Onode* node = *iter.node;
    node->next = olist_new_node(element, node->next);
    if (self->last == node) {
        self->last = node->next;
    }
    self->size++;
    return Oiter{&node->next};
}

Oiter Olist_insert_before(Olist_ptr self, Oiter iter, void* element) {
    Onode* node = olist_new_node(element, *iter.node);
    *iter.node = node;
    if (node->next == nullptr) {
        self->last = node;
    }
    self->size++;
    return iter;
}

Oiter Olist_delete(Olist_ptr self, Oiter iter, void** element) {
    Onode* node = *iter.node;
    *iter.node = node->next;
    if (self->last == node) {
        self->last = iter.node == &self->first ? nullptr : olist_owner_of_link(iter.node);
    }
    if (element != nullptr) {
        *element = node->element;
    }
    MMfree(node);
    self->size--;
    return iter;
}

bool Olist_remove(Olist_ptr self, void* element) {
    bool removed = false;
    Oiter iter = Olist_first(self);
    while (!Oiter_is_end(iter)) {
        if (Oiter_element(iter) == element) {
            iter = Olist_delete(self, iter, nullptr);
            removed = true;
        } else {
            iter = Oiter_next(iter);
        }
    }
    return removed;
}

bool Olist_contains(Olist_ptr self, void* element) {
    for (Onode* node = self->first; node != nullptr; node = node->next) {
        if (node->element == element) {
            return true;
        }
    }
    return false;
}

void Olist_concat(Olist_ptr self, Olist_ptr other) {
    // Counted, so that concatenating a list with itself ends.
    int count = other->size;
    Onode* node = other->first;
    for (int i = 0; i < count; ++i, node = node->next) {
        Olist_append(self, node->element);
    }
}

void Olist_move(Olist_ptr source, Olist_ptr destination, Oiter iter) {
    if (source->first == nullptr) {
        return;
    }
    if (*iter.node == nullptr) {
        *iter.node = source->first;
        destination->last = source->last;
    } else {
        source->last->next = *iter.node;
        *iter.node = source->first;
    }
    destination->size += source->size;
    source->first = nullptr;
    source->last = nullptr;
    source->size = 0;
}

void Olist_move_all(Olist_ptr source, Olist_ptr destination) {
    Olist_move(source, destination, Olist_end(destination));
}

void Olist_sort(Olist_ptr self, Olist_compare_fun compare, void* arg) {
    if (self->size < 2) {
        return;
    }
    // Bottom-up merge sort: runs of 1, 2, 4 ... merged pairwise left to right.
    Onode* list = self->first;
    Onode* tail = nullptr;
    for (long run = 1;; run *= 2) {
        Onode* p = list;
        Onode* head = nullptr;
        Onode** link = &head;
        int merges = 0;
        while (p != nullptr) {
            merges++;
            Onode* q = p;
            long p_size = 0;
            while (p_size < run && q != nullptr) {
                p_size++;
                q = q->next;
            }
            long q_size = run;
            while (p_size > 0 || (q_size > 0 && q != nullptr)) {
                Onode* taken;
                if (p_size == 0) {
                    taken = q;
                    q = q->next;
                    q_size--;
                } else if (q_size == 0 || q == nullptr ||
                           compare(p->element, q->element, arg) <= 0) {
                    taken = p;
                    p = p->next;
                    p_size--;
                } else {
                    taken = q;
                    q = q->next;
                    q_size--;
                }
                *link = taken;
                tail = taken;
                link = &taken->next;
            }
            p = q;
        }
        *link = nullptr;
        list = head;
        if (merges <= 1) {
            break;
        }
    }
    self->first = list;
    self->last = tail;
}

void Olist_map(Olist_ptr self, Olist_map_fun fn) {
    for (Onode* node = self->first; node != nullptr; node = node->next) {
        fn(node->element);
    }
}

void Olist_print_node(Olist_ptr self, MasterPrinter_ptr printer, FILE* file) {
    NodePkgEntryPoints& node_pkg = EntryPoints_node_pkg();
    for (Onode* node = self->first; node != nullptr; node = node->next) {
        ENTRY_POINT(node_pkg, print_node)(printer, file, static_cast<node_ptr>(node->element));
        std::fprintf(file, ", ");
    }
}
