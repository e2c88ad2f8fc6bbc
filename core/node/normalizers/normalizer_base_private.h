#ifndef CORE_NODE_NORMALIZERS_NORMALIZER_BASE_PRIVATE_H
#define CORE_NODE_NORMALIZERS_NORMALIZER_BASE_PRIVATE_H

#include "core/node/node_walker_private.h"
#include "core/node/normalizers/normalizer_base.h"

typedef struct NormalizerBase_TAG {
    NodeWalker __parent__;

    node_ptr (*normalize_node)(NormalizerBase_ptr self, node_ptr node);
} NormalizerBase;

void normalizer_base_init(NormalizerBase_ptr self, BrannocEnv_ptr env, const char* name, int low,
                          size_t num, bool can_handle_null);
void normalizer_base_deinit(NormalizerBase_ptr self);
// For sub-nodes: normalised by this walker when it handles them, else by its master.
node_ptr normalizer_base_throw_normalize_node(NormalizerBase_ptr self, node_ptr node);

#endif
