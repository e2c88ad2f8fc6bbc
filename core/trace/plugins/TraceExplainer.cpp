/*
 * Prints a trace step by step as indented assignments, using one Printer object for the whole run.
 * The action picks the sections to show from the options, and for a step passes them to the
 * printer in the order transition defines, inputs, state. The printer remembers the last value
 * shown for a symbol across steps and sections, which is how unchanged values are left out.
 */
#include "core/trace/plugins/TraceExplainer.h"

#include "core/cinit/brannoc_env.h"
#include "core/trace/plugins/TracePlugin_private.h"
#include "core/utils/output_stream.h"
#include "quarl/mm.h"

#include <map>

typedef struct TraceExplainer_TAG {
    TracePlugin __parent__;

    bool changes_only;
} TraceExplainer;

namespace {

void trace_explainer_finalize(Object_ptr object, void* arg) {
    (void)arg;
    trace_plugin_deinit(TRACE_PLUGIN(object));
    MMfree(object);
}

// Lives for one run, so its memory of printed values starts empty: the first printed step is shown
// in full even when the range begins in the middle of the trace.
class Printer {
public:
    Printer(TracePlugin_ptr plugin, bool changes_only)
        : plugin_(plugin), changes_only_(changes_only) {}

    // The visible pairs of the step under the filter; the input header, when asked, comes before
    // the first pair, visible or not.
    void print(TraceIter step, TraceIteratorType filter, bool input_header = false,
               int trace_id = 0, int number = 0) {
        if (filter == TRACE_FILTER_NONE) {
            return;
        }
        TraceStepIter iter = Trace_step_iter(plugin_->trace, step, filter);
        node_ptr symbol;
        node_ptr value;
        bool first = true;
        while (Trace_step_iter_fetch(&iter, &symbol, &value)) {
            // The header hangs on the first fetched pair, so a step without input pairs gets none,
            // while a step whose inputs are hidden or unchanged still does.
            if (first && input_header) {
                OStream_printf(TraceOpt_output_stream(plugin_->opt), "-> Input: %d.%d <-\n",
                               trace_id, number);
            }
            // Cleared before the visibility test, or a hidden first symbol would let the header
            // appear twice.
            first = false;
            if (!trace_plugin_is_visible_symbol(plugin_, symbol)) {
                continue;
            }
            auto last = last_printed_.find(symbol);
            // Values are compared as node pointers. With x = 1, 1, 2 over three steps, x is
            // printed at the first and third step only.
            if (changes_only_ && last != last_printed_.end() && last->second == value) {
                continue;
            }
            TracePlugin_print_assignment(plugin_, symbol, value);
            last_printed_[symbol] = value;
        }
    }

private:
    TracePlugin_ptr plugin_;
    bool changes_only_;
    std::map<node_ptr, node_ptr> last_printed_;
};

int trace_explainer_action(const TracePlugin_ptr self) {
    TraceOpt_ptr opt = self->opt;
    Trace_ptr trace = self->trace;
    bool show_defines = TraceOpt_show_defines(opt);
    TraceIteratorType inputs = trace_plugin_input_filter(self);
    TraceIteratorType states = trace_plugin_state_filter(self);
    // Without defines this is the empty filter, on which print returns at once. Defines that
    // involve next values are added only when their own option is set too.
    TraceIteratorType transitions = !show_defines ? TRACE_FILTER_NONE
                                    : TraceOpt_show_defines_with_next(opt)
                                        ? TRACE_FILTER_COMBINATORIAL
                                        : TRACE_FILTER_STATE_INPUT_DEFINES;
    OStream_ptr out = TraceOpt_output_stream(opt);
    BrannocEnv_ptr env = trace_plugin_environment(self);
    OStream_printf(out, "Trace Description: %s \n", Trace_get_desc(trace));
    OStream_printf(out, "Trace Type: %s \n", TraceType_to_string(env, Trace_get_type(trace)));
    OStream_inc_indent_size(out);
    Printer printer(self, TRACE_EXPLAINER(self)->changes_only);
    int id = Trace_get_id(trace);
    int n = trace_plugin_range(self).first_number;
    for (TraceIter step : trace_plugin_printed_steps(self)) {
        printer.print(step, transitions);
        printer.print(step, inputs, true, id, n);
        // Written between the inputs and the state, so the mark stands right above the state the
        // loop returns to.
        if (Trace_step_is_loopback(trace, step)) {
            OStream_printf(out, "-- Loop starts here\n");
        }
        // Printed even when no assignment follows, so a state equal to the previous one still
        // shows up with its number.
        OStream_printf(out, "-> State: %d.%d <-\n", id, n);
        printer.print(step, states);
        ++n;
    }
    OStream_dec_indent_size(out);
    return 0;
}

} // namespace

TraceExplainer_ptr TraceExplainer_create(bool changes_only) {
    auto self = (TraceExplainer_ptr)MMalloc(sizeof(TraceExplainer));
    trace_plugin_init(TRACE_PLUGIN(self), changes_only
                                              ? "BASIC TRACE EXPLAINER - shows changes only"
                                              : "BASIC TRACE EXPLAINER - shows all variables");
    OBJECT(self)->finalize = trace_explainer_finalize;
    TRACE_PLUGIN(self)->action = trace_explainer_action;
    self->changes_only = changes_only;
    return self;
}
