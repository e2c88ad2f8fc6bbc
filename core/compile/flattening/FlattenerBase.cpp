/*
 * Gives flattener walkers their common construction, the dispatch of flatten through a function
 * pointer, and the routing of sub-expressions between walkers. A concrete walker calls
 * flattener_base_init and then puts its own finalize and flatten in place; until it does, a call
 * to flatten ends in an internal error.
 */
#include "core/compile/flattening/FlattenerBase_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/flattening/MasterCompileFlattener_private.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

static node_ptr flattener_base_flatten(FlattenerBase_ptr self, SymbTable_ptr symb_table,
                                       hash_ptr def_hash, node_ptr expr, node_ptr context,
                                       MasterCompileFlattener_def_mode mode) {
    (void)symb_table;
    (void)def_hash;
    (void)expr;
    (void)context;
    (void)mode;
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                     ENV_ERROR_MANAGER);
    ErrorMgr_internal_error(errors, "FlattenerBase: Pure virtual method flatten not implemented\n");
}

// Reached through the object's finalize pointer. The walker part is released first, because it
// lies inside the memory freed after it.
static void flattener_base_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (FlattenerBase_ptr)object;
    flattener_base_deinit(self);
    MMfree(self);
}

// The parent is initialised first, so that the finalize stored afterwards is the one that stays.
void flattener_base_init(FlattenerBase_ptr self, BrannocEnv_ptr env, const char* name, int first,
                         size_t count, bool handle_null) {
    node_walker_init(NODE_WALKER(self), env, name, first, count, handle_null);
    OBJECT(self)->finalize = flattener_base_finalize;
    self->flatten = flattener_base_flatten;
}

void flattener_base_deinit(FlattenerBase_ptr self) {
    node_walker_deinit(NODE_WALKER(self));
}

FlattenerBase_ptr FlattenerBase_create(BrannocEnv_ptr env, const char* name, int first,
                                       size_t count) {
    auto self = (FlattenerBase_ptr)MMalloc(sizeof(FlattenerBase));
    flattener_base_init(self, env, name, first, count, false);
    return self;
}

node_ptr FlattenerBase_flatten(FlattenerBase_ptr self, SymbTable_ptr symb_table, hash_ptr def_hash,
                               node_ptr expr, node_ptr context,
                               MasterCompileFlattener_def_mode mode) {
    return self->flatten(self, symb_table, def_hash, expr, context, mode);
}

// An expression this walker can handle goes straight to its own flatten; the others need the
// master to choose a walker. The walker must therefore have a master by the time it meets an
// expression outside its range.
node_ptr flattener_base_throw_flatten(FlattenerBase_ptr self, SymbTable_ptr symb_table,
                                      hash_ptr def_hash, node_ptr expr, node_ptr context,
                                      MasterCompileFlattener_def_mode mode) {
    if (NodeWalker_can_handle(NODE_WALKER(self), expr)) {
        return FlattenerBase_flatten(self, symb_table, def_hash, expr, context, mode);
    }
    return master_compile_flattener_flatten(MASTER_COMPILE_FLATTENER(NODE_WALKER(self)->master),
                                            symb_table, def_hash, expr, context, mode);
}
