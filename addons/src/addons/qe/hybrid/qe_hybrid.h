#ifndef ADDONS_SRC_ADDONS_QE_HYBRID_QE_HYBRID_H
#define ADDONS_SRC_ADDONS_QE_HYBRID_QE_HYBRID_H

// Options of the hybrid BDD/SMT engine of quantifier elimination.

#include "core/utils/handles.h"

#include <cstdint>

typedef struct QeHybridOpts {
    bool partitioning_enabled;
    bool dagostino_enabled;
    bool threshold_enabled;
    int32_t threshold_value;
    bool backjumping_enabled;
} QeHybridOpts;

QeHybridOpts Qe_Hybrid_get_default(void);
QeHybridOpts Qe_Hybrid_get_opts(OptsHandler_ptr opts);
bool qe_hybrid_init_opts(OptsHandler_ptr opts);
void qe_hybrid_quit_opts(OptsHandler_ptr opts);

// A referenced BDD, owned by the caller, of the projection of the formula onto the important
// variables: theory predicates become fresh Boolean variables for the call, and the BDD of that
// abstraction is walked while the constraint checker finds the assumed predicates consistent.
bdd_ptr Qe_Hybrid_allsmt(QeHybridOpts opts, BrannocEnv_ptr env, Set_t important, node_ptr formula);
// Fills the package's entry point of the engine.
void qe_hybrid_init_entry_points(void);

#endif
