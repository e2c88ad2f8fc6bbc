/*
 * Registers the option that picks the refinement method when the package starts and removes it
 * when the package quits; both calls reach the option handler through the environment.
 */
#include "addons/src/addons/cegar/cegar.h"

#include "addons/src/addons/addons_log.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/logger.h"

void Cegar_init(BrannocEnv_ptr env) {
    Addons_log_verbose(env, "Initializing the Cegar package...\n");
    OptsHandler_ptr opts = Addons_get_options(env);
    static const Opts_EnumRec refinements[] = {
        {"itp", CEGAR_REFINEMENT_ITP}, {"wp", CEGAR_REFINEMENT_WP}, {"uc", CEGAR_REFINEMENT_UC}};
    // The 3 must match the rows of refinements, and "itp" is the default.
    OptsHandler_register_enum_option(opts, CEGAR_REFINEMENT, "itp", refinements, 3, true);
}

void Cegar_quit(BrannocEnv_ptr env) {
    Addons_log_verbose(env, "Quitting the Cegar package...\n");
    OptsHandler_ptr opts = Addons_get_options(env);
    OptsHandler_unregister_option(opts, CEGAR_REFINEMENT);
}
