/*
 * Names the bounded model checker's options and the algorithm names they accept, and declares two
 * layers of functions over them. The check and get functions have the shape the option table
 * expects and are handed over at registration; the readers and setters are for the rest of the
 * program and work on the handler they are given.
 */
#ifndef CORE_BMC_BMC_OPT_H
#define CORE_BMC_BMC_OPT_H

// The options of the SAT-based bounded model checker and their accessors. The length and
// invariant-algorithm readers answer their defaults (10, "classic") while the options are not
// registered, as in an environment that never ran the package's option start-up.

#include "core/utils/handles.h"

// These strings are the keys used both to register an option and to look it up, so code should use
// the macros and not repeat the text.
#define OPT_BMC_MODE "bmc_mode"
#define OPT_BMC_DIMACS_FILENAME "bmc_dimacs_filename"
#define OPT_BMC_INVAR_DIMACS_FILENAME "bmc_invar_dimacs_filename"
// The length and the loopback are checked against each other, so the order in which they are
// changed can decide whether a new value is accepted.
#define OPT_BMC_PB_LENGTH "bmc_length"
#define OPT_BMC_PB_LOOP "bmc_loopback"
#define OPT_BMC_INVAR_ALG "bmc_invar_alg"
#define OPT_BMC_INC_INVAR_ALG "bmc_inc_invar_alg"
#define OPT_BMC_OPTIMIZED_TABLEAU "bmc_optimized_tableau"
#define OPT_BMC_FORCE_PLTL_TABLEAU "bmc_force_pltl_tableau"
#define OPT_BMC_SBMC_IL_OPT "bmc_sbmc_il_opt"
#define OPT_BMC_SBMC_GF_FG_OPT "bmc_sbmc_gf_fg_opt"
#define OPT_BMC_SBMC_CACHE_OPT "bmc_sbmc_cache_opt"
// Marks that registration has been completed for a handler; Bmc_init_opt tests it to avoid
// registering the options twice.
#define OPT_BMC_INITIALIZED "__bmc_opt_initialized__"

// The algorithm names are compared exactly, case included. A new one needs adding to both the
// check and the get function of its option.
#define BMC_INVAR_ALG_CLASSIC "classic"
#define BMC_INVAR_ALG_EEN_SORENSSON "een-sorensson"
#define BMC_INC_INVAR_ALG_ZIGZAG "zigzag"
#define BMC_INC_INVAR_ALG_FALSIFICATION "falsification"
#define BMC_INC_INVAR_ALG_DUAL "dual"

// Check and get functions of the option table; env is the library environment.
bool opt_check_bmc_pb_length(OptsHandler_ptr opts, const char* value, void* env);
// Reads the current length from opts, so the verdict depends on more than the text.
bool opt_check_bmc_pb_loop(OptsHandler_ptr opts, const char* value, void* env);
bool opt_check_bmc_invar_alg(OptsHandler_ptr opts, const char* value, void* env);
bool opt_check_bmc_inc_invar_alg(OptsHandler_ptr opts, const char* value, void* env);
// The text itself.
void* opt_get_string(OptsHandler_ptr opts, const char* value, void* arg);
// The matching constant name, or OPTS_VALUE_ERROR_PTR.
void* opt_get_bmc_invar_alg(OptsHandler_ptr opts, const char* value, void* arg);
// The result points to static text and must not be freed.
void* opt_get_bmc_inc_invar_alg(OptsHandler_ptr opts, const char* value, void* arg);

bool opt_bmc_mode(OptsHandler_ptr opts);
bool set_bmc_mode(OptsHandler_ptr opts);
bool unset_bmc_mode(OptsHandler_ptr opts);
const char* get_bmc_dimacs_filename(OptsHandler_ptr opts);
bool set_bmc_dimacs_filename(OptsHandler_ptr opts, const char* name);
const char* get_bmc_invar_dimacs_filename(OptsHandler_ptr opts);
bool set_bmc_invar_dimacs_filename(OptsHandler_ptr opts, const char* name);
// Answers without the option being registered, as do the readers of the loopback and of the
// non-incremental algorithm.
int get_bmc_pb_length(OptsHandler_ptr opts);
void set_bmc_pb_length(OptsHandler_ptr opts, int length);
const char* get_bmc_pb_loop(OptsHandler_ptr opts);
bool set_bmc_pb_loop(OptsHandler_ptr opts, const char* loop);
const char* get_bmc_invar_alg(OptsHandler_ptr opts);
bool set_bmc_invar_alg(OptsHandler_ptr opts, const char* name);
// Needs the option to be registered, unlike get_bmc_invar_alg.
const char* get_bmc_inc_invar_alg(OptsHandler_ptr opts);
bool set_bmc_inc_invar_alg(OptsHandler_ptr opts, const char* name);
bool opt_bmc_optimized_tableau(OptsHandler_ptr opts);
bool set_bmc_optimized_tableau(OptsHandler_ptr opts);
bool unset_bmc_optimized_tableau(OptsHandler_ptr opts);
bool opt_bmc_force_pltl_tableau(OptsHandler_ptr opts);
bool set_bmc_force_pltl_tableau(OptsHandler_ptr opts);
bool unset_bmc_force_pltl_tableau(OptsHandler_ptr opts);
bool opt_bmc_sbmc_gf_fg_opt(OptsHandler_ptr opts);
bool set_bmc_sbmc_gf_fg_opt(OptsHandler_ptr opts);
bool unset_bmc_sbmc_gf_fg_opt(OptsHandler_ptr opts);
bool opt_bmc_sbmc_il_opt(OptsHandler_ptr opts);
bool set_bmc_sbmc_il_opt(OptsHandler_ptr opts);
bool unset_bmc_sbmc_il_opt(OptsHandler_ptr opts);
bool opt_bmc_sbmc_cache(OptsHandler_ptr opts);
bool set_bmc_sbmc_cache(OptsHandler_ptr opts);
bool unset_bmc_sbmc_cache(OptsHandler_ptr opts);

#endif
