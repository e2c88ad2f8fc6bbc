#ifndef CORE_COMPILE_SYMB_TABLE_SYMBTYPE_H
#define CORE_COMPILE_SYMB_TABLE_SYMBTYPE_H

// Types of declared symbols and of expressions. A type is a tag and a body whose meaning depends
// on the tag. The symbol-table package keeps one memory-shared instance of every type an
// expression can have (symb_table_pkg.h): the type checker works only with those, so two
// expression types are equal exactly when they are the same instance. Declarations own unshared
// instances that keep the full detail (enumeration values, array bounds).

#include "core/utils/handles.h"

#include <cstdint>
#include <cstdio>

typedef struct NFunction_TAG* NFunction_ptr;

#define SYMB_TYPE(x) ((SymbType_ptr)(x))

typedef enum SymbTypeKind {
    SYMB_TYPE_NONE = 0,
    SYMB_TYPE_STATEMENT = 1,
    SYMB_TYPE_BOOLEAN = 2,
    SYMB_TYPE_ENUM = 3,
    SYMB_TYPE_INTEGER = 4,
    SYMB_TYPE_REAL = 5,
    SYMB_TYPE_NFUNCTION = 6,
    SYMB_TYPE_CONTINUOUS = 7,
    SYMB_TYPE_SIGNED_WORD = 8,
    SYMB_TYPE_UNSIGNED_WORD = 9,
    SYMB_TYPE_WORDARRAY = 10,
    SYMB_TYPE_ARRAY = 11,
    SYMB_TYPE_STRING = 12,
    SYMB_TYPE_SET_BOOL = 13,
    SYMB_TYPE_SET_INT = 14,
    SYMB_TYPE_SET_SYMB = 15,
    SYMB_TYPE_SET_INT_SYMB = 16,
    SYMB_TYPE_INTARRAY = 17,
    SYMB_TYPE_ERROR = 18,
} SymbTypeKind;

// Classes of an enumeration: only numbers, only symbolic values, both.
enum SymbTypeEnumClass {
    SYMB_TYPE_ENUM_PURE_INT = 0,
    SYMB_TYPE_ENUM_PURE_SYMBOLIC = 1,
    SYMB_TYPE_ENUM_INT_SYMBOLIC = 2,
};

// Creation. For SYMB_TYPE_ENUM the body is the value list (kept by the caller), classified and
// wrapped; for words it is the shared NUMBER node of the width; null for kinds without a body.
SymbType_ptr SymbType_create(BrannocEnv_ptr env, SymbTypeKind tag, node_ptr body);
// The type owns the element from then on.
SymbType_ptr SymbType_create_array(SymbType_ptr subtype, int lower_bound, int upper_bound);
// The type owns the signature.
SymbType_ptr SymbType_create_nfunction(BrannocEnv_ptr env, NFunction_ptr nfunction);
// Shared instances, made only by the symbol-table package.
SymbType_ptr SymbType_create_memory_sharing_type(BrannocEnv_ptr env, SymbTypeKind tag,
                                                 node_ptr body);
SymbType_ptr SymbType_create_memory_sharing_array_type(SymbType_ptr subtype, int lower_bound,
                                                       int upper_bound);
// Does nothing on a shared type.
void SymbType_destroy(SymbType_ptr self);
void SymbType_destroy_memory_sharing_type(SymbType_ptr self);
SymbType_ptr SymbType_copy(const SymbType_ptr self);
SymbType_ptr SymbType_make_memory_shared(const SymbType_ptr self);

// Queries.
SymbTypeKind SymbType_get_tag(const SymbType_ptr self);
bool SymbType_is_enum(const SymbType_ptr self);
bool SymbType_is_pure_int_enum(const SymbType_ptr self);
bool SymbType_is_pure_symbolic_enum(const SymbType_ptr self);
bool SymbType_is_int_symbolic_enum(const SymbType_ptr self);
bool SymbType_is_single_value_enum(const SymbType_ptr self);
bool SymbType_is_boolean(const SymbType_ptr self);
bool SymbType_is_integer(const SymbType_ptr self);
bool SymbType_is_real(const SymbType_ptr self);
bool SymbType_is_continuous(const SymbType_ptr self);
bool SymbType_is_infinite_precision(const SymbType_ptr self);
bool SymbType_is_back_comp(const SymbType_ptr self);
bool SymbType_is_signed_word(const SymbType_ptr self);
bool SymbType_is_unsigned_word(const SymbType_ptr self);
bool SymbType_is_word(const SymbType_ptr self);
bool SymbType_is_word_1(const SymbType_ptr self);
bool SymbType_is_wordarray(const SymbType_ptr self);
bool SymbType_is_array(const SymbType_ptr self);
bool SymbType_is_intarray(const SymbType_ptr self);
bool SymbType_is_set(const SymbType_ptr self);
bool SymbType_is_string(const SymbType_ptr self);
bool SymbType_is_function(const SymbType_ptr self);
bool SymbType_is_statement(const SymbType_ptr self);
bool SymbType_is_error(const SymbType_ptr self);
bool SymbType_is_memory_shared(const SymbType_ptr self);

// Accessors; the caller knows the kind.
int SymbType_get_word_width(const SymbType_ptr self);
int SymbType_get_word_line_number(const SymbType_ptr self);
int SymbType_get_wordarray_awidth(const SymbType_ptr self);
SymbType_ptr SymbType_get_wordarray_subtype(const SymbType_ptr self);
SymbType_ptr SymbType_get_array_subtype(const SymbType_ptr self);
int SymbType_get_array_lower_bound(const SymbType_ptr self);
int SymbType_get_array_upper_bound(const SymbType_ptr self);
SymbType_ptr SymbType_get_intarray_subtype(const SymbType_ptr self);
node_ptr SymbType_get_enum_type_values(const SymbType_ptr self);
NFunction_ptr SymbType_get_nfunction_type(const SymbType_ptr self);

// Printing: the printer prints enumeration values. sprint returns a new text the caller frees
// (MMfree).
void SymbType_print(const SymbType_ptr self, MasterPrinter_ptr printer, FILE* output_stream);
char* SymbType_sprint(const SymbType_ptr self, MasterPrinter_ptr printer);

// Bits a value of a boolean, word or enumeration type needs.
int SymbType_calculate_type_size(const SymbType_ptr self);
bool SymbType_equals(const SymbType_ptr self, const SymbType_ptr other);

// The lattice, on shared types; each gives a shared type or null.
SymbType_ptr SymbType_convert_right_to_left(SymbType_ptr left, SymbType_ptr right);
SymbType_ptr SymbType_get_greater(SymbType_ptr type1, SymbType_ptr type2);
SymbType_ptr SymbType_get_minimal_common(SymbType_ptr type1, SymbType_ptr type2);
SymbType_ptr SymbType_make_set_type(SymbType_ptr self);
SymbType_ptr SymbType_make_from_set_type(SymbType_ptr self);

// The type as a shared syntax node; null for no type and the error type.
node_ptr SymbType_to_node(const SymbType_ptr self, NodeMgr_ptr nodemgr);
// Every constant of a word type, ascending, as unsigned word constants in new list cells.
// Widths of 64 and above are an internal error.
node_ptr SymbType_generate_all_word_values(const SymbType_ptr self);

#endif
