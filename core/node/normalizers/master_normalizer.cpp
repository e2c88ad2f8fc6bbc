/*
 * Adds a memo table to the master walker and sends each node to the normalizer that handles its
 * type. The outer call clears the table when it is done, while the recursion uses the inner
 * dispatch, which leaves it filled.
 */
#include "core/node/normalizers/master_normalizer.h"

#include "core/node/node_walker_private.h"
#include "core/node/normalizers/normalizer_base.h"
#include "core/utils/assoc.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

// The base record comes first, so a pointer to this one also serves as a MasterNodeWalker pointer.
typedef struct MasterNormalizer_TAG {
    MasterNodeWalker __parent__;

    hash_ptr cache; // input node -> normalised node, during one normalisation
} MasterNormalizer;

static void master_normalizer_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (MasterNormalizer_ptr)object;
    free_assoc(self->cache);
    master_node_walker_deinit(MASTER_NODE_WALKER(self));
    MMfree(self);
}

MasterNormalizer_ptr MasterNormalizer_create(BrannocEnv_ptr env) {
    auto self = (MasterNormalizer_ptr)MMalloc(sizeof(MasterNormalizer));
    master_node_walker_init(MASTER_NODE_WALKER(self), env);
    // Set after the base init, which installs a finalizer that knows nothing of the cache.
    OBJECT(self)->finalize = master_normalizer_finalize;
    self->cache = new_assoc();
    return self;
}

void MasterNormalizer_destroy(MasterNormalizer_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Sub-nodes must not come through here, as clearing the table halfway would lose the results
// gathered so far.
node_ptr MasterNormalizer_normalize_node(MasterNormalizer_ptr self, node_ptr node) {
    node_ptr result = master_normalizer_normalize_node(self, node);
    clear_assoc(self->cache);
    return result;
}

node_ptr master_normalizer_normalize_node(MasterNormalizer_ptr self, node_ptr node) {
    NodeWalker_ptr walker = master_node_walker_find_handler(MASTER_NODE_WALKER(self), node);
    if (walker == nullptr) {
        return nullptr;
    }
    // The cast requires that the registered walkers are normalizers.
    return NormalizerBase_normalize_node(NORMALIZER_BASE(walker), node);
}

node_ptr MasterNormalizer_lookup_cache(MasterNormalizer_ptr self, node_ptr node) {
    return find_assoc(self->cache, node);
}

void MasterNormalizer_insert_cache(MasterNormalizer_ptr self, node_ptr node, node_ptr result) {
    insert_assoc(self->cache, node, result);
}
