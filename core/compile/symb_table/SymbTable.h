#ifndef CORE_COMPILE_SYMB_TABLE_SYMBTABLE_H
#define CORE_COMPILE_SYMB_TABLE_SYMBTABLE_H

// The symbol table of a library environment: every declared symbol of the model and of what is
// built over it. It owns an ordered list of layers, named classes of layer names, the symbol
// cache behind every look-up, the type checker, one reused resolution result, the category memo
// and the handled hashes that other packages hang on it.

#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/SymbCache.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/set/set.h"
#include "core/utils/array.h"
#include "core/utils/assoc.h"
#include "core/utils/handles.h"

#define SYMB_TABLE(x) ((SymbTable_ptr)(x))

typedef enum SymbCategory {
    SYMBOL_INVALID = 0,
    SYMBOL_CONSTANT = 1,
    SYMBOL_FROZEN_VAR = 2,
    SYMBOL_STATE_VAR = 3,
    SYMBOL_INPUT_VAR = 4,
    SYMBOL_STATE_DEFINE = 5,
    SYMBOL_INPUT_DEFINE = 6,
    SYMBOL_STATE_INPUT_DEFINE = 7,
    SYMBOL_NEXT_DEFINE = 8,
    SYMBOL_STATE_NEXT_DEFINE = 9,
    SYMBOL_INPUT_NEXT_DEFINE = 10,
    SYMBOL_STATE_INPUT_NEXT_DEFINE = 11,
    SYMBOL_DEFINE = 12,
    SYMBOL_FUNCTION = 13,
    SYMBOL_PARAMETER = 14,
    SYMBOL_ARRAY_DEFINE = 15,
    SYMBOL_VARIABLE_ARRAY = 16,
} SymbCategory;

// Cleans one entry of a handled hash (key, value, argument), as assoc_foreach callbacks do.
typedef ST_PFSR SymbTableHandledHashCleaner;

// Creation and destruction.
SymbTable_ptr SymbTable_create(BrannocEnv_ptr env);
void SymbTable_destroy(SymbTable_ptr self);
TypeChecker_ptr SymbTable_get_type_checker(const SymbTable_ptr self);

// Layers.
// Without a name the layer is called "__TempLayer_N".
SymbLayer_ptr SymbTable_create_layer(SymbTable_ptr self, const char* layer_name,
                                     const SymbLayerPolicy ins_policy);
SymbLayer_ptr SymbTable_get_layer(const SymbTable_ptr self, const char* layer_name);
bool SymbTable_has_layer(const SymbTable_ptr self, const char* layer_name);
// The table's own list of layers, in insertion-policy order.
NodeList_ptr SymbTable_get_layers(const SymbTable_ptr self);
void SymbTable_rename_layer(const SymbTable_ptr self, const char* layer_name, const char* new_name);
// Destroys the layer with its symbols.
void SymbTable_remove_layer(SymbTable_ptr self, SymbLayer_ptr layer);

// Classes of layer names; a null class name means the default class.
void SymbTable_set_default_layers_class_name(SymbTable_ptr self, const char* class_name);
const char* SymbTable_get_default_layers_class_name(const SymbTable_ptr self);
void SymbTable_create_layer_class(SymbTable_ptr self, const char* class_name);
bool SymbTable_layer_class_exists(SymbTable_ptr self, const char* class_name);
void SymbTable_layer_add_to_class(SymbTable_ptr self, const char* layer_name,
                                  const char* class_name);
void SymbTable_layer_remove_from_class(SymbTable_ptr self, const char* layer_name,
                                       const char* class_name);
// The class's own array of layer names (char*), or null when there is no such class.
array_t* SymbTable_get_class_layer_names(SymbTable_ptr self, const char* class_name);
bool SymbTable_is_layer_in_class(SymbTable_ptr self, const char* layer_name,
                                 const char* class_name);
const char* SymbTable_get_class_of_layer(const SymbTable_ptr self, const char* layer_name);

// Counts.
int SymbTable_get_vars_num(const SymbTable_ptr self);
int SymbTable_get_state_vars_num(const SymbTable_ptr self);
int SymbTable_get_frozen_vars_num(const SymbTable_ptr self);
int SymbTable_get_input_vars_num(const SymbTable_ptr self);
int SymbTable_get_constants_num(const SymbTable_ptr self);
int SymbTable_get_defines_num(const SymbTable_ptr self);
int SymbTable_get_array_defines_num(const SymbTable_ptr self);
int SymbTable_get_parameters_num(const SymbTable_ptr self);
int SymbTable_get_functions_num(const SymbTable_ptr self);
int SymbTable_get_symbols_num(const SymbTable_ptr self);

// Symbol queries.
bool SymbTable_is_symbol_declared(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_state_var(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_frozen_var(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_state_frozen_var(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_input_var(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_var(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_bool_var(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_constant(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_define(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_array_define(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_parameter(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_function(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_variable_array(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_var_finite(const SymbTable_ptr self, node_ptr name);
SymbType_ptr SymbTable_get_var_type(const SymbTable_ptr self, node_ptr name);
SymbType_ptr SymbTable_get_variable_array_type(const SymbTable_ptr self, node_ptr name);
SymbType_ptr SymbTable_get_function_type(const SymbTable_ptr self, node_ptr name);
NFunction_ptr SymbTable_get_function(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_function_context(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_define_body(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_define_context(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_define_flatten_body(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_actual_parameter(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_actual_parameter_context(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_flatten_actual_parameter(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_array_define_body(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_array_define_context(const SymbTable_ptr self, node_ptr name);
// Not memoised.
node_ptr SymbTable_get_array_define_flatten_body(const SymbTable_ptr self, node_ptr name);
// The type of any symbol: declared types, and the type of what a DEFINE, parameter or constant
// flattens to; null for any other name.
SymbType_ptr SymbTable_get_symbol_type(const SymbTable_ptr self, node_ptr name);
bool SymbTable_list_contains_input_var(const SymbTable_ptr self, NodeList_ptr var_list);
bool SymbTable_list_contains_state_frozen_var(const SymbTable_ptr self, NodeList_ptr var_list);
bool SymbTable_list_contains_undef_var(const SymbTable_ptr self, NodeList_ptr var_list);

// The first layer, in list order, that holds the symbol of the kind named; null otherwise.
SymbLayer_ptr SymbTable_variable_get_layer(SymbTable_ptr self, node_ptr name);
SymbLayer_ptr SymbTable_symbol_get_layer(SymbTable_ptr self, node_ptr name);
SymbLayer_ptr SymbTable_define_get_layer(SymbTable_ptr self, node_ptr name);
SymbLayer_ptr SymbTable_function_get_layer(SymbTable_ptr self, node_ptr name);

// Names.
// DOT(null, ATOM(prefix N)) undeclared here, N from a process-wide counter; prefix default
// "__fresh_var_".
node_ptr SymbTable_get_fresh_symbol_name(SymbTable_ptr self, const char* prefix);
node_ptr SymbTable_get_determinization_var_name(SymbTable_ptr self);
// The table's own result, valid until its next resolution.
ResolveSymbol_ptr SymbTable_resolve_symbol(SymbTable_ptr self, node_ptr expr, node_ptr context);

// Iteration over all symbols in declaration order.
void SymbTable_gen_iter(const SymbTable_ptr self, SymbTableIter* iter, unsigned int mask);
void SymbTable_iter_next(const SymbTable_ptr self, SymbTableIter* iter);
bool SymbTable_iter_is_end(const SymbTable_ptr self, const SymbTableIter* iter);
node_ptr SymbTable_iter_get_symbol(const SymbTable_ptr self, const SymbTableIter* iter);
void SymbTable_iter_set_filter(const SymbTable_ptr self, SymbTableIter* iter,
                               SymbTableIterFilterFun filter, void* arg);
typedef void (*SymbTableForeachFun)(SymbTable_ptr table, node_ptr symbol, void* arg);
void SymbTable_foreach(SymbTable_ptr self, unsigned int mask, SymbTableForeachFun fun, void* arg);
// The remaining symbols; the caller's iterator does not move.
Set_t SymbTable_iter_to_set(const SymbTable_ptr self, SymbTableIter iter);
NodeList_ptr SymbTable_iter_to_list(const SymbTable_ptr self, SymbTableIter iter);
unsigned int SymbTable_iter_count(const SymbTable_ptr self, SymbTableIter iter);
// True unless the symbol is an element of a variable array.
bool SymbTable_iter_filter_out_var_array_elems(const SymbTable_ptr self, node_ptr sym, void* arg);

void SymbTable_add_trigger(const SymbTable_ptr self, SymbTableTriggerFun trigger,
                           SymbTableTriggerAction action, void* arg, bool must_free_arg);
void SymbTable_remove_trigger(const SymbTable_ptr self, SymbTableTriggerFun trigger,
                              SymbTableTriggerAction action);

// Variable arrays.
bool SymbTable_is_symbol_array_var_element(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_var_array_from_element(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_array_lower_bound_variable(const SymbTable_ptr self, node_ptr name);
node_ptr SymbTable_get_array_upper_bound_variable(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_state_var_array(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_frozen_var_array(const SymbTable_ptr self, node_ptr name);
bool SymbTable_is_symbol_input_var_array(const SymbTable_ptr self, node_ptr name);

// Summaries.
bool SymbTable_contains_infinite_precision_variables(const SymbTable_ptr self);
bool SymbTable_contains_enum_variables(const SymbTable_ptr self);
bool SymbTable_contains_word_variables(const SymbTable_ptr self);
bool SymbTable_contains_array_variables(const SymbTable_ptr self);
// The SymbTypeKind tags of the types of all variables and functions; the caller releases it.
Set_t SymbTable_get_type_tags(const SymbTable_ptr self);

// Copies: a new table in the same environment without the symbols of the blacklist.
SymbTable_ptr SymbTable_copy(SymbTable_ptr self, Set_t blacklist);
SymbTable_ptr SymbTable_anonymize(const SymbTable_ptr self, Set_t blacklist,
                                  NodeAnonymizerBase_ptr anonymizer);

// Categories.
SymbCategory SymbTable_get_symbol_category(const SymbTable_ptr self, node_ptr name);
const char* SymbTable_sprint_category(const SymbTable_ptr self, node_ptr name);
bool SymbTable_iter_filter_sf_symbols(const SymbTable_ptr self, node_ptr sym, void* arg);
bool SymbTable_iter_filter_i_symbols(const SymbTable_ptr self, node_ptr sym, void* arg);
bool SymbTable_iter_filter_sf_i_symbols(const SymbTable_ptr self, node_ptr sym, void* arg);
// Symbols of the named layers (an array of char*) in declaration order, as a new list.
NodeList_ptr SymbTable_get_layers_sf_vars(SymbTable_ptr self, const array_t* layer_names);
NodeList_ptr SymbTable_get_layers_i_vars(SymbTable_ptr self, const array_t* layer_names);
NodeList_ptr SymbTable_get_layers_sf_i_vars(SymbTable_ptr self, const array_t* layer_names);
NodeList_ptr SymbTable_get_layers_sf_symbols(SymbTable_ptr self, const array_t* layer_names);
NodeList_ptr SymbTable_get_layers_i_symbols(SymbTable_ptr self, const array_t* layer_names);
NodeList_ptr SymbTable_get_layers_sf_i_symbols(SymbTable_ptr self, const array_t* layer_names);

// Handled hashes: the hash of the key, made on first request (later requests ignore the other
// arguments). The remove trigger gets a record (hash, cleaner) as argument, the other triggers
// the hash. When the table is destroyed, the cleaner (with or without a remove trigger) frees the
// entries left in the hash.
hash_ptr SymbTable_get_handled_hash_ptr(SymbTable_ptr self, const char* key, st_compare_fn compare,
                                        st_hash_fn hash, SymbTableHandledHashCleaner cleaner,
                                        SymbTableTriggerFun add_action,
                                        SymbTableTriggerFun remove_action,
                                        SymbTableTriggerFun redeclare_action);
void SymbTable_clear_handled_remove_action_hash(SymbTable_ptr table, node_ptr symbol,
                                                SymbTableTriggerAction action, void* arg);
// Emptied at every layer removal.
hash_ptr SymbTable_get_simplification_hash(SymbTable_ptr self);

#endif
