#ifndef CORE_COMPILE_SYMB_TABLE_SYMBCACHE_H
#define CORE_COMPILE_SYMB_TABLE_SYMBCACHE_H

// The single store of every symbol of a symbol table, whatever layer declared it: symbol name
// (a shared node) -> kind and data, all symbols in declaration order, counters per kind, and the
// table's add, remove and redeclare triggers. The layers decide whether a declaration is allowed;
// the cache only records it.

#include "core/compile/symb_table/SymbType.h"
#include "core/utils/handles.h"

#include <cstdint>

typedef struct SymbCache_TAG* SymbCache_ptr;

// One bit per kind; iterators take any union.
typedef enum SymbKindMask {
    STT_NONE = 0,
    STT_CONSTANT = 1,
    STT_STATE_VAR = 2,
    STT_INPUT_VAR = 4,
    STT_FROZEN_VAR = 8,
    STT_DEFINE = 16,
    STT_ARRAY_DEFINE = 32,
    STT_PARAMETER = 64,
    STT_FUNCTION = 128,
    STT_VARIABLE_ARRAY = 256,
    STT_VAR = STT_STATE_VAR | STT_INPUT_VAR | STT_FROZEN_VAR,
    STT_ALL = 511,
} SymbKindMask;

typedef enum SymbTableTriggerAction : int {
    ST_TRIGGER_SYMBOL_ADD = 0,
    ST_TRIGGER_SYMBOL_REMOVE = 1,
    ST_TRIGGER_SYMBOL_REDECLARE = 2,
} SymbTableTriggerAction;

typedef void (*SymbTableTriggerFun)(SymbTable_ptr table, node_ptr symbol,
                                    SymbTableTriggerAction action, void* arg);
typedef bool (*SymbTableIterFilterFun)(SymbTable_ptr table, node_ptr symbol, void* arg);

// An iterator over the symbols in declaration order, owned by the caller.
typedef struct SymbTableIter_TAG {
    uint32_t index;
    int32_t mask;
    SymbTableIterFilterFun filter;
    SymbTable_ptr st; // the filter's first argument
    void* arg;
} SymbTableIter;

SymbCache_ptr SymbCache_create(SymbTable_ptr symb_table, BrannocEnv_ptr env);
// Runs no trigger.
void SymbCache_destroy(SymbCache_ptr self);
BrannocEnv_ptr SymbCache_get_environment(const SymbCache_ptr self);

// Declarations. The cache takes the types; contexts and bodies are shared nodes.
void SymbCache_new_state_var(SymbCache_ptr self, node_ptr name, SymbType_ptr type);
void SymbCache_new_input_var(SymbCache_ptr self, node_ptr name, SymbType_ptr type);
void SymbCache_new_frozen_var(SymbCache_ptr self, node_ptr name, SymbType_ptr type);
void SymbCache_new_define(SymbCache_ptr self, node_ptr name, node_ptr context, node_ptr body);
void SymbCache_new_parameter(SymbCache_ptr self, node_ptr formal, node_ptr context,
                             node_ptr actual);
void SymbCache_new_array_define(SymbCache_ptr self, node_ptr name, node_ptr context, node_ptr body);
void SymbCache_new_function(SymbCache_ptr self, node_ptr name, node_ptr context, SymbType_ptr type);
void SymbCache_new_variable_array(SymbCache_ptr self, node_ptr name, SymbType_ptr type);
// A constant declared again only counts one more declaration. A name declared with another kind
// is left as it is.
void SymbCache_new_constant(SymbCache_ptr self, node_ptr name);
void SymbCache_redeclare_state_as_frozen_var(SymbCache_ptr self, node_ptr var);

// Removals: all remove the declared symbol whatever its kind.
void SymbCache_remove_var(SymbCache_ptr self, node_ptr var);
void SymbCache_remove_define(SymbCache_ptr self, node_ptr define);
void SymbCache_remove_function(SymbCache_ptr self, node_ptr fun);
void SymbCache_remove_parameter(SymbCache_ptr self, node_ptr formal);
void SymbCache_remove_variable_array(SymbCache_ptr self, node_ptr symbol);
void SymbCache_remove_constant(SymbCache_ptr self, node_ptr constant);
// Removes every non-null entry in order; the array is compacted at most once, at the end.
void SymbCache_remove_symbols(SymbCache_ptr self, const node_ptr* symbols, uint32_t size);

// Data of a declared symbol of the kind named.
SymbType_ptr SymbCache_get_var_type(const SymbCache_ptr self, node_ptr name);
SymbType_ptr SymbCache_get_variable_array_type(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_define_body(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_define_context(const SymbCache_ptr self, node_ptr name);
// Flattened with DEFINEs expanded on first request, then remembered.
node_ptr SymbCache_get_define_flatten_body(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_actual_parameter(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_actual_parameter_context(const SymbCache_ptr self, node_ptr name);
// CONTEXT(context, actual), remembered.
node_ptr SymbCache_get_flatten_actual_parameter(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_array_define_body(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_array_define_context(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_function_context(const SymbCache_ptr self, node_ptr name);
SymbType_ptr SymbCache_get_function_type(const SymbCache_ptr self, node_ptr name);
// The kind bit of a declared symbol.
SymbKindMask SymbCache_get_symbol_type(const SymbCache_ptr self, node_ptr name);

// Kind tests; false for an undeclared symbol.
bool SymbCache_is_symbol_declared(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_constant(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_state_var(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_input_var(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_frozen_var(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_state_frozen_var(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_var(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_define(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_array_define(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_parameter(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_function(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_variable_array(const SymbCache_ptr self, node_ptr name);

// True at the first element of the list that matches.
bool SymbCache_list_contains_input_var(const SymbCache_ptr self, NodeList_ptr var_list);
bool SymbCache_list_contains_state_frozen_var(const SymbCache_ptr self, NodeList_ptr var_list);
bool SymbCache_list_contains_undef_var(const SymbCache_ptr self, NodeList_ptr var_list);

// Counters.
int SymbCache_get_constants_num(const SymbCache_ptr self);
int SymbCache_get_state_vars_num(const SymbCache_ptr self);
int SymbCache_get_input_vars_num(const SymbCache_ptr self);
int SymbCache_get_frozen_vars_num(const SymbCache_ptr self);
// State, input and frozen variables of an enum type.
int SymbCache_get_enum_vars_num(const SymbCache_ptr self);
int SymbCache_get_defines_num(const SymbCache_ptr self);
int SymbCache_get_functions_num(const SymbCache_ptr self);
int SymbCache_get_array_defines_num(const SymbCache_ptr self);
int SymbCache_get_variable_arrays_num(const SymbCache_ptr self);
int SymbCache_get_parameters_num(const SymbCache_ptr self);
int SymbCache_get_symbols_num(const SymbCache_ptr self);

// Iteration in declaration order.
void SymbCache_gen_iter(const SymbCache_ptr self, SymbTableIter* iter, unsigned int mask);
void SymbCache_next_iter(const SymbCache_ptr self, SymbTableIter* iter);
// The iterator's table field is filled by the caller first.
void SymbCache_iter_set_filter(const SymbCache_ptr self, SymbTableIter* iter,
                               SymbTableIterFilterFun filter, void* arg);
bool SymbCache_is_iter_end(const SymbCache_ptr self, const SymbTableIter* iter);
node_ptr SymbCache_iter_get_symbol(const SymbCache_ptr self, const SymbTableIter* iter);

// Triggers run in the order they were added; the cache frees the argument when must_free_arg is
// set (MMfree) as the trigger goes.
void SymbCache_add_trigger(const SymbCache_ptr self, SymbTableTriggerFun trigger,
                           SymbTableTriggerAction action, void* arg, bool must_free_arg);
void SymbCache_remove_trigger(const SymbCache_ptr self, SymbTableTriggerFun trigger,
                              SymbTableTriggerAction action);

#endif
