// The hierarchy package: one module hierarchy per environment, from start-up on, and the entry
// points through which the instantiation of a model fills it.

#include "core/hrc/hrc_pkg.h"

#include "core/cinit/brannoc_env.h"
#include "core/hrc/HrcNode.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/entry_points.h"
#include "core/utils/object.h"

namespace {

// The instantiation hands parameters as a CONS list of (parameter . none) cells, last one first:
// the cells become the node's list, in declaration order, and the list's own cells are freed.
Olist_ptr cells_in_order(HrcNode_ptr node, node_ptr list) {
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(
        EnvObject_get_environment(ENV_OBJECT(node)), ENV_NODE_MGR);
    Olist_ptr cells = Olist_create();
    // For the handed list c, b, a, prepending gives a, b, c. The next cell is read before the
    // current one is freed, because a freed cell must not be read. The parameter cells in the left
    // children live on in the new list; a null input gives an empty list.
    while (list != nullptr) {
        Olist_prepend(cells, car(list));
        node_ptr next = cdr(list);
        NodeMgr_free_node(nodes, list);
        list = next;
    }
    return cells;
}

// Takes the CONS list of the instantiation and converts it first. The list's own cells are freed
// on the way, so the caller must not use formals afterwards.
void replace_formal_parameters(HrcNode_ptr self, node_ptr formals) {
    HrcNode_replace_formal_parameters(self, cells_in_order(self, formals));
}

// The same conversion for an instance's actual parameters; the caller's list is used up here too.
void replace_actual_parameters(HrcNode_ptr self, node_ptr actuals) {
    HrcNode_replace_actual_parameters(self, cells_in_order(self, actuals));
}

// This and the next forwarders add nothing of their own; they are the functions whose addresses go
// into the entry point table.
void set_parent(HrcNode_ptr self, HrcNode_ptr parent) {
    HrcNode_set_parent(self, parent);
}

HrcNode_ptr get_parent(HrcNode_ptr self) {
    return HrcNode_get_parent(self);
}

bool is_root(HrcNode_ptr self) {
    return HrcNode_is_root(self);
}

void* get_undef(HrcNode_ptr self) {
    return HrcNode_get_undef(self);
}

bool can_declare_assign(HrcNode_ptr self, node_ptr variable, int kind) {
    return HrcNode_can_declare_assign(self, variable, kind);
}

// Fills the table through which the instantiation reaches HrcNode. It takes no environment, so the
// table is not tied to one, and a later call writes the same pointers again.
void fill_entry_points() {
    HrcEntryPoints& e = EntryPoints_hrc();
    e.HrcNode_create = HrcNode_create;
    e.HrcNode_set_symbol_table = HrcNode_set_symbol_table;
    e.HrcNode_set_name = HrcNode_set_name;
    e.HrcNode_set_lineno = HrcNode_set_lineno;
    e.HrcNode_set_instance_name = HrcNode_set_instance_name;
    e.HrcNode_set_parent = set_parent;
    e.HrcNode_add_child_hrc_node = HrcNode_add_child_hrc_node;
    e.HrcNode_get_parent = get_parent;
    e.HrcNode_is_root = is_root;
    e.HrcNode_set_undef = HrcNode_set_undef;
    e.HrcNode_get_undef = get_undef;
    e.HrcNode_destroy_recur = HrcNode_destroy_recur;
    // These two slots take CONS lists, unlike the HrcNode functions of the same name, so they must
    // point to the converting versions above.
    e.HrcNode_replace_formal_parameters = replace_formal_parameters;
    e.HrcNode_replace_actual_parameters = replace_actual_parameters;
    e.HrcNode_add_trans_expr = HrcNode_add_trans_expr;
    e.HrcNode_add_init_expr = HrcNode_add_init_expr;
    e.HrcNode_add_invar_expr = HrcNode_add_invar_expr;
    e.HrcNode_add_justice_expr = HrcNode_add_justice_expr;
    e.HrcNode_add_compassion_expr = HrcNode_add_compassion_expr;
    e.HrcNode_add_ctl_property_expr = HrcNode_add_ctl_property_expr;
    e.HrcNode_add_ltl_property_expr = HrcNode_add_ltl_property_expr;
    e.HrcNode_add_psl_property_expr = HrcNode_add_psl_property_expr;
    e.HrcNode_add_invar_property_expr = HrcNode_add_invar_property_expr;
    e.HrcNode_add_compute_property_expr = HrcNode_add_compute_property_expr;
    e.HrcNode_add_define = HrcNode_add_define;
    e.HrcNode_add_array_define = HrcNode_add_array_define;
    e.HrcNode_add_constants = HrcNode_add_constants;
    e.HrcNode_add_state_variable = HrcNode_add_state_variable;
    e.HrcNode_add_frozen_variable = HrcNode_add_frozen_variable;
    e.HrcNode_add_input_variable = HrcNode_add_input_variable;
    e.HrcNode_add_frozen_function = HrcNode_add_frozen_function;
    e.HrcNode_add_next_assign_expr = HrcNode_add_next_assign_expr;
    e.HrcNode_add_init_assign_expr = HrcNode_add_init_assign_expr;
    e.HrcNode_add_invar_assign_expr = HrcNode_add_invar_assign_expr;
    e.HrcNode_can_declare_assign = can_declare_assign;
}

} // namespace

void Hrc_init(BrannocEnv_ptr env) {
    fill_entry_points();
    BrannocEnv_set_value(env, ENV_HRC_HIERARCHY, HrcNode_create(env));
}

// A second call finds no value and returns at once. The entry points stay filled, since they do
// not belong to one environment.
void Hrc_quit(BrannocEnv_ptr env) {
    if (!BrannocEnv_has_value(env, ENV_HRC_HIERARCHY)) {
        return;
    }
    // Taken out of the environment before it is destroyed, so that a later lookup cannot return a
    // freed root.
    auto root = (HrcNode_ptr)BrannocEnv_remove_value(env, ENV_HRC_HIERARCHY);
    if (root != nullptr) {
        HrcNode_destroy_recur(root);
    }
}
