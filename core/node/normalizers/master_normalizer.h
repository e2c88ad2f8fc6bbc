#ifndef CORE_NODE_NORMALIZERS_MASTER_NORMALIZER_H
#define CORE_NODE_NORMALIZERS_MASTER_NORMALIZER_H

// The master normalizer: rebuilds expressions from shared nodes, bottom-up, so that structurally
// equal expressions (shared or not) normalise to the same node. Results are memoised for the
// duration of one normalisation.

#include "core/node/node_walker.h"

typedef struct MasterNormalizer_TAG* MasterNormalizer_ptr;

#define MASTER_NORMALIZER(x) ((MasterNormalizer_ptr)(x))

MasterNormalizer_ptr MasterNormalizer_create(BrannocEnv_ptr env);
void MasterNormalizer_destroy(MasterNormalizer_ptr self);
// Normalises the node, then forgets the memoised results.
node_ptr MasterNormalizer_normalize_node(MasterNormalizer_ptr self, node_ptr node);
// Null when absent.
node_ptr MasterNormalizer_lookup_cache(MasterNormalizer_ptr self, node_ptr node);
void MasterNormalizer_insert_cache(MasterNormalizer_ptr self, node_ptr node, node_ptr result);

// Dispatch without clearing the memo: null when no walker handles the node.
node_ptr master_normalizer_normalize_node(MasterNormalizer_ptr self, node_ptr node);

#endif
