#ifndef ADDONS_SRC_ADDONS_QE_ZENT_QE_ZENT_H
#define ADDONS_SRC_ADDONS_QE_ZENT_QE_ZENT_H

// The SMT engine of quantifier elimination: projection of a formula onto important variables by
// all-SMT enumeration or by the solver's existential elimination.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/utils/handles.h"

#include <cstdint>
#include <cstdio>

#define QE_ZENT_MTIMER_CUBES "qe_zent_mtimer_cubes"

typedef enum { QE_ZENT_FM = 0, QE_ZENT_LW = 1, QE_ZENT_ALLSMT = 2 } QeZentEngine;

typedef struct QeZentOpts {
    int32_t engine; // a QeZentEngine
    bool toplevel_propagation_enabled;
    bool boolean_simplifications_enabled;
    bool remove_redundant_constraints_enabled;
} QeZentOpts;

QeZentOpts Qe_Zent_get_default(OptsHandler_ptr opts);
QeZentOpts Qe_Zent_get_opts(OptsHandler_ptr opts);
bool qe_zent_init_opts(OptsHandler_ptr opts);
void qe_zent_quit_opts(OptsHandler_ptr opts);

void qe_zent_init_benchmark(BrannocEnv_ptr env);
void qe_zent_quit_benchmark(BrannocEnv_ptr env);
void Qe_Zent_print_benchmark(BrannocEnv_ptr env, FILE* stream);

// A referenced BDD owned by the caller.
bdd_ptr Qe_Zent_allsmt(QeZentOpts options, BrannocEnv_ptr env, Set_t important, node_ptr formula);
// formula: an EXISTS node.
node_ptr Qe_Zent_quantifier_elimination(QeZentOpts options, BrannocEnv_ptr env, node_ptr formula);

// On the encoder's current assertions, which they leave as they found them.
node_ptr Qe_Zent_timed_allsmt(ZentEnc_ptr enc, Set_t important);
node_ptr Qe_Zent_untimed_allsmt(ZentEnc_ptr enc, Set_t important);

node_ptr Qe_Zent_timed_exist_elim(ZentEnc_ptr enc, node_ptr formula, Set_t vars,
                                  QeZentOpts options);
node_ptr Qe_Zent_untimed_exist_elim(ZentEnc_ptr enc, node_ptr formula, Set_t vars,
                                    QeZentOpts options);

#endif
