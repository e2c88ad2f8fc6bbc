#ifndef ADDONS_SRC_ADDONS_QE_STRUCTURAL_QE_STRUCTURAL_H
#define ADDONS_SRC_ADDONS_QE_STRUCTURAL_QE_STRUCTURAL_H

// The structural engine of quantifier elimination: its options and its entry points.

#include "addons/src/addons/qe/hybrid/qe_hybrid.h"
#include "addons/src/addons/qe/zent/qe_zent.h"
#include "core/utils/handles.h"

#include <cstdint>

typedef enum { QE_STRUCTURAL_CORE_HYBRID = 0, QE_STRUCTURAL_CORE_ZENT = 1 } QeStructuralCore;

typedef struct QeStructuralOpts {
    int32_t core_engine; // a QeStructuralCore
    QeHybridOpts hybrid;
    QeZentOpts zent_opts;
    bool low_level_enabled;
    bool analyze_conjuncts_enabled;
    bool preassert_conjuncts_enabled;
    bool incrementality_enabled;
    bool inlining_enabled;
    int32_t inlining_value;
    bool genbdds_enabled;
    bool varsampling_enabled;
    bool dnf_enabled;
    bool dagostino_enabled;
    bool assert_conjuncts_enabled;
} QeStructuralOpts;

QeStructuralOpts Qe_Structural_get_default(OptsHandler_ptr opts);
QeStructuralOpts Qe_Structural_get_opts(OptsHandler_ptr opts);
// Sets the letter-controlled fields from the letters present anywhere in the text.
void Qe_Structural_read_opts(QeStructuralOpts* options, const char* letters);
bool qe_structural_init_opts(OptsHandler_ptr opts);
void qe_structural_quit_opts(OptsHandler_ptr opts);

// The projection of the formula onto the important variables: a referenced BDD owned by the
// caller.
bdd_ptr Qe_Structural_allsmt(BrannocEnv_ptr env, Set_t important, node_ptr formula,
                             QeStructuralOpts options);
// A quantifier-free expression equivalent to the formula, whose EXISTS nodes are the quantifiers.
node_ptr Qe_Structural_quantifier_elimination(BrannocEnv_ptr env, node_ptr formula,
                                              QeStructuralOpts options);
// Makes the package dispatcher reach the two entry points.
void qe_structural_init_entry_points(void);

#endif
