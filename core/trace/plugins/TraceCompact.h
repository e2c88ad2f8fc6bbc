#ifndef CORE_TRACE_PLUGINS_TRACECOMPACT_H
#define CORE_TRACE_PLUGINS_TRACECOMPACT_H

// A trace as one tab-separated line per step under a header of symbol names: the inputs, then
// the state, then the state-input defines.

#include "core/trace/plugins/TracePlugin.h"

typedef struct TraceCompact_TAG* TraceCompact_ptr;

#define TRACE_COMPACT(x) ((TraceCompact_ptr)(x))

TraceCompact_ptr TraceCompact_create(void);

#endif
