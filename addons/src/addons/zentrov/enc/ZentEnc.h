#ifndef ADDONS_SRC_ADDONS_ZENTROV_ENC_ZENTENC_H
#define ADDONS_SRC_ADDONS_ZENTROV_ENC_ZENTENC_H

// The library's SMT encoder: expressions over time-indexed variables to solver terms and back.
// It owns one solver configuration and one environment.

#include "core/enc/base/BoolEncClient.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"
#include "zentrov/api/zentrov.h"

typedef struct ZentEnc_TAG* ZentEnc_ptr;
#define ZENT_ENC(x) ((ZentEnc_ptr)(x))

#define ENV_ZENT_DET_LAYER_NUM "env_zent_enc_det_layer_num"

ZentEnc_ptr ZentEnc_create(BddEnc_ptr bdd_enc, bool frozen_var_optimization);
// pairs: (key, value) texts ended by a pair whose key is null; may be null.
ZentEnc_ptr ZentEnc_create_ext(BddEnc_ptr bdd_enc, bool interpolation, bool frozen_var_optimization,
                               const char* const (*pairs)[2]);
void ZentEnc_destroy(ZentEnc_ptr self);

zent_env ZentEnc_get_environment(const ZentEnc_ptr self);
BddEnc_ptr ZentEnc_get_bdd_enc(const ZentEnc_ptr self);
void ZentEnc_set_native_word_support(ZentEnc_ptr self, bool flag);
bool ZentEnc_get_native_word_support(const ZentEnc_ptr self);
bool ZentEnc_get_frozen_var_optimization(const ZentEnc_ptr self);
int ZentEnc_get_backtrack_count(const ZentEnc_ptr self);
// From now on the solver's searches stop once the deadline of the library's error manager has
// passed; a search stopped so answers as one that failed. Without a deadline set, nothing changes.
void ZentEnc_stop_at_deadline(ZentEnc_ptr self);
// The interruption of the library's error manager when its deadline has passed; otherwise
// returns. For a failed solver call, before it is reported as an error.
void ZentEnc_interrupt_when_out_of_time(const ZentEnc_ptr self);
// The library's out-of-memory failure (the allocation-failure hook) once a call of the solver has
// failed for memory; otherwise returns. For a failed solver call, before it is reported or
// taken as an undecided answer.
void ZentEnc_fail_when_out_of_memory(void);

int ZentEnc_push_backtrack_point(ZentEnc_ptr self);
void ZentEnc_pop_backtrack_point(ZentEnc_ptr self);
int ZentEnc_solve(ZentEnc_ptr self);
int ZentEnc_reset_assertions(ZentEnc_ptr self);
int ZentEnc_assert_expr(ZentEnc_ptr self, node_ptr expr);

// The global encoder of a library environment.
void Zent_init_zent_encoding(BrannocEnv_ptr env);
ZentEnc_ptr Zent_init_zent_encoding_with_itp_modelgen_proofgen(BrannocEnv_ptr env);
ZentEnc_ptr Zent_get_zent_encoding(BrannocEnv_ptr env);
void Zent_quit_encodings(BrannocEnv_ptr env);

// Variables and times.
int ZentEnc_get_max_time(const ZentEnc_ptr self);
void ZentEnc_allocates_vars_upto_time(ZentEnc_ptr self, int time);
zent_term ZentEnc_term_from_timed_var(const ZentEnc_ptr self, node_ptr var, int time);
void ZentEnc_timed_var_from_term(const ZentEnc_ptr self, zent_term term, node_ptr* out_var,
                                 int* out_time);
// max time + 1 entries (free with free()), or null when the max time is negative.
zent_term* ZentEnc_terms_from_untimed_var(const ZentEnc_ptr self, node_ptr var);
node_ptr ZentEnc_expr_to_timed_expr(const ZentEnc_ptr self, node_ptr expr, int time);
NodeList_ptr ZentEnc_get_encodable_vars(const ZentEnc_ptr self, NodeList_ptr vars);
NodeList_ptr ZentEnc_get_encodable_vars_st_iter(const ZentEnc_ptr self, SymbTable_ptr st,
                                                NodeList_ptr symbols);
zent_type zent_enc_get_zent_type(const ZentEnc_ptr self, SymbType_ptr type);
void zent_enc_reset_det_layers_counter(BrannocEnv_ptr env);

// Translation.
zent_term ZentEnc_expr_to_term(ZentEnc_ptr self, node_ptr expr);

// Decoding.
node_ptr ZentEnc_term_to_timed_expr(ZentEnc_ptr self, zent_term term);
node_ptr ZentEnc_term_to_untimed_expr_optimized(ZentEnc_ptr self, zent_term term);
node_ptr ZentEnc_term_to_untimed_expr(ZentEnc_ptr self, zent_term term);
node_ptr ZentEnc_expr_to_untimed_expr(ZentEnc_ptr self, node_ptr expr);
node_ptr ZentEnc_expr_to_untimed_expr_explicit_time(ZentEnc_ptr self, node_ptr expr, int time);
node_ptr ZentEnc_normalize_expr(ZentEnc_ptr self, node_ptr expr);
zent_term ZentEnc_expr_get_value(ZentEnc_ptr self, node_ptr expr);
zent_term ZentEnc_expr_get_value_at_time(ZentEnc_ptr self, node_ptr expr, int time);
node_ptr Zent_model_extract_predicate_value(ZentEnc_ptr self, node_ptr expr, int time);
node_ptr ZentEnc_get_expr_with_mask(ZentEnc_ptr self, node_ptr expr);
node_ptr ZentEnc_get_theory_lemmas(ZentEnc_ptr self);

// SMT-LIB files; file is an open stream. Reading decodes untimed and raises a library error on
// an unreadable formula; the writers return 0, or non-zero after printing the solver's error.
node_ptr ZentEnc_read_smt_formula(ZentEnc_ptr self, FILE* file, bool smtlib2);
// ";; name" and the formula in SMT-LIB 1.
int ZentEnc_write_smt_formula(ZentEnc_ptr self, node_ptr expr, const char* name, FILE* file);
// The formulas, named, as one SMT-LIB 2 script.
int ZentEnc_write_smt_formulas(ZentEnc_ptr self, int count, const node_ptr* exprs,
                               const char* const* names, FILE* file);
int ZentEnc_dump_expr(ZentEnc_ptr self, node_ptr expr, FILE* file);

#endif
