#ifndef CORE_OPT_OPTS_HANDLER_PRIVATE_H
#define CORE_OPT_OPTS_HANDLER_PRIVATE_H

// The option package gives its handler the environment, so that the handler can report an
// internal error through that environment's error manager.

#include "core/utils/handles.h"

void opts_handler_set_environment(OptsHandler_ptr self, BrannocEnv_ptr env);

#endif
