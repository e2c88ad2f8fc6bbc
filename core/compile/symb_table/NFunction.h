#ifndef CORE_COMPILE_SYMB_TABLE_NFUNCTION_H
#define CORE_COMPILE_SYMB_TABLE_NFUNCTION_H

// The signature of a declared function: argument types, return type, and a body for an
// interpreted function. A signature owns copies of its types and is immutable once made; the
// main type is the argument type the function's operands are converted to (a word wins over
// infinite-precision types, which win over boolean).

#include "core/compile/symb_table/SymbType.h"
#include "core/utils/handles.h"

// The caller keeps its own types and array.
NFunction_ptr NFunction_create_uninterpreted(int args_num, SymbType_ptr* args,
                                             SymbType_ptr return_type);
NFunction_ptr NFunction_create_interpreted(int args_num, SymbType_ptr* args,
                                           SymbType_ptr return_type, node_ptr body);
// An uninterpreted copy, without body.
NFunction_ptr NFunction_copy(const NFunction_ptr self);
// The body is not freed.
void NFunction_destroy(NFunction_ptr self);

int NFunction_get_args_number(const NFunction_ptr self);
// The list of argument types itself.
NodeList_ptr NFunction_get_args(const NFunction_ptr self);
SymbType_ptr NFunction_get_return_type(const NFunction_ptr self);
// Null when no argument gives one.
SymbType_ptr NFunction_get_main_type(const NFunction_ptr self);
bool NFunction_is_uninterpreted(const NFunction_ptr self);
node_ptr NFunction_get_body(const NFunction_ptr self);
bool NFunction_equals(const NFunction_ptr self, const NFunction_ptr other);

#endif
