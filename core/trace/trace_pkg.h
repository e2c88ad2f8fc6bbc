#ifndef CORE_TRACE_TRACE_PKG_H
#define CORE_TRACE_TRACE_PKG_H

// The trace package: every library environment gets one trace manager with the eight built-in
// printing plugins and the base evaluator of defines; registered traces are replayed through the
// executors the engines register.

#include "core/trace/TraceMgr.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#include <cstdio>

// Keys under which each built-in plugin's number plus one is stored, so that an absent key
// reads as 0.
#define ENV_TRACE_EXPLAINER_CHANGES_ONLY "env_trace_explainer_changes_only"
#define ENV_TRACE_EXPLAINER "env_trace_explainer"
#define ENV_TRACE_TABLE_COLUMN "env_trace_table_column"
#define ENV_TRACE_TABLE_ROW "env_trace_table_row"
#define ENV_TRACE_XML_DUMPER "env_trace_xml_dumper"
#define ENV_TRACE_COMPACT "env_trace_compact"
#define ENV_TRACE_EMBEDDED_XML_DUMPER "env_trace_embedded_xml_dumper"
#define ENV_TRACE_EMPTY_INDEX "etraceemptyindex"

// Replaces the environment's trace manager by a new one.
void TracePkg_init(BrannocEnv_ptr env);
void TracePkg_quit(BrannocEnv_ptr env);

// False, after a message on the error stream, for a plugin that does not exist.
bool TracePkg_set_default_trace_plugin(TraceMgr_ptr mgr, int plugin);
int TracePkg_get_default_trace_plugin(TraceMgr_ptr mgr);
// A new list of the visible elements of the list, in order.
NodeList_ptr TracePkg_get_filtered_symbols(TraceMgr_ptr mgr, NodeList_ptr symbols);
// The library has no reader of traces: always null.
Trace_ptr TracePkg_read_trace(void);

// Run the executor of the name (the default one for null), which must exist, with the verbosity
// and output stream given, over every trace (trace_number 0) or the trace numbered trace_number.
// 0 when every trace ran, 1 at the first failure.
int TracePkg_execute_traces(BrannocEnv_ptr env, TraceMgr_ptr mgr, FILE* out,
                            const char* executor_name, int verbosity, int trace_number);
int TracePkg_execute_partial_traces(BrannocEnv_ptr env, TraceMgr_ptr mgr, FILE* out,
                                    const char* executor_name, int verbosity, int trace_number);

// Registers the built-in plugins, in the order of their numbers.
void TraceMgr_init_plugins(TraceMgr_ptr self);
// The traces numbered first to last, in order, up to the first failure: 0 when all ran, else 1.
int TraceMgr_execute_traces(TraceMgr_ptr self, CompleteTraceExecutor_ptr executor, int first,
                            int last);
int TraceMgr_execute_partial_traces(TraceMgr_ptr self, PartialTraceExecutor_ptr executor, int first,
                                    int last);

#endif
