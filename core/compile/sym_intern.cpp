#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_pkg.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/ustring.h"

node_ptr sym_intern(BrannocEnv_ptr env, const char* text) {
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    UStringMgr_ptr strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    return NodeMgr_find_node(nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, text), nullptr);
}
