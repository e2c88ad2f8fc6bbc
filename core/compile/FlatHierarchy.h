#ifndef CORE_COMPILE_FLATHIERARCHY_H
#define CORE_COMPILE_FLATHIERARCHY_H

// The container of one flat model: the conjunctions of its INIT, INVAR and TRANS constraints, its
// input constraint, assignments, fairness constraints, properties, predicates, mirrors and
// property patterns, its variables, and two indexes computed from the constraints: the assignment
// and constraints of each variable (keyed by x, init(x) and next(x)), and the constraints that
// mention no variable. Expressions and lists are shared nodes the hierarchy never frees; an absent
// expression stands for TRUE.

#include "core/set/set.h"
#include "core/utils/assoc.h"
#include "core/utils/handles.h"

typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;

#define FLAT_HIERARCHY(x) ((FlatHierarchy_ptr)(x))

FlatHierarchy_ptr FlatHierarchy_create(SymbTable_ptr symb_table);
// Creation followed by the setters of INIT, INVAR, TRANS, input, JUSTICE and COMPASSION.
FlatHierarchy_ptr FlatHierarchy_create_from_members(SymbTable_ptr symb_table, node_ptr init,
                                                    node_ptr invar, node_ptr trans, node_ptr input,
                                                    node_ptr justice, node_ptr compassion);
// Frees the variable set, the index cells, the maps and the record; expressions stay.
void FlatHierarchy_destroy(FlatHierarchy_ptr self);
// Shares the expressions and lists; the index gets cells of its own.
FlatHierarchy_ptr FlatHierarchy_copy(const FlatHierarchy_ptr self);
// Merges other into self; other changes only by computing its index.
void FlatHierarchy_mergeinto(FlatHierarchy_ptr self, const FlatHierarchy_ptr other);

BrannocEnv_ptr FlatHierarchy_get_environment(const FlatHierarchy_ptr self);
SymbTable_ptr FlatHierarchy_get_symb_table(const FlatHierarchy_ptr self);
void FlatHierarchy_set_symb_table(const FlatHierarchy_ptr self, SymbTable_ptr symb_table);

// INIT, INVAR and TRANS: set replaces, add conjoins. A change of the member makes the index
// out of date.
node_ptr FlatHierarchy_get_init(const FlatHierarchy_ptr self);
void FlatHierarchy_set_init(FlatHierarchy_ptr self, node_ptr expr);
void FlatHierarchy_add_init(FlatHierarchy_ptr self, node_ptr expr);
node_ptr FlatHierarchy_get_invar(const FlatHierarchy_ptr self);
void FlatHierarchy_set_invar(FlatHierarchy_ptr self, node_ptr expr);
void FlatHierarchy_add_invar(FlatHierarchy_ptr self, node_ptr expr);
node_ptr FlatHierarchy_get_trans(const FlatHierarchy_ptr self);
void FlatHierarchy_set_trans(FlatHierarchy_ptr self, node_ptr expr);
void FlatHierarchy_add_trans(FlatHierarchy_ptr self, node_ptr expr);

node_ptr FlatHierarchy_get_input(const FlatHierarchy_ptr self);
void FlatHierarchy_set_input(FlatHierarchy_ptr self, node_ptr expr);
// A list of pairs (process name, conjunction of its assignments).
node_ptr FlatHierarchy_get_assign(const FlatHierarchy_ptr self);
void FlatHierarchy_set_assign(FlatHierarchy_ptr self, node_ptr assign);
node_ptr FlatHierarchy_get_justice(const FlatHierarchy_ptr self);
void FlatHierarchy_set_justice(FlatHierarchy_ptr self, node_ptr justice);
// A list of pairs (p, q).
node_ptr FlatHierarchy_get_compassion(const FlatHierarchy_ptr self);
void FlatHierarchy_set_compassion(FlatHierarchy_ptr self, node_ptr compassion);
// Lists of property nodes SPEC(CONTEXT(module instance, formula), name).
node_ptr FlatHierarchy_get_spec(const FlatHierarchy_ptr self);
void FlatHierarchy_set_spec(FlatHierarchy_ptr self, node_ptr spec);
node_ptr FlatHierarchy_get_ltlspec(const FlatHierarchy_ptr self);
void FlatHierarchy_set_ltlspec(FlatHierarchy_ptr self, node_ptr ltlspec);
node_ptr FlatHierarchy_get_invarspec(const FlatHierarchy_ptr self);
void FlatHierarchy_set_invarspec(FlatHierarchy_ptr self, node_ptr invarspec);
node_ptr FlatHierarchy_get_pslspec(const FlatHierarchy_ptr self);
void FlatHierarchy_set_pslspec(FlatHierarchy_ptr self, node_ptr pslspec);
node_ptr FlatHierarchy_get_compute(const FlatHierarchy_ptr self);
void FlatHierarchy_set_compute(FlatHierarchy_ptr self, node_ptr compute);

// The add operations put the node at the head of the list.
node_ptr FlatHierarchy_get_preds(const FlatHierarchy_ptr self);
void FlatHierarchy_add_pred(FlatHierarchy_ptr self, node_ptr pred);
void FlatHierarchy_set_pred(FlatHierarchy_ptr self, node_ptr preds);
node_ptr FlatHierarchy_get_mirrors(const FlatHierarchy_ptr self);
void FlatHierarchy_add_mirror(FlatHierarchy_ptr self, node_ptr mirror);
void FlatHierarchy_set_mirror(FlatHierarchy_ptr self, node_ptr mirrors);
node_ptr FlatHierarchy_get_property_patterns(const FlatHierarchy_ptr self);
void FlatHierarchy_add_property_pattern(FlatHierarchy_ptr self, node_ptr pattern);
void FlatHierarchy_set_property_patterns(FlatHierarchy_ptr self, node_ptr patterns);

// The variable set itself, in insertion order.
Set_t FlatHierarchy_get_vars(const FlatHierarchy_ptr self);
void FlatHierarchy_add_var(FlatHierarchy_ptr self, node_ptr name);
void FlatHierarchy_remove_var(FlatHierarchy_ptr self, node_ptr name);
// False when the name was there already.
bool FlatHierarchy_add_property_name(FlatHierarchy_ptr self, node_ptr name);

hash_ptr FlatHierarchy_get_var_expr_associations(const FlatHierarchy_ptr self);
void FlatHierarchy_set_var_expr_associations(FlatHierarchy_ptr self, hash_ptr associations);
void FlatHierarchy_clear_var_expr_associations(FlatHierarchy_ptr self);
hash_ptr FlatHierarchy_get_constants_associations(const FlatHierarchy_ptr self);
void FlatHierarchy_set_constants_associations(FlatHierarchy_ptr self, hash_ptr associations);
void FlatHierarchy_clear_constants_associations(FlatHierarchy_ptr self);

// The variable-constraint index; keys are x, init(x) and next(x). An assignment to a bit selection
// is refused.
node_ptr FlatHierarchy_lookup_assign(FlatHierarchy_ptr self, node_ptr key);
void FlatHierarchy_insert_assign(FlatHierarchy_ptr self, node_ptr key, node_ptr expr);
void FlatHierarchy_add_constrains(FlatHierarchy_ptr self, node_ptr key, node_ptr expr);
// Computes the index first when it is out of date.
node_ptr FlatHierarchy_lookup_constrains(FlatHierarchy_ptr self, node_ptr key);
// Kind: TRANS, INIT or INVAR.
void FlatHierarchy_add_constant_constrains(FlatHierarchy_ptr self, node_ptr expr, int kind);
node_ptr FlatHierarchy_lookup_constant_constrains(FlatHierarchy_ptr self, int kind);
// Rebuilds the constraints of the index and the constant map from INIT, INVAR and TRANS; the
// assignments stay.
void FlatHierarchy_calculate_vars_constrains(FlatHierarchy_ptr self);

// Variables and next-state variables, each before the nodes that depend on it; with map_out the
// caller receives the dependency map (node -> set of dependents) and frees its sets and the map.
NodeList_ptr FlatHierarchy_get_ordered_vars(const FlatHierarchy_ptr self, hash_ptr* map_out);
// Ends with an internal error when a member mentions a variable outside the variable set.
void FlatHierarchy_self_check(const FlatHierarchy_ptr self);
// Ends with "Type System Violation detected" when a layer or a constraint is ill-typed.
void FlatHierarchy_type_check(const FlatHierarchy_ptr self);

#endif
