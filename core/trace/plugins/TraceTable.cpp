#include "core/trace/plugins/TraceTable.h"

#include "core/trace/plugins/TracePlugin_private.h"
#include "core/utils/output_stream.h"
#include "quarl/mm.h"

#include <vector>

typedef struct TraceTable_TAG {
    TracePlugin __parent__;

    int style;
} TraceTable;

namespace {

void trace_table_finalize(Object_ptr object, void* arg) {
    (void)arg;
    trace_plugin_deinit(TRACE_PLUGIN(object));
    MMfree(object);
}

// The symbols of the three entries. Without defines the groups hold only variables, for the
// header and the lines alike.
struct Groups {
    std::vector<node_ptr> state;
    std::vector<node_ptr> combinatorial;
    std::vector<node_ptr> input;
};

// Reads the trace and options of the current run, so it is called anew by each layout instead of
// being kept in the record.
Groups groups_of(TracePlugin_ptr self) {
    Groups groups;
    groups.state = trace_plugin_visible_symbols(self, trace_plugin_state_filter(self));
    groups.combinatorial =
        trace_plugin_visible_symbols(self, trace_plugin_state_input_filter(self));
    groups.input = trace_plugin_visible_symbols(self, trace_plugin_input_filter(self));
    return groups;
}

// Writes no separator, as the two layouts place their tabs differently: after the cell when
// symbols are columns, before it when they are rows.
void print_cell(TracePlugin_ptr self, TraceIter step, node_ptr symbol) {
    node_ptr value = Trace_step_get_value(self->trace, step, symbol);
    if (value != nullptr) {
        TracePlugin_print_symbol(self, value);
    } else {
        OStream_printf(TraceOpt_output_stream(self->opt), "-");
    }
}

void print_dashes(OStream_ptr out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        OStream_printf(out, "-\t");
    }
}

void print_cells(TracePlugin_ptr self, TraceIter step, const std::vector<node_ptr>& symbols) {
    for (node_ptr symbol : symbols) {
        print_cell(self, step, symbol);
        OStream_printf(TraceOpt_output_stream(self->opt), "\t");
    }
}

void print_symbols_on_columns(TracePlugin_ptr self) {
    OStream_ptr out = TraceOpt_output_stream(self->opt);
    Groups groups = groups_of(self);
    OStream_printf(out, "Name\t");
    for (const std::vector<node_ptr>* group :
         {&groups.state, &groups.combinatorial, &groups.input}) {
        for (node_ptr symbol : *group) {
            TracePlugin_print_symbol(self, symbol);
            OStream_printf(out, "\t");
        }
    }
    OStream_printf(out, "\n");
    size_t ns = groups.state.size();
    size_t nc = groups.combinatorial.size();
    size_t ni = groups.input.size();
    TraceIter first = Trace_first_iter(self->trace);
    int n = trace_plugin_range(self).first_number;
    for (TraceIter step : trace_plugin_printed_steps(self)) {
        // Compared with the first step of the trace, not of the range: a range starting at step 3
        // opens with C3 and I3, because a transition leads into that step.
        if (step != first) {
            OStream_printf(out, "C%d\t", n);
            print_dashes(out, ns);
            print_cells(self, step, groups.combinatorial);
            print_dashes(out, ni);
            OStream_printf(out, "\n");
            OStream_printf(out, "I%d\t", n);
            print_dashes(out, ns + nc);
            print_cells(self, step, groups.input);
            OStream_printf(out, "\n");
        }
        OStream_printf(out, "S%d\t", n);
        print_cells(self, step, groups.state);
        print_dashes(out, nc + ni);
        OStream_printf(out, "\n");
        ++n;
    }
}

// Tells which symbol group a column of the row layout can show values for.
enum Entry { COMBINATORIAL, INPUT, STATE };

struct Column {
    Entry entry;
    TraceIter step;
};

// Symbols are on the lines here, so the steps are walked first to print the header and record its
// columns; every symbol line then goes over the same columns. A trace of two steps gives the
// columns S1, C2, I2 and S2.
void print_symbols_on_rows(TracePlugin_ptr self) {
    OStream_ptr out = TraceOpt_output_stream(self->opt);
    Groups groups = groups_of(self);
    TraceIter first = Trace_first_iter(self->trace);
    int n = trace_plugin_range(self).first_number;
    std::vector<Column> columns;
    OStream_printf(out, "Step\t");
    for (TraceIter step : trace_plugin_printed_steps(self)) {
        if (step != first) {
            OStream_printf(out, "C%d\tI%d\t", n, n);
            // Has to be pushed in the order the header names them, since the cells below are
            // matched to the header by position alone.
            columns.push_back({COMBINATORIAL, step});
            columns.push_back({INPUT, step});
        }
        OStream_printf(out, "S%d\t", n);
        columns.push_back({STATE, step});
        ++n;
    }
    OStream_printf(out, "\n");
    // The order of the symbol lines, the same as the column order of the other layout. The
    // pointers refer to the local groups, which outlive this array.
    const std::pair<Entry, const std::vector<node_ptr>*> rows[] = {
        {STATE, &groups.state}, {COMBINATORIAL, &groups.combinatorial}, {INPUT, &groups.input}};
    for (const auto& row : rows) {
        for (node_ptr symbol : *row.second) {
            TracePlugin_print_symbol(self, symbol);
            for (const Column& column : columns) {
                OStream_printf(out, "\t");
                // For a state symbol over S1, C2, I2 and S2 this gives value, dash, dash, value.
                if (column.entry == row.first) {
                    print_cell(self, column.step, symbol);
                } else {
                    OStream_printf(out, "-");
                }
            }
            OStream_printf(out, "\n");
        }
    }
}

int trace_table_action(const TracePlugin_ptr self) {
    // Any style other than the column one falls to the row layout, matching the description chosen
    // in TraceTable_create.
    if (TRACE_TABLE(self)->style == TRACE_TABLE_TYPE_COLUMN) {
        print_symbols_on_columns(self);
    } else {
        print_symbols_on_rows(self);
    }
    return 0;
}

} // namespace

TraceTable_ptr TraceTable_create(int style) {
    auto self = (TraceTable_ptr)MMalloc(sizeof(TraceTable));
    trace_plugin_init(TRACE_PLUGIN(self), style == TRACE_TABLE_TYPE_COLUMN
                                              ? "TRACE TABLE PLUGIN - symbols on column"
                                              : "TRACE TABLE PLUGIN - symbols on row");
    OBJECT(self)->finalize = trace_table_finalize;
    TRACE_PLUGIN(self)->action = trace_table_action;
    self->style = style;
    return self;
}
