/*
 * Gathers variables, defines, formal parameter names and actual expressions into four separate
 * sets behind one handle. Each adder replaces a set field with the result of its insertion, and
 * the getters return whatever the field holds at that moment. Formal names pass through the node
 * manager's shared atoms both when added and when looked up, so the two sides meet on the same
 * node.
 */
#include "core/hrc/HrcVarDependencies.h"

#include "core/node/node_mgr.h"
#include "quarl/mm.h"

typedef struct HrcVarDependencies_TAG {
    NodeMgr_ptr node_mgr;
    Set_t variables_set;
    Set_t defines_set;
    Set_t formal_par_set;
    Set_t actual_par_set;
} HrcVarDependencies;

HrcVarDependencies_ptr HrcVarDependencies_create(NodeMgr_ptr nodemgr) {
    auto self = (HrcVarDependencies_ptr)MMalloc(sizeof(HrcVarDependencies));
    self->node_mgr = nodemgr;
    self->variables_set = Set_MakeEmpty();
    self->defines_set = Set_MakeEmpty();
    self->formal_par_set = Set_MakeEmpty();
    self->actual_par_set = Set_MakeEmpty();
    return self;
}

// Releases the four sets and the object; the node manager is only borrowed and stays alive.
void HrcVarDependencies_destroy(HrcVarDependencies_ptr self) {
    Set_ReleaseSet(self->variables_set);
    Set_ReleaseSet(self->defines_set);
    Set_ReleaseSet(self->formal_par_set);
    Set_ReleaseSet(self->actual_par_set);
    MMfree(self);
}

NodeMgr_ptr HrcVarDependencies_get_node_manager(const HrcVarDependencies_ptr self) {
    return self->node_mgr;
}

// The result of Set_AddMember must be stored back, so a set fetched before an add may no longer be
// the current one. The node goes in as passed, with no shared copy made.
void HrcVarDependencies_add_variable(HrcVarDependencies_ptr self, node_ptr variable) {
    self->variables_set = Set_AddMember(self->variables_set, (Set_Element_t)variable);
}

void HrcVarDependencies_add_define(HrcVarDependencies_ptr self, node_ptr define) {
    self->defines_set = Set_AddMember(self->defines_set, (Set_Element_t)define);
}

// The pairing itself is not kept: two formals bound to the same actual node leave two members in
// one set and one in the other.
void HrcVarDependencies_add_parameter(HrcVarDependencies_ptr self, node_ptr formal,
                                      node_ptr actual) {
    self->formal_par_set = Set_AddMember(self->formal_par_set,
                                         (Set_Element_t)NodeMgr_find_atom(self->node_mgr, formal));
    self->actual_par_set = Set_AddMember(self->actual_par_set, (Set_Element_t)actual);
}

Set_t HrcVarDependencies_get_variables_set(HrcVarDependencies_ptr self) {
    return self->variables_set;
}

Set_t HrcVarDependencies_get_defines_set(HrcVarDependencies_ptr self) {
    return self->defines_set;
}

Set_t HrcVarDependencies_get_formal_par_set(HrcVarDependencies_ptr self) {
    return self->formal_par_set;
}

Set_t HrcVarDependencies_get_actual_par_set(HrcVarDependencies_ptr self) {
    return self->actual_par_set;
}

bool HrcVarDependencies_has_formal_parameter(HrcVarDependencies_ptr self, node_ptr formal) {
    return Set_IsMember(self->formal_par_set,
                        (Set_Element_t)NodeMgr_find_atom(self->node_mgr, formal));
}
