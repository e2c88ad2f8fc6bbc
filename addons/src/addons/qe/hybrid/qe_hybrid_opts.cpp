/*
 * Gives the hybrid engine's five settings their option names and moves them between the options
 * handler and a QeHybridOpts record. Registration, reading and unregistration go through the same
 * name constants, so a renamed option stays consistent across them. Reading presumes that
 * registration came first, while Qe_Hybrid_get_default works without a handler.
 */
#include "addons/src/addons/qe/hybrid/qe_hybrid.h"

#include "core/opt/opts_handler.h"

namespace {
const char* const OPT_PARTITIONING = "qe.hybrid.partitioning_enabled";
const char* const OPT_DAGOSTINO = "qe.hybrid.dagostino_enabled";
const char* const OPT_THRESHOLD = "qe.hybrid.threshold_enabled";
const char* const OPT_THRESHOLD_VALUE = "qe.hybrid.threshold_value";
const char* const OPT_BACKJUMPING = "qe.hybrid.backjumping_enabled";
} // namespace

QeHybridOpts Qe_Hybrid_get_default(void) {
    // Positional, in the field order of QeHybridOpts: 300 is threshold_value, and the switches
    // around it are off. The same defaults are repeated in the registrations below, so change both
    // together.
    return QeHybridOpts{false, false, false, 300, false};
}

QeHybridOpts Qe_Hybrid_get_opts(OptsHandler_ptr opts) {
    QeHybridOpts result;
    result.partitioning_enabled = OptsHandler_get_bool_option_value(opts, OPT_PARTITIONING);
    result.dagostino_enabled = OptsHandler_get_bool_option_value(opts, OPT_DAGOSTINO);
    result.threshold_enabled = OptsHandler_get_bool_option_value(opts, OPT_THRESHOLD);
    result.threshold_value = OptsHandler_get_int_option_value(opts, OPT_THRESHOLD_VALUE);
    result.backjumping_enabled = OptsHandler_get_bool_option_value(opts, OPT_BACKJUMPING);
    return result;
}

bool qe_hybrid_init_opts(OptsHandler_ptr opts) {
    bool ok = OptsHandler_register_bool_option(opts, OPT_PARTITIONING, false, true);
    // The short circuit skips the remaining registrations once one has failed.
    ok = ok && OptsHandler_register_bool_option(opts, OPT_DAGOSTINO, false, true);
    ok = ok && OptsHandler_register_bool_option(opts, OPT_THRESHOLD, false, true);
    ok = ok && OptsHandler_register_int_option(opts, OPT_THRESHOLD_VALUE, 300, true);
    ok = ok && OptsHandler_register_bool_option(opts, OPT_BACKJUMPING, false, true);
    return ok;
}

void qe_hybrid_quit_opts(OptsHandler_ptr opts) {
    OptsHandler_unregister_option(opts, OPT_PARTITIONING);
    OptsHandler_unregister_option(opts, OPT_DAGOSTINO);
    OptsHandler_unregister_option(opts, OPT_THRESHOLD);
    OptsHandler_unregister_option(opts, OPT_THRESHOLD_VALUE);
    OptsHandler_unregister_option(opts, OPT_BACKJUMPING);
}
