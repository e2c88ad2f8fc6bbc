#ifndef CORE_COMPILE_COMPILE_FLATTEN_H
#define CORE_COMPILE_COMPILE_FLATTEN_H

// Flattening entry points: expressions over fully qualified names, names qualified by their
// context, constant values, chains of DEFINEs and parameters, ranges and expressions read from
// text.

#include "core/compile/symb_table/SymbType.h"
#include "core/prop/prop_type.h"
#include "core/utils/handles.h"

// The expression flattened in the context, with DEFINE names kept (the first) or every DEFINE
// replaced by its flattened body (the second). An error raised inside is reported and passed on.
node_ptr Compile_FlattenSexp(SymbTable_ptr symb_table, node_ptr expr, node_ptr context);
node_ptr Compile_FlattenSexpExpandDefine(SymbTable_ptr symb_table, node_ptr expr, node_ptr context);
// The definition of a fully qualified name (expanded when asked).
node_ptr Flatten_GetDefinition(SymbTable_ptr symb_table, node_ptr name, bool expand);
// Forgets what flattening remembers about a removed symbol of the environment's table.
void Flatten_remove_symbol_info(BrannocEnv_ptr env, node_ptr name);

// The qualified name of `name` inside `context` (either may be null), as a shared node: a
// top-level name DOT(null, x), an atom or a number is placed under the context, a bit keeps its
// number, and any other name is rebuilt over its context-qualified left child.
node_ptr CompileFlatten_concat_contexts(BrannocEnv_ptr env, node_ptr context, node_ptr name);

// The constant value of the expression when it folds to a NUMBER, NUMBER_UNSIGNED_WORD or
// NUMBER_SIGNED_WORD; null otherwise.
node_ptr CompileFlatten_resolve_number(SymbTable_ptr symb_table, node_ptr expr, node_ptr context);
// Follows names through DEFINEs and parameters to a variable, a constant, an array or function
// name or an expression that is not a name. A DEFINE or parameter met twice is reported as
// recursively defined.
node_ptr CompileFlatten_resolve_define_chains(SymbTable_ptr symb_table, node_ptr expr,
                                              node_ptr context);
// The shared list of the NUMBERs low .. high; null when low > high.
node_ptr CompileFlatten_expand_range(BrannocEnv_ptr env, int low, int high);
// A fresh copy of the list in reverse order, each cell with the line of the one it copies.
node_ptr CompileFlatten_normalise_value_list(BrannocEnv_ptr env, node_ptr list);
// toint of a word expression as an integer expression over its bits; null for a type that is
// not a word. Unsigned words above 31 bits and signed words above 32 bits are reported.
node_ptr CompileFlatten_word_to_int(BrannocEnv_ptr env, node_ptr expr, SymbType_ptr type);

// Expressions read from text and type-checked, not flattened: null text gives TRUE; a text that
// does not parse or type-check is reported on the error stream and gives null.
node_ptr Compile_compile_simpwff_from_string(BrannocEnv_ptr env, SymbTable_ptr symb_table,
                                             const char* text);
node_ptr Compile_compile_nextwff_from_string(BrannocEnv_ptr env, SymbTable_ptr symb_table,
                                             const char* text);
node_ptr Compile_compile_spec_from_string(BrannocEnv_ptr env, SymbTable_ptr symb_table,
                                          const char* text, PropType prop_type);

// The error of an assignment to a bit selection; does not return.
[[noreturn]] void error_bit_selection_assignment_not_supported(BrannocEnv_ptr env, node_ptr expr);

#endif
