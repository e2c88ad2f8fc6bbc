#ifndef ADDONS_SRC_ADDONS_QE_QE_UTILS_H
#define ADDONS_SRC_ADDONS_QE_QE_UTILS_H

// Walks over quantifier-elimination formulas (variables, free variables, formula tests), the
// layer class of the elimination language and the benchmark timers of the engines.

#include "core/utils/array.h"
#include "core/utils/handles.h"

#include <cstdio>

#define QE_LAYERS_CLASS "qe_lclass"

// Node types of quantifier elimination and of the abstraction-problem language.
#define QE_APROB_FIRST 3500
#define EXISTS 3501
#define SUBST_MARK 3502
#define BDD_LEAF 3503
#define QE_APROB_COUNT 4

typedef void (*QeVariableVisitor)(void* data, node_ptr variable);

void qe_commit_language(BrannocEnv_ptr env, BaseEnc_ptr encoder);
// The symbol table's own array of names, or null when the class does not exist.
array_t* qe_get_layer_names(BrannocEnv_ptr env);
Set_t qe_get_variables(BrannocEnv_ptr env, node_ptr formula);
void qe_visit_variables(BrannocEnv_ptr env, node_ptr formula, QeVariableVisitor visitor,
                        void* data);
Set_t qe_get_free_variables(BrannocEnv_ptr env, node_ptr formula);
// A new set of the variables as the BDD-based engines take them: Boolean and infinite ones (and
// their next) themselves, other finite ones by the Boolean-encoding bits of the environment's
// BDD encoding.
Set_t qe_get_boolean_variables(BrannocEnv_ptr env, Set_t vars);
bool qe_is_formula(BrannocEnv_ptr env, node_ptr expr);
bool qe_is_quantifier_free_formula(BrannocEnv_ptr env, node_ptr formula);

// Simple timers, stored in the environment under their names.
void Qe_utils_init_timer(BrannocEnv_ptr env, const char* name);
void Qe_utils_quit_timer(BrannocEnv_ptr env, const char* name);
void Qe_utils_start_timer(BrannocEnv_ptr env, const char* name);
void Qe_utils_stop_timer(BrannocEnv_ptr env, const char* name);
void Qe_utils_reset_timer(BrannocEnv_ptr env, const char* name);
void Qe_utils_print_timer(BrannocEnv_ptr env, const char* name, FILE* stream);

// Multi-timers: a timer with one lap per measured step.
void Qe_utils_init_mtimer(BrannocEnv_ptr env, const char* name);
void Qe_utils_quit_mtimer(BrannocEnv_ptr env, const char* name);
void Qe_utils_start_mtimer(BrannocEnv_ptr env, const char* name);
void Qe_utils_lap_mtimer(BrannocEnv_ptr env, const char* name);
void Qe_utils_stop_mtimer(BrannocEnv_ptr env, const char* name);
void Qe_utils_reset_mtimer(BrannocEnv_ptr env, const char* name);
void Qe_utils_print_mtimer(BrannocEnv_ptr env, const char* name, FILE* stream);
int Qe_utils_get_mtimer_laps(BrannocEnv_ptr env, const char* name);

// Snapshot lists of multi-timers.
void Qe_utils_init_mtimer_snapshot(BrannocEnv_ptr env, const char* name);
void Qe_utils_quit_mtimer_snapshot(BrannocEnv_ptr env, const char* name);
void Qe_utils_take_mtimer_snapshot(BrannocEnv_ptr env, const char* mtimer_name,
                                   const char* snapshot_name);
void Qe_utils_print_mtimer_snapshot(BrannocEnv_ptr env, const char* name, FILE* stream);

typedef void (*QeBenchmarkPrinter)(BrannocEnv_ptr env, FILE* stream);
// Options "-w file" / "-a file": also print to the file, written or appended. 0 on success, 1 on
// bad usage or a file that cannot be opened.
int Qe_utils_cmd_benchmark(QeBenchmarkPrinter printer, BrannocEnv_ptr env, int argc,
                           const char** argv);

#endif
