#ifndef CORE_WFF_EXPR_SYMB_QUERIES_H
#define CORE_WFF_EXPR_SYMB_QUERIES_H

// What the expression manager asks of a symbol table: declarations, types and constant values.
// The symbol-table package sits above this one and answers through its entry points
// (core/utils/entry_points.h); every function here takes a non-null symbol table.

#include "core/utils/handles.h"

bool expr_symb_is_constant(SymbTable_ptr symb_table, node_ptr name);
bool expr_symb_is_frozen_var(SymbTable_ptr symb_table, node_ptr name);
// The fully qualified name of an identifier in no context.
node_ptr expr_symb_resolved_name(SymbTable_ptr symb_table, node_ptr name);
int expr_symb_category(SymbTable_ptr symb_table, node_ptr name);

// The type of an expression in no context, checking it on demand.
SymbType_ptr expr_symb_type(SymbTable_ptr symb_table, node_ptr expr);
bool expr_symb_is_type_checked(SymbTable_ptr symb_table, node_ptr expr, node_ptr context);
bool expr_symb_is_boolean(SymbTable_ptr symb_table, node_ptr expr);
bool expr_symb_is_integer(SymbTable_ptr symb_table, node_ptr expr);
bool expr_symb_is_set(SymbTable_ptr symb_table, node_ptr expr);
bool expr_symb_is_word(SymbTable_ptr symb_table, node_ptr expr);
bool expr_symb_is_unsigned_word(SymbTable_ptr symb_table, node_ptr expr);
int expr_symb_word_width(SymbTable_ptr symb_table, node_ptr expr);

// A NUMBER or word constant is its own value, without asking the table; anything else is
// evaluated by the flattener when a symbol table is given. Null when the value is not such a
// number.
node_ptr expr_symb_resolve_number(SymbTable_ptr symb_table, node_ptr expr);

#endif
