/*
 * Lays out the flattener walker for the code that derives from it: the node walker is the first
 * member, so one pointer serves as object, walker and flattener, and the flatten pointer is the
 * slot a concrete walker fills after flattener_base_init.
 */
#ifndef CORE_COMPILE_FLATTENING_FLATTENERBASE_PRIVATE_H
#define CORE_COMPILE_FLATTENING_FLATTENERBASE_PRIVATE_H

#include "core/compile/flattening/FlattenerBase.h"
#include "core/node/node_walker_private.h"

typedef struct FlattenerBase_TAG {
    NodeWalker __parent__;

    node_ptr (*flatten)(FlattenerBase_ptr self, SymbTable_ptr symb_table, hash_ptr def_hash,
                        node_ptr expr, node_ptr context, MasterCompileFlattener_def_mode mode);
} FlattenerBase;

void flattener_base_init(FlattenerBase_ptr self, BrannocEnv_ptr env, const char* name, int first,
                         size_t count, bool handle_null);
void flattener_base_deinit(FlattenerBase_ptr self);
// For sub-expressions: flattened by this walker when it handles them, else by its master.
node_ptr flattener_base_throw_flatten(FlattenerBase_ptr self, SymbTable_ptr symb_table,
                                      hash_ptr def_hash, node_ptr expr, node_ptr context,
                                      MasterCompileFlattener_def_mode mode);

#endif
