/*
 * Fills the option record of the structural engine and keeps its named options in the option
 * handler. The names are shared by registration, reading and unregistration, so the three must
 * stay in step: an option has to be registered before its value is read. A second route sets most
 * fields from a string of letters without using the handler.
 */
#include "addons/src/addons/qe/structural/qe_structural.h"

#include "core/opt/opts_handler.h"

#include <cstring>

namespace {
const char* const OPT_CORE_ENGINE = "qe.structural.core_engine";
const char* const OPT_LOW_LEVEL = "qe.structural.low_level_enabled";
const char* const OPT_ANALYZE = "qe.structural.analyze_conjuncts_enabled";
const char* const OPT_PREASSERT = "qe.structural.preassert_conjuncts_enabled";
const char* const OPT_INCREMENTAL = "qe.structural.incrementality_enabled";
const char* const OPT_INLINING = "qe.structural.inlining_enabled";
const char* const OPT_INLINING_VALUE = "qe.structural.inlining_value";
const char* const OPT_GENBDDS = "qe.structural.genbdds_enabled";
const char* const OPT_VARSAMPLING = "qe.structural.varsampling_enabled";
const char* const OPT_DNF = "qe.structural.dnf_enabled";
const char* const OPT_DAGOSTINO = "qe.structural.dagostino_enabled";
const char* const OPT_ASSERT = "qe.structural.assert_conjuncts_enabled";

// The Boolean options after the core engine and before the inlining value, then after it.
const char* const BOOLEANS_BEFORE[] = {OPT_LOW_LEVEL, OPT_ANALYZE, OPT_PREASSERT, OPT_INCREMENTAL,
                                       OPT_INLINING};
// A Boolean option added here or above is registered and unregistered by the loops below, but it
// still needs its own line where the values are read.
const char* const BOOLEANS_AFTER[] = {OPT_GENBDDS, OPT_VARSAMPLING, OPT_DNF, OPT_DAGOSTINO,
                                      OPT_ASSERT};

// A null string counts as one without letters. Case matters, and the position or repetition of a
// letter does not.
bool has(const char* letters, char letter) {
    return letters != nullptr && std::strchr(letters, letter) != nullptr;
}
} // namespace

QeStructuralOpts Qe_Structural_get_default(OptsHandler_ptr opts) {
    // Value initialisation sets each field not named below to false, so the low-level engine is on
    // while the optional steps start switched off.
    QeStructuralOpts result{};
    result.core_engine = QE_STRUCTURAL_CORE_HYBRID;
    result.hybrid = Qe_Hybrid_get_default();
    result.zent_opts = Qe_Zent_get_default(opts);
    result.low_level_enabled = true;
    result.inlining_value = 0;
    return result;
}

QeStructuralOpts Qe_Structural_get_opts(OptsHandler_ptr opts) {
    QeStructuralOpts result{};
    result.core_engine = OptsHandler_get_enum_option_value(opts, OPT_CORE_ENGINE);
    result.hybrid = Qe_Hybrid_get_opts(opts);
    result.zent_opts = Qe_Zent_get_opts(opts);
    result.low_level_enabled = OptsHandler_get_bool_option_value(opts, OPT_LOW_LEVEL);
    result.analyze_conjuncts_enabled = OptsHandler_get_bool_option_value(opts, OPT_ANALYZE);
    result.preassert_conjuncts_enabled = OptsHandler_get_bool_option_value(opts, OPT_PREASSERT);
    result.incrementality_enabled = OptsHandler_get_bool_option_value(opts, OPT_INCREMENTAL);
    result.inlining_enabled = OptsHandler_get_bool_option_value(opts, OPT_INLINING);
    result.inlining_value = OptsHandler_get_int_option_value(opts, OPT_INLINING_VALUE);
    result.genbdds_enabled = OptsHandler_get_bool_option_value(opts, OPT_GENBDDS);
    result.varsampling_enabled = OptsHandler_get_bool_option_value(opts, OPT_VARSAMPLING);
    result.dnf_enabled = OptsHandler_get_bool_option_value(opts, OPT_DNF);
    result.dagostino_enabled = OptsHandler_get_bool_option_value(opts, OPT_DAGOSTINO);
    result.assert_conjuncts_enabled = OptsHandler_get_bool_option_value(opts, OPT_ASSERT);
    return result;
}

// Overwrites the fields it names, also turning them off when their letter is absent, and keeps
// low_level_enabled, inlining_value and the other hybrid fields. The record must therefore be
// filled beforehand. For example, "AHT" gives conjunct analysis, the hybrid core and its
// threshold, with backjumping off.
void Qe_Structural_read_opts(QeStructuralOpts* options, const char* letters) {
    options->analyze_conjuncts_enabled = has(letters, 'A');
    options->preassert_conjuncts_enabled = has(letters, 'P');
    options->incrementality_enabled = has(letters, 'I');
    options->inlining_enabled = has(letters, 'L');
    options->genbdds_enabled = has(letters, 'B');
    options->varsampling_enabled = false;
    options->dnf_enabled = has(letters, 'D');
    options->dagostino_enabled = has(letters, 'G');
    options->assert_conjuncts_enabled = has(letters, 'C');
    // Without an H the zent core is chosen, so a null or empty string selects zent, although the
    // defaults select hybrid.
    options->core_engine = has(letters, 'H') ? QE_STRUCTURAL_CORE_HYBRID : QE_STRUCTURAL_CORE_ZENT;
    if (has(letters, 'E')) {
        options->zent_opts = QeZentOpts{QE_ZENT_LW, true, true, false};
    } else {
        options->zent_opts = QeZentOpts{QE_ZENT_ALLSMT, false, false, false};
    }
    options->hybrid.threshold_enabled = has(letters, 'T');
    options->hybrid.backjumping_enabled = has(letters, 'J');
}

bool qe_structural_init_opts(OptsHandler_ptr opts) {
    static const Opts_EnumRec cores[] = {{"zent", QE_STRUCTURAL_CORE_ZENT},
                                         {"hybrid", QE_STRUCTURAL_CORE_HYBRID}};
    bool ok = OptsHandler_register_enum_option(opts, OPT_CORE_ENGINE, "hybrid", cores, 2, true);
    for (const char* name : BOOLEANS_BEFORE) {
        // Comparing pointers is enough, because the array holds the very pointer of the constant;
        // low_level_enabled thus gets the default true and the others false. After a first failure
        // the short circuit skips the remaining registrations.
        ok = ok && OptsHandler_register_bool_option(opts, name, name == OPT_LOW_LEVEL, true);
    }
    ok = ok && OptsHandler_register_int_option(opts, OPT_INLINING_VALUE, 0, true);
    for (const char* name : BOOLEANS_AFTER) {
        ok = ok && OptsHandler_register_bool_option(opts, name, false, true);
    }
    return ok;
}

// Goes through the names in the order of their registration and ignores what the single calls
// report.
void qe_structural_quit_opts(OptsHandler_ptr opts) {
    OptsHandler_unregister_option(opts, OPT_CORE_ENGINE);
    for (const char* name : BOOLEANS_BEFORE) {
        OptsHandler_unregister_option(opts, name);
    }
    OptsHandler_unregister_option(opts, OPT_INLINING_VALUE);
    for (const char* name : BOOLEANS_AFTER) {
        OptsHandler_unregister_option(opts, name);
    }
}
