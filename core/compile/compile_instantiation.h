#ifndef CORE_COMPILE_COMPILE_INSTANTIATION_H
#define CORE_COMPILE_COMPILE_INSTANTIATION_H

// Instantiation of a parsed module hierarchy into a flat model: the module table, the instances
// of `main` and of every sub-module with their parameters, DEFINEs, variables, constants and
// processes, declared under qualified names in one layer; the constraints, assignments, fairness
// conditions and properties gathered in a flat hierarchy, which is then processed and checked.

#include "core/compile/FlatHierarchy.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/utils/handles.h"

// Environment values of the flattener.
#define COMPILE_MODULE_HASH "compile_module_hash"
#define COMPILE_MODULE_STACK "module_stack"
#define COMPILE_PROC_SELECTOR_VNAME "proc_selector_vname"
#define COMPILE_VARIABLE_MODE "compile_variable_instantiate_mode"
#define COMPILE_FUNCTION_MODE "compile_function_instantiate_mode"
#define COMPILE_FLATTENER_INITIALIZED "flattener_initialized"

// Variable modes (the kind given to Compile_DeclareVariable is mode - 5).
enum {
    COMPILE_STATE_VARS_MODE = 5,
    COMPILE_FROZEN_VARS_MODE = 6,
    COMPILE_INPUT_VARS_MODE = 7,
};

// Enters every MODULE of the parsed model into the module table.
void CompileFlatten_init_flattener(BrannocEnv_ptr env);
// Enters one MODULE node; a second module of the same name is a multiple declaration.
void CompileFlatten_hash_module(BrannocEnv_ptr env, node_ptr module);
// Frees the module table, stack and process selector name; does nothing when not initialised.
void CompileFlatten_quit_flattener(BrannocEnv_ptr env);

// The flat model of the parsed model in the layer "model": 0 on success, 1 after undoing what
// was built.
int CompileFlatten_flatten_smv(BrannocEnv_ptr env, bool calc_constraints, bool expand_arrays);

// A new flat hierarchy of the module instantiated as instance_name, owned by the caller.
FlatHierarchy_ptr Compile_FlattenHierarchy(BrannocEnv_ptr env, SymbTable_ptr symb_table,
                                           SymbLayer_ptr layer, node_ptr module_name,
                                           node_ptr instance_name, node_ptr actuals,
                                           bool process_vars, bool calc_constraints,
                                           bool expand_arrays, HrcNode_ptr hrc_node);
// Instantiates one process (or `main`) and prepends its pair to the assignment list.
void Compile_ConstructHierarchy(BrannocEnv_ptr env, SymbTable_ptr symb_table, SymbLayer_ptr layer,
                                node_ptr module_name, node_ptr instance_name, node_ptr actuals,
                                FlatHierarchy_ptr hierarchy, HrcNode_ptr hrc_node,
                                hash_ptr instances, bool expand_arrays);
// Process selection, flattening of the constraints, collection of the assignments and the
// well-formedness and type checks.
void Compile_ProcessHierarchy(BrannocEnv_ptr env, SymbTable_ptr symb_table, SymbLayer_ptr layer,
                              FlatHierarchy_ptr hierarchy, node_ptr instance_name,
                              bool process_vars, bool calc_constraints);

// The type of a type expression, owned by the caller.
SymbType_ptr Compile_InstantiateType(SymbTable_ptr symb_table, SymbLayer_ptr layer, node_ptr name,
                                     node_ptr type_expr, node_ptr context, bool expand_arrays);
// True when a variable was declared (kind 0 state, 1 frozen, 2 input); a single-value
// enumeration becomes a constant DEFINE and gives false.
bool Compile_DeclareVariable(SymbTable_ptr symb_table, SymbLayer_ptr layer, node_ptr name,
                             SymbType_ptr type, node_ptr context, int kind);
// True when the function was declared (mode 1: frozen functions).
bool Compile_DeclareFunction(SymbTable_ptr symb_table, SymbLayer_ptr layer, node_ptr name,
                             SymbType_ptr type, node_ptr context, int mode);

#endif
