/*
 * Rebuilds an EXISTS node from its normalised children in the node manager of the normaliser's own
 * environment. Null stays null, and a node of another type is treated as unreachable.
 */
#include "addons/src/addons/qe/aprob/aprob_walkers.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/normalizer_base_private.h"
#include "core/utils/fatal_reports.h"
#include "quarl/mm.h"

typedef struct NormalizerAprob_TAG {
    NormalizerBase __parent__;
} NormalizerAprob;

namespace {

node_ptr normalizer_aprob_normalize_node(NormalizerBase_ptr self, node_ptr node) {
    if (node == nullptr) {
        return nullptr;
    }
    if (node_get_type(node) != EXISTS) {
        error_unreachable_code();
    }
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                   ENV_NODE_MGR);
    // The children can be of types that this function rejects, so they go through the base's throw
    // call instead of a direct recursion. NodeMgr_find_node then yields a shared node, so equal
    // quantifiers end up as the same pointer.
    node_ptr right = normalizer_base_throw_normalize_node(self, cdr(node));
    node_ptr left = normalizer_base_throw_normalize_node(self, car(node));
    return NodeMgr_find_node(nodes, EXISTS, left, right);
}

void normalizer_aprob_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (NormalizerAprob*)object;
    normalizer_base_deinit(NORMALIZER_BASE(self));
    MMfree(self);
}

} // namespace

NormalizerAprob_ptr NormalizerAprob_create(BrannocEnv_ptr env, const char* name) {
    auto self = (NormalizerAprob_ptr)MMalloc(sizeof(NormalizerAprob));
    // The base is initialised before the two handlers are set, so its initialisation cannot
    // overwrite them.
    normalizer_base_init(NORMALIZER_BASE(self), env, name, QE_APROB_FIRST, QE_APROB_COUNT, true);
    OBJECT(self)->finalize = normalizer_aprob_finalize;
    NORMALIZER_BASE(self)->normalize_node = normalizer_aprob_normalize_node;
    return self;
}
