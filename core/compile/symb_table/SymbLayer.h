#ifndef CORE_COMPILE_SYMB_TABLE_SYMBLAYER_H
#define CORE_COMPILE_SYMB_TABLE_SYMBLAYER_H

// A named group of declarations inside a symbol table (the model's variables, the bits of an
// encoding, determinisation variables, ...). Every symbol belongs to one layer and is recorded
// both there, in declaration order, and in the table's cache, where look-ups by name are made.
// Layers are created, renamed and destroyed only through the table.

#include "core/compile/symb_table/SymbCache.h"
#include "core/set/set.h"
#include "core/utils/handles.h"

typedef struct SymbLayer_TAG* SymbLayer_ptr;

#define SYMB_LAYER(x) ((SymbLayer_ptr)(x))

// Where the table inserts a new layer; a stored 0 reads as the default.
typedef enum SymbLayerPolicy {
    SYMB_LAYER_POS_BOTTOM = 0,
    SYMB_LAYER_POS_FORCE_TOP = 1,
    SYMB_LAYER_POS_TOP = 2,
    SYMB_LAYER_POS_DEFAULT = 3,
    SYMB_LAYER_POS_FORCE_BOTTOM = 4,
} SymbLayerPolicy;

typedef bool (*SymbLayerIterFilterFun)(SymbLayer_ptr layer, node_ptr symbol, void* arg);

// An iterator over a layer's symbols in declaration order, owned by the caller.
typedef struct SymbLayerIter_TAG {
    uint32_t index;
    int32_t mask;
    SymbLayerIterFilterFun filter;
    void* arg;
} SymbLayerIter;

SymbLayer_ptr SymbLayer_create(const char* name, const SymbLayerPolicy policy, SymbCache_ptr cache);
// Removes the layer's symbols from the cache (running the remove triggers).
void SymbLayer_destroy(SymbLayer_ptr self);
// Leaves the cache alone: only while the whole table goes.
void SymbLayer_destroy_raw(SymbLayer_ptr self);
void SymbLayer_set_name(SymbLayer_ptr self, const char* new_name);
const char* SymbLayer_get_name(const SymbLayer_ptr self);
BrannocEnv_ptr SymbLayer_get_environment(const SymbLayer_ptr self);
SymbLayerPolicy SymbLayer_get_insert_policy(const SymbLayer_ptr self);
bool SymbLayer_must_insert_before(const SymbLayer_ptr self, const SymbLayer_ptr other);
void SymbLayer_committed_to_enc(SymbLayer_ptr self);
void SymbLayer_removed_from_enc(SymbLayer_ptr self);

// Whether the name is free in the whole table (constants: free in this layer).
bool SymbLayer_can_declare_constant(const SymbLayer_ptr self, node_ptr name);
bool SymbLayer_can_declare_var(const SymbLayer_ptr self, node_ptr name);
bool SymbLayer_can_declare_define(const SymbLayer_ptr self, node_ptr name);
bool SymbLayer_can_declare_function(const SymbLayer_ptr self, node_ptr name);
bool SymbLayer_can_declare_parameter(const SymbLayer_ptr self, node_ptr name);
bool SymbLayer_can_declare_array_define(const SymbLayer_ptr self, node_ptr name);
bool SymbLayer_can_declare_variable_array(const SymbLayer_ptr self, node_ptr name);

// Declarations; a name already declared is an internal error after an error line. Types pass to
// the cache.
void SymbLayer_declare_constant(SymbLayer_ptr self, node_ptr name);
void SymbLayer_declare_state_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type);
void SymbLayer_declare_input_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type);
void SymbLayer_declare_frozen_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type);
void SymbLayer_declare_define(SymbLayer_ptr self, node_ptr name, node_ptr context,
                              node_ptr definition);
void SymbLayer_declare_function(SymbLayer_ptr self, node_ptr name, node_ptr context,
                                SymbType_ptr type);
void SymbLayer_declare_parameter(SymbLayer_ptr self, node_ptr formal, node_ptr context,
                                 node_ptr actual);
void SymbLayer_declare_array_define(SymbLayer_ptr self, node_ptr name, node_ptr context,
                                    node_ptr definition);
void SymbLayer_declare_variable_array(SymbLayer_ptr self, node_ptr var, SymbType_ptr type);
void SymbLayer_redeclare_state_as_frozen_var(SymbLayer_ptr self, node_ptr var);

// Removals of a name the layer holds.
void SymbLayer_remove_var(SymbLayer_ptr self, node_ptr name);
void SymbLayer_remove_define(SymbLayer_ptr self, node_ptr name);
void SymbLayer_remove_function(SymbLayer_ptr self, node_ptr name);
void SymbLayer_remove_variable_array(SymbLayer_ptr self, node_ptr name);
// Constants, parameters and array defines stay until the layer goes.
void SymbLayer_remove_symbol(SymbLayer_ptr self, node_ptr name);

int SymbLayer_get_constants_num(const SymbLayer_ptr self);
int SymbLayer_get_state_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_input_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_frozen_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_defines_num(const SymbLayer_ptr self);
int SymbLayer_get_functions_num(const SymbLayer_ptr self);
int SymbLayer_get_array_defines_num(const SymbLayer_ptr self);
int SymbLayer_get_variable_arrays_num(const SymbLayer_ptr self);
int SymbLayer_get_parameters_num(const SymbLayer_ptr self);
int SymbLayer_get_bool_state_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_bool_input_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_bool_frozen_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_symbols_num(const SymbLayer_ptr self);
bool SymbLayer_is_symbol_in_layer(SymbLayer_ptr self, node_ptr name);
bool SymbLayer_is_variable_in_layer(SymbLayer_ptr self, node_ptr name);

void SymbLayer_gen_iter(const SymbLayer_ptr self, SymbLayerIter* iter, unsigned int mask);
void SymbLayer_iter_next(const SymbLayer_ptr self, SymbLayerIter* iter);
void SymbLayer_iter_set_filter(const SymbLayer_ptr self, SymbLayerIter* iter,
                               SymbLayerIterFilterFun filter, void* arg);
bool SymbLayer_iter_is_end(const SymbLayer_ptr self, const SymbLayerIter* iter);
node_ptr SymbLayer_iter_get_symbol(const SymbLayer_ptr self, const SymbLayerIter* iter);
// The remaining symbols; the caller's iterator does not move.
Set_t SymbLayer_iter_to_set(const SymbLayer_ptr self, SymbLayerIter iter);
NodeList_ptr SymbLayer_iter_to_list(const SymbLayer_ptr self, SymbLayerIter iter);
unsigned int SymbLayer_iter_count(const SymbLayer_ptr self, SymbLayerIter iter);
// True for a variable of boolean type.
bool SymbLayer_iter_filter_bool_vars(const SymbLayer_ptr self, node_ptr sym, void* arg);

#endif
