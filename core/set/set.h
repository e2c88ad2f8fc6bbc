#ifndef CORE_SET_SET_H
#define CORE_SET_SET_H

// Ordered, duplicate-free sets of shared nodes with value semantics. The empty set is the null
// handle. An operation that changes a set consumes its argument and returns the new value: the
// same object changed in place, or a private copy when the set was frozen. A frozen set may be
// held by several owners; its share count says how many, and the first change copies it.

#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#include <cstdio>

typedef struct Set_TAG* Set_t;
typedef node_ptr Set_Element_t;
typedef ListIter_ptr Set_Iterator_t;

// Writes one member; used by Set_PrintSet.
typedef void (*SetPrintElemFun)(FILE* file, Set_Element_t element, void* arg);

// The package's shared empty member list lives from the first init to the balancing quit.
void set_pkg_init(void);
void set_pkg_quit(void);

Set_t Set_MakeEmpty(void);
Set_t Set_MakeSingleton(Set_Element_t element);
// The left children of the cells of a right-linked node list, in list order.
Set_t Set_Make(node_ptr list);
// The members of a union expression: ranges lo..hi of numbers give every number between.
Set_t Set_MakeFromUnion(NodeMgr_ptr nodemgr, node_ptr expr);
// A frozen set: the same set, shared once more; otherwise a private copy.
Set_t Set_Copy(const Set_t set);
Set_t Set_Freeze(Set_t set);
bool Set_IsFrozen(const Set_t set);
void Set_ReleaseSet(Set_t set);
// Releases every member as a set, then the set.
void Set_ReleaseSetOfSet(Set_t set);

bool Set_IsEmpty(const Set_t set);
bool Set_IsMember(const Set_t set, Set_Element_t element);
int Set_GiveCardinality(const Set_t set);
bool Set_IsSingleton(const Set_t set);

Set_t Set_AddMember(Set_t set, Set_Element_t element);
Set_t Set_AddMembersFromList(Set_t set, const NodeList_ptr list);
Set_t Set_RemoveMember(Set_t set, Set_Element_t element);
// b is not consumed by these three.
Set_t Set_Difference(Set_t a, const Set_t b);
Set_t Set_Union(Set_t a, const Set_t b);
Set_t Set_Intersection(Set_t a, const Set_t b);

// b is a subset of a.
bool Set_Contains(const Set_t a, const Set_t b);
bool Set_Equals(const Set_t a, const Set_t b);
bool Set_Intersects(const Set_t a, const Set_t b);

// Iteration in insertion order.
Set_Iterator_t Set_GetFirstIter(const Set_t set);
Set_Iterator_t Set_GetNextIter(Set_Iterator_t iter);
bool Set_IsEndIter(Set_Iterator_t iter);
Set_Element_t Set_GetMember(const Set_t set, Set_Iterator_t iter);
// A new set of the members from iter to the end.
Set_t Set_GetRest(const Set_t set, Set_Iterator_t iter);

// The member list itself (the shared empty list for the empty set): not to be changed or freed.
NodeList_ptr Set_Set2List(const Set_t set);
// A cons list built by adding each member in front: the last member comes first.
node_ptr Set_Set2Node(const Set_t set, NodeMgr_ptr nodemgr);
// Null for the empty set, else the members joined by shared UNION nodes, the last outermost.
node_ptr Set_Set2Union(const Set_t set, NodeMgr_ptr nodemgr);
// "{", the members separated by ", ", "}"; a member by printer(file, member, arg) when given,
// else by print_node with the master printer.
void Set_PrintSet(MasterPrinter_ptr master_printer, FILE* file, const Set_t set,
                  SetPrintElemFun printer, void* arg);

#endif
