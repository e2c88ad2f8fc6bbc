#ifndef CORE_COMPILE_COMPILE_CHECK_H
#define CORE_COMPILE_COMPILE_CHECK_H

// Well-formedness checks of a flat model: assignments to the wrong kind of variable, variables
// assigned twice or both as x and as next(x) or init(x), circular assignments and DEFINEs, next()
// where it is not allowed or nested, and input variables where they are not allowed. Every
// violation is a parse error at the line of the construct; the case check only warns.

#include "core/compile/FlatHierarchy.h"
#include "core/utils/handles.h"

// `assignments` is the list of pairs (process name, flattened assignment chain).
void Compile_CheckAssigns(SymbTable_ptr symb_table, node_ptr assignments);
// The next() operators of expr (nothing for null).
void Compile_check_next(SymbTable_ptr symb_table, node_ptr expr, node_ptr context,
                        bool next_allowed);
// No next() sub-expression of expr reads an input variable.
void Compile_check_input_next(SymbTable_ptr symb_table, node_ptr expr, node_ptr context);
// The input-variable checks of a whole flat hierarchy.
void compileCheckForInputVars(SymbTable_ptr symb_table, FlatHierarchy_ptr hierarchy);
// Warns about case expressions that may not be exhaustive.
void Compile_check_case(SymbTable_ptr symb_table, node_ptr expr);

#endif
