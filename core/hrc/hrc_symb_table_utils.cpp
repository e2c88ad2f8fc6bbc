/*
 * Declares the symbols of one hierarchy node in a symbol layer, under the context of its instance.
 * Parameters come first, then variables, functions, defines, array defines and constants; defines
 * have their names resolved through the table, while the declarations go to the layer. Child
 * instances are not visited. Clashes and unsupported types are reported through the error manager,
 * and nothing here takes back the symbols declared before such a report.
 */
#include "core/hrc/hrc_symb_table_utils.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/hrc/HrcNode.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"

namespace {

BrannocEnv_ptr table_env(SymbTable_ptr table) {
    return EnvObject_get_environment(ENV_OBJECT(table));
}

ErrorMgr_ptr error_manager(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

node_ptr normalise(BrannocEnv_ptr env, node_ptr name) {
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
    return MasterNormalizer_normalize_node(normalizer, name);
}

node_ptr resolved(SymbTable_ptr table, node_ptr name, node_ptr context) {
    return ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(table, name, context));
}

} // namespace

// Cells hold the name on the left and the type on the right. The mode goes unchanged to
// Compile_DeclareVariable; the calls below pass 0 for state, 1 for frozen and 2 for input
// variables.
void hrc_symb_table_utils_declare_variables(SymbTable_ptr symb_table, SymbLayer_ptr layer,
                                            Oiter iter, node_ptr context, int mode) {
    BrannocEnv_ptr env = table_env(symb_table);
    for (; !Oiter_is_end(iter); iter = Oiter_next(iter)) {
        node_ptr cell = (node_ptr)Oiter_element(iter);
        if (cdr(cell) != nullptr && node_get_type(cdr(cell)) == PROCESS) {
            StreamMgr_print_error((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                                  "%s\n", "Processes are not yet supported by the HRC hierarchy");
            // An error the caller's handler catches, not the end of the process.
            ErrorMgr_brannoc_exit(error_manager(env), 1);
        }
        node_ptr name = normalise(env, car(cell));
        // The type is instantiated for this context first, because the declaration takes the
        // finished type.
        SymbType_ptr type =
            Compile_InstantiateType(symb_table, layer, name, cdr(cell), context, false);
        Compile_DeclareVariable(symb_table, layer, name, type, context, mode);
    }
}

// Declares the name and, for an array body, a define for each entry. For a with the body [x, [y,
// z]] the names are a, a[0], a[1], a[1][0] and a[1][1]; a and a[1] are array defines and the
// others plain ones.
void hrc_symb_table_utils_instantiate_array_define(SymbTable_ptr symb_table, SymbLayer_ptr layer,
                                                   node_ptr name, node_ptr context,
                                                   node_ptr body) {
    BrannocEnv_ptr env = table_env(symb_table);
    if (!SymbLayer_can_declare_define(layer, name)) {
        ErrorMgr_error_redefining(error_manager(env), name);
    }
    // A null body or a node other than ARRAY_DEF ends the recursion as a plain define.
    if (body == nullptr || node_get_type(body) != ARRAY_DEF) {
        SymbLayer_declare_define(layer, name, context, body);
        return;
    }
    SymbLayer_declare_array_define(layer, name, context, body);
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    int index = 0;
    // The entries form a list: car(element) is the value, cdr(element) the next cell. An empty
    // list declares the array name alone.
    for (node_ptr element = car(body); element != nullptr; element = cdr(element), ++index) {
        node_ptr element_name =
            NodeMgr_find_node(nodes, ARRAY, name, NodeMgr_find_node(nodes, NUMBER,
                                                                     NODE_FROM_INT(index), nullptr));
        hrc_symb_table_utils_instantiate_array_define(symb_table, layer, element_name, context,
                                                      car(element));
    }
}

void hrc_symb_table_utils_populate_symb_table(SymbTable_ptr symb_table, SymbLayer_ptr layer,
                                              HrcNode_ptr node, node_ptr context) {
    BrannocEnv_ptr env = table_env(symb_table);
    // Actual parameters are read in the parent's context.
    Oiter formal = HrcNode_get_formal_parameters_iter(node);
    // Actuals and formals are walked in step, but the end test looks at the actuals alone, so the
    // node must hold at least as many formals as actuals.
    for (Oiter actual = HrcNode_get_actual_parameters_iter(node); !Oiter_is_end(actual);
         actual = Oiter_next(actual), formal = Oiter_next(formal)) {
        node_ptr formal_name = car((node_ptr)Oiter_element(formal));
        // For an instance p.c with formal x, the name p.c.x is bound to the actual expression,
        // read in p. With a null context the parent context is null too.
        SymbLayer_declare_parameter(layer, CompileFlatten_concat_contexts(env, context, formal_name),
                                    context != nullptr ? car(context) : nullptr,
                                    car((node_ptr)Oiter_element(actual)));
    }
    hrc_symb_table_utils_declare_variables(symb_table, layer,
                                           HrcNode_get_state_variables_iter(node), context, 0);
    hrc_symb_table_utils_declare_variables(symb_table, layer,
                                           HrcNode_get_frozen_variables_iter(node), context, 1);
    hrc_symb_table_utils_declare_variables(symb_table, layer,
                                           HrcNode_get_input_variables_iter(node), context, 2);
    // Functions are symbols of the node too.
    for (Oiter it = HrcNode_get_frozen_functions_iter(node); !Oiter_is_end(it);
         it = Oiter_next(it)) {
        node_ptr cell = (node_ptr)Oiter_element(it);
        node_ptr name = normalise(env, car(cell));
        SymbType_ptr type = Compile_InstantiateType(symb_table, layer, name, cdr(cell), context,
                                                    false);
        // Functions get mode 1, the value used above for frozen variables.
        Compile_DeclareFunction(symb_table, layer, name, type, context, 1);
    }
    for (Oiter it = HrcNode_get_defines_iter(node); !Oiter_is_end(it); it = Oiter_next(it)) {
        node_ptr cell = (node_ptr)Oiter_element(it);
        node_ptr name = resolved(symb_table, car(cell), context);
        if (!SymbLayer_can_declare_define(layer, name)) {
            // Tells two clashes apart: a define that hides a parameter and one that repeats
            // another symbol. The test relies on the parameters being declared already, so their
            // loop has to run before this one.
            if (SymbTable_is_symbol_parameter(symb_table, name)) {
                ErrorMgr_error_shadowing(error_manager(env), name);
            }
            ErrorMgr_error_redefining(error_manager(env), name);
        }
        SymbLayer_declare_define(layer, name, context, cdr(cell));
    }
    for (Oiter it = HrcNode_get_array_defines_iter(node); !Oiter_is_end(it);
         it = Oiter_next(it)) {
        node_ptr cell = (node_ptr)Oiter_element(it);
        hrc_symb_table_utils_instantiate_array_define(
            symb_table, layer, resolved(symb_table, car(cell), context), context, cdr(cell));
    }
    for (Oiter it = HrcNode_get_constants_iter(node); !Oiter_is_end(it); it = Oiter_next(it)) {
        node_ptr constant = normalise(env, (node_ptr)Oiter_element(it));
        // A constant that cannot be declared again is skipped without an error, so modules may
        // repeat it. Its name takes no context: the same constant in two instances is one symbol.
        if (SymbLayer_can_declare_constant(layer, constant)) {
            SymbLayer_declare_constant(layer, constant);
        }
    }
}
