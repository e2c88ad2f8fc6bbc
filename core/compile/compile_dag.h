#ifndef CORE_COMPILE_COMPILE_DAG_H
#define CORE_COMPILE_COMPILE_DAG_H

// Shared subexpressions in model dumps: a subexpression that occurs often, or more than once and
// deep, is written once as a DEFINE with an invented name ("__expr" and a number) and referred to
// by that name. Counting fills an information map from everything that will be written; converting
// replaces qualifying subexpressions while writing and records the introduced definitions in a
// definitions map; writing prints those definitions. Both maps are assoc tables made and freed by
// the caller; their records are freed with Compile_destroy_dag_info.

#include "core/utils/assoc.h"
#include "core/utils/handles.h"

#include <cstdio>

// Reuses of introduced definitions since the writers last reset it.
extern int dag_hits;

// Counts the occurrences and depths of the subexpressions of the normalised expression.
void Compile_make_dag_info(BrannocEnv_ptr env, node_ptr expr, hash_ptr info_map);
// The normalised expression with qualifying subexpressions replaced by names. A null information
// map disables replacement, a null definitions map reuse.
node_ptr Compile_convert_to_dag(BrannocEnv_ptr env, SymbTable_ptr symb_table, node_ptr expr,
                                hash_ptr info_map, hash_ptr defs_map);
// Writes the definitions in the order they were introduced, each used at least once.
void Compile_write_dag_defines(BrannocEnv_ptr env, FILE* out, hash_ptr defs_map);
// The same with each definition, name and body, mapped through the anonymiser.
void Compile_write_dag_defines_mapped(BrannocEnv_ptr env, FILE* out, hash_ptr defs_map,
                                      NodeAnonymizerBase_ptr anonymizer);
// The number of introduced definitions.
int Compile_get_dag_defines_count(hash_ptr defs_map);
// Frees the records of both maps (either may be null); the maps stay with the caller.
void Compile_destroy_dag_info(BrannocEnv_ptr env, hash_ptr info_map, hash_ptr defs_map);

#endif
