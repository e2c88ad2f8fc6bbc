#include "core/trace/plugins/TraceCompact.h"

#include "core/trace/eval/trace_eval.h"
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
    trace_plugin_deinit(TRACE_PLUGIN(object));
    MMfree(object);
}

int trace_compact_action(const TracePlugin_ptr self) {
    TraceOpt_ptr opt = self->opt;
    OStream_ptr out = TraceOpt_output_stream(opt);
    bool show_defines = TraceOpt_show_defines(opt);
    std::vector<node_ptr> columns = trace_plugin_visible_symbols(
        self, show_defines ? TRACE_FILTER_INPUT : TRACE_FILTER_INPUT_VARS);
    for (TraceIteratorType filter :
         {show_defines ? TRACE_FILTER_STATE : TRACE_FILTER_SF_VARS,
          show_defines ? TRACE_FILTER_STATE_INPUT_DEFINES : TRACE_FILTER_NONE}) {
        std::vector<node_ptr> group = trace_plugin_visible_symbols(self, filter);
        columns.insert(columns.end(), group.begin(), group.end());
    }
    OStream_printf(out, "Steps\\Vars\t");
    for (node_ptr symbol : columns) {
        TracePlugin_print_symbol(self, symbol);
        OStream_printf(out, "\t");
    }
    OStream_printf(out, "\n");
    TracePluginRange range = trace_plugin_range(self);
    int n = range.first_number;
    for (TraceIter step = range.first; step != range.stop && !TraceIter_is_end(step);
         step = TraceIter_get_next(step), ++n) {
        OStream_printf(out, "Step%d\t", n);
        if (show_defines) {
            trace_step_evaluate_defines(self->trace, step);
        }
        for (node_ptr symbol : columns) {
            node_ptr value = Trace_step_get_value(self->trace, step, symbol);
            if (value != nullptr) {
                TracePlugin_print_symbol(self, value);
            } else {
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
