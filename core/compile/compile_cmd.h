#ifndef CORE_COMPILE_COMPILE_CMD_H
#define CORE_COMPILE_COMPILE_CMD_H

// Building a model in stages (variables encoded, flat, Boolean and BDD model) and reporting on
// it: checks that a stage was reached, cones of influence, variables with their types and bits,
// predicates, statistics and the Boolean model file.

#include "core/prop/prop_type.h"
#include "core/utils/handles.h"

#include <cstdio>

// Stage checks: 0 when the stage was reached (or, with cone of influence and not forced, need
// not be); otherwise 1 and, with a file, one message telling what to run first.
int Compile_check_if_flattening_was_built(BrannocEnv_ptr env, FILE* err);
int Compile_check_if_encoding_was_built(BrannocEnv_ptr env, FILE* err);
int Compile_check_if_flat_model_was_built(BrannocEnv_ptr env, FILE* err, bool forced);
int Compile_check_if_bool_model_was_built(BrannocEnv_ptr env, FILE* err, bool forced);
int Compile_check_if_model_was_built(BrannocEnv_ptr env, FILE* err, bool forced);
int Compile_check_if_model_layer_is_in_bddenc(BrannocEnv_ptr env, FILE* err);

// Construction; each returns 0.
int Compile_encode_variables(BrannocEnv_ptr env, const char* input_order_file,
                             bool bdd_enc_enum_only);
int Compile_create_flat_model(BrannocEnv_ptr env);
int Compile_create_boolean_model(BrannocEnv_ptr env);
// A partition method other than -1 is stored into option "partition_method" first.
int Compile_build_model(BrannocEnv_ptr env, int partition_method);

// Cones of influence.
node_ptr Compile_remove_assignments(BrannocEnv_ptr env, node_ptr expr);
void Compile_write_coi_prop(BrannocEnv_ptr env, Set_t cone, Set_t props, OStream_ptr stream);
void Compile_write_coi_prop_fsm(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy, Set_t cone,
                                Set_t props, OStream_ptr stream);
void Compile_write_global_coi_fsm(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy, PropType type,
                                  OStream_ptr stream);
// With a prefix, group n goes to the file "prefix.n". 1 when a file cannot be opened.
int Compile_write_properties_coi(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy, PropType type,
                                 bool only_list, const char* prefix);

// Reports.
int Compile_get_bits(const SymbTable_ptr table, const NodeList_ptr vars);
node_ptr Compile_get_var_type(BrannocEnv_ptr env, SymbType_ptr type);
void Compile_print_type(BrannocEnv_ptr env, OStream_ptr stream, node_ptr type, int limit);
void Compile_print_summary(BrannocEnv_ptr env, OStream_ptr stream, SymbTable_ptr table,
                           NodeList_ptr vars, const char* title, bool limited);
void Compile_show_vars(BrannocEnv_ptr env, bool total_only, bool defs_only, bool no_stats,
                       bool state, bool frozen, bool input, OStream_ptr stream, bool verbose);
void Compile_print_predicates(BrannocEnv_ptr env);
int Compile_print_fsm_stats(BrannocEnv_ptr env, BddFsm_ptr fsm, FILE* out, bool print_preds);
int Compile_print_usage(BrannocEnv_ptr env, OStream_ptr stream);
// 0 when written, 1 when writing failed.
int Compile_write_model_flat_bool(BrannocEnv_ptr env, const char* output_file, FILE* out);

#endif
