#ifndef CORE_COMPILE_FLATTENING_MASTERCOMPILEFLATTENER_H
#define CORE_COMPILE_FLATTENING_MASTERCOMPILEFLATTENER_H

// The flattener of an environment (under "+=_flattener"): a master walker whose walkers turn an
// expression written in a module instance into one over fully qualified names. DEFINE bodies are
// flattened once per symbol table and memoised by name in the table's handled hash
// "compile_flatten_def_hash".

#include "core/node/node_walker.h"
#include "core/utils/handles.h"

typedef struct MasterCompileFlattener_TAG* MasterCompileFlattener_ptr;

#define MASTER_COMPILE_FLATTENER(x) ((MasterCompileFlattener_ptr)(x))

// How a walk treats DEFINE names.
typedef enum MasterCompileFlattener_def_mode {
    Flattener_Get_Def_Mode = 0,    // DEFINE names stay in the result
    Flattener_Expand_Def_Mode = 1, // every DEFINE is replaced by its flattened body
} MasterCompileFlattener_def_mode;

MasterCompileFlattener_ptr MasterCompileFlattener_create(BrannocEnv_ptr env);
// Destroys the registered walkers with the master.
void MasterCompileFlattener_destroy(MasterCompileFlattener_ptr self);

node_ptr MasterCompileFlattener_flatten(MasterCompileFlattener_ptr self, SymbTable_ptr symb_table,
                                        node_ptr expr, node_ptr context);
node_ptr MasterCompileFlattener_flatten_expand_define(MasterCompileFlattener_ptr self,
                                                      SymbTable_ptr symb_table, node_ptr expr,
                                                      node_ptr context);
// The meaning of a fully qualified name: variables, constants, arrays and functions are
// themselves; a DEFINE is its expanded body in the expanding mode and its name otherwise (its
// body is flattened and memoised either way); any other name is reported undefined.
node_ptr MasterCompileFlattener_get_definition(MasterCompileFlattener_ptr self,
                                               SymbTable_ptr symb_table, node_ptr name,
                                               MasterCompileFlattener_def_mode mode);
// Forgets the memoised body of the name.
void MasterCompileFlattener_remove_define_info(MasterCompileFlattener_ptr self,
                                               SymbTable_ptr symb_table, node_ptr name);

#endif
