#ifndef ADDONS_SRC_ADDONS_ABSTRACTION_UTILS_ABSTRACTION_UTILS_H
#define ADDONS_SRC_ADDONS_ABSTRACTION_UTILS_ABSTRACTION_UTILS_H

// Services shared by the abstraction manager, its engines and the refinement: abstract variable
// names, next-state shifting, SMALLINIT removal, variables of expressions and encodings, layer
// classes, and BDD FSMs over given initial and transition BDDs.

#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/fsm/bdd/FairnessList.h"
#include "core/set/set.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#include <string>
#include <vector>

// The name resolved in the table and normalised; whether it is free is the caller's affair.
node_ptr abstraction_make_fresh_symbol(SymbTable_ptr st, const char* name);
// The prefix followed by the index in decimal.
node_ptr abstraction_make_fresh_indexed_symbol(SymbTable_ptr st, const char* prefix,
                                               unsigned int index);

// Every variable of the expression replaced by its next-state form.
node_ptr abstraction_make_next(BrannocEnv_ptr env, node_ptr expr);
// Every outermost SMALLINIT replaced by its child.
node_ptr abstraction_remove_smallinit(BrannocEnv_ptr env, node_ptr expr);

// A new set: variables, array, DOT, BIT and NEXT nodes of the expression.
Set_t abstraction_get_vars_of_expr(BrannocEnv_ptr env, node_ptr expr);
void extract_vars_of_expr(BrannocEnv_ptr env, node_ptr expr, Set_t* vars);
// A new list of the input, then state, then frozen variable names of the encoding.
NodeList_ptr abstraction_get_vars_of_bddenc(BddEnc_ptr enc);

// A new FSM with the environment's encoding; it takes the lists over and keeps its own
// references of the BDDs.
BddFsm_ptr abstraction_bddfsm_from_bdd(BrannocEnv_ptr env, bdd_ptr init, bdd_ptr trans,
                                       JusticeList_ptr justice, CompassionList_ptr compassion);

// Each layer of the class committed to / removed from the encoding.
void abstraction_commit_layer_class(SymbTable_ptr st, const char* class_name, BaseEnc_ptr enc);
void abstraction_remove_layer_class(SymbTable_ptr st, const char* class_name, BaseEnc_ptr enc);
// Each layer of the source class (or its Boolean counterpart) added to / removed from the target
// class.
void abstraction_add_layers_of_class_to_class(SymbTable_ptr st, const char* src_class,
                                              const char* dst_class);
void abstraction_add_bool_layers_of_class_to_class(SymbTable_ptr st, const char* src_class,
                                                   const char* dst_class);
void abstraction_remove_layers_of_class_from_class(SymbTable_ptr st, const char* src_class,
                                                   const char* dst_class);
void abstraction_remove_bool_layers_of_class_from_class(SymbTable_ptr st, const char* src_class,
                                                        const char* dst_class);

// A copy of the layer names of the class, in class order; none for a missing class.
std::vector<std::string> abstraction_class_layer_names(SymbTable_ptr st, const char* class_name);

// A new layer of an engine call; a layer of that name already there (a nested call) is an
// internal error, since a second layer of one name would hide the first.
SymbLayer_ptr abstraction_create_temporary_layer(SymbTable_ptr st, const char* name,
                                                 SymbLayerPolicy policy);

// "FILE:LINE:FUNCTION: reached invalid code" as the environment's internal error, which an
// active error handler catches.
[[noreturn]] void abstraction_invalid_code(BrannocEnv_ptr env, const char* file, int line,
                                           const char* function);

#endif
