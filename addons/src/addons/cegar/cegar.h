#ifndef ADDONS_SRC_ADDONS_CEGAR_CEGAR_H
#define ADDONS_SRC_ADDONS_CEGAR_CEGAR_H

// Start and stop of the counterexample-guided refinement package.

#include "core/utils/handles.h"

#define CEGAR_REFINEMENT "cegar.refinement"

typedef enum {
    CEGAR_REFINEMENT_ITP = 0,
    CEGAR_REFINEMENT_WP = 1,
    CEGAR_REFINEMENT_UC = 2
} CegarRefinement;

void Cegar_init(BrannocEnv_ptr env);
void Cegar_quit(BrannocEnv_ptr env);

#endif
