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

#endif
