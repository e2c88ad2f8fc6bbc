/*
 * Declares the option record that steers one structural elimination, with the functions that fill
 * it from defaults, from registered options or from a string of letters, and those that register
 * and unregister the options.
 */
#ifndef ADDONS_SRC_ADDONS_QE_STRUCTURAL_QE_STRUCTURAL_H
#define ADDONS_SRC_ADDONS_QE_STRUCTURAL_QE_STRUCTURAL_H

// Options of the structural engine of quantifier elimination.

#include "addons/src/addons/qe/hybrid/qe_hybrid.h"
#include "addons/src/addons/qe/zent/qe_zent.h"
#include "core/utils/handles.h"

#include <cstdint>

typedef enum { QE_STRUCTURAL_CORE_HYBRID = 0, QE_STRUCTURAL_CORE_ZENT = 1 } QeStructuralCore;

typedef struct QeStructuralOpts {
    int32_t core_engine; // a QeStructuralCore
    QeHybridOpts hybrid;
    QeZentOpts zent_opts;
    // True selects the low-level engine, false the regular one. The letter string leaves this
    // field as it was.
    bool low_level_enabled;
    bool analyze_conjuncts_enabled;
    bool preassert_conjuncts_enabled;
    bool incrementality_enabled;
    bool inlining_enabled;
    // Also untouched by the letter string, which switches just inlining_enabled.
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

#endif
