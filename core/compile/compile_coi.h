#ifndef CORE_COMPILE_COMPILE_COI_H
#define CORE_COMPILE_COMPILE_COI_H

// Cones of influence over the assignments and constraints of a flat hierarchy, and the constants
// of an expression. Direct dependencies and cones are cached per symbol table for the hierarchy
// that filled the caches; asking with another hierarchy fills them anew.

#include "core/compile/FlatHierarchy.h"
#include "core/set/set.h"
#include "core/utils/handles.h"

// The dependency filter of cones: state variables now and next, inputs, frozen variables and
// functions.
enum { COI_DEPENDENCY_FILTER = 47 };

// A new set of the constants in the expression.
Set_t Formula_GetConstants(SymbTable_ptr symb_table, node_ptr expression, node_ptr context);
// A new set: the variables with the cone of influence of each.
Set_t ComputeCOI(SymbTable_ptr symb_table, FlatHierarchy_ptr hierarchy, Set_t variables);
// A new set: the variables of the expression closed under dependencies for at most steps steps
// (-1: no bound); reached_fixpoint, when given, tells whether the closure found nothing new.
Set_t ComputeCOIFixpoint(SymbTable_ptr symb_table, FlatHierarchy_ptr hierarchy, node_ptr expression,
                         int steps, bool* reached_fixpoint);

// Forgets which hierarchy filled the cone caches, so that the next cone fills them anew.
void Compile_coi_forget_hierarchy(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy);

#endif
