#ifndef CORE_TRACE_PLUGINS_TRACEPLUGIN_PRIVATE_H
#define CORE_TRACE_PLUGINS_TRACEPLUGIN_PRIVATE_H

// The record of a trace plugin and what its subclasses use: the run's trace and options, the
// shared ways to print, the visibility of symbols and the range of steps of a run.

#include "core/trace/plugins/TracePlugin.h"
#include "core/utils/assoc.h"
#include "core/utils/object_private.h"

#include <vector>

typedef int (*TracePlugin_action_fun)(const TracePlugin_ptr self);
typedef void (*TracePlugin_print_symbol_fun)(TracePlugin_ptr self, node_ptr symbol);
typedef void (*TracePlugin_print_list_fun)(TracePlugin_ptr self, node_ptr list);
typedef void (*TracePlugin_print_assignment_fun)(TracePlugin_ptr self, node_ptr symbol,
                                                 node_ptr value);

typedef struct TracePlugin_TAG {
    Object __parent__;

    char* desc;
    // The run in progress, none outside a run.
    Trace_ptr trace;
    TraceOpt_ptr opt;
    hash_ptr visibility_table;
    NodeAnonymizerBase_ptr anonymizer;

    TracePlugin_action_fun action;
    TracePlugin_print_symbol_fun print_symbol;
    TracePlugin_print_list_fun print_list;
    TracePlugin_print_assignment_fun print_assignment;
} TracePlugin;

void trace_plugin_init(TracePlugin_ptr self, const char* desc);
void trace_plugin_deinit(TracePlugin_ptr self);

// The base slots.
int trace_plugin_action(const TracePlugin_ptr self);
void trace_plugin_print_symbol(TracePlugin_ptr self, node_ptr symbol);
void trace_plugin_print_list(TracePlugin_ptr self, node_ptr list);
void trace_plugin_print_assignment(TracePlugin_ptr self, node_ptr symbol, node_ptr value);

bool trace_plugin_is_visible_symbol(TracePlugin_ptr self, node_ptr symbol);
// The sections of the inputs and of the states a run shows: variables, and defines when the run
// shows defines; and the state-input defines when it does.
TraceIteratorType trace_plugin_input_filter(const TracePlugin_ptr self);
TraceIteratorType trace_plugin_state_filter(const TracePlugin_ptr self);
TraceIteratorType trace_plugin_state_input_filter(const TracePlugin_ptr self);
// The visible symbols of the language in the sections of the filter, in language order.
std::vector<node_ptr> trace_plugin_visible_symbols(TracePlugin_ptr self, TraceIteratorType filter);
BrannocEnv_ptr trace_plugin_environment(const TracePlugin_ptr self);

// The steps a run prints: from the first to the one before the stop (null at the end), numbered
// from first_number.
typedef struct TracePluginRange_TAG {
    TraceIter first;
    TraceIter stop;
    int first_number;
} TracePluginRange;

TracePluginRange trace_plugin_range(const TracePlugin_ptr self);
// The steps of the range, in order; when the run shows defines, their values are computed first.
std::vector<TraceIter> trace_plugin_printed_steps(const TracePlugin_ptr self);

#endif
