#ifndef CORE_WFF_REWRITE_WFF_REWRITE_H
#define CORE_WFF_REWRITE_WFF_REWRITE_H

// Property rewriting: a property that reads input variables or next values becomes a property
// over fresh Boolean state variables, the monitors, each tied to the sub-formula it replaces by
// constraints added to a flat hierarchy; in its generalised form LTL properties that are
// invariants in disguise (G p, p -> G q, G p -> G q and conjunctions of invariants) come back as
// invariants. This sits above the symbol table, the flattener and the flat hierarchy, unlike the
// rest of the wff package.

#include "core/compile/FlatHierarchy.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/utils/handles.h"
#include "core/utils/tuple.h"

// How a monitor follows its sub-formula.
typedef enum WffRewriteMethod {
    // The monitor equals the sub-formula in every state.
    WFF_REWRITE_METHOD_SAME_STEP = 0,
    // The monitor takes the sub-formula's value one step later; the formula reads it through X.
    WFF_REWRITE_METHOD_DELAYED = 1,
} WffRewriteMethod;

// What is rewritten.
typedef enum WffRewriteKind {
    // Properties that read inputs or next values.
    WFF_REWRITE_INPUT_NEXT = 0,
    // Also invariant-shaped LTL properties, and always invariants.
    WFF_REWRITE_GENERALISED = 1,
} WffRewriteKind;

// Whether the formula, flattened with its DEFINEs expanded, reads inputs or next values.
bool Wff_Rewrite_is_rewriting_needed(SymbTable_ptr symb_table, node_ptr formula, node_ptr context);

// A new pair (rewritten formula, property kind: one of SPEC, LTLSPEC, PSLSPEC, INVARSPEC and
// COMPUTE) that the caller destroys, or null for a null formula. Monitors are declared in the
// layer as Boolean state variables and added with their constraints to the hierarchy.
Pair_ptr Wff_Rewrite_rewrite_formula_generic(BrannocEnv_ptr env, WffRewriteMethod method,
                                             WffRewriteKind kind, SymbLayer_ptr layer,
                                             FlatHierarchy_ptr hierarchy, node_ptr formula,
                                             int spec_type, bool initial_value, bool negate);
// With monitors that start true and bodies as they are.
Pair_ptr Wff_Rewrite_rewrite_formula(BrannocEnv_ptr env, WffRewriteMethod method,
                                     WffRewriteKind kind, SymbLayer_ptr layer,
                                     FlatHierarchy_ptr hierarchy, node_ptr formula, int spec_type);

#endif
