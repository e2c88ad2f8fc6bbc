#include "core/utils/olist.h"

#include <cstddef>
#include <cstdint>

#include "core/cinit/brannoc_env.h"
#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/linked_sort_private.h"
#include "core/utils/stream_mgr.h"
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

void* Olist_last_element(Olist_ptr self) {
    return self->last == nullptr ? nullptr : self->last->element;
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
    self->first = linked_merge_sort(
        self->first, [&](Onode* a, Onode* b) { return compare(a->element, b->element, arg); },
        &self->last);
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

// Checks the list's elements (integers) against expected, tail included.
static void olist_test_expect(Olist_ptr list, const intptr_t* expected, int count) {
    int i = 0;
    for (Onode* node = list->first; node != nullptr; node = node->next, ++i) {
        if (i >= count || reinterpret_cast<intptr_t>(node->element) != expected[i]) {
            error_unreachable_code();
        }
    }
    if (i != count || list->size != count ||
        (count > 0 && reinterpret_cast<intptr_t>(list->last->element) != expected[count - 1])) {
        error_unreachable_code();
    }
}

void olist_testing_function(BrannocEnv_ptr env) {
    StreamMgr_ptr streams =
        static_cast<StreamMgr_ptr>(BrannocEnv_get_value(env, ENV_STREAM_MANAGER));
    FILE* out = StreamMgr_get_output_stream(streams);
    auto element = [](intptr_t v) { return reinterpret_cast<void*>(v); };

    std::fprintf(out, "TESTING Olist class : in process ....\n");
    Olist_ptr list = Olist_create();
    const intptr_t initial[] = {5, 1, 4};
    for (intptr_t v : initial) {
        Olist_append(list, element(v));
    }
    Olist_prepend(list, element(3));
    Oiter iter = Oiter_next(Olist_first(list));
    Olist_insert_before(list, iter, element(2));
    const intptr_t built[] = {3, 2, 5, 1, 4};
    olist_test_expect(list, built, 5);
    Olist_sort(
        list,
        [](void* a, void* b, void*) {
            intptr_t x = reinterpret_cast<intptr_t>(a);
            intptr_t y = reinterpret_cast<intptr_t>(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        },
        nullptr);
    const intptr_t sorted[] = {1, 2, 3, 4, 5};
    olist_test_expect(list, sorted, 5);
    Olist_delete(list, Olist_last(list), nullptr);
    Olist_reverse(list);
    Olist_ptr other = Olist_copy_reversed(list);
    Olist_move_all(other, list);
    const intptr_t moved[] = {4, 3, 2, 1, 1, 2, 3, 4};
    olist_test_expect(list, moved, 8);
    Olist_remove(list, element(2));
    const intptr_t removed[] = {4, 3, 1, 1, 3, 4};
    olist_test_expect(list, removed, 6);
    Olist_destroy(other);
    Olist_destroy(list);
    std::fprintf(out, "TESTING Olist class : DONE\n");
}
