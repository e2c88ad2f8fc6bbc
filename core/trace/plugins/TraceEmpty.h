#ifndef CORE_TRACE_PLUGINS_TRACEEMPTY_H
#define CORE_TRACE_PLUGINS_TRACEEMPTY_H

// The printer that prints nothing: as the default plugin it silences trace output.

#include "core/trace/plugins/TracePlugin.h"

typedef struct TraceEmpty_TAG* TraceEmpty_ptr;

#define TRACE_EMPTY(x) ((TraceEmpty_ptr)(x))

TraceEmpty_ptr TraceEmpty_create(void);
void TraceEmpty_destroy(TraceEmpty_ptr self);

#endif
