#ifndef ADDONS_SRC_ADDONS_ZENTROV_ZENTROV_WRITE_H
#define ADDONS_SRC_ADDONS_ZENTROV_ZENTROV_WRITE_H

// The "zentrov" text dump of flat models: time-indexed declarations and formulas, enumerative
// predicates turned Boolean over the encoding bits, printed in the solver's infix syntax.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/utils/handles.h"

#include <cstdio>

#define ZENTROV_UNTIMED_CURRENT (-2)
#define ZENTROV_UNTIMED_NEXT (-1)
#define ZENTROV_UNTIMED_DONTCARE (-3)
#define ZENTROV_DET_LAYER_NAME "________ZENTROV_______LAYER_____"

// 0 on success, 1 when the file cannot be opened or the writing fails.
int Zentrov_write_model_flat(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy,
                             const char* file_name);
int Zentrov_write_hierarchy(FILE* init_out, FILE* step_out, ZentEnc_ptr enc,
                            SymbLayer_ptr det_layer, array_t* model_layers, array_t* other_layers,
                            node_ptr predicates, FlatHierarchy_ptr hierarchy, int first_trans_step,
                            int steps);
void write_vardecls_at_time(FILE* out, BddEnc_ptr bdd_enc, NodeList_ptr vars, int step);
void write_defines_at_time(FILE* out, BddEnc_ptr bdd_enc, SymbLayer_ptr det_layer,
                           NodeList_ptr defines, int step);
void write_predicate_defns_at_time(FILE* out, BddEnc_ptr bdd_enc, SymbLayer_ptr det_layer,
                                   node_ptr predicates, int step);
int Zentrov_booleanize_write_flatten_expr(FILE* out, ZentEnc_ptr enc, SymbLayer_ptr det_layer,
                                          node_ptr expr, int step);
int Zentrov_write_flatten_expr(FILE* out, TypeChecker_ptr checker, node_ptr expr, int step);
void Zentrov_write_all_vars_in_layers(FILE* out, ZentEnc_ptr enc, array_t* layers, int step);
node_ptr Zentrov_instantiate_expr_at_time(SymbTable_ptr symb_table, node_ptr expr, int time);
// The timed name, new text that the caller frees.
char* Zentrov_sprint_var_at_time(BrannocEnv_ptr env, node_ptr var, int time);
node_ptr zentrov_booleanize_enum_preds(BddEnc_ptr bdd_enc, SymbLayer_ptr det_layer, node_ptr expr);
// Prints expr at a step; printer is called first for kinds above 256 and returns 0 when it
// printed.
typedef int (*ZentrovExtensionPrinter)(FILE* out, node_ptr expr, int step);
void print_sexp_zentrov_custom(FILE* out, TypeChecker_ptr checker, node_ptr expr, int step,
                               ZentrovExtensionPrinter printer);

#endif
