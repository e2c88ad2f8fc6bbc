/*
 * Keeps ordered lists of node pointers that may hold duplicates, with quick membership tests on
 * long lists. Insertions go through node_list_link, and removals through NodeList_remove_elem_at;
 * both keep the links, the length and the occurrence counts in step. Cells come from a pool shared
 * by all lists, which is set up with the first live list and released with the last. Elements are
 * compared by pointer and are not freed with the list.
 */
#include "core/utils/node_list.h"

#include <cstdint>
#include <cstdlib>

#include "core/cinit/brannoc_env.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/stack.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#define NODE_LIST_CHUNK_CELLS 1024

// An iterator is a pointer to the cell itself, so it is valid only until its cell is removed. In
// the free pool only next has a meaning.
typedef struct ListIter_TAG {
    struct ListIter_TAG* prev;
    struct ListIter_TAG* next;
    node_ptr element;
} ListCell;

// In an empty list first and last are both null and length is 0.
typedef struct NodeList_TAG {
    ListCell* first;
    ListCell* last;
    int64_t length;
    // element -> number of its occurrences; made only once the list outgrows a scan
    hash_ptr count_hash;
} NodeList;

// Short lists are searched cell by cell: most lists (the sets of a formula's dependencies
// among them) stay this short, and a table for each would cost more than it saves.
static constexpr int64_t node_list_scan_limit = 16;

// The process-wide cell pool: chunks of cells live until the last list goes.
static struct {
    ListCell* free_cells;
    // Start addresses of the chunks, kept for freeing them; the stack exists only while live_lists
    // is above 0.
    Stack_ptr chunks;
    int64_t live_lists;
} node_list_pool = {nullptr, nullptr, 0};

// Pops a cell from the free list, adding a chunk when it is empty: 1025 cells in use at once need
// two chunks. The caller must fill in every field, since the cell holds stale or unset values.
static ListCell* node_list_take_cell(void) {
    if (node_list_pool.free_cells == nullptr) {
        ListCell* chunk = static_cast<ListCell*>(MMalloc(NODE_LIST_CHUNK_CELLS * sizeof(ListCell)));
        Stack_push(node_list_pool.chunks, chunk);
        for (int i = 0; i < NODE_LIST_CHUNK_CELLS; ++i) {
            chunk[i].next = i + 1 < NODE_LIST_CHUNK_CELLS ? &chunk[i + 1] : nullptr;
        }
        node_list_pool.free_cells = chunk;
    }
    ListCell* cell = node_list_pool.free_cells;
    node_list_pool.free_cells = cell->next;
    return cell;
}

static void node_list_give_cell(ListCell* cell) {
    cell->next = node_list_pool.free_cells;
    node_list_pool.free_cells = cell;
}

// Without a table this scans the whole list. With one, an element that is not in the table reads
// as a null pointer, which converts to a count of 0.
static int64_t node_list_count(NodeList_ptr self, node_ptr element) {
    if (self->count_hash == nullptr) {
        int64_t count = 0;
        for (ListCell* cell = self->first; cell != nullptr; cell = cell->next) {
            count += cell->element == element ? 1 : 0;
        }
        return count;
    }
    return reinterpret_cast<intptr_t>(find_assoc(self->count_hash, element));
}

// Called once the cell of element is linked in (delta 1) or out (delta -1).
static void node_list_add_count(NodeList_ptr self, node_ptr element, int64_t delta) {
    if (self->count_hash == nullptr) {
        // The length has already been updated here. Lists of up to 16 cells stay without a table,
        // and the 17th insertion builds it. A removal without a table also returns here, since
        // such a list is never longer than 16.
        if (self->length <= node_list_scan_limit) {
            return;
        }
        self->count_hash = new_assoc();
        // The walk includes the newly linked cell, so delta must not be added on top.
        for (ListCell* cell = self->first; cell != nullptr; cell = cell->next) {
            intptr_t count =
                reinterpret_cast<intptr_t>(find_assoc(self->count_hash, cell->element));
            insert_assoc(self->count_hash, cell->element, reinterpret_cast<node_ptr>(count + 1));
        }
        return;
    }
    // The table still has the count from before the change. Removing one of two equal elements
    // gives 2 - 1 = 1, which is stored; removing the other gives 0, which drops the key. A table
    // once built stays until the list is destroyed, even if the list shrinks below the limit.
    int64_t count = node_list_count(self, element) + delta;
    if (count == 0) {
        remove_assoc(self->count_hash, element);
    } else {
        insert_assoc(self->count_hash, element,
                     reinterpret_cast<node_ptr>(static_cast<intptr_t>(count)));
    }
}

// Links a new cell holding element between prev and next (null at the ends).
static void node_list_link(NodeList_ptr self, ListCell* prev, ListCell* next, node_ptr element) {
    ListCell* cell = node_list_take_cell();
    cell->element = element;
    cell->prev = prev;
    cell->next = next;
    if (prev == nullptr) {
        self->first = cell;
    } else {
        prev->next = cell;
    }
    if (next == nullptr) {
        self->last = cell;
    } else {
        next->prev = cell;
    }
    self->length++;
    // This must come after the cell is linked and the length raised, because a table built now is
    // filled by walking the list.
    node_list_add_count(self, element, 1);
}

NodeList_ptr NodeList_create(void) {
    if (node_list_pool.live_lists == 0) {
        node_list_pool.chunks = Stack_create();
    }
    node_list_pool.live_lists++;
    NodeList_ptr self = static_cast<NodeList_ptr>(MMalloc(sizeof(NodeList)));
    self->first = nullptr;
    self->last = nullptr;
    self->length = 0;
    self->count_hash = nullptr;
    return self;
}

// Copies the car of each cons cell in order; a null list gives an empty result. The new list is
// independent of the cons cells' own links.
NodeList_ptr NodeList_create_from_list(node_ptr list) {
    NodePkgEntryPoints& node_pkg = EntryPoints_node_pkg();
    NodeList_ptr self = NodeList_create();
    for (node_ptr cell = list; cell != nullptr; cell = ENTRY_POINT(node_pkg, cdr)(cell)) {
        NodeList_append(self, ENTRY_POINT(node_pkg, car)(cell));
    }
    return self;
}

NodeList_ptr NodeList_create_from_element(node_ptr element) {
    NodeList_ptr self = NodeList_create();
    NodeList_append(self, element);
    return self;
}

NodeList_ptr NodeList_copy(NodeList_ptr self) {
    NodeList_ptr copy = NodeList_create();
    for (ListCell* cell = self->first; cell != nullptr; cell = cell->next) {
        NodeList_append(copy, cell->element);
    }
    return copy;
}

void NodeList_destroy(NodeList_ptr self) {
    ListCell* cell = self->first;
    while (cell != nullptr) {
        // Giving the cell back overwrites its next link, so the successor is read first.
        ListCell* next = cell->next;
        node_list_give_cell(cell);
        cell = next;
    }
    if (self->count_hash != nullptr) {
        free_assoc(self->count_hash);
    }
    MMfree(self);
    // Cells of other lists may lie in the same chunks, so no chunk is freed until the last list
    // goes. The free list points into those chunks and has to be reset with them.
    if (--node_list_pool.live_lists == 0) {
        while (!Stack_is_empty(node_list_pool.chunks)) {
            MMfree(Stack_pop(node_list_pool.chunks));
        }
        Stack_destroy(node_list_pool.chunks);
        node_list_pool.chunks = nullptr;
        node_list_pool.free_cells = nullptr;
    }
}

void NodeList_append(NodeList_ptr self, node_ptr element) {
    node_list_link(self, self->last, nullptr, element);
}

void NodeList_prepend(NodeList_ptr self, node_ptr element) {
    node_list_link(self, nullptr, self->first, element);
}

// Here iter must name a cell, whereas NodeList_insert_before accepts the null end iterator and
// then appends.
void NodeList_insert_after(NodeList_ptr self, ListIter_ptr iter, node_ptr element) {
    node_list_link(self, iter, iter->next, element);
}

void NodeList_insert_before(NodeList_ptr self, ListIter_ptr iter, node_ptr element) {
    if (iter == nullptr) {
        NodeList_append(self, element);
    } else {
        node_list_link(self, iter->prev, iter, element);
    }
}

// The iterator is dead afterwards, as its cell may be handed out by the next insertion into any
// list. A loop that removes cells must fetch the next one beforehand, as NodeList_remove_elems
// does.
node_ptr NodeList_remove_elem_at(NodeList_ptr self, ListIter_ptr iter) {
    if (iter->prev == nullptr) {
        self->first = iter->next;
    } else {
        iter->prev->next = iter->next;
    }
    if (iter->next == nullptr) {
        self->last = iter->prev;
    } else {
        iter->next->prev = iter->prev;
    }
    self->length--;
    node_ptr element = iter->element;
    node_list_add_count(self, element, -1);
    node_list_give_cell(iter);
    return element;
}

// Removes every occurrence of each element found in other. The callback runs after the removal,
// and its false answer ends the walk, with that element still counted in the result.
int NodeList_remove_elems(NodeList_ptr self, NodeList_ptr other, NodeListPredArgFun fn, void* arg) {
    if (NodeList_is_empty(other)) {
        return 0;
    }
    int removed = 0;
    ListCell* cell = self->first;
    while (cell != nullptr) {
        ListCell* next = cell->next;
        node_ptr element = cell->element;
        if (NodeList_belongs_to(other, element)) {
            NodeList_remove_elem_at(self, cell);
            removed++;
            if (fn != nullptr && !fn(element, arg)) {
                break;
            }
        }
        cell = next;
    }
    return removed;
}

int NodeList_get_length(NodeList_ptr self) {
    return static_cast<int>(self->length);
}
bool NodeList_is_empty(NodeList_ptr self) {
    return self->length == 0;
}

bool NodeList_belongs_to(NodeList_ptr self, node_ptr element) {
    return node_list_count(self, element) > 0;
}

int NodeList_count_elem(NodeList_ptr self, node_ptr element) {
    return static_cast<int>(node_list_count(self, element));
}

// Swaps the two links of each cell and then the list ends. Iterators keep their elements but now
// advance the other way; the counts do not depend on order and stay right.
void NodeList_reverse(NodeList_ptr self) {
    ListCell* cell = self->first;
    while (cell != nullptr) {
        ListCell* next = cell->next;
        cell->next = cell->prev;
        cell->prev = next;
        cell = next;
    }
    ListCell* first = self->first;
    self->first = self->last;
    self->last = first;
}

void NodeList_concat(NodeList_ptr self, NodeList_ptr other) {
    // Counted, so that concatenating a list with itself ends.
    int64_t count = other->length;
    ListCell* cell = other->first;
    for (int64_t i = 0; i < count; ++i, cell = cell->next) {
        NodeList_append(self, cell->element);
    }
}

void NodeList_concat_unique(NodeList_ptr self, NodeList_ptr other) {
    int64_t count = other->length;
    ListCell* cell = other->first;
    for (int64_t i = 0; i < count; ++i, cell = cell->next) {
        // Membership is tested against the growing list, so an element repeated in other is
        // appended once at most: [1] with [2, 2] gives [1, 2].
        if (!NodeList_belongs_to(self, cell->element)) {
            NodeList_append(self, cell->element);
        }
    }
}

ListIter_ptr NodeList_get_first_iter(NodeList_ptr self) {
    return self->first;
}
ListIter_ptr ListIter_get_next(ListIter_ptr iter) {
    return iter->next;
}
bool ListIter_is_end(ListIter_ptr iter) {
    return iter == nullptr;
}
ListIter_ptr ListIter_get_end(void) {
    return nullptr;
}
node_ptr NodeList_get_elem_at(NodeList_ptr, ListIter_ptr iter) {
    return iter->element;
}

// Returns the number of calls, including the one that answered false. The next link is read after
// the callback, so the callback must not remove the cell it was given.
int NodeList_foreach(NodeList_ptr self, NodeListForeachFun fn, void* arg) {
    int calls = 0;
    for (ListCell* cell = self->first; cell != nullptr; cell = cell->next) {
        calls++;
        if (!fn(self, cell, arg)) {
            break;
        }
    }
    return calls;
}

// With a null pred, data is the element itself, and the count check lets a long list answer for an
// absent element without a walk. Otherwise the first match in list order is returned.
ListIter_ptr NodeList_search(NodeList_ptr self, NodeListPredArgFun pred, void* data) {
    if (pred == nullptr && !NodeList_belongs_to(self, static_cast<node_ptr>(data))) {
        return nullptr;
    }
    for (ListCell* cell = self->first; cell != nullptr; cell = cell->next) {
        if (pred != nullptr ? pred(cell->element, data) : cell->element == data) {
            return cell;
        }
    }
    return nullptr;
}

NodeList_ptr NodeList_map(NodeList_ptr self, NodeListMapFun fn) {
    NodeList_ptr result = NodeList_create();
    for (ListCell* cell = self->first; cell != nullptr; cell = cell->next) {
        NodeList_append(result, fn(cell->element));
    }
    return result;
}

NodeList_ptr NodeList_filter(NodeList_ptr self, NodeListPredFun pred) {
    NodeList_ptr result = NodeList_create();
    for (ListCell* cell = self->first; cell != nullptr; cell = cell->next) {
        if (pred(cell->element)) {
            NodeList_append(result, cell->element);
        }
    }
    return result;
}

// Sorts a temporary array and writes it back into the same cells, so an iterator stays valid but
// may name another element. The comparison gets pointers to the array slots, not the elements, and
// qsort does not promise to keep equal elements in order.
void NodeList_sort(NodeList_ptr self, NodeListCompareFun compare) {
    if (self->length < 2) {
        return;
    }
    size_t count = static_cast<size_t>(self->length);
    node_ptr* elements = static_cast<node_ptr*>(MMalloc(count * sizeof(node_ptr)));
    size_t i = 0;
    for (ListCell* cell = self->first; cell != nullptr; cell = cell->next) {
        elements[i++] = cell->element;
    }
    std::qsort(elements, count, sizeof(node_ptr), compare);
    i = 0;
    for (ListCell* cell = self->first; cell != nullptr; cell = cell->next) {
        cell->element = elements[i++];
    }
    MMfree(elements);
}

void NodeList_print_nodes(NodeList_ptr self, MasterPrinter_ptr printer, FILE* file) {
    NodePkgEntryPoints& node_pkg = EntryPoints_node_pkg();
    for (ListCell* cell = self->first; cell != nullptr; cell = cell->next) {
        ENTRY_POINT(node_pkg, print_node)(printer, file, cell->element);
        std::fprintf(file, " ");
    }
}

// Prints the list's elements as integers and checks them against expected.
static void node_list_test_expect(FILE* out, NodeList_ptr list, const int* expected, int count) {
    int i = 0;
    for (ListCell* cell = list->first; cell != nullptr; cell = cell->next, ++i) {
        int value = static_cast<int>(reinterpret_cast<intptr_t>(cell->element));
        std::fprintf(out, "%d ", value);
        // The bound is tested first, so a list that is too long does not read past expected.
        if (i >= count || value != expected[i]) {
            error_unreachable_code();
        }
    }
    if (i != count || NodeList_get_length(list) != count) {
        error_unreachable_code();
    }
}

void NodeList_test(BrannocEnv_ptr env) {
    StreamMgr_ptr streams =
        static_cast<StreamMgr_ptr>(BrannocEnv_get_value(env, ENV_STREAM_MANAGER));
    FILE* out = StreamMgr_get_output_stream(streams);
    // Small integers stand in for nodes, which works because the list operations used here compare
    // elements without dereferencing them.
    auto element = [](intptr_t v) { return reinterpret_cast<node_ptr>(v); };

    std::fprintf(out, "BEGIN TEST 001\n");
    NodeList_ptr list = NodeList_create();
    for (int i = 1; i <= 4; ++i) {
        NodeList_append(list, element(i));
    }
    NodeList_prepend(list, element(0));
    NodeList_insert_before(list, ListIter_get_end(), element(2));
    const int built[] = {0, 1, 2, 3, 4, 2};
    node_list_test_expect(out, list, built, 6);
    if (NodeList_count_elem(list, element(2)) != 2) {
        error_unreachable_code();
    }
    // Dropping the 0 leaves 1 2 3 4 2, and reversing gives 2 4 3 2 1. Removing 3 gives 2 4 2 1,
    // and joining the list uniquely with itself adds nothing.
    NodeList_remove_elem_at(list, NodeList_get_first_iter(list));
    NodeList_reverse(list);
    NodeList_ptr other = NodeList_create_from_element(element(3));
    NodeList_remove_elems(list, other, nullptr, nullptr);
    NodeList_concat_unique(list, list);
    const int changed[] = {2, 4, 2, 1};
    node_list_test_expect(out, list, changed, 4);
    NodeList_destroy(other);
    NodeList_destroy(list);
    std::fprintf(out, "\nEND TEST 001\n");
}
