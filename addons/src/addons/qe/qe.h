#ifndef ADDONS_SRC_ADDONS_QE_QE_H
#define ADDONS_SRC_ADDONS_QE_QE_H

// The quantifier-elimination package: start and stop, the engine options, the dispatch to the
// engines, the abstraction-problem reader and the writing of all-SMT problems as such files.

#include "addons/src/addons/qe/hybrid/qe_hybrid.h"
#include "addons/src/addons/qe/structural/qe_structural.h"
#include "addons/src/addons/qe/zent/qe_zent.h"
#include "core/utils/handles.h"

#include <cstdint>
#include <cstdio>

#define QE_OUTPUT_IDX "qe.output_idx"
#define QE_OUTPUT_DIR "qe.output_dir"
#define QE_LAYER_NAME "qe_layer"

typedef enum { QE_ENGINE_HYBRID = 0, QE_ENGINE_ZENT = 1, QE_ENGINE_STRUCTURAL = 2 } QeEngine;

typedef struct QeOpts {
    int32_t engine; // a QeEngine
    QeZentOpts zent;
    QeHybridOpts hybrid;
    QeStructuralOpts structural;
} QeOpts;

void Qe_init(BrannocEnv_ptr env);
void Qe_quit(BrannocEnv_ptr env);
bool qe_init_opts(OptsHandler_ptr opts);
void qe_quit_opts(OptsHandler_ptr opts);
void Qe_get_opts(QeOpts* options, OptsHandler_ptr opts);
void Qe_get_default(QeOpts* options, OptsHandler_ptr opts);

// A referenced BDD owned by the caller.
bdd_ptr Qe_allsmt(BrannocEnv_ptr env, Set_t important, node_ptr formula, QeOpts options);
// formula: an EXISTS node.
node_ptr Qe_quantifier_elimination(BrannocEnv_ptr env, node_ptr formula, QeOpts options);
// Reads an abstraction-problem file (standard input when null) and eliminates its quantifiers;
// null after a reported failure.
node_ptr Qe_go(BrannocEnv_ptr env, FILE* file, QeOpts options);

// Abstraction-problem output.
void qe_output_init(BrannocEnv_ptr env);
void qe_output_quit(BrannocEnv_ptr env);
node_ptr qe_allsmt_to_qformula(BrannocEnv_ptr env, Set_t important, node_ptr formula);
void qe_output_allsmt(BrannocEnv_ptr env, Set_t important, node_ptr formula);
void qe_output_qformula(BrannocEnv_ptr env, node_ptr qformula);
void qe_write_aprob_file(BrannocEnv_ptr env, node_ptr qformula, FILE* stream);

#endif
