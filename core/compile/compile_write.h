#ifndef CORE_COMPILE_COMPILE_WRITE_H
#define CORE_COMPILE_COMPILE_WRITE_H

// Writing a flat model back as SMV text: the symbols of chosen layers, the constraints,
// assignments, fairness constraints and properties of a flat hierarchy, and the DEFINEs that the
// daggifier introduces for repeated subexpressions. Variants write only the variables of the
// hierarchy's variable set (a cone of influence), replace every identifier through an
// anonymiser, or write the Boolean form of a model from a Boolean FSM.
//
// Every writer checks the output stream once it has written everything: a write or flush that
// failed (a full disk, a closed pipe) is reported through the error manager with the name of the
// file, and the write ends with the library's error.

#include "core/utils/array.h"
#include "core/utils/handles.h"

#include <cstdio>

// Layer names are an array of texts, written in that order.
void Compile_WriteFlattenModel(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                               const array_t* layer_names, const char* header,
                               FlatHierarchy_ptr hierarchy, bool force_flattening);
// The declarations, assignments and constraints only; no introduced DEFINEs.
void Compile_WriteFlattenFsm(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                             const array_t* layer_names, const char* header,
                             FlatHierarchy_ptr hierarchy, bool force_flattening);
// The properties only; no introduced DEFINEs.
void Compile_WriteFlattenSpecs(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                               FlatHierarchy_ptr hierarchy, bool force_flattening);
// Only the variables, functions, DEFINEs and assignments that the hierarchy's variable set needs.
void Compile_WriteRestrictedFlattenModel(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                                         const array_t* layer_names, const char* header,
                                         FlatHierarchy_ptr hierarchy, bool force_flattening);
// Every identifier but the property names mapped through the anonymiser; the anonymiser's map
// follows the model when print_map is set and the map is not empty.
void Compile_WriteObfuscatedFlattenModel(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                                         const array_t* layer_names, const char* header,
                                         FlatHierarchy_ptr hierarchy, bool print_map,
                                         bool force_flattening, NodeAnonymizerBase_ptr anonymizer);

// The Boolean writers take the layers as a list of layer objects. The model writer makes the
// properties Boolean through the BDD encoding, with the variables that determinisation needs in a
// temporary layer of the encoding's symbol table that it removes at the end.
void Compile_WriteBoolModel(BrannocEnv_ptr env, FILE* out, BddEnc_ptr enc, NodeList_ptr layers,
                            const char* header, BoolSexpFsm_ptr bool_fsm, bool force_flattening);
void Compile_WriteBoolFsm(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                          NodeList_ptr layers, const char* header, BoolSexpFsm_ptr bool_fsm,
                          bool force_flattening);
void Compile_WriteBoolSpecs(BrannocEnv_ptr env, FILE* out, BddEnc_ptr enc,
                            FlatHierarchy_ptr hierarchy);

// An array definition (ARRAY_DEF) as "[ e1, e2 ]", nested arrays the same way.
void Compile_print_array_define(BrannocEnv_ptr env, FILE* out, node_ptr expr);

#endif
