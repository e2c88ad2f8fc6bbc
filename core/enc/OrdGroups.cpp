/*
 * Keeps an ordered, growing array of variable lists, one per group, and a map from each variable
 * to its group number. Adding a variable updates both, so its group is found without searching the
 * lists. A group number is an index into the array and must come from an earlier group creation.
 * Groups are never removed, so numbers stay valid, and a copy keeps them.
 */
#include "core/enc/OrdGroups.h"

#include "core/utils/assoc.h"
#include "core/utils/node_list.h"
#include "quarl/mm.h"

#include <cstdint>

typedef struct OrdGroups_TAG {
    hash_ptr membership; // variable -> group number + 1
    NodeList_ptr* groups;
    int size;
    int capacity;
} OrdGroups;

namespace {

const int INITIAL_CAPACITY = 2;

// Leaves membership null, because creation installs an empty map and copying installs a duplicate.
OrdGroups_ptr ord_groups_alloc(int capacity) {
    auto self = (OrdGroups_ptr)MMalloc(sizeof(OrdGroups));
    self->groups = (NodeList_ptr*)MMalloc(sizeof(NodeList_ptr) * (size_t)capacity);
    self->size = 0;
    self->capacity = capacity;
    self->membership = nullptr;
    return self;
}

} // namespace

OrdGroups_ptr OrdGroups_create(void) {
    OrdGroups_ptr self = ord_groups_alloc(INITIAL_CAPACITY);
    self->membership = new_assoc();
    return self;
}

OrdGroups_ptr OrdGroups_copy(const OrdGroups_ptr self) {
    OrdGroups_ptr copy = ord_groups_alloc(self->capacity);
    copy->membership = copy_assoc(self->membership);
    for (int i = 0; i < self->size; ++i) {
        copy->groups[i] = NodeList_copy(self->groups[i]);
    }
    copy->size = self->size;
    return copy;
}

void OrdGroups_destroy(OrdGroups_ptr self) {
    for (int i = 0; i < self->size; ++i) {
        NodeList_destroy(self->groups[i]);
    }
    MMfree(self->groups);
    free_assoc(self->membership);
    MMfree(self);
}

int OrdGroups_create_group(OrdGroups_ptr self) {
    if (self->size == self->capacity) {
        // The third group raises the capacity from 2 to 4. The array may move, but the lists it
        // points to stay where they are.
        self->capacity *= 2;
        self->groups =
            (NodeList_ptr*)MMrealloc(self->groups, sizeof(NodeList_ptr) * (size_t)self->capacity);
    }
    self->groups[self->size] = NodeList_create();
    return self->size++;
}

void OrdGroups_add_variable(OrdGroups_ptr self, node_ptr var, int group) {
    // Stored one higher because a lookup without a result reads as 0: group 0 is stored as 1 and
    // read back as 0, and an unknown variable gives -1.
    insert_assoc(self->membership, var, (node_ptr)(intptr_t)(group + 1));
    if (!NodeList_belongs_to(self->groups[group], var)) {
        NodeList_append(self->groups[group], var);
    }
}

void OrdGroups_add_variables(OrdGroups_ptr self, NodeList_ptr vars, int group) {
    for (ListIter_ptr iter = NodeList_get_first_iter(vars); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        OrdGroups_add_variable(self, NodeList_get_elem_at(vars, iter), group);
    }
}

NodeList_ptr OrdGroups_get_vars_in_group(const OrdGroups_ptr self, int group) {
    return self->groups[group];
}

int OrdGroups_get_var_group(const OrdGroups_ptr self, node_ptr var) {
    return (int)(intptr_t)find_assoc(self->membership, var) - 1;
}

int OrdGroups_get_size(const OrdGroups_ptr self) {
    return self->size;
}
