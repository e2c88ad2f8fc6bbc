#ifndef CORE_NODE_NODE_H
#define CORE_NODE_NODE_H

// Expression nodes: one record for every expression, type, declaration and list of the
// library. Shared nodes (NodeMgr_find_node) are hash-consed, so that structurally equal shared
// expressions are the same pointer; unshared nodes (NodeMgr_new_node, NodeMgr_cons) may be
// changed in place and freed one by one. Nodes are allocated and released only by their
// manager (node_mgr.h).

#include "core/node/node_types.h"
#include "core/utils/handles.h"

#include <cstdint>

typedef struct node_TAG {
    struct node_TAG* link; // next node of a hash chain or of the free list
    short type;
    int lineno;
    // Children: nodes, or for leaf types integers, interned strings or word constants. The
    // manager hashes and compares them as plain words.
    struct node_TAG* left;
    struct node_TAG* right;
    uintptr_t extra; // reserved: zero in shared nodes, read by nothing
} node_rec;

// Child words that hold integers or other pointers.
#define NODE_FROM_INT(i) ((node_ptr)(intptr_t)(i))
#define NODE_TO_INT(n) ((int)(intptr_t)(n))
#define NODE_PTR(p) ((node_ptr)(p))
// The all-ones pointer: no value.
#define NODE_NO_VALUE ((node_ptr)(intptr_t)-1)

// Accessors. The node must not be null.
inline node_ptr car(node_ptr n) {
    return n->left;
}
inline node_ptr cdr(node_ptr n) {
    return n->right;
}
inline int node_get_type(node_ptr n) {
    return n->type;
}
inline int node_get_lineno(node_ptr n) {
    return n->lineno;
}
// The left child read as an integer (NUMBER and the integer leaves).
inline int node_get_int(node_ptr n) {
    return NODE_TO_INT(n->left);
}

// Only for unshared nodes: changing a shared node breaks its hash chain.
inline void setcar(node_ptr n, node_ptr left) {
    n->left = left;
}
inline void setcdr(node_ptr n, node_ptr right) {
    n->right = right;
}
inline void node_set_type(node_ptr n, int type) {
    n->type = (short)type;
}
inline void node_set_lineno(node_ptr n, int lineno) {
    n->lineno = lineno;
}

// Predicates on the node type.
bool node_is_failure(node_ptr n);
// FAILURE, FALSE, TRUE, NUMBER and the word, fractional, real and exponential constants.
bool node_is_leaf(node_ptr n);
// ARRAY, ATOM, DOT, BIT.
bool Node_is_symbol(node_ptr n);
// EQUAL to GE.
bool Node_is_relation(node_ptr n);
// The CTL and LTL operators, not T, V, MINU or MAXU.
bool Node_is_temporal_op(node_ptr n);

// The temporal node types by logic and shape, for the code that walks formulas.
enum NodeTemporalKind {
    NODE_NOT_TEMPORAL = 0,
    NODE_CTL_UNARY,         // EX, AX, EF, AF, EG, AG
    NODE_CTL_BOUNDED_UNARY, // EBF, EBG, ABF, ABG: the operand and a range
    NODE_CTL_UNTIL,         // EU, AU
    NODE_CTL_BOUNDED_UNTIL, // EBU, ABU: an until and a range
    NODE_LTL_UNARY,         // X, G, F and the past Y, Z, H, O
    NODE_LTL_BINARY,        // U and the past S
    NODE_LTL_DUAL,          // V (releases) and T (triggered), made by negation normal form
};
NodeTemporalKind Node_temporal_kind(int type);

// The shared type nodes.
node_ptr Node_find_boolean_type(NodeMgr_ptr mgr);
node_ptr Node_find_integer_type(NodeMgr_ptr mgr);
node_ptr Node_find_real_type(NodeMgr_ptr mgr);
// No node: null.
node_ptr Node_find_error_type(void);

// Cons lists: chains of unshared CONS cells, element on the left and the rest on the right,
// null at the end. Operations that build cells take the manager; a fresh list is made of new
// cells, the elements themselves are never copied.

node_ptr new_list(void);
bool is_list_empty(node_ptr list);
void free_list(NodeMgr_ptr mgr, node_ptr list);
// By pointer identity.
bool in_list(node_ptr element, node_ptr list);
int llength(node_ptr list);
// The element of the last cell; the list must not be empty.
node_ptr last(node_ptr list);
// A new cell with the element in front of the list.
node_ptr Node_conslist_add(NodeMgr_ptr mgr, node_ptr list, node_ptr element);
// True when every cell of the chain has type CONS; true for the empty list.
bool Node_is_conslist(node_ptr list);
// Destructive: list2 attached after the last cell of list1.
node_ptr append(node_ptr list1, node_ptr list2);
// Fresh cells for both lists' elements, list1's first.
node_ptr append_ns(NodeMgr_ptr mgr, node_ptr list1, node_ptr list2);
// Destructive in-place reversal; returns the new head.
node_ptr reverse(node_ptr list);
node_ptr reverse_ns(NodeMgr_ptr mgr, node_ptr list);
node_ptr copy_list(NodeMgr_ptr mgr, node_ptr list);

typedef node_ptr (*NodeMapFun)(node_ptr element);
typedef node_ptr (*NodeMapParamFun)(node_ptr element, node_ptr parameter);
typedef node_ptr (*NodeMap2Fun)(node_ptr element1, node_ptr element2);
typedef void (*NodeWalkFun)(node_ptr element);

// Fresh lists of the function's results, applied from the first element to the last.
node_ptr map(NodeMgr_ptr mgr, NodeMapFun fn, node_ptr list);
node_ptr map_param(NodeMgr_ptr mgr, NodeMapParamFun fn, node_ptr list, node_ptr parameter);
// Along list1; list2 must be at least as long.
node_ptr map2(NodeMgr_ptr mgr, NodeMap2Fun fn, node_ptr list1, node_ptr list2);
// The 1st, 3rd, 5th ... and the 2nd, 4th ... elements.
node_ptr odd_elements(NodeMgr_ptr mgr, node_ptr list);
node_ptr even_elements(NodeMgr_ptr mgr, node_ptr list);
void walk(NodeWalkFun fn, node_ptr list);
// Fresh list of the elements of list (in order) that are not in set_list.
node_ptr node_subtract(NodeMgr_ptr mgr, node_ptr set_list, node_ptr list);
// Fresh list without any occurrence of element; the old list's cells are freed.
node_ptr Node_conslist_remove(NodeMgr_ptr mgr, node_ptr list, node_ptr element);
void swap_nodes(node_ptr* n1, node_ptr* n2);

// The node package of an environment: the node manager under "+%_node_manager", and with the
// whole package the three printers and the normalizer.
void node_init(BrannocEnv_ptr env);
void node_quit(BrannocEnv_ptr env);
// Keeps the printers and the normalizer that the environment already has.
void node_pkg_init(BrannocEnv_ptr env);
void node_pkg_quit(BrannocEnv_ptr env);

#endif
