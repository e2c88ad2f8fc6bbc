#ifndef CORE_COMPILE_FLATTENING_MASTERCOMPILEFLATTENER_PRIVATE_H
#define CORE_COMPILE_FLATTENING_MASTERCOMPILEFLATTENER_PRIVATE_H

// What the flattener walkers use of their master: the walk with an explicit memo and mode, and
// the array values the master owns.

#include "core/compile/flattening/MasterCompileFlattener.h"
#include "core/utils/assoc.h"

// The first registered walker that handles the expression flattens it; null when none does.
node_ptr master_compile_flattener_flatten(MasterCompileFlattener_ptr self, SymbTable_ptr symb_table,
                                          hash_ptr def_hash, node_ptr expr, node_ptr context,
                                          MasterCompileFlattener_def_mode mode);
node_ptr master_compile_flattener_get_definition(MasterCompileFlattener_ptr self,
                                                 SymbTable_ptr symb_table, hash_ptr def_hash,
                                                 node_ptr name,
                                                 MasterCompileFlattener_def_mode mode);
// The definition memo of the table.
hash_ptr master_compile_flattener_def_hash(SymbTable_ptr symb_table);

// Array values: ARRAY_VALUE(NUMBER count, entries) over the indices first .. first + count - 1;
// the entry of index k sits at k - first. The entry vectors belong to the master and live until it
// is destroyed. A new value has every entry null.
node_ptr master_compile_flattener_new_array_value(MasterCompileFlattener_ptr self, int first,
                                                  int count);
// A new ARRAY_VALUE node sharing the entries of another.
node_ptr master_compile_flattener_copy_array_value(MasterCompileFlattener_ptr self, node_ptr value);
int ArrayValue_get_first(node_ptr value);
int ArrayValue_get_count(node_ptr value);
// Whether the index lies in the value's range.
bool ArrayValue_has_index(node_ptr value, long long index);
node_ptr ArrayValue_get_entry(node_ptr value, long long index);
void ArrayValue_set_entry(node_ptr value, long long index, node_ptr entry);

#endif
