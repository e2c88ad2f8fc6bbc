#ifndef CORE_TRACE_TRACEMGR_H
#define CORE_TRACE_TRACEMGR_H

// The manager of traces, their layers and plugins.

#include "core/utils/handles.h"

// Records a layer whose symbols traces show.
void TraceMgr_register_layer(TraceMgr_ptr self, const char* layer_name);

#endif
