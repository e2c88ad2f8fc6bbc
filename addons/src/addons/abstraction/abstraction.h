#ifndef ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTION_H
#define ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTION_H

// The abstraction package: its start and stop, the abstraction options, the named
// configurations, and the dispatch to the abstraction engines.

#include "addons/src/addons/qe/hybrid/qe_hybrid.h"
#include "addons/src/addons/qe/structural/qe_structural.h"
#include "addons/src/addons/qe/zent/qe_zent.h"
#include "core/utils/bimap.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#include <cstdio>

#define ABSTRACTION_MGR "abstraction_mgr"
#define ABSTRACTION_ENGINE "abstraction.engine"
#define ABSTRACTION_TIMER_MAKE "abstraction_timer_make"
#define ABSTRACTION_ZENT_MTIMER_INIT_CUBES "abstraction_zent_mtimer_init_cubes"
#define ABSTRACTION_ZENT_MTIMER_TRANS_CUBES "abstraction_zent_mtimer_trans_cubes"
#define ABSTRACTION_HYBRID_BA2BDD "abstraction_hybrid_ba2bdd"
#define ABSTRACTION_HYBRID_QE "abstraction_hybrid_qe"

typedef enum {
    ABSTRACTION_ENGINE_ZENT = 0,
    ABSTRACTION_ENGINE_BDD = 1,
    ABSTRACTION_ENGINE_HYBRID = 2,
    ABSTRACTION_ENGINE_STRUCTURAL = 3
} AbstractionEngine;

// The BDD engine has no options.
typedef struct AbstractionBddOpts {
} AbstractionBddOpts;

typedef struct AbstractionOpts {
    int engine; // an AbstractionEngine
    QeZentOpts zent;
    AbstractionBddOpts bdd;
    QeHybridOpts hybrid;
    QeStructuralOpts structural;
} AbstractionOpts;

// The options of one expression's abstraction.
typedef struct AbstractionExprOpts {
    int engine;
    QeZentOpts zent;
    QeHybridOpts hybrid;
} AbstractionExprOpts;

// Named configurations.
typedef enum {
    ABS_TYPE_ZENT = 0,
    ABS_TYPE_BOOL = 1,
    ABS_TYPE_BDD = 2,
    ABS_TYPE_BDDARRAY = 3,
    ABS_TYPE_STRUCTURAL = 4
} AbsType;

// -1 for any other text.
int AbsType_str_to_enum(const char* text);
// Null for any other value.
const char* AbsType_enum_to_str(int type);

// Names of the manager's outputs.
typedef enum { ABS_OUTPUT_SEXP = 1, ABS_OUTPUT_BOOLSEXP = 2, ABS_OUTPUT_BDD = 3 } AbsOutput;

// 0 for any other text.
int AbsOutput_str_to_enum(const char* text);
// Null for any other value.
const char* AbsOutput_enum_to_str(int output);

// Each field -1 leaves its setting unchanged.
typedef struct AbsConfigOpts {
    int type;       // an AbsType
    int dagostino;  // 1 on, other values off
    int threshold;  // 0 off, a positive value the limit
    int backjumping;
    int bdd_output;
    int sexp_output;
    int boolsexp_output;
} AbsConfigOpts;

void AbsConfigOpts_invalidate(AbsConfigOpts* self);

AbstractionOpts Abstraction_get_default(OptsHandler_ptr opts);
AbstractionOpts Abstraction_get_opts(OptsHandler_ptr opts);
// Sets the record from a configuration number; another number is an internal error.
void Abstraction_read_opts(BrannocEnv_ptr env, AbstractionOpts* options, int type, bool dagostino,
                           bool threshold, int threshold_value, bool backjumping);
// The options of the environment and the masks of its manager; 0.
int Abstraction_configure(BrannocEnv_ptr env, AbsConfigOpts config);
// To the output stream; 0.
int Abstraction_print_config(BrannocEnv_ptr env);

AbstractionExprOpts AbstractionOpts_expr_opts(AbstractionOpts options);

// A new abstract BDD FSM by the engine the options name.
BddFsm_ptr Abstraction_overapprox_bddfsm_from_sexpfsm(BrannocEnv_ptr concrete,
                                                      BrannocEnv_ptr abstract,
                                                      BiMap_ptr predicates, NodeList_ptr mirrors,
                                                      SexpFsm_ptr fsm, AbstractionOpts options);
BddFsm_ptr Abstraction_overapprox_bddfsm_from_bddfsm(BrannocEnv_ptr concrete,
                                                     BrannocEnv_ptr abstract, BiMap_ptr predicates,
                                                     NodeList_ptr mirrors, BddFsm_ptr fsm,
                                                     AbstractionOpts options);
node_ptr Abstraction_overapprox_expr_from_expr(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                               BiMap_ptr predicates, NodeList_ptr mirrors,
                                               node_ptr expr, AbstractionExprOpts options);

void Abstraction_print_benchmark(BrannocEnv_ptr env, FILE* out);
void Abstraction_Zent_print_benchmark(BrannocEnv_ptr env, FILE* out);
void Abstraction_Hybrid_print_benchmark(BrannocEnv_ptr env, FILE* out);

// The engines' parts of the options; the BDD engine's do nothing.
QeZentOpts Abstraction_Zent_get_default(OptsHandler_ptr opts);
QeZentOpts Abstraction_Zent_get_opts(OptsHandler_ptr opts);
AbstractionBddOpts Abstraction_Bdd_get_default(OptsHandler_ptr opts);
AbstractionBddOpts Abstraction_Bdd_get_opts(OptsHandler_ptr opts);
QeHybridOpts Abstraction_Hybrid_get_default(OptsHandler_ptr opts);
QeHybridOpts Abstraction_Hybrid_get_opts(OptsHandler_ptr opts);
QeStructuralOpts Abstraction_Structural_get_default(OptsHandler_ptr opts);
QeStructuralOpts Abstraction_Structural_get_opts(OptsHandler_ptr opts);
// The engines' options all belong to the quantifier-elimination add-on: these register nothing.
void abstraction_zent_init_opts(OptsHandler_ptr opts);
void abstraction_zent_quit_opts(OptsHandler_ptr opts);
void abstraction_hybrid_init_opts(OptsHandler_ptr opts);
void abstraction_hybrid_quit_opts(OptsHandler_ptr opts);
void abstraction_structural_init_opts(OptsHandler_ptr opts);
void abstraction_structural_quit_opts(OptsHandler_ptr opts);

void Abstraction_init(BrannocEnv_ptr env);
void Abstraction_quit(BrannocEnv_ptr env);
void abstraction_init_opts(OptsHandler_ptr opts);
void abstraction_quit_opts(OptsHandler_ptr opts);

// Precision: the manager's predicates and mirrors.
// From the PRED and MIRROR declarations of the flat hierarchy: 0, or 1 after an error message.
int Abstraction_compute_precision(BrannocEnv_ptr env, bool all, int pred_index, int mirror_index);
// To the output stream; 0.
int Abstraction_print_precision(BrannocEnv_ptr env);
// 0, or 1 when the file cannot be created or written.
int write_precision_to_file(BrannocEnv_ptr env, const char* file_name);
// 0; 1 when the file does not parse or an element fails its check; 2 for another command.
int read_precision_from_file(BrannocEnv_ptr env, const char* file_name);

#endif
