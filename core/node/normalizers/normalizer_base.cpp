/*
 * Wraps a normalizer's own method in a lookup and store on the master's memo table. Derived
 * normalizers run the init step, replace the method pointer, and send their children through the
 * throw function, which leads back to the memoising call.
 */
#include "core/node/normalizers/normalizer_base_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

// Stands in until a derived normalizer installs its method. Nothing is returned after the report,
// so the error call is relied on not to come back.
static node_ptr normalizer_base_normalize_node(NormalizerBase_ptr self, node_ptr node) {
    (void)node;
    auto errmgr = (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                     ENV_ERROR_MANAGER);
    ErrorMgr_internal_error(errmgr,
                            "NormalizerBase: Pure virtual method normalize_node not implemented\n");
}

static void normalizer_base_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (NormalizerBase_ptr)object;
    normalizer_base_deinit(self);
    MMfree(self);
}

void normalizer_base_init(NormalizerBase_ptr self, BrannocEnv_ptr env, const char* name, int low,
                          size_t num, bool can_handle_null) {
    node_walker_init(NODE_WALKER(self), env, name, low, num, can_handle_null);
    OBJECT(self)->finalize = normalizer_base_finalize;
    self->normalize_node = normalizer_base_normalize_node;
}

void normalizer_base_deinit(NormalizerBase_ptr self) {
    node_walker_deinit(NODE_WALKER(self));
}

NormalizerBase_ptr NormalizerBase_create(BrannocEnv_ptr env, const char* name, int low,
                                         size_t num) {
    auto self = (NormalizerBase_ptr)MMalloc(sizeof(NormalizerBase));
    normalizer_base_init(self, env, name, low, num, true);
    return self;
}

// The walker must be registered with a master normalizer, which holds the table. A null result
// looks like a missing entry, so it is worked out again each time.
node_ptr NormalizerBase_normalize_node(NormalizerBase_ptr self, node_ptr node) {
    auto master = MASTER_NORMALIZER(NODE_WALKER(self)->master);
    node_ptr cached = MasterNormalizer_lookup_cache(master, node);
    if (cached != nullptr) {
        return cached;
    }
    node_ptr result = self->normalize_node(self, node);
    MasterNormalizer_insert_cache(master, node, result);
    return result;
}

// Trying its own range first spares the master's scan of the list. Both paths use the same memo
// table.
node_ptr normalizer_base_throw_normalize_node(NormalizerBase_ptr self, node_ptr node) {
    if (NodeWalker_can_handle(NODE_WALKER(self), node)) {
        return NormalizerBase_normalize_node(self, node);
    }
    return master_normalizer_normalize_node(MASTER_NORMALIZER(NODE_WALKER(self)->master), node);
}
