#ifndef CORE_COMPILE_DEPENDENCY_DEPENDENCYBASE_PRIVATE_H
#define CORE_COMPILE_DEPENDENCY_DEPENDENCYBASE_PRIVATE_H

#include "core/compile/dependency/DependencyBase.h"
#include "core/node/node_walker_private.h"

typedef struct DependencyBase_TAG {
    NodeWalker __parent__;

    Set_t (*get_dependencies)(DependencyBase_ptr self, SymbTable_ptr symb_table, node_ptr expr,
                              node_ptr context, int filter, bool preserve_time, int time,
                              hash_ptr memo);
} DependencyBase;

void dependency_base_init(DependencyBase_ptr self, BrannocEnv_ptr env, const char* name, int first,
                          size_t count, bool handle_null);
void dependency_base_deinit(DependencyBase_ptr self);

// The dispatch step for sub-expressions: the memoised result when there is one, else the result
// of this walker when it handles the expression (or of the master otherwise), memoised.
Set_t dependency_base_throw_get_dependencies(DependencyBase_ptr self, SymbTable_ptr symb_table,
                                             node_ptr expr, node_ptr context, int filter,
                                             bool preserve_time, int time, hash_ptr memo);

// The memo of the table and its entries.
hash_ptr formula_dependency_memo(SymbTable_ptr symb_table);
// The stored value of a key: found is false when there is none; a set is returned as a copy.
Set_t formula_dependency_lookup(hash_ptr memo, node_ptr expr, node_ptr context, int filter,
                                bool preserve_time, int time, bool* found);
// Stores a copy of the result (frozen; the no-dependencies marker for the empty set) unless the
// key has an entry already.
void formula_dependency_store(hash_ptr memo, node_ptr expr, node_ptr context, int filter,
                              bool preserve_time, int time, Set_t result);
// The master's dispatch: the first walker that handles the expression, through the memo.
Set_t formula_dependency_dispatch(FormulaDependency_ptr self, SymbTable_ptr symb_table,
                                  node_ptr expr, node_ptr context, int filter, bool preserve_time,
                                  int time, hash_ptr memo);

// DEFINEs under evaluation: their memo entry holds a marker.
bool formula_dependency_is_in_progress(hash_ptr memo, node_ptr name, int filter, bool preserve_time,
                                       int time);
void formula_dependency_mark_in_progress(hash_ptr memo, node_ptr name, int filter,
                                         bool preserve_time, int time);
// Removes the marker after an error left the evaluation.
void formula_dependency_forget(hash_ptr memo, node_ptr name, int filter, bool preserve_time,
                               int time);

#endif
