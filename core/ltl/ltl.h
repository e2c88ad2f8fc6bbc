#ifndef CORE_LTL_LTL_H
#define CORE_LTL_LTL_H

// LTL checking by tableau: the negated formula is translated into a module, flattened into a
// fresh layer of the symbol table and composed with the property's BDD machine; the property is
// false exactly when the product has a fair path from an initial state. Emptiness is decided by
// the Emerson-Lei fair states (backward, or forward with option
// "oreg_justice_emptiness_bdd_algorithm" EL_fwd) with justice constraints only, and by the
// feasible-states fixpoint with compassion constraints. A counterexample is a lasso without
// tableau variables. The tableau layer leaves the encodings and the symbol table on every way
// out of a check.

#include "core/fsm/bdd/BddFsm.h"
#include "core/utils/handles.h"

typedef struct Ltl_StructCheckLtlSpec_TAG* Ltl_StructCheckLtlSpec_ptr;

// A translator: (environment, spec number, formula) -> tableau module.
typedef node_ptr (*Ltl_StructCheckLtlSpec_translator)(BrannocEnv_ptr env, unsigned int spec_number,
                                                      node_ptr formula);

// The whole check: verdict line, status, and a registered counterexample for a false property
// when "counter_examples" is on.
void Ltl_CheckLtlSpec(BrannocEnv_ptr env, Prop_ptr prop);

Ltl_StructCheckLtlSpec_ptr Ltl_StructCheckLtlSpec_create(BrannocEnv_ptr env, Prop_ptr prop);
void Ltl_StructCheckLtlSpec_destroy(Ltl_StructCheckLtlSpec_ptr self);
void Ltl_StructCheckLtlSpec_set_oreg2smv(Ltl_StructCheckLtlSpec_ptr self,
                                         Ltl_StructCheckLtlSpec_translator translator);
// The translator of the LTL properties that the first one leaves; none by default, and then
// such properties make the construction fail.
void Ltl_StructCheckLtlSpec_set_ltl2smv(Ltl_StructCheckLtlSpec_ptr self,
                                        Ltl_StructCheckLtlSpec_translator translator);
void Ltl_StructCheckLtlSpec_set_negate_formula(Ltl_StructCheckLtlSpec_ptr self, bool negate);
void Ltl_StructCheckLtlSpec_set_do_rewriting(Ltl_StructCheckLtlSpec_ptr self, bool rewrite);
// The stored states found by the check (not a new reference).
bdd_ptr Ltl_StructCheckLtlSpec_get_s0(Ltl_StructCheckLtlSpec_ptr self);
// A new BDD: those states without the tableau variables.
bdd_ptr Ltl_StructCheckLtlSpec_get_clean_s0(Ltl_StructCheckLtlSpec_ptr self);

void Ltl_StructCheckLtlSpec_build(Ltl_StructCheckLtlSpec_ptr self);
void Ltl_StructCheckLtlSpec_check(Ltl_StructCheckLtlSpec_ptr self);
void Ltl_StructCheckLtlSpec_print_result(Ltl_StructCheckLtlSpec_ptr self);
void Ltl_StructCheckLtlSpec_explain(Ltl_StructCheckLtlSpec_ptr self, NodeList_ptr symbols);
// A new trace owned by the caller.
Trace_ptr Ltl_StructCheckLtlSpec_build_counter_example(Ltl_StructCheckLtlSpec_ptr self,
                                                       NodeList_ptr symbols);

// Translates the formula (in the context) with the translator into the module "ltl_spec_<n>",
// n counted per environment, and merges its flattening into the hierarchy, the new symbols going
// to the layer. TRUE needs no tableau.
void Ltl_spec_to_hierarchy(BrannocEnv_ptr env, node_ptr formula, node_ptr context,
                           Ltl_StructCheckLtlSpec_translator translator, SymbLayer_ptr layer,
                           FlatHierarchy_ptr hierarchy);

// Raises the library's internal error when the tableau put a CTL property into the hierarchy.
void Ltl_check_tableau_hierarchy(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy);

// Fair paths over the monolithic relation (with compassion).

// The states of fair cycles reachable from an initial state and those they lead to; empty
// exactly when no fair path leaves an initial state.
bdd_ptr feasible(BddFsm_ptr fsm, BddEnc_ptr enc);
// A fair lasso through the feasible states, as a path list in time order (state, input, ...,
// state) whose last state occurs earlier in it.
node_ptr witness(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr feasible_states);
// A shortest path from a source state to the target under the relation, as a list of states, the
// target end first; null when the target cannot be reached.
node_ptr path(BddEnc_ptr enc, bdd_ptr source, bdd_ptr target, bdd_ptr trans);
// Forward and backward closure of the states under the relation, the states included.
bdd_ptr successors(BddEnc_ptr enc, bdd_ptr states, bdd_ptr trans);
bdd_ptr predecessors(BddEnc_ptr enc, bdd_ptr trans, bdd_ptr states);

#endif
