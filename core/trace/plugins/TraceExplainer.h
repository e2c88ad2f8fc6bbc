#ifndef CORE_TRACE_PLUGINS_TRACEEXPLAINER_H
#define CORE_TRACE_PLUGINS_TRACEEXPLAINER_H

// The default printer of traces: a header, then for each step the defines over the transition
// into it, the inputs that lead into it and the state it reaches, one assignment per line. With
// changes_only a symbol is printed only when its value differs from the one printed last.

#include "core/trace/plugins/TracePlugin.h"

typedef struct TraceExplainer_TAG* TraceExplainer_ptr;

#define TRACE_EXPLAINER(x) ((TraceExplainer_ptr)(x))

TraceExplainer_ptr TraceExplainer_create(bool changes_only);

#endif
