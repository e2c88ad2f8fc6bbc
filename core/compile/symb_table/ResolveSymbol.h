#ifndef CORE_COMPILE_SYMB_TABLE_RESOLVESYMBOL_H
#define CORE_COMPILE_SYMB_TABLE_RESOLVESYMBOL_H

// Turns a name written in a module (identifier, dotted path, array element, bit of a word) and
// its context into the fully qualified name the symbol table knows, and says what kind of symbol
// that is: undefined, one kind, or ambiguous. A symbol table owns one result and reuses it, so a
// result is valid until the next resolution on the same table.

#include "core/utils/handles.h"

#include <cstdio>

ResolveSymbol_ptr ResolveSymbol_create(void);
void ResolveSymbol_destroy(ResolveSymbol_ptr self);

node_ptr ResolveSymbol_resolve(ResolveSymbol_ptr self, SymbTable_ptr symb_table, node_ptr name,
                               node_ptr context);

bool ResolveSymbol_is_undefined(ResolveSymbol_ptr self);
bool ResolveSymbol_is_defined(ResolveSymbol_ptr self);
bool ResolveSymbol_is_ambiguous(ResolveSymbol_ptr self);
bool ResolveSymbol_is_error(ResolveSymbol_ptr self);
bool ResolveSymbol_is_var(ResolveSymbol_ptr self);
bool ResolveSymbol_is_define(ResolveSymbol_ptr self);
bool ResolveSymbol_is_array_def(ResolveSymbol_ptr self);
bool ResolveSymbol_is_array(ResolveSymbol_ptr self);
bool ResolveSymbol_is_parameter(ResolveSymbol_ptr self);
bool ResolveSymbol_is_function(ResolveSymbol_ptr self);
bool ResolveSymbol_is_constant(ResolveSymbol_ptr self);
node_ptr ResolveSymbol_get_resolved_name(ResolveSymbol_ptr self);

// A new text the caller frees (MMfree), or null when the name is neither undefined nor
// ambiguous.
char* ResolveSymbol_get_error_message(ResolveSymbol_ptr self, MasterPrinter_ptr printer);
void ResolveSymbol_print_error_message(ResolveSymbol_ptr self, MasterPrinter_ptr printer,
                                       FILE* stream);
// Reports the message as a parse error; does not return.
[[noreturn]] void ResolveSymbol_throw_error(ResolveSymbol_ptr self, BrannocEnv_ptr env);

#endif
