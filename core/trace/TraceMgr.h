#ifndef CORE_TRACE_TRACEMGR_H
#define CORE_TRACE_TRACEMGR_H

// The trace registry of a library environment, under "+4_trace_mgr": it numbers and owns the
// registered traces and holds the printing plugins, the trace executors registered by name, the
// evaluator of defines, the layers whose symbols traces may use, the current trace number and
// the default plugin. It decides which symbols printers show and turns labels N.M into steps.
//
// Trace numbers are 1-based (the trace at index i is number i + 1); a label names the state M
// (1-based; negative counts from the last state) of trace N.

#include "core/trace/Trace.h"
#include "core/trace/TraceOpt.h"
#include "core/utils/array.h"
#include "core/utils/handles.h"

#define TRACE_MGR(x) ((TraceMgr_ptr)(x))

typedef struct TracePlugin_TAG* TracePlugin_ptr;
typedef struct BaseEvaluator_TAG* BaseEvaluator_ptr;
typedef struct CompleteTraceExecutor_TAG* CompleteTraceExecutor_ptr;
typedef struct PartialTraceExecutor_TAG* PartialTraceExecutor_ptr;

// DOT(NUMBER trace index, NUMBER state index), both 0-based; shared.
typedef node_ptr TraceLabel;

TraceMgr_ptr TraceMgr_create(BrannocEnv_ptr env);
// Destroys the traces, plugins, executors, evaluator and options.
void TraceMgr_destroy(TraceMgr_ptr self);

// Traces.
int TraceMgr_get_size(const TraceMgr_ptr self);
Trace_ptr TraceMgr_get_trace_at_index(const TraceMgr_ptr self, int index);
// Takes the trace over; its id becomes its number. Returns its index.
int TraceMgr_register_trace(TraceMgr_ptr self, Trace_ptr trace);
int TraceMgr_get_current_trace_number(const TraceMgr_ptr self);
void TraceMgr_set_current_trace_number(TraceMgr_ptr self, int number);

// Plugins.
int TraceMgr_get_plugin_size(const TraceMgr_ptr self);
TracePlugin_ptr TraceMgr_get_plugin_at_index(const TraceMgr_ptr self, int index);
// Takes the plugin over; returns its number.
int TraceMgr_register_plugin(TraceMgr_ptr self, TracePlugin_ptr plugin);
int TraceMgr_get_internal_plugin_size(const TraceMgr_ptr self);
bool TraceMgr_is_plugin_internal(const TraceMgr_ptr self, int index);
void TraceMgr_set_default_plugin(TraceMgr_ptr self, int index);
int TraceMgr_get_default_plugin(const TraceMgr_ptr self);
// Prints the trace at the index (the last for a negative one) with the plugin (the default for
// a negative number) and the options (the manager's own, refreshed, when null). The plugin's
// result, or 1 after a message when the plugin or the trace does not exist.
int TraceMgr_execute_plugin(TraceMgr_ptr self, TraceOpt_ptr opt, int plugin, int trace_index);

// Evaluator of defines; the manager owns it.
BaseEvaluator_ptr TraceMgr_get_evaluator(const TraceMgr_ptr self);
// Destroys the previous one.
void TraceMgr_register_evaluator(TraceMgr_ptr self, BaseEvaluator_ptr evaluator);
void TraceMgr_unregister_evaluator(TraceMgr_ptr self);

// Executors by name; the manager owns them. A name registered again replaces its executor.
void TraceMgr_register_complete_trace_executor(TraceMgr_ptr self, const char* name,
                                               const char* desc,
                                               CompleteTraceExecutor_ptr executor);
void TraceMgr_register_partial_trace_executor(TraceMgr_ptr self, const char* name, const char* desc,
                                              PartialTraceExecutor_ptr executor);
// Null for an unknown name.
CompleteTraceExecutor_ptr TraceMgr_get_complete_trace_executor(const TraceMgr_ptr self,
                                                               const char* name);
PartialTraceExecutor_ptr TraceMgr_get_partial_trace_executor(const TraceMgr_ptr self,
                                                             const char* name);
// The name must be registered.
const char* TraceMgr_get_complete_trace_executor_desc(const TraceMgr_ptr self, const char* name);
const char* TraceMgr_get_partial_trace_executor_desc(const TraceMgr_ptr self, const char* name);
// A new array (the caller frees it) of the registered names (const char*), sorted.
array_t* TraceMgr_get_complete_trace_executor_ids(const TraceMgr_ptr self);
array_t* TraceMgr_get_partial_trace_executor_ids(const TraceMgr_ptr self);
// The executor whose name sorts first; null when none is registered.
CompleteTraceExecutor_ptr TraceMgr_get_default_complete_trace_executor(const TraceMgr_ptr self);
PartialTraceExecutor_ptr TraceMgr_get_default_partial_trace_executor(const TraceMgr_ptr self);

// Layers whose symbols traces may use. An unregistered name leaves a hole in the array that the
// next registration fills.
void TraceMgr_register_layer(TraceMgr_ptr self, const char* layer_name);
void TraceMgr_unregister_layer(TraceMgr_ptr self, const char* layer_name);
bool TraceMgr_is_layer_registered(const TraceMgr_ptr self, const char* layer_name);
// The manager's own array of names (char*, null in the holes).
array_t* TraceMgr_get_registered_layers(const TraceMgr_ptr self);

// Labels.
TraceLabel TraceLabel_create(NodeMgr_ptr nodes, int trace_index, int state_index);
// The label written N.M, or null.
TraceLabel TraceLabel_create_from_string(NodeMgr_ptr nodes, const char* text);
int TraceLabel_get_trace(TraceLabel label);
int TraceLabel_get_state(TraceLabel label);
bool TraceMgr_is_label_valid(TraceMgr_ptr self, TraceLabel label);
// The 0-based index of the labelled state.
int TraceMgr_get_abs_index_from_label(TraceMgr_ptr self, TraceLabel label);
// The labelled step; the label must be valid.
TraceIter TraceMgr_get_iterator_from_label(TraceMgr_ptr self, TraceLabel label);

// A symbol is shown unless its name (the last component of a module path) begins with the hiding
// prefix or does not match the regular expression of the options.
bool TraceMgr_is_visible_symbol(TraceMgr_ptr self, node_ptr symbol);

// Prints every trace (the first count ones) or the trace numbered trace_number within the states
// from_state to to_state (negative: counted from the end; to_state 0: from_state alone). 0 on
// success, 1 after a message on the error stream.
int TraceMgr_show_traces(TraceMgr_ptr self, int plugin, bool all, int trace_number,
                         TraceOpt_ptr opt, int count, int from_state, int to_state);
// Lists every plugin (all, or a negative number) or the plugin numbered plugin; 0 on success, 1
// after a message on the error stream.
int TraceMgr_show_plugins(TraceMgr_ptr self, bool all, int plugin);

#endif
