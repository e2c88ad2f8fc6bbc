#ifndef CORE_COMPILE_DEPENDENCY_DEPENDENCYBASE_H
#define CORE_COMPILE_DEPENDENCY_DEPENDENCYBASE_H

// The base of the dependency walkers: get_dependencies(self, symbol table, expression, context,
// filter, preserve-time flag, time, memo) returns a new set. Time is -2 outside next() and
// ATTIME, -1 inside next() and t inside ATTIME(e, t).

#include "core/compile/dependency/FormulaDependency.h"
#include "core/utils/assoc.h"

#include <cstddef>

typedef struct DependencyBase_TAG* DependencyBase_ptr;

#define DEPENDENCY_BASE(x) ((DependencyBase_ptr)(x))

// A walker of the codes first .. first + count - 1 that does not handle null; its operation is
// pure virtual.
DependencyBase_ptr DependencyBase_create(BrannocEnv_ptr env, const char* name, int first,
                                         size_t count);
Set_t DependencyBase_get_dependencies(DependencyBase_ptr self, SymbTable_ptr symb_table,
                                      node_ptr expr, node_ptr context, int filter,
                                      bool preserve_time, int time, hash_ptr memo);

// Core node types 100 to 255 and null.
DependencyBase_ptr DependencyCore_create(BrannocEnv_ptr env, const char* name);
// PSL node types 1000 to 1061 and null.
DependencyBase_ptr DependencyPsl_create(BrannocEnv_ptr env, const char* name);

#endif
