// NodeList: a doubly linked list of untyped elements (usually nodes) with a
// per-element occurrence count, so that membership is a hash lookup. Cells
// come from one process-wide pool. Elements are not owned.
#ifndef CORE_UTILS_NODE_LIST_H
#define CORE_UTILS_NODE_LIST_H

#include <cstdio>

#include "core/utils/handles.h"

// A cell; null is the end.
typedef struct ListIter_TAG* ListIter_ptr;

typedef bool (*NodeListForeachFun)(NodeList_ptr list, ListIter_ptr iter, void* arg);
typedef bool (*NodeListPredArgFun)(node_ptr element, void* arg);
typedef bool (*NodeListPredFun)(node_ptr element);
typedef node_ptr (*NodeListMapFun)(node_ptr element);
// Compares two element slots (pointers to node_ptr), as for qsort.
typedef int (*NodeListCompareFun)(const void* slot1, const void* slot2);

NodeList_ptr NodeList_create(void);
// The elements of a CONS list, in order.
NodeList_ptr NodeList_create_from_list(node_ptr list);
NodeList_ptr NodeList_create_from_element(node_ptr element);
NodeList_ptr NodeList_copy(NodeList_ptr self);
void NodeList_destroy(NodeList_ptr self);

void NodeList_append(NodeList_ptr self, node_ptr element);
void NodeList_prepend(NodeList_ptr self, node_ptr element);
void NodeList_insert_after(NodeList_ptr self, ListIter_ptr iter, node_ptr element);
// At the end iterator the element is appended.
void NodeList_insert_before(NodeList_ptr self, ListIter_ptr iter, node_ptr element);
node_ptr NodeList_remove_elem_at(NodeList_ptr self, ListIter_ptr iter);
// Removes self's elements that belong to other; after each removal calls
// fn(element, arg) when given and stops when it answers false.
int NodeList_remove_elems(NodeList_ptr self, NodeList_ptr other, NodeListPredArgFun fn, void* arg);

int NodeList_get_length(NodeList_ptr self);
bool NodeList_is_empty(NodeList_ptr self);
bool NodeList_belongs_to(NodeList_ptr self, node_ptr element);
int NodeList_count_elem(NodeList_ptr self, node_ptr element);

void NodeList_reverse(NodeList_ptr self);
void NodeList_concat(NodeList_ptr self, NodeList_ptr other);
void NodeList_concat_unique(NodeList_ptr self, NodeList_ptr other);

ListIter_ptr NodeList_get_first_iter(NodeList_ptr self);
ListIter_ptr ListIter_get_next(ListIter_ptr iter);
bool ListIter_is_end(ListIter_ptr iter);
ListIter_ptr ListIter_get_end(void);
node_ptr NodeList_get_elem_at(NodeList_ptr self, ListIter_ptr iter);

// Calls fn(self, iter, arg) from the first cell on, stopping after a call that
// answers false; returns the number of calls.
int NodeList_foreach(NodeList_ptr self, NodeListForeachFun fn, void* arg);
// With pred: the first cell whose element satisfies pred(element, data); without:
// the first cell holding data.
ListIter_ptr NodeList_search(NodeList_ptr self, NodeListPredArgFun pred, void* data);
NodeList_ptr NodeList_map(NodeList_ptr self, NodeListMapFun fn);
NodeList_ptr NodeList_filter(NodeList_ptr self, NodeListPredFun pred);
void NodeList_sort(NodeList_ptr self, NodeListCompareFun compare);
void NodeList_print_nodes(NodeList_ptr self, MasterPrinter_ptr printer, FILE* file);

// Self-check on small lists, printing progress on the environment's output.
void NodeList_test(BrannocEnv_ptr env);

#endif
