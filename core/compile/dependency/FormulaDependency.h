#ifndef CORE_COMPILE_DEPENDENCY_FORMULADEPENDENCY_H
#define CORE_COMPILE_DEPENDENCY_FORMULADEPENDENCY_H

// Formula dependencies: the symbols an expression depends on, looking through DEFINEs and module
// parameters. The service of an environment (under "+>_dependency") is a master walker with a
// walker for core expressions and one for PSL; results are memoised per symbol table in its
// handled hash "fdh", by expression, context, filter, preserve-time flag and time. Every set
// returned belongs to the caller.

#include "core/node/node_walker.h"
#include "core/set/set.h"
#include "core/utils/handles.h"

typedef struct FormulaDependency_TAG* FormulaDependency_ptr;

#define FORMULA_DEPENDENCY(x) ((FormulaDependency_ptr)(x))

// Filter bits: what kinds of symbols a request asks for.
enum DependencyFilter {
    VFT_CURRENT = 1,    // state variables read in the current state
    VFT_NEXT = 2,       // state variables read in the next state
    VFT_INPUT = 4,      // input variables
    VFT_FROZEN = 8,     // frozen variables
    VFT_DEFINE = 16,    // DEFINE and array DEFINE names met on the way
    VFT_FUNCTION = 32,  // function names
    VFT_CONSTANTS = 64, // symbolic constants
    VFT_CNIF = 15,      // every kind of variable
};

FormulaDependency_ptr FormulaDependency_create(BrannocEnv_ptr env);
// Destroys the registered walkers too.
void FormulaDependency_destroy(FormulaDependency_ptr self);

// With preserve_time set, variables read inside next() come back as next(v) (state and frozen
// ones) and those inside ATTIME(e, t) as ATTIME(v, t).
Set_t FormulaDependency_get_dependencies_by_type(FormulaDependency_ptr self,
                                                 SymbTable_ptr symb_table, node_ptr formula,
                                                 node_ptr context, int filter, bool preserve_time);
Set_t FormulaDependency_get_dependencies(FormulaDependency_ptr self, SymbTable_ptr symb_table,
                                         node_ptr formula, node_ptr context);
// The union for three formulas, each with no context.
Set_t FormulaDependency_formulae_get_dependencies(FormulaDependency_ptr self,
                                                  SymbTable_ptr symb_table, node_ptr formula1,
                                                  node_ptr formula2, node_ptr formula3);
Set_t FormulaDependency_formulae_get_dependencies_by_type(FormulaDependency_ptr self,
                                                          SymbTable_ptr symb_table,
                                                          node_ptr formula1, node_ptr formula2,
                                                          node_ptr formula3, int filter,
                                                          bool preserve_time);

// The same through the environment's service.
Set_t Formula_GetDependencies(SymbTable_ptr symb_table, node_ptr formula, node_ptr context);
Set_t Formula_GetDependenciesByType(SymbTable_ptr symb_table, node_ptr formula, node_ptr context,
                                    int filter, bool preserve_time);
Set_t Formulae_GetDependencies(SymbTable_ptr symb_table, node_ptr formula1, node_ptr formula2,
                               node_ptr formula3);
Set_t Formulae_GetDependenciesByType(SymbTable_ptr symb_table, node_ptr formula1, node_ptr formula2,
                                     node_ptr formula3, int filter, bool preserve_time);

#endif
