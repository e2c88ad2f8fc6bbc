/*
 * Classifies nodes by type and implements the cons lists. The predicates look at a node's type
 * alone, while the list functions walk right children until null, which is also the empty list.
 * Most results made of new cells are collected in order by a ListBuilder; append and reverse
 * instead relink the cells they are given. Elements are compared by pointer, so structurally equal
 * nodes match only when they are the same node, as shared nodes of one manager are.
 */
#include "core/node/node.h"

#include "core/node/node_mgr.h"

bool node_is_failure(node_ptr n) {
    return node_get_type(n) == FAILURE;
}

bool node_is_leaf(node_ptr n) {
    switch (node_get_type(n)) {
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return true;
    default:
        return false;
    }
}

bool Node_is_symbol(node_ptr n) {
    switch (node_get_type(n)) {
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
        return true;
    default:
        return false;
    }
}

// A range test: any type numbered from EQUAL up to GE counts as a relation, so the number given to
// a new type decides its answer here.
bool Node_is_relation(node_ptr n) {
    int type = node_get_type(n);
    return type >= EQUAL && type <= GE;
}

// Follows the table in Node_temporal_kind: S maps to NODE_LTL_BINARY and gives true, V maps to
// NODE_LTL_DUAL and gives false.
bool Node_is_temporal_op(node_ptr n) {
    const NodeTemporalKind kind = Node_temporal_kind(node_get_type(n));
    return kind != NODE_NOT_TEMPORAL && kind != NODE_LTL_DUAL;
}

NodeTemporalKind Node_temporal_kind(int type) {
    switch (type) {
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
        return NODE_CTL_UNARY;
    case EBF:
    case EBG:
    case ABF:
    case ABG:
        return NODE_CTL_BOUNDED_UNARY;
    case EU:
    case AU:
        return NODE_CTL_UNTIL;
    case EBU:
    case ABU:
        return NODE_CTL_BOUNDED_UNTIL;
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
        return NODE_LTL_UNARY;
    case S:
    case U:
        return NODE_LTL_BINARY;
    case T:
    case V:
        return NODE_LTL_DUAL;
    default:
        return NODE_NOT_TEMPORAL;
    }
}

node_ptr Node_find_boolean_type(NodeMgr_ptr mgr) {
    return NodeMgr_find_node(mgr, BOOLEAN, nullptr, nullptr);
}

node_ptr Node_find_integer_type(NodeMgr_ptr mgr) {
    return NodeMgr_find_node(mgr, INT, nullptr, nullptr);
}

node_ptr Node_find_real_type(NodeMgr_ptr mgr) {
    return NodeMgr_find_node(mgr, REAL, nullptr, nullptr);
}

node_ptr Node_find_error_type(void) {
    return nullptr;
}

// Cons lists.

namespace {

// Builds a fresh list in order by appending cells at a tail slot.
class ListBuilder {
public:
    // tail_ starts at the builder's own head_, so the first add needs no special case; a copied
    // builder would still point into the original.
    explicit ListBuilder(NodeMgr_ptr mgr) : mgr_(mgr), head_(nullptr), tail_(&head_) {}
    void add(node_ptr element) {
        node_ptr cell = NodeMgr_cons(mgr_, element, nullptr);
        *tail_ = cell;
        tail_ = &cell->right;
    }
    node_ptr list() const { return head_; }

private:
    NodeMgr_ptr mgr_;
    node_ptr head_;
    node_ptr* tail_;
};

} // namespace

node_ptr new_list(void) {
    return nullptr;
}

bool is_list_empty(node_ptr list) {
    return list == nullptr;
}

void free_list(NodeMgr_ptr mgr, node_ptr list) {
    while (list != nullptr) {
        // The rest is read before the cell goes back to the manager, which may hand it out again.
        // The elements are not freed.
        node_ptr next = cdr(list);
        NodeMgr_free_node(mgr, list);
        list = next;
    }
}

bool in_list(node_ptr element, node_ptr list) {
    for (; list != nullptr; list = cdr(list)) {
        if (car(list) == element) {
            return true;
        }
    }
    return false;
}

int llength(node_ptr list) {
    int length = 0;
    for (; list != nullptr; list = cdr(list)) {
        ++length;
    }
    return length;
}

node_ptr last(node_ptr list) {
    while (cdr(list) != nullptr) {
        list = cdr(list);
    }
    return car(list);
}

node_ptr Node_conslist_add(NodeMgr_ptr mgr, node_ptr list, node_ptr element) {
    return NodeMgr_cons(mgr, element, list);
}

bool Node_is_conslist(node_ptr list) {
    for (; list != nullptr; list = cdr(list)) {
        // The type is tested before the right child is followed, because in a node of another type
        // that word need not be a node.
        if (node_get_type(list) != CONS) {
            return false;
        }
    }
    return true;
}

// An empty list1 has no cell to attach to, so callers must use the returned head. Afterwards
// list2's cells belong to the result too and must not be freed separately.
node_ptr append(node_ptr list1, node_ptr list2) {
    if (list1 == nullptr) {
        return list2;
    }
    node_ptr cell = list1;
    while (cdr(cell) != nullptr) {
        cell = cdr(cell);
    }
    setcdr(cell, list2);
    return list1;
}

node_ptr append_ns(NodeMgr_ptr mgr, node_ptr list1, node_ptr list2) {
    ListBuilder result(mgr);
    for (node_ptr l = list1; l != nullptr; l = cdr(l)) {
        result.add(car(l));
    }
    for (node_ptr l = list2; l != nullptr; l = cdr(l)) {
        result.add(car(l));
    }
    return result.list();
}

node_ptr reverse(node_ptr list) {
    node_ptr reversed = nullptr;
    while (list != nullptr) {
        // Saved before setcdr overwrites the link. For (a b c), the first pass leaves reversed as
        // (a) and list as (b c); the second gives (b a) and (c).
        node_ptr next = cdr(list);
        setcdr(list, reversed);
        reversed = list;
        list = next;
    }
    return reversed;
}

node_ptr reverse_ns(NodeMgr_ptr mgr, node_ptr list) {
    node_ptr reversed = nullptr;
    for (; list != nullptr; list = cdr(list)) {
        reversed = NodeMgr_cons(mgr, car(list), reversed);
    }
    return reversed;
}

node_ptr copy_list(NodeMgr_ptr mgr, node_ptr list) {
    ListBuilder result(mgr);
    for (; list != nullptr; list = cdr(list)) {
        result.add(car(list));
    }
    return result.list();
}

node_ptr map(NodeMgr_ptr mgr, NodeMapFun fn, node_ptr list) {
    ListBuilder result(mgr);
    for (; list != nullptr; list = cdr(list)) {
        result.add(fn(car(list)));
    }
    return result.list();
}

node_ptr map_param(NodeMgr_ptr mgr, NodeMapParamFun fn, node_ptr list, node_ptr parameter) {
    ListBuilder result(mgr);
    for (; list != nullptr; list = cdr(list)) {
        result.add(fn(car(list), parameter));
    }
    return result.list();
}

node_ptr map2(NodeMgr_ptr mgr, NodeMap2Fun fn, node_ptr list1, node_ptr list2) {
    ListBuilder result(mgr);
    // Only list1 ends the loop: (a b) with (x y z) calls fn(a, x) and fn(b, y), and z is ignored.
    for (; list1 != nullptr; list1 = cdr(list1), list2 = cdr(list2)) {
        result.add(fn(car(list1), car(list2)));
    }
    return result.list();
}

// For (a b c d e), take_first true gives (a c e) and false gives (b d).
static node_ptr alternate_elements(NodeMgr_ptr mgr, node_ptr list, bool take_first) {
    ListBuilder result(mgr);
    bool take = take_first;
    for (; list != nullptr; list = cdr(list)) {
        if (take) {
            result.add(car(list));
        }
        take = !take;
    }
    return result.list();
}

node_ptr odd_elements(NodeMgr_ptr mgr, node_ptr list) {
    return alternate_elements(mgr, list, true);
}

node_ptr even_elements(NodeMgr_ptr mgr, node_ptr list) {
    return alternate_elements(mgr, list, false);
}

void walk(NodeWalkFun fn, node_ptr list) {
    for (; list != nullptr; list = cdr(list)) {
        // The rest of the list is read after fn returns, so fn must not free the cell being
        // visited.
        fn(car(list));
    }
}

// Duplicates in list survive: subtracting (b) from (a b a) gives (a a). Each element costs a walk
// of set_list.
node_ptr node_subtract(NodeMgr_ptr mgr, node_ptr set_list, node_ptr list) {
    ListBuilder result(mgr);
    for (; list != nullptr; list = cdr(list)) {
        if (!in_list(car(list), set_list)) {
            result.add(car(list));
        }
    }
    return result.list();
}

node_ptr Node_conslist_remove(NodeMgr_ptr mgr, node_ptr list, node_ptr element) {
    ListBuilder result(mgr);
    for (node_ptr l = list; l != nullptr; l = cdr(l)) {
        if (car(l) != element) {
            result.add(car(l));
        }
    }
    // Freed only once the copy is complete, since the loop reads these cells. The caller's old
    // pointer is invalid even when nothing matched.
    free_list(mgr, list);
    return result.list();
}

void swap_nodes(node_ptr* n1, node_ptr* n2) {
    node_ptr tmp = *n1;
    *n1 = *n2;
    *n2 = tmp;
}
