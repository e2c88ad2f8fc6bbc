#ifndef CORE_HRC_HRCNODE_H
#define CORE_HRC_HRCNODE_H

// One node of the module hierarchy: an instance of a module with everything the module declares,
// as the model text wrote it (local names, unflattened expressions). The root stands for "main";
// each child for one module-typed variable of its parent, newest first. The node checks nothing
// of the model but the kinds of assignment declared for each variable.
//
// Lists marked "owns its cells" hold unshared nodes made for the node (CONS cells, ASSIGN
// nodes), returned to the node manager when the list is replaced or the node destroyed; the
// children of those cells and the elements of the other lists belong to the parse tree.

#include "core/utils/handles.h"
#include "core/utils/olist.h"
#include "core/utils/slist.h"

#define HRC_NODE(x) ((HrcNode_ptr)(x))

HrcNode_ptr HrcNode_create(BrannocEnv_ptr env);
// Frees the node and what it owns, not its children.
void HrcNode_destroy(HrcNode_ptr self);
// The children's subtrees first, in child-list order, then the node.
void HrcNode_destroy_recur(HrcNode_ptr self);
// Empties the node in place and destroys its children.
void HrcNode_cleanup(HrcNode_ptr self);
// Same contents, no parent, no children.
HrcNode_ptr HrcNode_copy(const HrcNode_ptr self);
HrcNode_ptr HrcNode_copy_rename(const HrcNode_ptr self, node_ptr new_name);
// The copy with recursive copies of the children, in the same order.
HrcNode_ptr HrcNode_recursive_copy(const HrcNode_ptr self);

void HrcNode_set_symbol_table(HrcNode_ptr self, SymbTable_ptr st);
SymbTable_ptr HrcNode_get_symbol_table(const HrcNode_ptr self);
void HrcNode_set_lineno(HrcNode_ptr self, int lineno);
int HrcNode_get_lineno(const HrcNode_ptr self);
void HrcNode_set_name(HrcNode_ptr self, node_ptr name);
// The shared copy of the module name, so that names compare by identity.
node_ptr HrcNode_get_name(const HrcNode_ptr self);
// The module name as stored.
node_ptr HrcNode_get_crude_name(const HrcNode_ptr self);
void HrcNode_set_instance_name(HrcNode_ptr self, node_ptr name);
node_ptr HrcNode_get_instance_name(const HrcNode_ptr self);
void HrcNode_set_parent(HrcNode_ptr self, const HrcNode_ptr father);
HrcNode_ptr HrcNode_get_parent(const HrcNode_ptr self);
void HrcNode_set_undef(HrcNode_ptr self, void* undef);
void* HrcNode_get_undef(const HrcNode_ptr self);

// Lists: replace (the node takes the new list over), iterator on the first element, append.
#define HRC_NODE_LIST_OPERATIONS(stem, add)                                                        \
    void HrcNode_replace_##stem(HrcNode_ptr self, Olist_ptr list);                                 \
    Oiter HrcNode_get_##stem##_iter(const HrcNode_ptr self);                                       \
    void add(HrcNode_ptr self, node_ptr element);

// CONS(name, none) cells; owns its cells.
HRC_NODE_LIST_OPERATIONS(formal_parameters, HrcNode_add_formal_parameter)
// CONS(actual expression, none) cells; owns its cells.
HRC_NODE_LIST_OPERATIONS(actual_parameters, HrcNode_add_actual_parameter)
// CONS(name, type) cells; owns its cells.
HRC_NODE_LIST_OPERATIONS(state_variables, HrcNode_add_state_variable)
HRC_NODE_LIST_OPERATIONS(input_variables, HrcNode_add_input_variable)
HRC_NODE_LIST_OPERATIONS(frozen_variables, HrcNode_add_frozen_variable)
// CONS(name, function type) cells; owns its cells.
HRC_NODE_LIST_OPERATIONS(frozen_functions, HrcNode_add_frozen_function)
// CONS(name, body) cells, ARRAY_DEF bodies for array defines; owns its cells.
HRC_NODE_LIST_OPERATIONS(defines, HrcNode_add_define)
HRC_NODE_LIST_OPERATIONS(array_defines, HrcNode_add_array_define)
HRC_NODE_LIST_OPERATIONS(init_exprs, HrcNode_add_init_expr)
// ASSIGN(variable, expression) nodes; own their cells and record the assignment kinds.
HRC_NODE_LIST_OPERATIONS(init_assign_exprs, HrcNode_add_init_assign_expr)
HRC_NODE_LIST_OPERATIONS(invar_exprs, HrcNode_add_invar_expr)
HRC_NODE_LIST_OPERATIONS(invar_assign_exprs, HrcNode_add_invar_assign_expr)
HRC_NODE_LIST_OPERATIONS(trans_exprs, HrcNode_add_trans_expr)
HRC_NODE_LIST_OPERATIONS(next_assign_exprs, HrcNode_add_next_assign_expr)
HRC_NODE_LIST_OPERATIONS(justice_exprs, HrcNode_add_justice_expr)
// CONS(p, q) cells; owns its cells.
HRC_NODE_LIST_OPERATIONS(compassion_exprs, HrcNode_add_compassion_expr)
// Property nodes: kind(expression, name or none).
HRC_NODE_LIST_OPERATIONS(ctl_properties, HrcNode_add_ctl_property_expr)
HRC_NODE_LIST_OPERATIONS(ltl_properties, HrcNode_add_ltl_property_expr)
HRC_NODE_LIST_OPERATIONS(psl_properties, HrcNode_add_psl_property_expr)
HRC_NODE_LIST_OPERATIONS(invar_properties, HrcNode_add_invar_property_expr)
HRC_NODE_LIST_OPERATIONS(compute_properties, HrcNode_add_compute_property_expr)

#undef HRC_NODE_LIST_OPERATIONS

// Constants: appends the left child of each cell of a CONS list, in list order.
void HrcNode_replace_constants(HrcNode_ptr self, Olist_ptr list);
Oiter HrcNode_get_constants_iter(const HrcNode_ptr self);
void HrcNode_add_constants(HrcNode_ptr self, node_ptr constants);

int HrcNode_get_formal_parameters_length(const HrcNode_ptr self);
int HrcNode_get_actual_parameters_length(const HrcNode_ptr self);
// Whether one more assignment of the kind (SMALLINIT, NEXT, or INVAR for a plain one) may be
// declared for the variable: one init() and one next(), or a plain one alone.
bool HrcNode_can_declare_assign(const HrcNode_ptr self, node_ptr var_name, int assign_type);

// Children and tree.
void HrcNode_add_child_hrc_node(HrcNode_ptr self, HrcNode_ptr node);
Slist_ptr HrcNode_get_child_hrc_nodes(const HrcNode_ptr self);
void HrcNode_set_child_hrc_nodes(HrcNode_ptr self, Slist_ptr list);
void HrcNode_link_nodes(HrcNode_ptr father, HrcNode_ptr child);
// Detaches the child: no parent, no instance name, no actual parameters; it stays alive.
void HrcNode_unlink_nodes(HrcNode_ptr father, HrcNode_ptr child);
bool HrcNode_is_root(const HrcNode_ptr self);
HrcNode_ptr HrcNode_get_root(const HrcNode_ptr self);
bool HrcNode_is_leaf(const HrcNode_ptr self);
// The full dotted instance name from the root; none for the root.
node_ptr HrcNode_get_flattened_instance_name(const HrcNode_ptr self);
HrcNode_ptr HrcNode_find_hrc_node_by_mod_type(const HrcNode_ptr self, const node_ptr mod_type);
// A new list (the caller's) of the outermost nodes of the module type in the subtree.
Olist_ptr HrcNode_find_hrc_nodes_by_mod_type(const HrcNode_ptr self, const node_ptr mod_type);
HrcNode_ptr HrcNode_find_hrc_node_by_instance_name(const HrcNode_ptr self, node_ptr name);

// Lookups by normalised name; the cell found, or none.
node_ptr HrcNode_find_var(HrcNode_ptr self, node_ptr name, int type);
node_ptr HrcNode_find_var_all(HrcNode_ptr self, node_ptr name);
node_ptr HrcNode_find_formal_parameter(HrcNode_ptr self, node_ptr name);
node_ptr HrcNode_find_define(HrcNode_ptr self, node_ptr name);
// Every occurrence of the cell leaves the list (the cell is not freed); true when one did.
bool HrcNode_remove_state_variable(HrcNode_ptr self, node_ptr var);
bool HrcNode_remove_frozen_variable(HrcNode_ptr self, node_ptr var);
bool HrcNode_remove_input_variable(HrcNode_ptr self, node_ptr var);

int HrcNode_get_state_vars_num(const HrcNode_ptr self);
int HrcNode_get_input_vars_num(const HrcNode_ptr self);
int HrcNode_get_frozen_vars_num(const HrcNode_ptr self);
int HrcNode_get_constants_num(const HrcNode_ptr self);
int HrcNode_get_defines_num(const HrcNode_ptr self);
int HrcNode_get_array_defines_num(const HrcNode_ptr self);
int HrcNode_get_parameters_num(const HrcNode_ptr self);
int HrcNode_get_functions_num(const HrcNode_ptr self);
int HrcNode_get_vars_num(const HrcNode_ptr self);
int HrcNode_get_symbols_num(const HrcNode_ptr self);

#endif
