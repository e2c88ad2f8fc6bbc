#ifndef CORE_HRC_HRC_SYMB_TABLE_UTILS_H
#define CORE_HRC_HRC_SYMB_TABLE_UTILS_H

// Declaring the symbols of a hierarchy node in a layer, under the node's context.

#include "core/utils/handles.h"
#include "core/utils/olist.h"

// Parameters, state, frozen and input variables, functions, DEFINEs, array DEFINEs and
// constants of the node.
void hrc_symb_table_utils_populate_symb_table(SymbTable_ptr symb_table, SymbLayer_ptr layer,
                                              HrcNode_ptr node, node_ptr context);
// Mode 0 state, 1 frozen, 2 input.
void hrc_symb_table_utils_declare_variables(SymbTable_ptr symb_table, SymbLayer_ptr layer,
                                            Oiter iter, node_ptr context, int mode);
// A DEFINE, or an array DEFINE with every element under name[i], i from 0.
void hrc_symb_table_utils_instantiate_array_define(SymbTable_ptr symb_table, SymbLayer_ptr layer,
                                                   node_ptr name, node_ptr context,
                                                   node_ptr body);

#endif
