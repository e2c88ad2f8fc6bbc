#ifndef ADDONS_SRC_ADDONS_ZENTROV_ZENTROV_H
#define ADDONS_SRC_ADDONS_ZENTROV_ZENTROV_H

// The SMT add-on package: life cycle, options and the back ends of its commands.

#include "core/utils/handles.h"

#include <cstdio>

#define ZENTROV_INITIALIZED "zentrov_initialized"
#define ENV_ZENT_IS_BUILT "env_zent_is_built"
#define OPT_ZENT_NATIVE_WORD_SUPPORT "zent_native_word_support"
#define OPT_ZENT_DUMP_FORMAT "zent_dump_format"
#define OPT_ZENT_DUMP_FRAC_AS_FLOAT "zent_dump_frac_as_float"
#define OPT_ZENT_OPTIONS_INITIALIZED "__zent_options_initialized__"

typedef enum { ZENT_DUMP_FORMAT_ZENTROV = 1, ZENT_DUMP_FORMAT_SMTLIB = 2 } ZentDumpFormat;

void Zentrov_init(BrannocEnv_ptr env);
void Zentrov_quit(BrannocEnv_ptr env);
void Zentrov_init_opt(BrannocEnv_ptr env);

int Zentrov_compile_encode_variables(BrannocEnv_ptr env);
// 0 when the SMT model is built; else 1, with a hint on the stream when one is given.
int Zentrov_check_if_model_was_built(BrannocEnv_ptr env, FILE* stream);
void zentrov_reset_model_built(BrannocEnv_ptr env);
int Zentrov_go(BrannocEnv_ptr env, bool force);
int Zentrov_normalize_expression(BrannocEnv_ptr env, SymbTable_ptr symb_table, const char* text);
node_ptr Zentrov_normalize_expr(BddEnc_ptr bdd_enc, node_ptr expr);

// Option accessors.
bool set_zent_native_word_support(OptsHandler_ptr opts);
bool unset_zent_native_word_support(OptsHandler_ptr opts);
bool opt_zent_native_word_support(OptsHandler_ptr opts);
bool set_zent_dump_frac_as_float(OptsHandler_ptr opts);
bool unset_zent_dump_frac_as_float(OptsHandler_ptr opts);
bool opt_zent_dump_frac_as_float(OptsHandler_ptr opts);
int get_zent_dump_format(OptsHandler_ptr opts);
bool set_zent_dump_format(OptsHandler_ptr opts, int format);
bool reset_zent_dump_format(OptsHandler_ptr opts);

#endif
