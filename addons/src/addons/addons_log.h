#ifndef ADDONS_SRC_ADDONS_ADDONS_LOG_H
#define ADDONS_SRC_ADDONS_ADDONS_LOG_H

// What the add-on packages share at start and stop: their options and the verbose log lines.

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/logger.h"

inline OptsHandler_ptr Addons_get_options(BrannocEnv_ptr env) {
    return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
}

// Logs the text when the verbosity level is above 0.
inline void Addons_log_verbose(BrannocEnv_ptr env, const char* text) {
    if (opt_verbose_level_gt(Addons_get_options(env), 0)) {
        Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER), "%s", text);
    }
}

#endif
