#ifndef CORE_NODE_NORMALIZERS_NORMALIZER_BASE_H
#define CORE_NODE_NORMALIZERS_NORMALIZER_BASE_H

// The base of every normalizer walker: normalize_node(self, node) returns the normalised node.

#include "core/node/node_walker.h"

#include <cstddef>

typedef struct NormalizerBase_TAG* NormalizerBase_ptr;

#define NORMALIZER_BASE(x) ((NormalizerBase_ptr)(x))

// A normalizer walker that handles the null node.
NormalizerBase_ptr NormalizerBase_create(BrannocEnv_ptr env, const char* name, int low, size_t num);
// The memoised result when the master holds one, else the walker's own, memoised.
node_ptr NormalizerBase_normalize_node(NormalizerBase_ptr self, node_ptr node);

// Core codes 100 to 255 and the null node.
NormalizerBase_ptr NormalizerCore_create(BrannocEnv_ptr env, const char* name);
// PSL codes 1000 to 1061 and the null node.
NormalizerBase_ptr NormalizerPsl_create(BrannocEnv_ptr env, const char* name);

#endif
