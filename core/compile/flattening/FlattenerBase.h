#ifndef CORE_COMPILE_FLATTENING_FLATTENERBASE_H
#define CORE_COMPILE_FLATTENING_FLATTENERBASE_H

// The base of the flattener walkers: flatten(self, symbol table, definition memo, expression,
// context, mode) returns the flattened expression.

#include "core/compile/flattening/MasterCompileFlattener.h"
#include "core/utils/assoc.h"

#include <cstddef>

typedef struct FlattenerBase_TAG* FlattenerBase_ptr;

#define FLATTENER_BASE(x) ((FlattenerBase_ptr)(x))

// A walker of the codes first .. first + count - 1 that does not handle the null expression; its
// flatten is pure virtual.
FlattenerBase_ptr FlattenerBase_create(BrannocEnv_ptr env, const char* name, int first,
                                       size_t count);
node_ptr FlattenerBase_flatten(FlattenerBase_ptr self, SymbTable_ptr symb_table, hash_ptr def_hash,
                               node_ptr expr, node_ptr context,
                               MasterCompileFlattener_def_mode mode);

// The core node types 100 to 255 and the null expression.
FlattenerBase_ptr FlattenerCore_create(BrannocEnv_ptr env, const char* name);

#endif
