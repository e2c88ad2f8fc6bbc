#ifndef CORE_PROP_PROP_REWRITER_H
#define CORE_PROP_PROP_REWRITER_H

// The rewriter of one property for checkers that take only invariants or LTL formulas over state
// variables: monitor variables in a layer of their own stand for the inputs and next values the
// formula reads, and the rewritten property's machines carry the monitors' constraints. Calling
// order: create, the setters, rewrite, check the rewritten property, update the original one,
// destroy.

#include "core/enc/bdd/BddEnc.h"
#include "core/prop/Prop.h"
#include "core/utils/handles.h"

#define PROP_REWRITER(x) ((Prop_Rewriter_ptr)(x))

// Machine kinds the checker needs (a bit set).
enum {
    PROP_REWRITER_SCALAR_FSM = 1,
    PROP_REWRITER_BOOLEAN_FSM = 2,
    PROP_REWRITER_BDD_FSM = 4,
    PROP_REWRITER_BE_FSM = 8,
};

// method: the formula rewriter's method; expected kind: 0 rewrite only when needed, 1 also turn
// LTL properties into invariants.
Prop_Rewriter_ptr Prop_Rewriter_create(BrannocEnv_ptr env, Prop_ptr prop, int method,
                                       int expected_kind, int fsm_kinds, BddEnc_ptr bdd_enc);
void Prop_Rewriter_destroy(Prop_Rewriter_ptr self);
// The property to check, owned by the rewriter.
Prop_ptr Prop_Rewriter_rewrite(Prop_Rewriter_ptr self);
Prop_ptr Prop_Rewriter_get_original_property(Prop_Rewriter_ptr self);
// Copies trace number and status of the rewritten property to the original one (nothing when
// the rewrite ended in an error).
void Prop_Rewriter_update_original_property(Prop_Rewriter_ptr self);
void Prop_Rewriter_make_monitor_vars_visible(Prop_Rewriter_ptr self);
void Prop_Rewriter_make_monitor_vars_invisible(Prop_Rewriter_ptr self);
void Prop_Rewriter_initialize_monitor_vars_to_true(Prop_Rewriter_ptr self);
void Prop_Rewriter_initialize_monitor_vars_to_false(Prop_Rewriter_ptr self);
void Prop_Rewriter_ltl2invar_negate_property_to_true(Prop_Rewriter_ptr self);
void Prop_Rewriter_ltl2invar_negate_property_to_false(Prop_Rewriter_ptr self);

#endif
