#ifndef CORE_TRACE_TRACEMGR_PRIVATE_H
#define CORE_TRACE_TRACEMGR_PRIVATE_H

// What the trace package's start-up sets in a new manager.

#include "core/trace/TraceMgr.h"

// The plugins registered so far are the built-in ones.
void trace_mgr_set_internal_plugin_size(TraceMgr_ptr self, int size);

#endif
