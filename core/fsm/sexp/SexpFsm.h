#ifndef CORE_FSM_SEXP_SEXPFSM_H
#define CORE_FSM_SEXP_SEXPFSM_H

// The finite-state machine of a flat model held as expressions: initial condition, invariant,
// transition relation, input constraint and fairness lists, and for every variable the parts of
// INIT, INVAR and TRANS that constrain it (its constraints and assignment equations). The machine
// keeps its own copy of the hierarchy, whose members are the machine's. Copies share the
// per-variable parts and free them once, with the last member of the family.
//
// Built from a hierarchy and a variable set: each variable's parts come from the hierarchy's
// constraint index and assignments, the constraints that mention no variable are kept apart, and
// INIT, INVAR and TRANS are rebuilt from the hierarchy's own members, the constant parts and the
// variables' parts, a conjunct that already occurred in the same kind of constraint being dropped.
// With option "symb_inlining" the equivalences found in INVAR are inlined into INIT and TRANS.

#include "core/compile/FlatHierarchy.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/set/set.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#define SEXP_FSM(x) ((SexpFsm_ptr)(x))

// Over copies of the hierarchy and of the set.
SexpFsm_ptr SexpFsm_create(const FlatHierarchy_ptr hierarchy, const Set_t vars);
// Shares the per-variable parts with the copied machine.
SexpFsm_ptr SexpFsm_copy(const SexpFsm_ptr self);
void SexpFsm_destroy(SexpFsm_ptr self);
// A copy whose INIT, INVAR, TRANS, input and fairness lists are predicate-normalised.
SexpFsm_ptr SexpFsm_create_predicate_normalised_copy(const SexpFsm_ptr self,
                                                     PredicateNormaliser_ptr normaliser);

bool SexpFsm_is_boolean(const SexpFsm_ptr self);
SymbTable_ptr SexpFsm_get_symb_table(const SexpFsm_ptr self);
// The machine's own hierarchy.
FlatHierarchy_ptr SexpFsm_get_hierarchy(const SexpFsm_ptr self);
node_ptr SexpFsm_get_init(const SexpFsm_ptr self);
node_ptr SexpFsm_get_invar(const SexpFsm_ptr self);
node_ptr SexpFsm_get_trans(const SexpFsm_ptr self);
node_ptr SexpFsm_get_input(const SexpFsm_ptr self);
node_ptr SexpFsm_get_justice(const SexpFsm_ptr self);
node_ptr SexpFsm_get_compassion(const SexpFsm_ptr self);
// The machine's own set.
Set_t SexpFsm_get_vars(const SexpFsm_ptr self);
// A new list of the variables, which the caller destroys.
NodeList_ptr SexpFsm_get_vars_list(const SexpFsm_ptr self);
// The variables followed by every DEFINE of the symbol table; made on the first call and owned
// by the machine.
NodeList_ptr SexpFsm_get_symbols_list(const SexpFsm_ptr self);

// The variable's parts; the variable must be one of the machine's.
node_ptr SexpFsm_get_var_init(const SexpFsm_ptr self, node_ptr var);
node_ptr SexpFsm_get_var_invar(const SexpFsm_ptr self, node_ptr var);
node_ptr SexpFsm_get_var_trans(const SexpFsm_ptr self, node_ptr var);
// TRUE for every variable.
node_ptr SexpFsm_get_var_input(const SexpFsm_ptr self, node_ptr var);

// Conjoins the other machine (variables, parts, hierarchy) into this one; the other stays.
void SexpFsm_apply_synchronous_product(SexpFsm_ptr self, const SexpFsm_ptr other);
// INIT, INVAR, TRANS and input absent or TRUE, and no fairness constraint.
bool SexpFsm_is_syntactically_universal(const SexpFsm_ptr self);
// The hierarchy's self-check, then every variable of the hierarchy must be the machine's;
// otherwise an internal error.
void SexpFsm_self_check(const SexpFsm_ptr self);

#endif
