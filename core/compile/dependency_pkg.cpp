/*
 * Builds the master walker for formula dependencies, gives it its two walkers and stores it in the
 * environment; stopping takes it out again and destroys it. Both steps log through the
 * environment, so the options handler and the logger have to be registered before the start and
 * still be there at the stop.
 */
#include "core/compile/dependency_pkg.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/dependency/DependencyBase.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/opt/opt.h"
#include "core/utils/logger.h"

namespace {

void log_above(BrannocEnv_ptr env, int level, const char* text) {
    if (opt_verbose_level_gt((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER), level)) {
        Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER), "%s", text);
    }
}

} // namespace

void DependencyPkg_init(BrannocEnv_ptr env) {
    log_above(env, 4,
              "Instantiating the FormulaDependency instance within the given environment...\n");
    FormulaDependency_ptr master = FormulaDependency_create(env);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(master),
                                     NODE_WALKER(DependencyCore_create(env, "Dependency core")));
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(master),
                                     NODE_WALKER(DependencyPsl_create(env, "Dependency psl")));
    BrannocEnv_set_value(env, ENV_DEPENDENCY, master);
}

// The master leaves the environment before it is destroyed, so a later lookup cannot reach a dead
// instance. A null result skips the destruction.
void DependencyPkg_quit(BrannocEnv_ptr env) {
    auto master = (FormulaDependency_ptr)BrannocEnv_remove_value(env, ENV_DEPENDENCY);
    log_above(env, 4, "Clearing the formula dependency instance in the given environment...\n");
    if (master != nullptr) {
        FormulaDependency_destroy(master);
    }
}
