#ifndef CORE_BMC_SBMC_SBMC_STRUCTS_H
#define CORE_BMC_SBMC_SBMC_STRUCTS_H

// The records of an encoding of LTL with past operators: the state variables of one encoding,
// the translation data of each subformula with a table from formula nodes to it, and a set of
// pointers. Setters store the new value and free nothing.

#include "core/be/be.h"
#include "core/utils/handles.h"
#include "core/utils/array.h"
#include "core/utils/assoc.h"
#include "core/utils/node_list.h"

#include <cstdio>

typedef struct sbmc_state_vars_TAG* sbmc_state_vars_ptr;

// A new record with empty lists and no single variables; increments the unique identifier.
sbmc_state_vars_ptr sbmc_state_vars_create(BrannocEnv_ptr env);
// Frees the record and its lists (not the nodes).
void sbmc_state_vars_destroy(sbmc_state_vars_ptr svs);
void sbmc_state_vars_print(sbmc_state_vars_ptr svs, FILE* out);

NodeList_ptr sbmc_state_vars_get_trans_state_vars(sbmc_state_vars_ptr svs);
NodeList_ptr sbmc_state_vars_get_translation_vars_pd0(sbmc_state_vars_ptr svs);
NodeList_ptr sbmc_state_vars_get_translation_vars_pdx(sbmc_state_vars_ptr svs);
NodeList_ptr sbmc_state_vars_get_translation_vars_aux(sbmc_state_vars_ptr svs);
node_ptr sbmc_state_vars_get_l_var(sbmc_state_vars_ptr svs);
node_ptr sbmc_state_vars_get_LoopExists_var(sbmc_state_vars_ptr svs);
node_ptr sbmc_state_vars_get_LastState_var(sbmc_state_vars_ptr svs);
NodeList_ptr sbmc_state_vars_get_formula_state_vars(sbmc_state_vars_ptr svs);
NodeList_ptr sbmc_state_vars_get_formula_input_vars(sbmc_state_vars_ptr svs);
NodeList_ptr sbmc_state_vars_get_simple_path_system_vars(sbmc_state_vars_ptr svs);

void sbmc_state_vars_set_trans_state_vars(sbmc_state_vars_ptr svs, NodeList_ptr list);
void sbmc_state_vars_set_translation_vars_pd0(sbmc_state_vars_ptr svs, NodeList_ptr list);
void sbmc_state_vars_set_translation_vars_pdx(sbmc_state_vars_ptr svs, NodeList_ptr list);
void sbmc_state_vars_set_translation_vars_aux(sbmc_state_vars_ptr svs, NodeList_ptr list);
void sbmc_state_vars_set_l_var(sbmc_state_vars_ptr svs, node_ptr var);
void sbmc_state_vars_set_LoopExists_var(sbmc_state_vars_ptr svs, node_ptr var);
void sbmc_state_vars_set_LastState_var(sbmc_state_vars_ptr svs, node_ptr var);
void sbmc_state_vars_set_formula_state_vars(sbmc_state_vars_ptr svs, NodeList_ptr list);
void sbmc_state_vars_set_formula_input_vars(sbmc_state_vars_ptr svs, NodeList_ptr list);
void sbmc_state_vars_set_simple_path_system_vars(sbmc_state_vars_ptr svs, NodeList_ptr list);

// The translation data of one subformula.
typedef struct sbmc_node_info_TAG* sbmc_node_info_ptr;

sbmc_node_info_ptr sbmc_alloc_node_info(void);
// Frees the record with its arrays (trans_bes with its inner arrays).
void sbmc_node_info_free(sbmc_node_info_ptr info);
// Callback of an assoc walk: frees the record (when not null) and answers ST_DELETE.
enum StVisitResult sbmc_node_info_free_func(void* key, void* data, void* arg);

unsigned sbmc_node_info_get_past_depth(sbmc_node_info_ptr info);
node_ptr* sbmc_node_info_get_trans_vars(sbmc_node_info_ptr info);
array_t* sbmc_node_info_get_trans_bes(sbmc_node_info_ptr info);
node_ptr sbmc_node_info_get_aux_F_node(sbmc_node_info_ptr info);
array_t* sbmc_node_info_get_aux_F_trans(sbmc_node_info_ptr info);
node_ptr sbmc_node_info_get_aux_G_node(sbmc_node_info_ptr info);
array_t* sbmc_node_info_get_aux_G_trans(sbmc_node_info_ptr info);

void sbmc_node_info_set_past_depth(sbmc_node_info_ptr info, unsigned depth);
void sbmc_node_info_set_past_trans_vars(sbmc_node_info_ptr info, node_ptr* vars);
void sbmc_node_info_set_trans_bes(sbmc_node_info_ptr info, array_t* bes);
void sbmc_node_info_set_aux_F_node(sbmc_node_info_ptr info, node_ptr node);
void sbmc_node_info_set_aux_F_trans(sbmc_node_info_ptr info, array_t* trans);
void sbmc_node_info_set_aux_G_node(sbmc_node_info_ptr info, node_ptr node);
void sbmc_node_info_set_aux_G_trans(sbmc_node_info_ptr info, array_t* trans);

// From formula node to its record (pointer keys).
hash_ptr sbmc_node_info_assoc_create(void);
// Frees every record and the table, and stores null in *hash_ptr_addr.
void sbmc_node_info_assoc_free(hash_ptr* hash_ptr_addr);
void sbmc_node_info_assoc_insert(hash_ptr hash, node_ptr node, sbmc_node_info_ptr info);
sbmc_node_info_ptr sbmc_node_info_assoc_find(hash_ptr hash, node_ptr node);

// A set of pointers.
hash_ptr sbmc_set_create(void);
// Accepts null.
void sbmc_set_destroy(hash_ptr hash);
void sbmc_set_insert(hash_ptr hash, node_ptr bexp);
bool sbmc_set_is_in(hash_ptr hash, node_ptr bexp);

#endif
