/*
 * Sets up and tears down the trace manager of an environment, and runs registered traces through
 * executors. Set-up fills the shared tables of entry points, stores a fresh manager in the
 * environment, and then gives that manager its printing plugins and its evaluator. Runs of
 * complete and of partial traces take the same path: pick the executor, turn the trace number into
 * a range, lend the executor a verbosity and a stream, and loop until the first failure. Messages
 * go to the streams of the environment that the manager belongs to, so the manager alone is enough
 * to report an error.
 */
#include "core/trace/trace_pkg.h"

#include "core/cinit/brannoc_env.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/trace/TraceMgr_private.h"
#include "core/trace/TraceUtils.h"
#include "core/trace/eval/BaseEvaluator.h"
#include "core/trace/exec/BaseTraceExecutor_private.h"
#include "core/trace/exec/BDDTraceExecutor.h"
#include "core/trace/plugins/TraceCompact.h"
#include "core/trace/plugins/TraceEmpty.h"
#include "core/trace/plugins/TraceExplainer.h"
#include "core/trace/plugins/TraceTable.h"
#include "core/trace/plugins/TraceXmlDumper.h"
#include "core/utils/entry_points.h"
#include "core/utils/stream_mgr.h"

#include <cstdint>

namespace {

BrannocEnv_ptr environment(TraceMgr_ptr mgr) {
    return EnvObject_get_environment(ENV_OBJECT(mgr));
}

StreamMgr_ptr streams(TraceMgr_ptr mgr) {
    return (StreamMgr_ptr)BrannocEnv_get_value(environment(mgr), ENV_STREAM_MANAGER);
}

// TracePkg_init calls this before it creates the manager, so the pointers are already in place if
// anything in the rest of the set-up calls through the tables.
void fill_entry_points() {
    TraceEntryPoints& traces = EntryPoints_trace();
    traces.Trace_create = Trace_create;
    traces.Trace_destroy = Trace_destroy;
    traces.Trace_get_symbols = Trace_get_symbols;
    traces.Trace_first_iter = Trace_first_iter;
    traces.Trace_append_step = Trace_append_step;
    traces.Trace_step_put_value = Trace_step_put_value;
    traces.TraceMgr_register_trace = TraceMgr_register_trace;
    traces.TraceMgr_is_layer_registered = TraceMgr_is_layer_registered;
    traces.TraceMgr_get_default_plugin = TraceMgr_get_default_plugin;
    traces.TraceMgr_execute_plugin = TraceMgr_execute_plugin;
    traces.Trace_concat = Trace_concat;
    traces.Trace_last_iter = Trace_last_iter;
    traces.Trace_get_id = Trace_get_id;
    traces.Trace_get_sf_vars = Trace_get_sf_vars;
    traces.Trace_get_i_vars = Trace_get_i_vars;
    traces.TraceUtils_fetch_as_bdd = TraceUtils_fetch_as_bdd;
    traces.Trace_register_bdd_executors = Trace_register_bdd_executors;
    EntryPoints_prop_trace().TracePkg_set_default_trace_plugin = TracePkg_set_default_trace_plugin;
}

// The traces to run: all of them for 0, else the one numbered; false after a message for a
// number that no trace has.
bool trace_range(TraceMgr_ptr mgr, int trace_number, int* first, int* last) {
    // Trace numbers start at 1, which leaves 0 free to mean all. With 3 traces, 0 gives the range
    // 1 to 3, 2 gives 2 to 2, and 4 or -1 is refused with first and last left unset. With no
    // traces, 0 is still accepted and gives 1 to 0, a range over which the loops do nothing.
    if (trace_number < 0 || trace_number > TraceMgr_get_size(mgr)) {
        StreamMgr_print_error(streams(mgr), "Invalid trace number specified: %d\n", trace_number);
        return false;
    }
    *first = trace_number == 0 ? 1 : trace_number;
    *last = trace_number == 0 ? TraceMgr_get_size(mgr) : trace_number;
    return true;
}

// The verbosity and output stream of an executor for the length of one run.
class ExecutorSettings {
public:
    // The old values are saved in the initializers, which run before the body overwrites them.
    ExecutorSettings(BaseTraceExecutor_ptr executor, int verbosity, FILE* out)
        : executor_(executor), verbosity_(executor->verbosity), out_(executor->output_stream) {
        executor->verbosity = verbosity;
        executor->output_stream = out;
    }
    // Runs on every way out of the caller's scope, so a failed run gives the executor its old
    // settings back too.
    ~ExecutorSettings() {
        executor_->verbosity = verbosity_;
        executor_->output_stream = out_;
    }
    // A copy would write the saved values back a second time, perhaps over newer settings.
    ExecutorSettings(const ExecutorSettings&) = delete;
    ExecutorSettings& operator=(const ExecutorSettings&) = delete;

private:
    BaseTraceExecutor_ptr executor_;
    int verbosity_;
    FILE* out_;
};

} // namespace

void TracePkg_init(BrannocEnv_ptr env) {
    fill_entry_points();
    // Taking the old manager out of the environment before destroying it means that the
    // environment holds no pointer to a dead manager while the new one is being made.
    if (BrannocEnv_has_value(env, ENV_TRACE_MGR)) {
        TraceMgr_destroy((TraceMgr_ptr)BrannocEnv_remove_value(env, ENV_TRACE_MGR));
    }
    TraceMgr_ptr mgr = TraceMgr_create(env);
    // The manager is stored before its plugins and evaluator are created, so it can already be
    // looked up in the environment while they are set up.
    BrannocEnv_set_value(env, ENV_TRACE_MGR, mgr);
    TraceMgr_init_plugins(mgr);
    TraceMgr_register_evaluator(mgr, BaseEvaluator_create());
}

void TracePkg_quit(BrannocEnv_ptr env) {
    if (BrannocEnv_has_value(env, ENV_TRACE_MGR)) {
        TraceMgr_destroy((TraceMgr_ptr)BrannocEnv_remove_value(env, ENV_TRACE_MGR));
    }
}

// Plugin numbers start at 0: with 8 plugins, 0 to 7 are accepted and 8 is refused. A value read
// under one of the plugin keys is one higher than the number and must be reduced by one before it
// is passed here. A refused number leaves the current default in force.
bool TracePkg_set_default_trace_plugin(TraceMgr_ptr mgr, int plugin) {
    if (plugin < 0) {
        StreamMgr_print_error(streams(mgr), "Error: Not a proper plugin to show a trace \n");
        return false;
    }
    if (plugin >= TraceMgr_get_plugin_size(mgr)) {
        StreamMgr_print_error(streams(mgr), "Error: Plugin %d is not currently available\n",
                              plugin);
        return false;
    }
    TraceMgr_set_default_plugin(mgr, plugin);
    return true;
}

int TracePkg_get_default_trace_plugin(TraceMgr_ptr mgr) {
    return TraceMgr_get_default_plugin(mgr);
}

// Each element is tested on its own, so duplicates stay in the result, and an empty input gives an
// empty list. The input list is only read.
NodeList_ptr TracePkg_get_filtered_symbols(TraceMgr_ptr mgr, NodeList_ptr symbols) {
    NodeList_ptr result = NodeList_create();
    for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr symbol = NodeList_get_elem_at(symbols, it);
        if (TraceMgr_is_visible_symbol(mgr, symbol)) {
            NodeList_append(result, symbol);
        }
    }
    return result;
}

Trace_ptr TracePkg_read_trace(void) {
    return nullptr;
}

int TracePkg_execute_traces(BrannocEnv_ptr env, TraceMgr_ptr mgr, FILE* out,
                            const char* executor_name, int verbosity, int trace_number) {
    (void)env;
    CompleteTraceExecutor_ptr executor =
        executor_name != nullptr ? TraceMgr_get_complete_trace_executor(mgr, executor_name)
                                 : TraceMgr_get_default_complete_trace_executor(mgr);
    int first;
    int last;
    // The range is checked before the executor's settings are touched, so a bad number changes
    // nothing in the executor.
    if (!trace_range(mgr, trace_number, &first, &last)) {
        return 1;
    }
    // The call in the return statement ends before this object is destroyed, so the whole run sees
    // the new verbosity and stream.
    ExecutorSettings settings(BASE_TRACE_EXECUTOR(executor), verbosity, out);
    return TraceMgr_execute_traces(mgr, executor, first, last);
}

int TracePkg_execute_partial_traces(BrannocEnv_ptr env, TraceMgr_ptr mgr, FILE* out,
                                    const char* executor_name, int verbosity, int trace_number) {
    (void)env;
    PartialTraceExecutor_ptr executor =
        executor_name != nullptr ? TraceMgr_get_partial_trace_executor(mgr, executor_name)
                                 : TraceMgr_get_default_partial_trace_executor(mgr);
    int first;
    int last;
    if (!trace_range(mgr, trace_number, &first, &last)) {
        return 1;
    }
    ExecutorSettings settings(BASE_TRACE_EXECUTOR(executor), verbosity, out);
    return TraceMgr_execute_partial_traces(mgr, executor, first, last);
}

void TraceMgr_init_plugins(TraceMgr_ptr self) {
    BrannocEnv_ptr env = environment(self);
    // The order of the rows decides the order of registration and so the plugin numbers. Moving a
    // row changes which plugin a given number selects.
    const struct {
        TracePlugin_ptr plugin;
        const char* key;
    } plugins[] = {
        {TRACE_PLUGIN(TraceExplainer_create(true)), ENV_TRACE_EXPLAINER_CHANGES_ONLY},
        {TRACE_PLUGIN(TraceExplainer_create(false)), ENV_TRACE_EXPLAINER},
        {TRACE_PLUGIN(TraceTable_create(TRACE_TABLE_TYPE_COLUMN)), ENV_TRACE_TABLE_COLUMN},
        {TRACE_PLUGIN(TraceTable_create(TRACE_TABLE_TYPE_ROW)), ENV_TRACE_TABLE_ROW},
        {TRACE_PLUGIN(TraceXmlDumper_create(false)), ENV_TRACE_XML_DUMPER},
        {TRACE_PLUGIN(TraceCompact_create()), ENV_TRACE_COMPACT},
        {TRACE_PLUGIN(TraceXmlDumper_create(true)), ENV_TRACE_EMBEDDED_XML_DUMPER},
        {TRACE_PLUGIN(TraceEmpty_create()), ENV_TRACE_EMPTY_INDEX},
    };
    for (const auto& entry : plugins) {
        int number = TraceMgr_register_plugin(self, entry.plugin);
        // A number 0 is stored as 1, since a stored 0 would be a null pointer and could not be
        // told from an absent key.
        BrannocEnv_set_value(env, entry.key, (void*)(intptr_t)(number + 1));
    }
    // Read after the loop, so the internal size covers the plugins registered up to here and not
    // those added later.
    trace_mgr_set_internal_plugin_size(self, TraceMgr_get_plugin_size(self));
}

int TraceMgr_execute_traces(TraceMgr_ptr self, CompleteTraceExecutor_ptr executor, int first,
                            int last) {
    // Numbers start at 1 and indexes at 0: the range 2 to 3 visits indexes 1 and 2. An empty range
    // counts as success.
    for (int number = first; number <= last; ++number) {
        if (Trace_execute_trace(environment(self), TraceMgr_get_trace_at_index(self, number - 1),
                                executor) != 0) {
            return 1;
        }
    }
    return 0;
}

int TraceMgr_execute_partial_traces(TraceMgr_ptr self, PartialTraceExecutor_ptr executor, int first,
                                    int last) {
    BrannocEnv_ptr env = environment(self);
    // The symbols are fetched once and shared by all the traces of the run. This happens before
    // the loop, so the environment's ENV_SEXP_FSM entry is used even when the range is empty.
    NodeList_ptr language =
        SexpFsm_get_symbols_list((SexpFsm_ptr)BrannocEnv_get_value(env, ENV_SEXP_FSM));
    for (int number = first; number <= last; ++number) {
        if (Trace_execute_partial_trace(env, TraceMgr_get_trace_at_index(self, number - 1),
                                        executor, language) != 0) {
            return 1;
        }
    }
    return 0;
}
