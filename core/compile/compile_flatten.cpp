#include "core/compile/compile_flatten.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"

namespace {

node_ptr normalize(BrannocEnv_ptr env, node_ptr node) {
    if (node == nullptr) {
        return nullptr;
    }
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
    return MasterNormalizer_normalize_node(normalizer, node);
}

} // namespace

node_ptr CompileFlatten_concat_contexts(BrannocEnv_ptr env, node_ptr context, node_ptr name) {
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    if (name == nullptr) {
        return normalize(env, context);
    }
    int type = node_get_type(name);
    if (type == DOT && car(name) == nullptr) {
        return normalize(env, NodeMgr_find_node(nodes, DOT, context, cdr(name)));
    }
    if (type == ATOM || type == NUMBER) {
        return normalize(env, NodeMgr_find_node(nodes, DOT, context, name));
    }
    if (type == BIT) {
        return NodeMgr_find_node(
            nodes, BIT, CompileFlatten_concat_contexts(env, context, car(name)), cdr(name));
    }
    return NodeMgr_find_node(nodes, type, CompileFlatten_concat_contexts(env, context, car(name)),
                             normalize(env, cdr(name)));
}
