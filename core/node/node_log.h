#ifndef CORE_NODE_NODE_LOG_H
#define CORE_NODE_NODE_LOG_H

// Verbosity-gated logging of the node package.

#include "core/utils/handles.h"

// The environment's logger when its option verbose_level is above the level, else null (also
// when the environment has no logger or options yet).
Logger_ptr node_logger_above(BrannocEnv_ptr env, int level);

#endif
