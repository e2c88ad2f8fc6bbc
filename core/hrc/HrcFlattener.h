#ifndef CORE_HRC_HRCFLATTENER_H
#define CORE_HRC_HRCFLATTENER_H

// A module hierarchy turned back into the library's flat form: every symbol of every instance
// declared in a layer under the instance's full name and, on request, a flat hierarchy of the
// constraints, assignments, fairness conditions and properties, each in its instance's context.

#include "core/utils/handles.h"

#include <cstdio>

typedef struct HrcFlattener_TAG* HrcFlattener_ptr;

// Without a layer, the flattener makes the layer "model" of the class "Model Class" and makes
// that class the table's default.
HrcFlattener_ptr HrcFlattener_create(BrannocEnv_ptr env, HrcNode_ptr node, SymbTable_ptr symb_table,
                                     SymbLayer_ptr layer);
// Frees the record only.
void HrcFlattener_destroy(HrcFlattener_ptr self);
// Declares every symbol and builds the flat hierarchy.
void HrcFlattener_flatten_hierarchy(HrcFlattener_ptr self);
// Declares every symbol only.
void HrcFlattener_populate_symbol_table(HrcFlattener_ptr self);
// None before flattening; the caller takes it over.
FlatHierarchy_ptr HrcFlattener_get_flat_hierarchy(HrcFlattener_ptr self);
SymbTable_ptr HrcFlattener_get_symbol_table(HrcFlattener_ptr self);
SymbLayer_ptr HrcFlattener_get_symbol_layer(HrcFlattener_ptr self);
// The flat model text of a flattened hierarchy.
void HrcFlattener_write_flatten_model(HrcFlattener_ptr self, FILE* out);

// Create, flatten, take the flat hierarchy (the caller's), destroy.
FlatHierarchy_ptr HrcToFlatHierarchy(BrannocEnv_ptr env, HrcNode_ptr node, SymbTable_ptr symb_table,
                                     SymbLayer_ptr layer);
// The scalar s-expression machine of the flat hierarchy (the caller's); the hierarchy goes.
SexpFsm_ptr HrcToSexpFsm(BrannocEnv_ptr env, HrcNode_ptr node, SymbTable_ptr symb_table,
                         SymbLayer_ptr layer);

#endif
