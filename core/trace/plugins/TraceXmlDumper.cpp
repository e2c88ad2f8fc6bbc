/*
 * Writes a trace as XML, either as a document with its declaration or as a bare element to be
 * placed in another one. The action goes through the printed steps, gives each its own node
 * element and gathers the numbers of loopback steps for a closing list. Symbols and values pass
 * through the overridden print slots, which escape them for XML, while the base list printer is
 * kept and reaches the escaping through the symbol slot.
 */
#include "core/trace/plugins/TraceXmlDumper.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/anonymizers/NodeAnonymizerBase.h"
#include "core/node/printers/master_printer.h"
#include "core/trace/plugins/TracePlugin_private.h"
#include "core/utils/output_stream.h"
#include "core/utils/utils.h"
#include "quarl/mm.h"

#include <vector>

typedef struct TraceXmlDumper_TAG {
    TracePlugin __parent__;

    bool embedded;
} TraceXmlDumper;

namespace {

const char* const ROOT = "counter-example";
const char* const NODE = "node";
const char* const STATE = "state";
const char* const INPUT = "input";
const char* const COMBINATORIAL = "combinatorial";
const char* const VALUE = "value";
const char* const LOOPS = "loops";

void trace_xml_dumper_finalize(Object_ptr object, void* arg) {
    (void)arg;
    trace_plugin_deinit(TRACE_PLUGIN(object));
    MMfree(object);
}

// Differs from the base printer in making a string first, because escaping works on text and not
// on a node. The string belongs to this function and is freed once written.
void trace_xml_dumper_print_symbol(TracePlugin_ptr self, node_ptr symbol) {
    node_ptr shown = self->anonymizer != nullptr
                         ? NodeAnonymizerBase_map_expr(self->anonymizer, symbol)
                         : symbol;
    auto printer =
        (MasterPrinter_ptr)BrannocEnv_get_value(trace_plugin_environment(self), ENV_WFF_PRINTER);
    char* text = sprint_node(printer, shown);
    Utils_str_escape_xml_file(text, OStream_get_stream(TraceOpt_output_stream(self->opt)));
    MMfree(text);
}

void trace_xml_dumper_print_assignment(TracePlugin_ptr self, node_ptr symbol, node_ptr value) {
    OStream_ptr out = TraceOpt_output_stream(self->opt);
    OStream_printf(out, "\t\t\t<%s variable=\"", VALUE);
    // The symbol lands inside a quoted attribute, so an unescaped quote or angle bracket in its
    // name would break the markup.
    TracePlugin_print_symbol(self, symbol);
    OStream_printf(out, "\">");
    TracePlugin_print_list(self, value);
    OStream_printf(out, "</%s>\n", VALUE);
}

// The visible pairs of the step under the filter, as an element; none when there is no such
// pair, unless always is set.
void print_element(TracePlugin_ptr self, TraceIter step, TraceIteratorType filter, const char* name,
                   int number, bool always) {
    OStream_ptr out = TraceOpt_output_stream(self->opt);
    // The opening tag waits for the first visible pair, so a section whose symbols are all hidden
    // leaves no empty element behind.
    bool opened = false;
    if (filter != TRACE_FILTER_NONE) {
        TraceStepIter iter = Trace_step_iter(self->trace, step, filter);
        node_ptr symbol;
        node_ptr value;
        while (Trace_step_iter_fetch(&iter, &symbol, &value)) {
            if (!trace_plugin_is_visible_symbol(self, symbol)) {
                continue;
            }
            if (!opened) {
                OStream_printf(out, "\t\t<%s id=\"%d\">\n", name, number);
                opened = true;
            }
            TracePlugin_print_assignment(self, symbol, value);
        }
    }
    // Used for states: the element appears even without visible pairs, so every node has a state
    // with its number.
    if (!opened && always) {
        OStream_printf(out, "\t\t<%s id=\"%d\">\n", name, number);
        opened = true;
    }
    if (opened) {
        OStream_printf(out, "\t\t</%s>\n", name);
    }
}

int trace_xml_dumper_action(const TracePlugin_ptr self) {
    TraceOpt_ptr opt = self->opt;
    Trace_ptr trace = self->trace;
    OStream_ptr out = TraceOpt_output_stream(opt);
    FILE* file = OStream_get_stream(out);
    bool show_defines = TraceOpt_show_defines(opt);
    TraceIteratorType inputs = trace_plugin_input_filter(self);
    TraceIteratorType states = trace_plugin_state_filter(self);
    // Takes the whole combinatorial section whenever defines are shown, without asking the
    // separate option for defines with next values.
    TraceIteratorType transitions = show_defines ? TRACE_FILTER_COMBINATORIAL : TRACE_FILTER_NONE;
    // An XML declaration may stand only at the very start of a document, so an embedded element
    // must leave it out.
    if (!TRACE_XML_DUMPER(self)->embedded) {
        OStream_printf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    }
    OStream_printf(out, "<%s type=\"%d\" desc=\"", ROOT, (int)Trace_get_type(trace));
    // The description is free text inside an attribute and needs the same escaping as the symbols.
    Utils_str_escape_xml_file(Trace_get_desc(trace), file);
    OStream_printf(out, "\" >\n");
    std::vector<int> loops;
    int first_number = trace_plugin_range(self).first_number;
    int n = first_number;
    for (TraceIter step : trace_plugin_printed_steps(self)) {
        if (Trace_step_is_loopback(trace, step)) {
            loops.push_back(n);
        }
        // The transition and inputs into step n are written before the node of step n opens, so
        // they sit in the node of step n - 1 but carry the id n. For steps 1 and 2, the first node
        // holds state 1, combinatorial 2 and input 2, and the second holds state 2.
        print_element(self, step, transitions, COMBINATORIAL, n, false);
        print_element(self, step, inputs, INPUT, n, false);
        // The first printed step has no earlier node to close.
        if (n != first_number) {
            OStream_printf(out, "\t</%s>\n", NODE);
        }
        OStream_printf(out, "\t<%s>\n", NODE);
        print_element(self, step, states, STATE, n, true);
        ++n;
    }
    // Closes the node of the last step. If no step was printed, n has not moved and no node is
    // open.
    if (n != first_number) {
        OStream_printf(out, "\t</%s>\n", NODE);
    }
    // Written even when there are no loops. For loopbacks at steps 2 and 4 the content is "2 ,4 ",
    // with the comma placed before each number but the first.
    OStream_printf(out, "\t<%s> ", LOOPS);
    for (size_t i = 0; i < loops.size(); ++i) {
        if (i > 0) {
            OStream_printf(out, ",");
        }
        OStream_printf(out, "%d ", loops[i]);
    }
    OStream_printf(out, "</%s>\n", LOOPS);
    OStream_printf(out, "</%s>\n", ROOT);
    return 0;
}

} // namespace

TraceXmlDumper_ptr TraceXmlDumper_create(bool embedded) {
    auto self = (TraceXmlDumper_ptr)MMalloc(sizeof(TraceXmlDumper));
    trace_plugin_init(TRACE_PLUGIN(self), embedded
                                              ? "TRACE XML EMBEDDED DUMP PLUGIN - an xml element"
                                              : "TRACE XML DUMP PLUGIN - an xml document");
    OBJECT(self)->finalize = trace_xml_dumper_finalize;
    TracePlugin_ptr plugin = TRACE_PLUGIN(self);
    // Set after trace_plugin_init, which would otherwise put the base slots back.
    plugin->action = trace_xml_dumper_action;
    plugin->print_symbol = trace_xml_dumper_print_symbol;
    plugin->print_assignment = trace_xml_dumper_print_assignment;
    self->embedded = embedded;
    return self;
}
