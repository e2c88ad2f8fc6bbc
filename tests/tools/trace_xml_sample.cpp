// Prints a two-step trace whose names, values and description hold XML's special characters with
// one of the library's XML printers, for a test that parses the result:
//
//   trace_xml_sample 4|6
//
// 4 is the document printer, 6 the element printer. Status 0 after printing, 255 on a usage
// error or a failed print.
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/ustring.h"
#include "core/wff/expr_mgr.h"

#include <cstdio>
#include <string>

namespace {

// Shorthand for building the sample's symbol nodes. Both managers are borrowed from the
// environment that print_sample receives, so nothing here is released, and the nodes come from the
// environment's own node manager.
struct Names {
    NodeMgr_ptr nodes;
    UStringMgr_ptr strings;

    node_ptr atom(const char* text) const {
        return NodeMgr_find_node(nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, text),
                                 nullptr);
    }
    // Wraps the atom in a DOT node whose left child is null. The three variables are declared
    // under such names, while the enumeration's constants are bare atoms.
    node_ptr name(const char* text) const {
        return NodeMgr_find_node(nodes, DOT, nullptr, atom(text));
    }
};

int print_sample(BrannocEnv_ptr env, int plugin) {
    Names names{(NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR),
                (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR)};
    auto st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    SymbLayer_ptr layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
    node_ptr odd = names.atom("v<1&\"q'>");
    node_ptr plain = names.atom("plain");
    SymbLayer_declare_constant(layer, odd);
    SymbLayer_declare_constant(layer, plain);
    // The enumeration's values form a cons list ended by null, here odd and then plain.
    node_ptr values = NodeMgr_cons(names.nodes, odd, NodeMgr_cons(names.nodes, plain, nullptr));
    node_ptr state = names.name("s<&\"t");
    node_ptr frozen = names.name("f&r z");
    node_ptr input = names.name("i\"n<");
    SymbLayer_declare_state_var(layer, state, SymbType_create(env, SYMB_TYPE_ENUM, values));
    SymbLayer_declare_frozen_var(layer, frozen, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    SymbLayer_declare_input_var(layer, input, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));

    NodeList_ptr symbols = NodeList_create();
    for (node_ptr symbol : {state, frozen, input}) {
        NodeList_append(symbols, symbol);
    }
    Trace_ptr trace =
        Trace_create(st, "a <\"&'> description", TRACE_TYPE_CNTEXAMPLE, symbols, false);
    NodeList_destroy(symbols);
    TraceIter first = Trace_first_iter(trace);
    // The first step gives state a UNION of both constants, so the printer has to render a
    // compound value as well as single atoms. The input gets no value in this step.
    Trace_step_put_value(trace, first, state, NodeMgr_find_node(names.nodes, UNION, odd, plain));
    Trace_step_put_value(trace, first, frozen, ExprMgr_true(exprs));
    TraceIter second = Trace_append_step(trace);
    // The input's only value sits in the second step, where state also changes to the constant
    // with special characters. The frozen variable is set in the first step alone.
    Trace_step_put_value(trace, second, input, ExprMgr_false(exprs));
    Trace_step_put_value(trace, second, state, odd);

    auto mgr = (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR);
    int index = TraceMgr_register_trace(mgr, trace);
    return TraceMgr_execute_plugin(mgr, nullptr, plugin, index);
}

} // namespace

int main(int argc, char** argv) {
    // A wrong argument count becomes an empty string, which fails the check below and ends in the
    // same usage message as an unknown printer number.
    const std::string plugin = argc == 2 ? argv[1] : "";
    if (plugin != "4" && plugin != "6") {
        std::fprintf(stderr, "usage: trace_xml_sample 4|6\n");
        return 255;
    }
    BrannocCore_init_data();
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    // The result is kept in a local so that the core can be shut down and the environment
    // destroyed before it decides the exit status.
    int result = print_sample(env, plugin == "4" ? 4 : 6);
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    return result == 0 ? 0 : 255;
}
