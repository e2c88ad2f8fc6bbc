#ifndef CORE_HRC_HRCVARDEPENDENCIES_H
#define CORE_HRC_HRCVARDEPENDENCIES_H

// The symbols a rewritten hierarchy depends on: variables, defines and parameter pairs.

#include "core/set/set.h"
#include "core/utils/handles.h"

typedef struct HrcVarDependencies_TAG* HrcVarDependencies_ptr;

HrcVarDependencies_ptr HrcVarDependencies_create(NodeMgr_ptr nodemgr);
void HrcVarDependencies_destroy(HrcVarDependencies_ptr self);
NodeMgr_ptr HrcVarDependencies_get_node_manager(const HrcVarDependencies_ptr self);
void HrcVarDependencies_add_variable(HrcVarDependencies_ptr self, node_ptr variable);
void HrcVarDependencies_add_define(HrcVarDependencies_ptr self, node_ptr define);
// The shared copy of the formal name and the actual expression.
void HrcVarDependencies_add_parameter(HrcVarDependencies_ptr self, node_ptr formal,
                                      node_ptr actual);
// Borrowed sets.
Set_t HrcVarDependencies_get_variables_set(HrcVarDependencies_ptr self);
Set_t HrcVarDependencies_get_defines_set(HrcVarDependencies_ptr self);
Set_t HrcVarDependencies_get_formal_par_set(HrcVarDependencies_ptr self);
Set_t HrcVarDependencies_get_actual_par_set(HrcVarDependencies_ptr self);
bool HrcVarDependencies_has_formal_parameter(HrcVarDependencies_ptr self, node_ptr formal);

#endif
