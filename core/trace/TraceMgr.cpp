/*
 * Keeps the registry behind the trace commands: traces, the plugins that print them, the executors
 * and evaluator that compute on them, and the layer names. Traces, plugins, executors and
 * evaluator belong to the manager once registered and die with it in the finalizer. Traces and
 * plugins are addressed by 0-based index while users type 1-based numbers, so commands and labels
 * convert at the edge. Printing flows from TraceMgr_show_traces, which settles the range of
 * states, to TraceMgr_execute_plugin, which fills in defaults and calls the plugin. Options,
 * loggers, streams and node managers are looked up in the environment at each use, which must
 * therefore outlive the manager.
 */
#include "core/trace/TraceMgr_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/trace/plugins/TracePlugin.h"
#include "core/trace/trace_pkg.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

struct TraceMgr_TAG {
    // Must stay the first member: the manager is handed around as an EnvObject and as an Object
    // through pointer casts.
    EnvObject __parent__;

    // Only ever appended to, so a trace keeps its index, and its id stays index + 1.
    array_t* traces;  // Trace_ptr
    array_t* plugins; // TracePlugin_ptr
    // Unregistering leaves a null hole that the next registration reuses, so every reader has to
    // test for null.
    array_t* layers;  // char*, null in the holes
    // interned name -> CONS(interned description, executor)
    hash_ptr complete_executors;
    // Same layout as the complete executors. Keys are interned strings, so the lookup compares
    // pointers and not characters.
    hash_ptr partial_executors;
    // Owned; null until one is registered and again after it is unregistered.
    BaseEvaluator_ptr evaluator;
    // The manager's own options, refreshed from the environment before each use, so the values
    // left here between calls may be stale.
    TraceOpt_ptr opts;
    // A plain number kept for the callers; -1 at creation, and nothing here checks it against the
    // traces.
    int current_trace_number;
    // An index into plugins that is checked when a plugin is executed, not when it is set.
    int default_plugin;
    // The internal plugins are those with an index below this count, so they have to be registered
    // before any other.
    int internal_plugins;
};

namespace {

BrannocEnv_ptr environment(const TraceMgr_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

OptsHandler_ptr options(const TraceMgr_ptr self) {
    return (OptsHandler_ptr)BrannocEnv_get_value(environment(self), ENV_OPTS_HANDLER);
}

Logger_ptr logger(const TraceMgr_ptr self) {
    return (Logger_ptr)BrannocEnv_get_value(environment(self), ENV_LOGGER);
}

StreamMgr_ptr streams(const TraceMgr_ptr self) {
    return (StreamMgr_ptr)BrannocEnv_get_value(environment(self), ENV_STREAM_MANAGER);
}

ErrorMgr_ptr errors(const TraceMgr_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(environment(self), ENV_ERROR_MANAGER);
}

NodeMgr_ptr nodes(const TraceMgr_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(environment(self), ENV_NODE_MGR);
}

// Equal texts give the same pointer, which is what lets names serve as keys of the executor
// tables. Looking up an unknown name interns it too.
node_ptr interned(const TraceMgr_ptr self, const char* text) {
    auto strings = (UStringMgr_ptr)BrannocEnv_get_value(environment(self), ENV_STRING_MGR);
    return (node_ptr)UStringMgr_find_string(strings, text);
}

const char* text_of(node_ptr interned_text) {
    return UStringMgr_get_string_text((string_ptr)interned_text);
}

// Environment keys of the plugins, which the finalizer clears once the plugins are gone.
const char* const plugin_keys[] = {
    ENV_TRACE_EXPLAINER_CHANGES_ONLY,
    ENV_TRACE_EXPLAINER,
    ENV_TRACE_TABLE_COLUMN,
    ENV_TRACE_TABLE_ROW,
    ENV_TRACE_XML_DUMPER,
    ENV_TRACE_COMPACT,
    ENV_TRACE_EMBEDDED_XML_DUMPER,
    ENV_TRACE_EMPTY_INDEX,
};

// Table callback: destroys the executor in the cdr and then the pair that held it. The name and
// description are interned strings and are left alone. ST_DELETE makes the table drop the entry,
// so no freed pair stays reachable. arg is the node manager that allocated the pair.
enum StVisitResult destroy_executor_entry(void* key, void* value, void* arg) {
    (void)key;
    auto pair = (node_ptr)value;
    Object_destroy(OBJECT(cdr(pair)), nullptr);
    NodeMgr_free_node((NodeMgr_ptr)arg, pair);
    return ST_DELETE;
}

// Releases what the manager owns. The environment is needed until the end, for its plugin keys and
// for the node manager that frees the executor pairs, so the EnvObject part is taken down last.
void trace_mgr_finalize(Object_ptr object, void* arg) {
    (void)arg;
    TraceMgr_ptr self = TRACE_MGR(object);
    BrannocEnv_ptr env = environment(self);
    for (int i = 0; i < array_n(self->traces); ++i) {
        Trace_ptr trace = array_fetch(Trace_ptr, self->traces, i);
        // A registered trace is tied to its id, so the tie is cut before the trace is destroyed.
        Trace_unregister(trace);
        Trace_destroy(trace);
    }
    array_free(self->traces);
    for (int i = 0; i < array_n(self->plugins); ++i) {
        Object_destroy(OBJECT(array_fetch(TracePlugin_ptr, self->plugins, i)), nullptr);
    }
    array_free(self->plugins);
    // The plugins have just been destroyed; dropping their keys keeps later lookups in the
    // environment from finding dead objects. A key may be absent, hence the test before removal.
    for (const char* key : plugin_keys) {
        if (BrannocEnv_has_value(env, key)) {
            BrannocEnv_remove_value(env, key);
        }
    }
    for (int i = 0; i < array_n(self->layers); ++i) {
        MMfree(array_fetch(char*, self->layers, i));
    }
    array_free(self->layers);
    // Two stages: the callback frees the pairs and executors while emptying the table, then
    // free_assoc frees the table itself.
    clear_assoc_and_free_entries_arg(self->complete_executors, destroy_executor_entry, nodes(self));
    clear_assoc_and_free_entries_arg(self->partial_executors, destroy_executor_entry, nodes(self));
    free_assoc(self->complete_executors);
    free_assoc(self->partial_executors);
    if (self->evaluator != nullptr) {
        Object_destroy(OBJECT(self->evaluator), nullptr);
    }
    TraceOpt_destroy(self->opts);
    env_object_deinit(ENV_OBJECT(self));
    MMfree(self);
}

// Shared by both kinds of executor; kind only goes into the log text. The table takes over the
// executor, and the description is interned, so the caller keeps its own strings.
void register_executor(TraceMgr_ptr self, hash_ptr executors, const char* kind, const char* name,
                       const char* desc, void* executor) {
    node_ptr key = interned(self, name);
    node_ptr pair = find_assoc(executors, key);
    // A name holds one executor. On a second registration the old one is destroyed and the
    // existing pair is overwritten in place, so the table entry needs no change and the pair is
    // not allocated anew.
    if (pair != nullptr) {
        Logger_vlog(logger(self), options(self), 4, "Replacing %s trace executor '%s'\n", kind,
                    name);
        Object_destroy(OBJECT(cdr(pair)), nullptr);
        setcar(pair, interned(self, desc));
        setcdr(pair, (node_ptr)executor);
        return;
    }
    Logger_vlog(logger(self), options(self), 4, "Registering %s trace executor '%s'\n", kind, name);
    insert_assoc(executors, key,
                 NodeMgr_cons(nodes(self), interned(self, desc), (node_ptr)executor));
}

// Null for an unknown name, which makes this the way to test whether a name is registered.
void* executor_of(const TraceMgr_ptr self, hash_ptr executors, const char* name) {
    node_ptr pair = find_assoc(executors, interned(self, name));
    return pair != nullptr ? (void*)cdr(pair) : nullptr;
}

// Unlike executor_of, this treats an unknown name as an internal error, so the name must be known
// to be registered. The text returned belongs to the string manager and must not be freed.
const char* executor_desc(const TraceMgr_ptr self, hash_ptr executors, const char* name) {
    node_ptr pair = find_assoc(executors, interned(self, name));
    if (pair == nullptr) {
        ErrorMgr_internal_error(errors(self), "%s:%d:%s: unknown trace executor '%s'", __FILE__,
                                __LINE__, __func__, name);
    }
    return text_of(car(pair));
}

// The sort passes pointers to the array slots, and each slot is itself a char pointer, hence the
// double indirection.
int compare_texts(const void* slot1, const void* slot2) {
    return std::strcmp(*(const char* const*)slot1, *(const char* const*)slot2);
}

// The caller frees the array but not the texts in it, which are interned strings. Sorting gives an
// order that does not depend on the hash table, whose own order follows pointer values and can
// differ between runs.
array_t* executor_ids(hash_ptr executors) {
    array_t* result = array_alloc(const char*, 4);
    StTableIterator* gen = st_init_gen(executors);
    void* key;
    void* value;
    while (st_gen(gen, &key, &value) != 0) {
        array_insert_last(const char*, result, text_of((node_ptr)key));
    }
    st_free_gen(gen);
    array_sort(result, compare_texts);
    return result;
}

// The default is the executor whose name comes first in strcmp order, whatever the order of
// registration: with "b" registered before "a", the result is "a". Null when the table is empty.
void* default_executor(const TraceMgr_ptr self, hash_ptr executors) {
    array_t* ids = executor_ids(executors);
    void* result =
        array_n(ids) > 0 ? executor_of(self, executors, array_fetch(const char*, ids, 0)) : nullptr;
    array_free(ids);
    return result;
}

// Copies the printed expression into a std::string so that the buffer from sprint_node can be
// freed here; a null buffer becomes an empty text.
std::string printed(const TraceMgr_ptr self, node_ptr expr) {
    char* text = sprint_node(
        (MasterPrinter_ptr)BrannocEnv_get_value(environment(self), ENV_WFF_PRINTER), expr);
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
}

// The name by which a symbol is shown or hidden: the last component of its module path.
std::string display_name(const TraceMgr_ptr self, node_ptr symbol) {
    // Walks down until a printable node is met. A context is skipped for the symbol inside it, and
    // an array node is replaced by its first child. For a.b.c, held as DOT(DOT(a, b), c), the
    // first step already reaches c.
    node_ptr n = symbol;
    while (true) {
        switch (node_get_type(n)) {
        case CONTEXT:
            n = cdr(n);
            break;
        case ARRAY:
            n = car(n);
            break;
        case ATOM:
        case BIT:
            return printed(self, n);
        case DOT:
            // A component that is a number means nothing by itself, so the walk stops and the
            // whole dotted expression is printed: a.b.3 gives that full path and not "3".
            if (cdr(n) != nullptr && node_get_type(cdr(n)) == NUMBER) {
                return printed(self, n);
            }
            n = cdr(n);
            break;
        default:
            error_unreachable_code();
        }
    }
}

// Reads a decimal integer after optional white space; false when there are no digits or the
// number is out of [low, high].
bool read_number(const char** text, long low, long high, int* value) {
    char* end;
    // strtol sets errno on failure but does not clear it on success, so a value left by an earlier
    // call would look like a failure.
    errno = 0;
    long number = std::strtol(*text, &end, 10);
    // The range is checked while the number is still a long, before the narrowing to int. On
    // failure neither the text position nor the value is touched; on success the position moves
    // just past the last digit.
    if (end == *text || errno == ERANGE || errno == EINVAL || number < low || number > high) {
        return false;
    }
    *text = end;
    *value = (int)number;
    return true;
}

void skip_blanks(const char** text) {
    while (**text == ' ' || **text == '\t') {
        ++*text;
    }
}

// The stream manager's indentation for the length of one command.
class StreamIndent {
public:
    // Remembers the current indentation and sets the new one; the destructor puts the old one back
    // on whichever return path ends the command.
    StreamIndent(StreamMgr_ptr streams, int indent)
        : streams_(streams), saved_(StreamMgr_get_indent_size(streams)) {
        StreamMgr_set_indent_size(streams, indent);
    }
    ~StreamIndent() { StreamMgr_set_indent_size(streams_, saved_); }
    // A copy would restore the saved size a second time, possibly in the middle of another
    // command.
    StreamIndent(const StreamIndent&) = delete;
    StreamIndent& operator=(const StreamIndent&) = delete;

private:
    StreamMgr_ptr streams_;
    int saved_;
};

} // namespace

// The new manager holds no traces, plugins, executors or evaluator. The default plugin is read
// from the options at this point, when no plugin exists yet, so its index cannot be checked here.
TraceMgr_ptr TraceMgr_create(BrannocEnv_ptr env) {
    auto self = (TraceMgr_ptr)MMalloc(sizeof(TraceMgr_TAG));
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = trace_mgr_finalize;
    self->traces = array_alloc(Trace_ptr, 1);
    self->plugins = array_alloc(TracePlugin_ptr, 8);
    self->layers = array_alloc(char*, 1);
    self->complete_executors = new_assoc();
    self->partial_executors = new_assoc();
    self->evaluator = nullptr;
    self->opts = TraceOpt_create_from_env(env);
    self->current_trace_number = -1;
    self->default_plugin = get_default_trace_plugin(options(self));
    self->internal_plugins = 0;
    return self;
}

void TraceMgr_destroy(TraceMgr_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Traces.

int TraceMgr_get_size(const TraceMgr_ptr self) {
    return array_n(self->traces);
}

// The index must lie in 0 .. size - 1. The commands below test it before they come here.
Trace_ptr TraceMgr_get_trace_at_index(const TraceMgr_ptr self, int index) {
    return array_fetch(Trace_ptr, self->traces, index);
}

// The trace becomes the manager's, to be destroyed with it. The id given to the trace is 1-based
// and the result 0-based: the first trace gets id 1 and 0 is returned.
int TraceMgr_register_trace(TraceMgr_ptr self, Trace_ptr trace) {
    array_insert_last(Trace_ptr, self->traces, trace);
    int size = array_n(self->traces);
    Trace_register(trace, size);
    return size - 1;
}

int TraceMgr_get_current_trace_number(const TraceMgr_ptr self) {
    return self->current_trace_number;
}

void TraceMgr_set_current_trace_number(TraceMgr_ptr self, int number) {
    self->current_trace_number = number;
}

// Plugins.

int TraceMgr_get_plugin_size(const TraceMgr_ptr self) {
    return array_n(self->plugins);
}

TracePlugin_ptr TraceMgr_get_plugin_at_index(const TraceMgr_ptr self, int index) {
    return array_fetch(TracePlugin_ptr, self->plugins, index);
}

// The plugin becomes the manager's. The result is the index by which commands select it, and it
// stays valid because plugins are not removed one by one.
int TraceMgr_register_plugin(TraceMgr_ptr self, TracePlugin_ptr plugin) {
    array_insert_last(TracePlugin_ptr, self->plugins, plugin);
    return array_n(self->plugins) - 1;
}

int TraceMgr_get_internal_plugin_size(const TraceMgr_ptr self) {
    return self->internal_plugins;
}

void trace_mgr_set_internal_plugin_size(TraceMgr_ptr self, int size) {
    self->internal_plugins = size;
}

bool TraceMgr_is_plugin_internal(const TraceMgr_ptr self, int index) {
    return index >= 0 && index < self->internal_plugins;
}

// Any index is accepted; one that names no plugin is reported by TraceMgr_execute_plugin when it
// falls back on the default.
void TraceMgr_set_default_plugin(TraceMgr_ptr self, int index) {
    self->default_plugin = index;
}

int TraceMgr_get_default_plugin(const TraceMgr_ptr self) {
    return self->default_plugin;
}

// A negative plugin stands for the default and a negative trace index for the latest trace.
// Returns 1 when either cannot be resolved, and otherwise what the plugin action returns.
int TraceMgr_execute_plugin(TraceMgr_ptr self, TraceOpt_ptr opt, int plugin, int trace_index) {
    if (trace_index < 0) {
        // With no traces this gives -1, which the range check further down rejects.
        trace_index = TraceMgr_get_size(self) - 1;
    }
    if (plugin < 0) {
        plugin = self->default_plugin;
    }
    // The default too may name no plugin: the option can be set before the plugins exist.
    if (plugin < 0 || plugin >= TraceMgr_get_plugin_size(self)) {
        StreamMgr_print_error(streams(self), "Warning: Requested plugin %d is not available.\n",
                              plugin);
        return 1;
    }
    // The message shows the 1-based number that users type, hence the + 1.
    if (trace_index < 0 || trace_index >= TraceMgr_get_size(self)) {
        StreamMgr_print_error(streams(self), "Invalid trace number specified: %d\n",
                              trace_index + 1);
        return 1;
    }
    if (opt == nullptr) {
        // The refresh lets options changed since the last print take effect. Options passed by the
        // caller are used as they are.
        TraceOpt_update_from_env(self->opts, environment(self));
        opt = self->opts;
    }
    return TracePlugin_action(TraceMgr_get_plugin_at_index(self, plugin),
                              TraceMgr_get_trace_at_index(self, trace_index), opt);
}

// Evaluator.

BaseEvaluator_ptr TraceMgr_get_evaluator(const TraceMgr_ptr self) {
    return self->evaluator;
}

// At most one evaluator is held: the manager takes over the new one and destroys the one before
// it, so pointers obtained earlier from TraceMgr_get_evaluator become invalid.
void TraceMgr_register_evaluator(TraceMgr_ptr self, BaseEvaluator_ptr evaluator) {
    Logger_vlog(logger(self), options(self), 4, "Registering evaluator\n");
    if (self->evaluator != nullptr) {
        Object_destroy(OBJECT(self->evaluator), nullptr);
    }
    self->evaluator = evaluator;
}

// Does nothing harmful when there is no evaluator, so it may be called more than once.
void TraceMgr_unregister_evaluator(TraceMgr_ptr self) {
    if (self->evaluator != nullptr) {
        Object_destroy(OBJECT(self->evaluator), nullptr);
    }
    self->evaluator = nullptr;
}

// Executors.

void TraceMgr_register_complete_trace_executor(TraceMgr_ptr self, const char* name,
                                               const char* desc,
                                               CompleteTraceExecutor_ptr executor) {
    register_executor(self, self->complete_executors, "complete", name, desc, executor);
}

void TraceMgr_register_partial_trace_executor(TraceMgr_ptr self, const char* name, const char* desc,
                                              PartialTraceExecutor_ptr executor) {
    register_executor(self, self->partial_executors, "partial", name, desc, executor);
}

CompleteTraceExecutor_ptr TraceMgr_get_complete_trace_executor(const TraceMgr_ptr self,
                                                               const char* name) {
    return (CompleteTraceExecutor_ptr)executor_of(self, self->complete_executors, name);
}

PartialTraceExecutor_ptr TraceMgr_get_partial_trace_executor(const TraceMgr_ptr self,
                                                             const char* name) {
    return (PartialTraceExecutor_ptr)executor_of(self, self->partial_executors, name);
}

const char* TraceMgr_get_complete_trace_executor_desc(const TraceMgr_ptr self, const char* name) {
    return executor_desc(self, self->complete_executors, name);
}

const char* TraceMgr_get_partial_trace_executor_desc(const TraceMgr_ptr self, const char* name) {
    return executor_desc(self, self->partial_executors, name);
}

array_t* TraceMgr_get_complete_trace_executor_ids(const TraceMgr_ptr self) {
    return executor_ids(self->complete_executors);
}

array_t* TraceMgr_get_partial_trace_executor_ids(const TraceMgr_ptr self) {
    return executor_ids(self->partial_executors);
}

CompleteTraceExecutor_ptr TraceMgr_get_default_complete_trace_executor(const TraceMgr_ptr self) {
    return (CompleteTraceExecutor_ptr)default_executor(self, self->complete_executors);
}

PartialTraceExecutor_ptr TraceMgr_get_default_partial_trace_executor(const TraceMgr_ptr self) {
    return (PartialTraceExecutor_ptr)default_executor(self, self->partial_executors);
}

// Layers.

void TraceMgr_register_layer(TraceMgr_ptr self, const char* layer_name) {
    if (TraceMgr_is_layer_registered(self, layer_name)) {
        return;
    }
    Logger_vlog(logger(self), options(self), 2, "TraceMgr: registered layer '%s'\n", layer_name);
    for (int i = 0; i < array_n(self->layers); ++i) {
        // Holes are filled first, which keeps the array from growing when layers come and go. The
        // name is copied, so the caller's string may be freed.
        if (array_fetch(char*, self->layers, i) == nullptr) {
            array_insert(char*, self->layers, i, util_strsav(layer_name));
            return;
        }
    }
    array_insert_last(char*, self->layers, util_strsav(layer_name));
}

void TraceMgr_unregister_layer(TraceMgr_ptr self, const char* layer_name) {
    Logger_vlog(logger(self), options(self), 2, "TraceMgr: unregistering layer '%s'...\n",
                layer_name);
    for (int i = 0; i < array_n(self->layers); ++i) {
        char* name = array_fetch(char*, self->layers, i);
        if (name != nullptr && std::strcmp(name, layer_name) == 0) {
            MMfree(name);
            // The slot is emptied and not removed, so the other names keep their positions.
            array_insert(char*, self->layers, i, nullptr);
            return;
        }
    }
    // Reached only when no slot matched: each registration must be paired with at most one
    // unregistration.
    ErrorMgr_internal_error(errors(self),
                            "TraceMgr_unregister_layer: given layer had not been registered\n");
}

bool TraceMgr_is_layer_registered(const TraceMgr_ptr self, const char* layer_name) {
    for (int i = 0; i < array_n(self->layers); ++i) {
        const char* name = array_fetch(char*, self->layers, i);
        if (name != nullptr && std::strcmp(name, layer_name) == 0) {
            return true;
        }
    }
    return false;
}

// Hands out the manager's own array, not a copy: callers must not free it and must skip the null
// slots.
array_t* TraceMgr_get_registered_layers(const TraceMgr_ptr self) {
    return self->layers;
}

// Labels.

TraceLabel TraceLabel_create(NodeMgr_ptr nodes, int trace_index, int state_index) {
    return NodeMgr_find_node(nodes, DOT,
                             NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(trace_index), nullptr),
                             NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(state_index), nullptr));
}

// Reads "trace.state" with both numbers 1-based and blanks allowed around the dot and at the end.
// "2.3" becomes trace 1, state 2; "1.-1", the last state of the first trace, becomes trace 0,
// state -2. Null on malformed text. Whether the trace and state exist is left to
// TraceMgr_is_label_valid.
TraceLabel TraceLabel_create_from_string(NodeMgr_ptr nodes, const char* text) {
    int trace_number;
    int state_number;
    if (!read_number(&text, 0, INT_MAX, &trace_number)) {
        return nullptr;
    }
    skip_blanks(&text);
    if (*text != '.') {
        return nullptr;
    }
    ++text;
    if (!read_number(&text, INT_MIN, INT_MAX, &state_number)) {
        return nullptr;
    }
    skip_blanks(&text);
    // Rejects trailing text, so "1.2x" is not read as "1.2".
    if (*text != '\0') {
        return nullptr;
    }
    return TraceLabel_create(nodes, trace_number - 1, state_number - 1);
}

int TraceLabel_get_trace(TraceLabel label) {
    return NODE_TO_INT(car(car(label)));
}

int TraceLabel_get_state(TraceLabel label) {
    return NODE_TO_INT(car(cdr(label)));
}

bool TraceMgr_is_label_valid(TraceMgr_ptr self, TraceLabel label) {
    int trace = TraceLabel_get_trace(label);
    if (trace < 0 || trace >= TraceMgr_get_size(self)) {
        return false;
    }
    // Undoes the shift to get back the number as typed, then checks its size whatever its sign. A
    // trace of length 4 has 5 states, so 1 to 5 and -1 to -5 are valid and 0 is not. The wider
    // type keeps state + 1 from overflowing at the largest int.
    long long state = TraceLabel_get_state(label);
    long long number = state + 1 < 0 ? -(state + 1) : state + 1;
    return number != 0 && number <= Trace_get_length(TraceMgr_get_trace_at_index(self, trace)) + 1;
}

// Turns a label's state into a 0-based step index, counting negative numbers from the end. The
// label should have passed TraceMgr_is_label_valid, since the trace is fetched without a further
// test.
int TraceMgr_get_abs_index_from_label(TraceMgr_ptr self, TraceLabel label) {
    int state = TraceLabel_get_state(label);
    // Typed numbers of 0 or more are stored as -1 or more and need no conversion; the stored -1
    // comes from a typed 0, which is no valid state.
    if (state >= -1) {
        return state;
    }
    Trace_ptr trace = TraceMgr_get_trace_at_index(self, TraceLabel_get_trace(label));
    // For a trace of length 4, a typed -1 is stored as -2 and gives -2 + 4 + 2 = 4, the last step;
    // a typed -5 is stored as -6 and gives 0, the first.
    return state + Trace_get_length(trace) + 2;
}

TraceIter TraceMgr_get_iterator_from_label(TraceMgr_ptr self, TraceLabel label) {
    Trace_ptr trace = TraceMgr_get_trace_at_index(self, TraceLabel_get_trace(label));
    int index = TraceMgr_get_abs_index_from_label(self, label);
    // Steps are linked, so the walk takes time proportional to the index. Index 0 returns the
    // first step without entering the loop.
    TraceIter step = Trace_first_iter(trace);
    for (int i = 0; i < index; ++i) {
        step = TraceIter_get_next(step);
        if (TraceIter_is_end(step)) {
            ErrorMgr_internal_error(errors(self), "%s:%d:%s: label past the end of its trace",
                                    __FILE__, __LINE__, __func__);
        }
    }
    return step;
}

// Visibility.

bool TraceMgr_is_visible_symbol(TraceMgr_ptr self, node_ptr symbol) {
    // Brings in option changes made since the last call; the prefix and expression are read only
    // after this.
    TraceOpt_update_from_env(self->opts, environment(self));
    const char* prefix = TraceOpt_hiding_prefix(self->opts);
    regex_t* regexp = TraceOpt_regexp(self->opts);
    std::string name = display_name(self, symbol);
    // Hiding by prefix comes first and wins even over a matching expression. With prefix "__",
    // "__x" is hidden and "_x" is not, since a name shorter than the prefix cannot compare equal.
    if (prefix != nullptr && name.compare(0, std::strlen(prefix), prefix) == 0) {
        return false;
    }
    // Without an expression every remaining symbol is visible. Otherwise regexec must find a
    // match, which may lie anywhere in the name unless the expression is anchored.
    return regexp == nullptr || regexec(regexp, name.c_str(), 0, nullptr, 0) == 0;
}

// Commands.

int TraceMgr_show_traces(TraceMgr_ptr self, int plugin, bool all, int trace_number,
                         TraceOpt_ptr opt, int count, int from_state, int to_state) {
    // The header line goes only before the output of internal plugins other than index 4. A
    // negative index counts as not internal, so asking for the default plugin prints no header.
    bool internal = plugin != 4 && TraceMgr_is_plugin_internal(self, plugin);
    StreamMgr_ptr out = streams(self);
    // The command's own lines are indented; the library's later output is not.
    StreamIndent indent(out, 2);
    static const char* const header =
        "<!-- ################### Trace number: %d ################### -->\n";
    if (all) {
        int result = 0;
        // A trace that fails does not stop the others; the result is 1 if any of them failed. The
        // state range arguments play no part here.
        for (int i = 0; i < count; ++i) {
            if (internal) {
                StreamMgr_print_output(out, header, i + 1);
            }
            if (TraceMgr_execute_plugin(self, opt, plugin, i) != 0) {
                result = 1;
            }
        }
        return result;
    }
    if (trace_number < 1 || trace_number > TraceMgr_get_size(self)) {
        StreamMgr_print_error(out, "Invalid trace number specified: %d\n", trace_number);
        return 1;
    }
    // Without options of the caller the range goes into options of this print alone.
    TraceOpt_ptr own = opt == nullptr ? TraceOpt_create_from_env(environment(self)) : nullptr;
    TraceOpt_ptr used = opt != nullptr ? opt : own;
    int length = Trace_get_length(TraceMgr_get_trace_at_index(self, trace_number - 1));
    // Failure is the starting value, so the error branches only print and then fall through to the
    // cleanup of the local options.
    int result = 1;
    // States are 1-based here and negative ones count from the end: with length 4 there are 5
    // states, -1 becomes 5 and -5 becomes 1.
    if (from_state < 0) {
        from_state += length + 2;
    }
    if (to_state < 0) {
        to_state += length + 2;
    }
    if (from_state > length + 1) {
        StreamMgr_print_error(out, "Invalid starting state specified: %d\n", from_state);
    } else if (to_state > 0 && to_state > length + 1) {
        StreamMgr_print_error(out, "Invalid end state specified: %d\n", to_state);
    } else if (to_state > 0 && from_state > to_state) {
        StreamMgr_print_error(out, "Invalid state range specified: %d:%d\n", from_state, to_state);
    } else {
        // When the caller passed options, the range is written into them and is still there after
        // the return.
        TraceOpt_set_from_here(used, from_state);
        // An end state of 0 means that only the starting state is printed: 3 and 0 give the range
        // 3 to 3.
        TraceOpt_set_to_here(used, to_state > 0 ? to_state : from_state);
        if (internal) {
            StreamMgr_print_output(out, header, trace_number);
        }
        result = TraceMgr_execute_plugin(self, used, plugin, trace_number - 1) != 0 ? 1 : 0;
    }
    // Null when the caller's options were used, which remain the caller's to destroy.
    if (own != nullptr) {
        TraceOpt_destroy(own);
    }
    return result;
}

// Lists every plugin when all is set or the index is negative, otherwise just the one asked for.
// "[D]" marks the default; no line bears it when the default index names no registered plugin.
int TraceMgr_show_plugins(TraceMgr_ptr self, bool all, int plugin) {
    StreamMgr_ptr out = streams(self);
    int size = TraceMgr_get_plugin_size(self);
    auto show = [&](int i) {
        StreamMgr_print_output(out, i == self->default_plugin ? "[D]  %d\t %s\n" : "     %d\t %s\n",
                               i, TracePlugin_get_desc(TraceMgr_get_plugin_at_index(self, i)));
    };
    if (all || plugin < 0) {
        if (size == 0) {
            StreamMgr_print_error(out, "There are no registered plugins to be shown\n");
            return 1;
        }
        for (int i = 0; i < size; ++i) {
            show(i);
        }
        return 0;
    }
    if (plugin >= size) {
        StreamMgr_print_error(out, "Error: Plugin %d is not yet registered\n", plugin);
        return 1;
    }
    show(plugin);
    return 0;
}
