#ifndef CORE_NODE_ANONYMIZERS_NODEANONYMIZERBASE_PRIVATE_H
#define CORE_NODE_ANONYMIZERS_NODEANONYMIZERBASE_PRIVATE_H

#include "core/node/anonymizers/NodeAnonymizerBase.h"
#include "core/utils/lru_cache.h"
#include "core/utils/object_private.h"

#include <cstdint>

typedef struct NodeAnonymizerBase_TAG {
    EnvObject __parent__;

    BiMap_ptr map;           // original identifier -> anonymous identifier
    LRUCache_ptr expr_cache; // expression -> anonymised expression
    LRUCache_ptr back_cache; // anonymised expression -> original expression
    size_t memoization_threshold;
    uint64_t counter; // of the generic names, from 1
    char* default_prefix;

    // The anonymous name of an identifier, made and recorded when it has none.
    node_ptr (*translate)(NodeAnonymizerBase_ptr self, node_ptr id, const char* prefix);
    // A new name text, freed by the caller.
    char* (*build_anonymous)(NodeAnonymizerBase_ptr self, node_ptr id, const char* prefix);
    bool (*is_leaf)(NodeAnonymizerBase_ptr self, node_ptr node);
    bool (*is_id)(NodeAnonymizerBase_ptr self, node_ptr node);
} NodeAnonymizerBase;

typedef struct NodeAnonymizerDot_TAG {
    NodeAnonymizerBase __parent__;
} NodeAnonymizerDot;

void node_anonymizer_base_init(NodeAnonymizerBase_ptr self, BrannocEnv_ptr env,
                               const char* default_prefix, size_t memoization_threshold);
void node_anonymizer_base_deinit(NodeAnonymizerBase_ptr self);
void node_anonymizer_dot_init(NodeAnonymizerDot_ptr self, BrannocEnv_ptr env,
                              const char* default_prefix, size_t memoization_threshold);
void node_anonymizer_dot_deinit(NodeAnonymizerDot_ptr self);

// The normalised shared node of an identifier.
node_ptr node_anonymizer_base_normalize(NodeAnonymizerBase_ptr self, node_ptr id);
// The base translation: looks the identifier up, else builds names until one is not an anonymous
// identifier yet, records and returns it.
node_ptr node_anonymizer_base_translate(NodeAnonymizerBase_ptr self, node_ptr id,
                                        const char* prefix);
// Builds names with build_anonymous until one is free, then records (key, name).
node_ptr node_anonymizer_base_make_name(NodeAnonymizerBase_ptr self, node_ptr key, node_ptr id,
                                        const char* prefix);
// Prefix (or the default one when empty) and the counter, which increases.
char* node_anonymizer_base_build_anonymous(NodeAnonymizerBase_ptr self, node_ptr id,
                                           const char* prefix);

#endif
