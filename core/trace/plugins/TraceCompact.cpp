/*
 * Collects the visible symbols of a run once, prints them as the header, then walks the same list
 * again for every printed step, so the cells stay under their names. The action reads the trace
 * and options from the base record, so it has to be started through TracePlugin_action, which
 * fills them in.
 */
#include "core/trace/plugins/TraceCompact.h"

#include "core/trace/plugins/TracePlugin_private.h"
#include "core/utils/output_stream.h"
#include "quarl/mm.h"

#include <vector>

typedef struct TraceCompact_TAG {
    TracePlugin __parent__;
} TraceCompact;

namespace {

void trace_compact_finalize(Object_ptr object, void* arg) {
    (void)arg;
    // The base part goes first, since it still reads the record that is freed next.
    trace_plugin_deinit(TRACE_PLUGIN(object));
    MMfree(object);
}

int trace_compact_action(const TracePlugin_ptr self) {
    TraceOpt_ptr opt = self->opt;
    OStream_ptr out = TraceOpt_output_stream(opt);
    std::vector<node_ptr> columns =
        trace_plugin_visible_symbols(self, trace_plugin_input_filter(self));
    for (TraceIteratorType filter :
         {trace_plugin_state_filter(self), trace_plugin_state_input_filter(self)}) {
        std::vector<node_ptr> group = trace_plugin_visible_symbols(self, filter);
        columns.insert(columns.end(), group.begin(), group.end());
    }
    OStream_printf(out, "Steps\\Vars\t");
    for (node_ptr symbol : columns) {
        TracePlugin_print_symbol(self, symbol);
        OStream_printf(out, "\t");
    }
    OStream_printf(out, "\n");
    // Numbering follows the trace, not the output: a range that starts at step 3 prints Step3
    // first.
    int n = trace_plugin_range(self).first_number;
    for (TraceIter step : trace_plugin_printed_steps(self)) {
        OStream_printf(out, "Step%d\t", n++);
        for (node_ptr symbol : columns) {
            node_ptr value = Trace_step_get_value(self->trace, step, symbol);
            if (value != nullptr) {
                TracePlugin_print_symbol(self, value);
            } else {
                // A symbol without a value at this step still fills its cell, otherwise the later
                // values would shift left.
                OStream_printf(out, "-");
            }
            OStream_printf(out, "\t");
        }
        OStream_printf(out, "\n");
    }
    return 0;
}

} // namespace

TraceCompact_ptr TraceCompact_create(void) {
    auto self = (TraceCompact_ptr)MMalloc(sizeof(TraceCompact));
    trace_plugin_init(TRACE_PLUGIN(self),
                      "TRACE COMPACT PLUGIN - Shows the trace in a compact tabular fashion");
    OBJECT(self)->finalize = trace_compact_finalize;
    TRACE_PLUGIN(self)->action = trace_compact_action;
    return self;
}
