#include "addons/src/addons/cegar/cegar.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/logger.h"

void Cegar_init(BrannocEnv_ptr env) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    if (opt_verbose_level_gt(opts, 0)) {
        Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER),
                   "Initializing the Cegar package...\n");
    }
    static const Opts_EnumRec refinements[] = {
        {"itp", CEGAR_REFINEMENT_ITP}, {"wp", CEGAR_REFINEMENT_WP}, {"uc", CEGAR_REFINEMENT_UC}};
    OptsHandler_register_enum_option(opts, CEGAR_REFINEMENT, "itp", refinements, 3, true);
}

void Cegar_quit(BrannocEnv_ptr env) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    if (opt_verbose_level_gt(opts, 0)) {
        Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER),
                   "Quitting the Cegar package...\n");
    }
    OptsHandler_unregister_option(opts, CEGAR_REFINEMENT);
}
