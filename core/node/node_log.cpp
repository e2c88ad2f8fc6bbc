/*
 * Lets callers fetch a logger and test it once: null covers both a missing service and a verbosity
 * that is too low.
 */
#include "core/node/node_log.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"

Logger_ptr node_logger_above(BrannocEnv_ptr env, int level) {
    if (env == nullptr) {
        return nullptr;
    }
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    auto logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
    if (opts == nullptr || logger == nullptr || !opt_verbose_level_gt(opts, level)) {
        return nullptr;
    }
    return logger;
}
