#ifndef ADDONS_SRC_ADDONS_QE_STRUCTURAL_STRUCTURALCONTEXT_H
#define ADDONS_SRC_ADDONS_QE_STRUCTURAL_STRUCTURALCONTEXT_H

// The state of one structural elimination call (options, caches, the memo of eliminated nodes,
// its own SMT encoder) and the elimination environment that collects the assertions of one
// sub-problem.

#include "addons/src/addons/qe/structural/qe_structural.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/utils/array.h"
#include "core/utils/handles.h"

typedef struct StructuralContext_TAG* StructuralContext_ptr;
typedef struct StructuralElimEnv_TAG* StructuralElimEnv_ptr;

// layer_names: an array of const char* layer names, taken over with the texts (freed with
// brannoc_FREE). pivot_name and pivot_values may be null.
StructuralContext_ptr StructuralContext_create(BddEnc_ptr bdd_enc, array_t* layer_names,
                                               const char* pivot_name, const char* pivot_values,
                                               bool assume_time_01, QeStructuralOpts options);
void StructuralContext_destroy(StructuralContext_ptr self);

bool StructuralContext_is_var(StructuralContext_ptr self, node_ptr node);
// The frozen set of the variable leaves of the node, owned by the context's cache.
Set_t StructuralContext_occurring(StructuralContext_ptr self, node_ptr node);
// A new list of the variables of the context's layers, layer by layer.
NodeList_ptr StructuralContext_get_all_vars(StructuralContext_ptr self);

bool StructuralContext_get_option_hybrid(StructuralContext_ptr self);
bool StructuralContext_get_option_zent_exist_elim(StructuralContext_ptr self);
bool StructuralContext_get_option_assume_time_01(StructuralContext_ptr self);
bool StructuralContext_get_option_inline(StructuralContext_ptr self);
bool StructuralContext_get_option_analyze_conjuncts(StructuralContext_ptr self);
bool StructuralContext_get_option_preassert_conjuncts(StructuralContext_ptr self);
bool StructuralContext_get_option_incremental(StructuralContext_ptr self);
bool StructuralContext_get_option_assert_conjuncts(StructuralContext_ptr self);
bool StructuralContext_get_option_variable_sampling(StructuralContext_ptr self);
bool StructuralContext_get_option_dnf(StructuralContext_ptr self);
bool StructuralContext_get_option_generate_bdds(StructuralContext_ptr self);
bool StructuralContext_get_option_dagostino(StructuralContext_ptr self);
QeHybridOpts StructuralContext_get_hybrid_cfg(StructuralContext_ptr self);
QeZentOpts StructuralContext_get_zent_cfg(StructuralContext_ptr self);
int StructuralContext_get_inline_num(StructuralContext_ptr self);

BddEnc_ptr StructuralContext_get_bdd_encoder(StructuralContext_ptr self);
ZentEnc_ptr StructuralContext_get_zent_encoder(StructuralContext_ptr self);
SymbTable_ptr StructuralContext_get_symb_table(StructuralContext_ptr self);
BrannocEnv_ptr StructuralContext_get_environment(StructuralContext_ptr self);
node_ptr StructuralContext_get_pivot_var(StructuralContext_ptr self);
const char* StructuralContext_get_pivot_values(StructuralContext_ptr self);
NodeList_ptr StructuralContext_get_split_vars(StructuralContext_ptr self);
NodeList_ptr StructuralContext_get_split_vars_values(StructuralContext_ptr self);
hash_ptr StructuralContext_get_memoization_hash(StructuralContext_ptr self);
hash_ptr StructuralContext_get_simplify_hash(StructuralContext_ptr self);
// Results of the low-level preprocessing chain, each also mapped to itself.
hash_ptr StructuralContext_get_pipeline_hash(StructuralContext_ptr self);
void StructuralContext_increment_memoization_hits(StructuralContext_ptr self);
// Between enter and leave the solver holds assertions that restrict what an elimination yields:
// results are then not memoised.
void StructuralContext_enter_restricted(StructuralContext_ptr self);
void StructuralContext_leave_restricted(StructuralContext_ptr self);
bool StructuralContext_is_restricted(StructuralContext_ptr self);
// Whether an earlier problem left assertions in the context's encoder; cleared by the query.
bool StructuralContext_take_leftover_assertions(StructuralContext_ptr self);
void StructuralContext_set_leftover_assertions(StructuralContext_ptr self);
int StructuralContext_get_memoization_hits(StructuralContext_ptr self);

ZentEnc_ptr StructuralContext_create_ZentEnc(StructuralContext_ptr self);
void StructuralContext_reset_ZentEnc(StructuralContext_ptr self, ZentEnc_ptr enc);
void StructuralContext_print_information(StructuralContext_ptr self, node_ptr formula);

StructuralElimEnv_ptr StructuralElimEnv_create(ZentEnc_ptr enc, bool use_solver);
void StructuralElimEnv_destroy(StructuralElimEnv_ptr self);
void StructuralElimEnv_assert(StructuralElimEnv_ptr self, node_ptr formula);
void StructuralElimEnv_push(StructuralElimEnv_ptr self);
void StructuralElimEnv_pop(StructuralElimEnv_ptr self);
void StructuralElimEnv_reset(StructuralElimEnv_ptr self);
node_ptr StructuralElimEnv_get_asserted_conjunction(StructuralElimEnv_ptr self);
NodeList_ptr StructuralElimEnv_get_assertions(StructuralElimEnv_ptr self);
ZentEnc_ptr StructuralElimEnv_get_zent_encoder(StructuralElimEnv_ptr self);
BddEnc_ptr StructuralElimEnv_get_bdd_enc(StructuralElimEnv_ptr self);
bool StructuralElimEnv_use_zentrov(StructuralElimEnv_ptr self);

#endif
