/*
 * Runs a trace printer and supplies the parts that printers share. TracePlugin_action stores the
 * trace, options, visibility cache and optional anonymizer in the record, calls the subclass's
 * action slot and clears them again, so the helpers that read them work only during a run.
 * Printing goes through function slots: an assignment prints its symbol and its value list, and
 * the list prints its elements, through whatever the subclass has installed.
 */
#include "core/trace/plugins/TracePlugin_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/NodeAnonymizerST.h"
#include "core/node/anonymizers/NodeAnonymizerBase.h"
#include "core/node/node.h"
#include "core/node/printers/master_printer.h"
#include "core/trace/eval/trace_eval.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/output_stream.h"
#include "quarl/mm.h"
#include "quarl/util.h"

namespace {

void trace_plugin_finalize(Object_ptr object, void* arg) {
    (void)arg;
    trace_plugin_deinit(TRACE_PLUGIN(object));
    // Every plugin frees itself in its own finalize.
    error_unreachable_code();
}

} // namespace

// Must run before a subclass sets its own slots, because it overwrites them with the base ones.
// The print slots are usable as they are, but the base action and finalize both end in
// error_unreachable_code, so a subclass has to replace those two.
void trace_plugin_init(TracePlugin_ptr self, const char* desc) {
    object_init(OBJECT(self));
    OBJECT(self)->finalize = trace_plugin_finalize;
    self->desc = util_strsav(desc);
    self->trace = nullptr;
    self->opt = nullptr;
    self->visibility_table = nullptr;
    self->anonymizer = nullptr;
    self->action = trace_plugin_action;
    self->print_symbol = trace_plugin_print_symbol;
    self->print_list = trace_plugin_print_list;
    self->print_assignment = trace_plugin_print_assignment;
}

// Releases what the record holds but not the record itself; the subclass finalize frees that
// afterwards.
void trace_plugin_deinit(TracePlugin_ptr self) {
    MMfree(self->desc);
    self->desc = nullptr;
    object_deinit(OBJECT(self));
}

int TracePlugin_action(const TracePlugin_ptr self, const Trace_ptr trace, const TraceOpt_ptr opt) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(trace));
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    int from = TraceOpt_from_here(opt);
    int to = TraceOpt_to_here(opt);
    // Zero means the bound is not set, so the check needs both. From 5 to 3 is rejected, while
    // from 4 to 4 is a valid range of one step. The error is raised before the try below and
    // before any run state exists, so it is not turned into -1 here.
    if (from != 0 && to != 0 && to < from) {
        ErrorMgr_internal_error(errors, "%s:%d:%s: invalid range detected (%d-%d). Aborting dump",
                                __FILE__, __LINE__, __func__, from, to);
    }
    self->visibility_table = new_assoc();
    self->trace = trace;
    // Without this option the anonymizer stays null, which the symbol printers take as a sign to
    // show the symbol unchanged.
    if (TraceOpt_obfuscate(opt)) {
        self->anonymizer = NODE_ANONYMIZER_BASE(
            NodeAnonymizerST_create(env, nullptr, 1000, Trace_get_symb_table(trace)));
    }
    self->opt = opt;
    int result;
    ErrorMgr_new_long_jmp(errors);
    try {
        result = self->action(self);
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        result = -1;
    }
    // Reached on success and after a caught error alike, so partial output is flushed and the run
    // state is released in both cases.
    OStream_flush(TraceOpt_output_stream(opt));
    free_assoc(self->visibility_table);
    self->visibility_table = nullptr;
    self->trace = nullptr;
    if (self->anonymizer != nullptr) {
        NodeAnonymizerBase_destroy(self->anonymizer);
        self->anonymizer = nullptr;
    }
    self->opt = nullptr;
    return result;
}

void TracePlugin_print_symbol(const TracePlugin_ptr self, node_ptr symbol) {
    self->print_symbol(self, symbol);
}

void TracePlugin_print_list(const TracePlugin_ptr self, node_ptr list) {
    self->print_list(self, list);
}

void TracePlugin_print_assignment(const TracePlugin_ptr self, node_ptr symbol, node_ptr value) {
    self->print_assignment(self, symbol, value);
}

const char* TracePlugin_get_desc(const TracePlugin_ptr self) {
    return self->desc;
}

int trace_plugin_action(const TracePlugin_ptr self) {
    (void)self;
    error_unreachable_code();
}

void trace_plugin_print_symbol(TracePlugin_ptr self, node_ptr symbol) {
    // Only the printed form is mapped; the callers go on using the real symbol for lookups and
    // visibility.
    node_ptr shown = self->anonymizer != nullptr
                         ? NodeAnonymizerBase_map_expr(self->anonymizer, symbol)
                         : symbol;
    auto printer =
        (MasterPrinter_ptr)BrannocEnv_get_value(trace_plugin_environment(self), ENV_WFF_PRINTER);
    print_node(printer, OStream_get_stream(TraceOpt_output_stream(self->opt)), shown);
}

void trace_plugin_print_list(TracePlugin_ptr self, node_ptr list) {
    if (list == nullptr) {
        return;
    }
    // A set of values is a chain of UNION nodes, walked along its right side: a union (b union c)
    // prints as "a, b, c". Anything else is printed as a single symbol, and a null list prints
    // nothing.
    if (node_get_type(list) == UNION) {
        TracePlugin_print_symbol(self, car(list));
        OStream_printf(TraceOpt_output_stream(self->opt), ", ");
        TracePlugin_print_list(self, cdr(list));
        return;
    }
    TracePlugin_print_symbol(self, list);
}

void trace_plugin_print_assignment(TracePlugin_ptr self, node_ptr symbol, node_ptr value) {
    OStream_ptr out = TraceOpt_output_stream(self->opt);
    OStream_printf(out, "  ");
    TracePlugin_print_symbol(self, symbol);
    OStream_printf(out, " = ");
    TracePlugin_print_list(self, value);
    OStream_printf(out, "\n");
}

// Asks the trace manager once per symbol and run, and answers repeats from the table. Hidden is
// stored as -1 rather than 0, so that a stored answer cannot be mistaken for the null of a missing
// entry.
bool trace_plugin_is_visible_symbol(TracePlugin_ptr self, node_ptr symbol) {
    node_ptr known = find_assoc(self->visibility_table, symbol);
    if (known != nullptr) {
        return NODE_TO_INT(known) == 1;
    }
    auto mgr = (TraceMgr_ptr)BrannocEnv_get_value(trace_plugin_environment(self), ENV_TRACE_MGR);
    bool visible = TraceMgr_is_visible_symbol(mgr, symbol);
    insert_assoc(self->visibility_table, symbol, NODE_FROM_INT(visible ? 1 : -1));
    return visible;
}

TraceIteratorType trace_plugin_input_filter(const TracePlugin_ptr self) {
    return TraceOpt_show_defines(self->opt) ? TRACE_FILTER_INPUT : TRACE_FILTER_INPUT_VARS;
}

TraceIteratorType trace_plugin_state_filter(const TracePlugin_ptr self) {
    return TraceOpt_show_defines(self->opt) ? TRACE_FILTER_STATE : TRACE_FILTER_SF_VARS;
}

TraceIteratorType trace_plugin_state_input_filter(const TracePlugin_ptr self) {
    return TraceOpt_show_defines(self->opt) ? TRACE_FILTER_STATE_INPUT_DEFINES : TRACE_FILTER_NONE;
}

std::vector<node_ptr> trace_plugin_visible_symbols(TracePlugin_ptr self, TraceIteratorType filter) {
    std::vector<node_ptr> result;
    TraceSymbolsIter iter = Trace_symbols_iter(self->trace, filter);
    node_ptr symbol;
    while (Trace_symbols_iter_fetch(&iter, &symbol)) {
        if (trace_plugin_is_visible_symbol(self, symbol)) {
            result.push_back(symbol);
        }
    }
    return result;
}

// Takes the environment from the trace, so it needs a run in progress.
BrannocEnv_ptr trace_plugin_environment(const TracePlugin_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self->trace));
}

TracePluginRange trace_plugin_range(const TracePlugin_ptr self) {
    int from = TraceOpt_from_here(self->opt);
    int to = TraceOpt_to_here(self->opt);
    TracePluginRange range;
    range.first =
        from != 0 ? Trace_ith_iter(self->trace, (unsigned int)from) : Trace_first_iter(self->trace);
    // The stop is one past the last wanted step: from 2 to 4 gives a stop at step 5 and prints 2,
    // 3 and 4. Without an upper bound it is null and the walk ends with the trace.
    range.stop = to != 0 ? Trace_ith_iter(self->trace, (unsigned int)to + 1) : nullptr;
    range.first_number = from != 0 ? from : 1;
    return range;
}

std::vector<TraceIter> trace_plugin_printed_steps(const TracePlugin_ptr self) {
    std::vector<TraceIter> steps;
    TracePluginRange range = trace_plugin_range(self);
    for (TraceIter step = range.first; step != range.stop && !TraceIter_is_end(step);
         step = TraceIter_get_next(step)) {
        // The list is completed before it is returned, so the defines of the whole range are
        // evaluated before a caller prints its first step.
        if (TraceOpt_show_defines(self->opt)) {
            trace_step_evaluate_defines(self->trace, step);
        }
        steps.push_back(step);
    }
    return steps;
}
