/*
 * Provides what the dependency walkers share: construction, teardown, a virtual call through a
 * function pointer, and the step that routes a sub-expression to the right walker by way of the
 * memo. A concrete walker first runs dependency_base_init and then replaces get_dependencies with
 * its own function. While walking, it sends sub-expressions to
 * dependency_base_throw_get_dependencies, which stays in the same walker or goes to the master.
 */
#include "core/compile/dependency/DependencyBase_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

static Set_t dependency_base_get_dependencies(DependencyBase_ptr self, SymbTable_ptr symb_table,
                                              node_ptr expr, node_ptr context, int filter,
                                              bool preserve_time, int time, hash_ptr memo) {
    (void)symb_table;
    (void)expr;
    (void)context;
    (void)filter;
    (void)preserve_time;
    (void)time;
    (void)memo;
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                     ENV_ERROR_MANAGER);
    // No value is returned after this call, so it must not come back here.
    ErrorMgr_internal_error(
        errors, "DependencyBase: Pure virtual method get_dependencies not implemented\n");
}

// Serves the derived walkers too: they add no fields to DependencyBase, so one deinit and one free
// of the same block suffice.
static void dependency_base_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (DependencyBase_ptr)object;
    dependency_base_deinit(self);
    MMfree(self);
}

void dependency_base_init(DependencyBase_ptr self, BrannocEnv_ptr env, const char* name, int first,
                          size_t count, bool handle_null) {
    node_walker_init(NODE_WALKER(self), env, name, first, count, handle_null);
    // Set after node_walker_init so that the parent's set-up cannot overwrite them; a derived
    // create function replaces get_dependencies once more.
    OBJECT(self)->finalize = dependency_base_finalize;
    self->get_dependencies = dependency_base_get_dependencies;
}

void dependency_base_deinit(DependencyBase_ptr self) {
    node_walker_deinit(NODE_WALKER(self));
}

DependencyBase_ptr DependencyBase_create(BrannocEnv_ptr env, const char* name, int first,
                                         size_t count) {
    auto self = (DependencyBase_ptr)MMalloc(sizeof(DependencyBase));
    dependency_base_init(self, env, name, first, count, false);
    return self;
}

Set_t DependencyBase_get_dependencies(DependencyBase_ptr self, SymbTable_ptr symb_table,
                                      node_ptr expr, node_ptr context, int filter,
                                      bool preserve_time, int time, hash_ptr memo) {
    return self->get_dependencies(self, symb_table, expr, context, filter, preserve_time, time,
                                  memo);
}

Set_t dependency_base_throw_get_dependencies(DependencyBase_ptr self, SymbTable_ptr symb_table,
                                             node_ptr expr, node_ptr context, int filter,
                                             bool preserve_time, int time, hash_ptr memo) {
    // Tested before the memo is read, since the master's dispatch does its own lookup and store.
    // This path needs a walker whose master is a FormulaDependency, because the cast is unchecked.
    if (!NodeWalker_can_handle(NODE_WALKER(self), expr)) {
        return formula_dependency_dispatch(FORMULA_DEPENDENCY(NODE_WALKER(self)->master),
                                           symb_table, expr, context, filter, preserve_time, time,
                                           memo);
    }
    bool found = false;
    Set_t known =
        formula_dependency_lookup(memo, expr, context, filter, preserve_time, time, &found);
    if (found) {
        return known;
    }
    Set_t result = DependencyBase_get_dependencies(self, symb_table, expr, context, filter,
                                                   preserve_time, time, memo);
    formula_dependency_store(memo, expr, context, filter, preserve_time, time, result);
    return result;
}
