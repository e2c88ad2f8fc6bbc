#ifndef ADDONS_SRC_ADDONS_ZENTROV_ENC_ZENT_COMPAT_H
#define ADDONS_SRC_ADDONS_ZENTROV_ENC_ZENT_COMPAT_H

// Solver functions that the encoder needs and the flat interface builds from others: recognisers
// and makers of derived operators, declarations, type codes, text conversions and a readable
// printing of terms.

#include "core/utils/handles.h"
#include "core/utils/word_number.h"
#include "zentrov/api/zentrov.h"

#include <cstdio>

// Type codes: 0 Boolean, 1 any other, 2 integer, 3 rational, w + 5 bit-vector of width w.
int zent_type_to_enum(zent_env env, zent_type type);
zent_type zent_enum_to_type(zent_env env, int code);

// Process-wide trace file name requested for the next encoder; stored without a copy.
void zent_set_tracing_filename(const char* name);
const char* zent_get_tracing_filename(void);

int zent_term_is_implies(zent_env env, zent_term t);
int zent_term_is_xor(zent_env env, zent_term t);
int zent_term_is_bool_ite(zent_env env, zent_term t);
int zent_term_is_lt(zent_env env, zent_term t);
int zent_term_is_gt(zent_env env, zent_term t);
int zent_term_is_geq(zent_env env, zent_term t);
int zent_term_is_minus(zent_env env, zent_term t);
int zent_term_is_negate(zent_env env, zent_term t);
int zent_term_is_bv_ugt(zent_env env, zent_term t);
int zent_term_is_bv_sgt(zent_env env, zent_term t);
int zent_term_is_bv_ugeq(zent_env env, zent_term t);
int zent_term_is_bv_sgeq(zent_env env, zent_term t);
int zent_term_is_variable(zent_env env, zent_term t);
int zent_term_is_bv_lsl(zent_env env, zent_term t);
int zent_term_is_bv_lsr(zent_env env, zent_term t);
int zent_term_is_bv_asr(zent_env env, zent_term t);
int zent_term_is_boolean_var(zent_env env, zent_term t);

zent_term zent_make_xor(zent_env env, zent_term a, zent_term b);
zent_term zent_make_implies(zent_env env, zent_term a, zent_term b);
zent_term zent_make_ite(zent_env env, zent_term c, zent_term t, zent_term e);
zent_term zent_make_minus(zent_env env, zent_term a, zent_term b);
zent_term zent_make_negate(zent_env env, zent_term a);
zent_term zent_make_lt(zent_env env, zent_term a, zent_term b);
zent_term zent_make_gt(zent_env env, zent_term a, zent_term b);
zent_term zent_make_geq(zent_env env, zent_term a, zent_term b);
zent_term zent_make_bv_sgt(zent_env env, zent_term a, zent_term b);
zent_term zent_make_bv_ugt(zent_env env, zent_term a, zent_term b);
zent_term zent_make_bv_sgeq(zent_env env, zent_term a, zent_term b);
zent_term zent_make_bv_ugeq(zent_env env, zent_term a, zent_term b);
zent_term zent_make_bv_lsl(zent_env env, zent_term a, zent_term b);
zent_term zent_make_bv_lsr(zent_env env, zent_term a, zent_term b);
zent_term zent_make_bv_asr(zent_env env, zent_term a, zent_term b);
// a divided by the number b; the null term when b is not a number.
zent_term zent_make_divide(zent_env env, zent_term a, zent_term b);
zent_term zent_make_variable(zent_env env, zent_decl decl);
zent_term zent_make_uif(zent_env env, zent_decl decl, zent_term* args);
zent_term zent_replace_args(zent_env env, zent_term t, zent_term* args);

zent_decl zent_declare_variable(zent_env env, const char* name, zent_type type);
zent_decl zent_declare_uif(zent_env env, const char* name, zent_type result, int count,
                           zent_type* args);
// A new text owned by the caller, or null when the term has no declaration.
char* zent_term_get_name(zent_env env, zent_term t);

int zent_add_theory(zent_env env, int theory);
int zent_set_theory_combination(zent_env env, int kind);
int zent_tcc_add_theory(void* tcc, int theory);
int zent_tcc_has_implied(void);
int zent_tcc_get_reason(void);
int zent_tcc_get_implied(void);
int zent_tcc_all_sat(void);
int zent_to_zent(void);
int zent_to_zent_file(FILE* file, zent_term t);
// One term in the solver's own text format, or the null term.
zent_term zent_from_zent_string(zent_env env, const char* text);

zent_term zent_get_unsat_core_term(zent_env env);
// Stores the array of theory lemmas (freed by the caller) and returns its length, or -1.
int zent_retrieve_theory_lemmas(zent_env env, zent_term** out);
void zent_print_last_error(FILE* stream, zent_env env);

// The word constant of the solver's text "value_width".
WordNumber_ptr zent_term_repr_bv(BrannocEnv_ptr lib_env, const char* text);
zent_term zent_term_make_exp_number(BrannocEnv_ptr lib_env, zent_env env, node_ptr number);
// A new text owned by the caller (free with free()).
char* zent_term_pretty_repr(BrannocEnv_ptr lib_env, zent_env env, zent_term t);

#endif
