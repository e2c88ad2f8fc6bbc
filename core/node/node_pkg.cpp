#include "core/node/node.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node_mgr.h"
#include "core/utils/entry_points.h"

// The runtime below the node package reaches nodes through its entry-point record.
static void node_register_entry_points(void) {
    NodePkgEntryPoints& entry_points = EntryPoints_node_pkg();
    entry_points.NodeMgr_find_node = NodeMgr_find_node;
    entry_points.NodeMgr_cons = NodeMgr_cons;
    entry_points.node_get_type = node_get_type;
    entry_points.node_get_lineno = node_get_lineno;
    entry_points.car = car;
    entry_points.cdr = cdr;
}

void node_init(BrannocEnv_ptr env) {
    node_register_entry_points();
    BrannocEnv_set_value(env, ENV_NODE_MGR, NodeMgr_create(env));
}

void node_quit(BrannocEnv_ptr env) {
    NodeMgr_destroy((NodeMgr_ptr)BrannocEnv_remove_value(env, ENV_NODE_MGR));
}
