/*
 * Normalises PSL nodes by rebuilding each from its two normalised children, with no special case
 * for leaves.
 */
#include "core/node/normalizers/normalizer_base_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "quarl/mm.h"

static node_ptr normalizer_psl_normalize_node(NormalizerBase_ptr self, node_ptr node) {
    if (node == nullptr) {
        return nullptr;
    }
    auto nodemgr = (NodeMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                     ENV_NODE_MGR);
    // A child outside 1000 to 1061 goes through the master: under PSL_OP_ALWAYS, an ATOM (160)
    // reaches the walker registered for core codes.
    node_ptr right = normalizer_base_throw_normalize_node(self, cdr(node));
    node_ptr left = normalizer_base_throw_normalize_node(self, car(node));
    return NodeMgr_find_node(nodemgr, node_get_type(node), left, right);
}

NormalizerBase_ptr NormalizerPsl_create(BrannocEnv_ptr env, const char* name) {
    auto self = (NormalizerBase_ptr)MMalloc(sizeof(NormalizerBase));
    normalizer_base_init(self, env, name, NODE_TYPE_PSL_FIRST, NODE_TYPE_PSL_COUNT, true);
    // Replaces the reporting method that the base init installed.
    self->normalize_node = normalizer_psl_normalize_node;
    return self;
}
