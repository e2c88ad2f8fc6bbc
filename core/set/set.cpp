/*
 * Implements sets as a node list plus an optional owner count. Operations that change a set
 * consume their argument, so a caller must go on with the returned handle and forget the old one.
 * Before a list is written to, a copy-on-write step leaves the other owners of a frozen set
 * untouched, and removal ends with a check that turns an emptied set into null. Queries accept
 * null as the empty set. Releasing gives up one ownership and frees the storage with the last one.
 */
#include "core/set/set.h"

#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "quarl/mm.h"

#include <cstdint>

// Invariant: a set that exists has at least one member; an operation whose result would be
// empty releases the set and returns null.
struct Set_TAG {
    NodeList_ptr list;
    int* share_count; // owners of a frozen set; null when the set is not frozen
};

namespace {

// Set_Set2List hands this out for the null set, so that callers get a list to walk. It exists only
// between the first set_pkg_init and the balancing set_pkg_quit.
NodeList_ptr shared_empty_list = nullptr;
int set_pkg_inits = 0;

// Takes ownership of the list, which set_free destroys later; a list that belongs to another set
// must be copied first.
Set_t set_create(NodeList_ptr list) {
    auto set = (Set_t)MMalloc(sizeof(Set_TAG));
    set->list = list;
    set->share_count = nullptr;
    return set;
}

// Does not look at the owner count, so Set_ReleaseSet calls it only when no other owner is left.
void set_free(Set_t set) {
    NodeList_destroy(set->list);
    MMfree(set->share_count);
    MMfree(set);
}

// The set to change: the set itself when it is not frozen, else a private copy. A frozen set
// loses the caller as an owner, and is freed when the caller was its only one.
Set_t set_copy_on_write(Set_t set) {
    if (set->share_count == nullptr) {
        return set;
    }
    // The list is copied before the release, because the release frees the set when the caller was
    // its last owner.
    Set_t copy = set_create(NodeList_copy(set->list));
    Set_ReleaseSet(set);
    return copy;
}

// Empty sets do not exist: an emptied set is released.
Set_t set_check_empty(Set_t set) {
    if (set != nullptr && NodeList_is_empty(set->list)) {
        Set_ReleaseSet(set);
        return nullptr;
    }
    return set;
}

// Recursion takes the left side of a UNION and the loop its right side, so a long right-linked
// union needs no deep stack. Members arrive from left to right: UNION(3, UNION(1..2, 3)) gives 3,
// 1, 2, as Set_AddMember drops the repeated 3.
Set_t set_add_union_members(NodeMgr_ptr nodemgr, node_ptr expr, Set_t set) {
    while (expr != nullptr && node_get_type(expr) == UNION) {
        set = set_add_union_members(nodemgr, car(expr), set);
        expr = cdr(expr);
    }
    if (expr == nullptr) {
        return set;
    }
    // Only a range between two literal numbers is expanded; any other range is added whole as one
    // member. With low above high, as in 5..3, the loop adds nothing.
    if (node_get_type(expr) == TWODOTS && car(expr) != nullptr && cdr(expr) != nullptr &&
        node_get_type(car(expr)) == NUMBER && node_get_type(cdr(expr)) == NUMBER) {
        int64_t low = node_get_int(car(expr));
        int64_t high = node_get_int(cdr(expr));
        for (int64_t value = low; value <= high; ++value) {
            set = Set_AddMember(set,
                                NodeMgr_find_node(nodemgr, NUMBER, NODE_FROM_INT(value), nullptr));
        }
        return set;
    }
    return Set_AddMember(set, expr);
}

} // namespace

void set_pkg_init(void) {
    if (set_pkg_inits++ == 0) {
        shared_empty_list = NodeList_create();
    }
}

void set_pkg_quit(void) {
    // The test for a positive count gives a surplus quit no effect, where it would otherwise drive
    // the count below zero.
    if (set_pkg_inits > 0 && --set_pkg_inits == 0) {
        NodeList_destroy(shared_empty_list);
        shared_empty_list = nullptr;
    }
}

Set_t Set_MakeEmpty(void) {
    return nullptr;
}

Set_t Set_MakeSingleton(Set_Element_t element) {
    return set_create(NodeList_create_from_element(element));
}

Set_t Set_Make(node_ptr list) {
    Set_t set = Set_MakeEmpty();
    for (; list != nullptr; list = cdr(list)) {
        set = Set_AddMember(set, car(list));
    }
    return set;
}

Set_t Set_MakeFromUnion(NodeMgr_ptr nodemgr, node_ptr expr) {
    return set_add_union_members(nodemgr, expr, Set_MakeEmpty());
}

// Either way the caller gains an ownership of its own and must release it separately from the
// original.
Set_t Set_Copy(const Set_t set) {
    if (Set_IsEmpty(set)) {
        return nullptr;
    }
    if (set->share_count != nullptr) {
        ++*set->share_count;
        return set;
    }
    return set_create(NodeList_copy(set->list));
}

// The caller becomes the first counted owner. Freezing again changes nothing, so it does not add
// an owner; Set_Copy does that.
Set_t Set_Freeze(Set_t set) {
    if (!Set_IsEmpty(set) && set->share_count == nullptr) {
        set->share_count = (int*)MMalloc(sizeof(int));
        *set->share_count = 1;
    }
    return set;
}

bool Set_IsFrozen(const Set_t set) {
    return set != nullptr && set->share_count != nullptr;
}

void Set_ReleaseSet(Set_t set) {
    if (set == nullptr) {
        return;
    }
    // With three owners a release lowers the count to 2 and the set lives on; at 1 the caller is
    // the last owner and the set is freed.
    if (set->share_count != nullptr && *set->share_count != 1) {
        --*set->share_count;
        return;
    }
    set_free(set);
}

// Each member is cast to Set_t, so the members must really be set handles stored as nodes. They go
// first, because the outer set's list is what leads to them.
void Set_ReleaseSetOfSet(Set_t set) {
    for (Set_Iterator_t iter = Set_GetFirstIter(set); !Set_IsEndIter(iter);
         iter = Set_GetNextIter(iter)) {
        Set_ReleaseSet((Set_t)Set_GetMember(set, iter));
    }
    Set_ReleaseSet(set);
}

bool Set_IsEmpty(const Set_t set) {
    return set == nullptr || set->list == nullptr || NodeList_is_empty(set->list);
}

bool Set_IsMember(const Set_t set, Set_Element_t element) {
    return !Set_IsEmpty(set) && NodeList_belongs_to(set->list, element);
}

int Set_GiveCardinality(const Set_t set) {
    return Set_IsEmpty(set) ? 0 : NodeList_get_length(set->list);
}

bool Set_IsSingleton(const Set_t set) {
    return Set_GiveCardinality(set) == 1;
}

Set_t Set_AddMember(Set_t set, Set_Element_t element) {
    if (Set_IsEmpty(set)) {
        Set_ReleaseSet(set);
        return Set_MakeSingleton(element);
    }
    // Testing membership before the copy keeps a frozen set shared when nothing would change.
    if (Set_IsMember(set, element)) {
        return set;
    }
    set = set_copy_on_write(set);
    NodeList_append(set->list, element);
    return set;
}

Set_t Set_AddMembersFromList(Set_t set, const NodeList_ptr list) {
    for (ListIter_ptr iter = NodeList_get_first_iter(list); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        set = Set_AddMember(set, NodeList_get_elem_at(list, iter));
    }
    return set;
}

Set_t Set_RemoveMember(Set_t set, Set_Element_t element) {
    if (!Set_IsMember(set, element)) {
        return set;
    }
    // Going through Set_Difference leaves copy-on-write, and the null result after the last member
    // is removed, to one place.
    Set_t singleton = Set_MakeSingleton(element);
    set = Set_Difference(set, singleton);
    Set_ReleaseSet(singleton);
    return set;
}

Set_t Set_Difference(Set_t a, const Set_t b) {
    if (Set_IsEmpty(a) || Set_IsEmpty(b)) {
        return a;
    }
    a = set_copy_on_write(a);
    NodeList_remove_elems(a->list, b->list, nullptr, nullptr);
    return set_check_empty(a);
}

Set_t Set_Union(Set_t a, const Set_t b) {
    if (Set_IsEmpty(a)) {
        Set_ReleaseSet(a);
        // The result must be an ownership separate from b, which stays with its owner.
        return Set_Copy(b);
    }
    // When b adds nothing, a is returned without a private copy being made.
    if (Set_IsEmpty(b) || Set_Contains(a, b)) {
        return a;
    }
    a = set_copy_on_write(a);
    for (ListIter_ptr iter = NodeList_get_first_iter(b->list); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr element = NodeList_get_elem_at(b->list, iter);
        if (!NodeList_belongs_to(a->list, element)) {
            NodeList_append(a->list, element);
        }
    }
    return a;
}

Set_t Set_Intersection(Set_t a, const Set_t b) {
    if (Set_IsEmpty(a) || Set_IsEmpty(b)) {
        Set_ReleaseSet(a);
        return Set_MakeEmpty();
    }
    // Computes a minus (a minus b): for a = {1, 2, 3} and b = {2, 3, 4}, only_in_a is {1} and the
    // result {2, 3}. The copy is needed because Set_Difference consumes its first argument and a
    // is used again.
    Set_t only_in_a = Set_Difference(Set_Copy(a), b);
    a = Set_Difference(a, only_in_a);
    Set_ReleaseSet(only_in_a);
    return a;
}

bool Set_Contains(const Set_t a, const Set_t b) {
    if (Set_IsEmpty(b) || a == b) {
        return true;
    }
    // A smaller set cannot contain a larger one. As b is not empty here, this also turns away an
    // empty a, whose list is read below.
    if (Set_GiveCardinality(a) < Set_GiveCardinality(b)) {
        return false;
    }
    for (ListIter_ptr iter = NodeList_get_first_iter(b->list); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        if (!NodeList_belongs_to(a->list, NodeList_get_elem_at(b->list, iter))) {
            return false;
        }
    }
    return true;
}

bool Set_Equals(const Set_t a, const Set_t b) {
    // Sets hold no duplicates, so equal sizes and containment one way prove equality, whatever the
    // insertion order.
    return a == b || (Set_GiveCardinality(a) == Set_GiveCardinality(b) && Set_Contains(a, b));
}

bool Set_Intersects(const Set_t a, const Set_t b) {
    if (Set_IsEmpty(a) || Set_IsEmpty(b)) {
        return false;
    }
    if (a == b) {
        return true;
    }
    for (ListIter_ptr iter = NodeList_get_first_iter(a->list); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        if (NodeList_belongs_to(b->list, NodeList_get_elem_at(a->list, iter))) {
            return true;
        }
    }
    return false;
}

Set_Iterator_t Set_GetFirstIter(const Set_t set) {
    return Set_IsEmpty(set) ? ListIter_get_end() : NodeList_get_first_iter(set->list);
}

Set_Iterator_t Set_GetNextIter(Set_Iterator_t iter) {
    return ListIter_get_next(iter);
}

bool Set_IsEndIter(Set_Iterator_t iter) {
    return ListIter_is_end(iter);
}

Set_Element_t Set_GetMember(const Set_t set, Set_Iterator_t iter) {
    return NodeList_get_elem_at(set->list, iter);
}

Set_t Set_GetRest(const Set_t set, Set_Iterator_t iter) {
    Set_t rest = Set_MakeEmpty();
    for (; !Set_IsEndIter(iter); iter = Set_GetNextIter(iter)) {
        rest = Set_AddMember(rest, Set_GetMember(set, iter));
    }
    return rest;
}

NodeList_ptr Set_Set2List(const Set_t set) {
    if (set == nullptr) {
        return shared_empty_list;
    }
    if (set->list == nullptr) {
        set->list = NodeList_create();
    }
    return set->list;
}

node_ptr Set_Set2Node(const Set_t set, NodeMgr_ptr nodemgr) {
    node_ptr list = new_list();
    for (Set_Iterator_t iter = Set_GetFirstIter(set); !Set_IsEndIter(iter);
         iter = Set_GetNextIter(iter)) {
        list = Node_conslist_add(nodemgr, list, Set_GetMember(set, iter));
    }
    return list;
}

node_ptr Set_Set2Union(const Set_t set, NodeMgr_ptr nodemgr) {
    node_ptr result = nullptr;
    for (Set_Iterator_t iter = Set_GetFirstIter(set); !Set_IsEndIter(iter);
         iter = Set_GetNextIter(iter)) {
        node_ptr member = Set_GetMember(set, iter);
        // Each member goes to the left of the union built so far: a, b, c becomes UNION(c,
        // UNION(b, a)). A single member is returned bare.
        result = result == nullptr ? member : NodeMgr_find_node(nodemgr, UNION, member, result);
    }
    return result;
}

void Set_PrintSet(MasterPrinter_ptr master_printer, FILE* file, const Set_t set,
                  SetPrintElemFun printer, void* arg) {
    std::fputs("{", file);
    bool first = true;
    for (Set_Iterator_t iter = Set_GetFirstIter(set); !Set_IsEndIter(iter);
         iter = Set_GetNextIter(iter)) {
        if (!first) {
            std::fputs(", ", file);
        }
        first = false;
        Set_Element_t member = Set_GetMember(set, iter);
        if (printer != nullptr) {
            printer(file, member, arg);
        } else {
            print_node(master_printer, file, member);
        }
    }
    std::fputs("}", file);
}
