#ifndef CORE_COMPILE_SYMB_TABLE_SYMB_TABLE_H
#define CORE_COMPILE_SYMB_TABLE_SYMB_TABLE_H

// The symbol-table package of an environment: the environment's symbol table under
// "+-_symb_table" and the memory-shared types (fifteen singletons and four lazily filled
// families), which live until the package stops.

#include "core/compile/symb_table/SymbType.h"
#include "core/utils/handles.h"

void SymbTablePkg_init(BrannocEnv_ptr env);
void SymbTablePkg_quit(BrannocEnv_ptr env);

SymbType_ptr SymbTablePkg_no_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_statement_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_boolean_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_pure_symbolic_enum_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_int_symbolic_enum_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_pure_int_enum_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_integer_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_real_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_continuous_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_string_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_boolean_set_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_integer_set_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_symbolic_set_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_integer_symbolic_set_type(const BrannocEnv_ptr env);
SymbType_ptr SymbTablePkg_error_type(const BrannocEnv_ptr env);

// Lazily created shared families; element types must be shared.
SymbType_ptr SymbTablePkg_unsigned_word_type(const BrannocEnv_ptr env, uint32_t width);
SymbType_ptr SymbTablePkg_signed_word_type(const BrannocEnv_ptr env, uint32_t width);
SymbType_ptr SymbTablePkg_wordarray_type(const BrannocEnv_ptr env, uint32_t awidth,
                                         SymbType_ptr subtype);
SymbType_ptr SymbTablePkg_array_type(SymbType_ptr subtype, int lower_bound, int upper_bound);
SymbType_ptr SymbTablePkg_intarray_type(const BrannocEnv_ptr env, SymbType_ptr subtype);

#endif
