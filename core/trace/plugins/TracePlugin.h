#ifndef CORE_TRACE_PLUGINS_TRACEPLUGIN_H
#define CORE_TRACE_PLUGINS_TRACEPLUGIN_H

// The base class of trace printers. One printing run checks the range of the options, keeps the
// trace, a visibility cache and (when obfuscating) an anonymizer for its length, and traps the
// library errors raised while the subclass prints.

#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/trace/TraceOpt.h"
#include "core/utils/object.h"

#define TRACE_PLUGIN(x) ((TracePlugin_ptr)(x))

// Prints the trace with the options: 0 on success, -1 when a library error stopped the print.
int TracePlugin_action(const TracePlugin_ptr self, const Trace_ptr trace, const TraceOpt_ptr opt);
void TracePlugin_print_symbol(const TracePlugin_ptr self, node_ptr symbol);
void TracePlugin_print_list(const TracePlugin_ptr self, node_ptr list);
void TracePlugin_print_assignment(const TracePlugin_ptr self, node_ptr symbol, node_ptr value);
const char* TracePlugin_get_desc(const TracePlugin_ptr self);

#endif
