#ifndef ADDONS_SRC_ADDONS_ABSTRACTION_UTILS_E2E_H
#define ADDONS_SRC_ADDONS_ABSTRACTION_UTILS_E2E_H

// Rebuilding nodes, BDDs, types and signatures of one library environment in another, and copying
// symbol declarations between symbol tables. The source comes first, the target second.

#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/dd/dd.h"
#include "core/set/set.h"
#include "core/utils/handles.h"

// The equal node of the target; names, failure messages and real constants get the target's
// string records.
node_ptr e2e_port_node(BrannocEnv_ptr src, BrannocEnv_ptr dst, node_ptr node);
// A new reference owned by the caller.
bdd_ptr e2e_port_bdd(BrannocEnv_ptr src, BrannocEnv_ptr dst, bdd_ptr bdd);
// A new type owned by the caller; an unportable kind is an internal error.
SymbType_ptr e2e_port_type(BrannocEnv_ptr src, BrannocEnv_ptr dst, SymbType_ptr type);
// A new uninterpreted signature owned by the caller.
NFunction_ptr e2e_port_nfunction(BrannocEnv_ptr src, BrannocEnv_ptr dst, NFunction_ptr fun);
// A new set owned by the caller.
Set_t e2e_port_node_set(BrannocEnv_ptr src, BrannocEnv_ptr dst, Set_t set);

// A symbol already declared in the target table is left alone.
void e2e_declare_from_symbol(SymbTable_ptr src_st, node_ptr symbol, SymbTable_ptr dst_st,
                             SymbLayer_ptr dst_layer);
void e2e_declare_from_table(SymbTable_ptr src_st, SymbTable_ptr dst_st, SymbLayer_ptr dst_layer);
void e2e_declare_from_layer(SymbTable_ptr src_st, SymbLayer_ptr src_layer, SymbTable_ptr dst_st,
                            SymbLayer_ptr dst_layer);
void e2e_declare_from_layer_filtering(SymbTable_ptr src_st, SymbLayer_ptr src_layer,
                                      SymbTable_ptr dst_st, SymbLayer_ptr dst_layer,
                                      Set_t skip_symbols);
void e2e_declare_from_layer_class(SymbTable_ptr src_st, const char* class_name,
                                  SymbTable_ptr dst_st, SymbLayer_ptr dst_layer);
// Layers named in skip_layers (string records of the source) and symbols in skip_symbols are
// passed over; with always_create every copied layer is made anew in the target.
void e2e_copy_table(SymbTable_ptr src_st, SymbTable_ptr dst_st, Set_t skip_layers,
                    Set_t skip_symbols, bool always_create);

#endif
