#ifndef CORE_FSM_BDD_BDDFSM_H
#define CORE_FSM_BDD_BDDFSM_H

// The finite-state machine of BDD-based model checking: initial states, state constraints (the
// invariant), input constraints, a transition relation and the fairness lists, with a cache of
// what is derived from them (reachable states in layers of increasing distance, fair states,
// states without successors, the monolithic relation). State sets are BDDs over current-state
// (and frozen) variables, state-input sets over current-state and input variables; next-state
// variables occur only inside the relation. Every BDD returned carries one reference owned by
// the caller; arguments are never consumed.

#include "core/fsm/bdd/FairnessList.h"
#include "core/trans/bdd/BddTrans.h"
#include "core/utils/handles.h"

#include <cstdio>

typedef struct BddFsm_TAG* BddFsm_ptr;

#define BDD_FSM(x) ((BddFsm_ptr)(x))

// Creation and ownership.

// Takes new references to the three sets and takes the relation and the lists over. Empty
// initial states or state constraints are warned about.
BddFsm_ptr BddFsm_create(BddEnc_ptr enc, bdd_ptr init, bdd_ptr state_constraints,
                         bdd_ptr input_constraints, BddTrans_ptr trans, JusticeList_ptr justice,
                         CompassionList_ptr compassion);
// The same without the warnings, for a machine made only to be composed with another (a
// property's tableau): its own empty sets say nothing of the model.
BddFsm_ptr BddFsm_create_factor(BddEnc_ptr enc, bdd_ptr init, bdd_ptr state_constraints,
                                bdd_ptr input_constraints, BddTrans_ptr trans,
                                JusticeList_ptr justice, CompassionList_ptr compassion);
void BddFsm_destroy(BddFsm_ptr self);
// Copies of the relation and the lists; the cache is shared.
BddFsm_ptr BddFsm_copy(const BddFsm_ptr self);
// Replaces the cache by the other's cache itself (keep_family) or by a copy of its own.
void BddFsm_copy_cache(BddFsm_ptr self, const BddFsm_ptr other, bool keep_family);
// Copies the other's reachable states (computing them first when force is set and they are not
// complete); without keep_family a shared cache is made this machine's own first.
void BddFsm_copy_reachable_states(BddFsm_ptr self, const BddFsm_ptr other, bool keep_family,
                                  bool force);

bdd_ptr BddFsm_get_init(const BddFsm_ptr self);
bdd_ptr BddFsm_get_state_constraints(const BddFsm_ptr self);
bdd_ptr BddFsm_get_input_constraints(const BddFsm_ptr self);
// The machine's own objects.
BddTrans_ptr BddFsm_get_trans(const BddFsm_ptr self);
JusticeList_ptr BddFsm_get_justice(const BddFsm_ptr self);
CompassionList_ptr BddFsm_get_compassion(const BddFsm_ptr self);
BddEnc_ptr BddFsm_get_bdd_encoding(const BddFsm_ptr self);

// Images.

// The successors of the states under the constraint (which may mention state, input and
// next-state variables).
bdd_ptr BddFsm_get_constrained_forward_image(const BddFsm_ptr self, bdd_ptr states,
                                             bdd_ptr constraints);
bdd_ptr BddFsm_get_sins_constrained_forward_image(const BddFsm_ptr self, bdd_ptr states,
                                                  bdd_ptr constraints);
bdd_ptr BddFsm_get_forward_image(const BddFsm_ptr self, bdd_ptr states);
// The successors paired with every legal input.
bdd_ptr BddFsm_get_constrained_forward_image_states_inputs(const BddFsm_ptr self, bdd_ptr states,
                                                           bdd_ptr constraints);
bdd_ptr BddFsm_get_forward_image_states_inputs(const BddFsm_ptr self, bdd_ptr states);
// The predecessors of the states under the constraint.
bdd_ptr BddFsm_get_constrained_backward_image(const BddFsm_ptr self, bdd_ptr states,
                                              bdd_ptr constraints);
bdd_ptr BddFsm_get_backward_image(const BddFsm_ptr self, bdd_ptr states);
// The state-input pairs with some successor in the states.
bdd_ptr BddFsm_get_weak_backward_image(const BddFsm_ptr self, bdd_ptr states);
// The state-input pairs that have successors, all in the states.
bdd_ptr BddFsm_get_strong_backward_image(const BddFsm_ptr self, bdd_ptr states);
// The state-input pairs with at least k successors in the states.
bdd_ptr BddFsm_get_k_backward_image(const BddFsm_ptr self, bdd_ptr states, int k);
bdd_ptr BddFsm_states_inputs_to_states(const BddFsm_ptr self, bdd_ptr states_inputs);
bdd_ptr BddFsm_states_inputs_to_inputs(const BddFsm_ptr self, bdd_ptr states_inputs);
// The inputs that lead from some of the states to some of the targets.
bdd_ptr BddFsm_states_to_states_get_inputs(const BddFsm_ptr self, bdd_ptr states, bdd_ptr targets);
bdd_ptr BddFsm_get_monolithic_trans_bdd(BddFsm_ptr self);
// Forward: the successor pairs of the reachable states (option "use_reachable_states") or of all
// states; backward: the pairs of the relation with a successor among those states.
bdd_ptr BddFsm_get_states_inputs_constraints(BddFsm_ptr self, bool forward);

// Reachability.

// Adds up to k layers (no limit when negative) within max_seconds of CPU time (-1: no limit);
// true when the reachable states are complete.
bool BddFsm_expand_cached_reachable_states(BddFsm_ptr self, int k, int max_seconds);
// The same, with the layer count in diameter.
bool BddFsm_compute_reachable(BddFsm_ptr self, int k, int max_seconds, int* diameter);
// The explicit reachable states when set, else the last layer once all are computed.
bdd_ptr BddFsm_get_reachable_states(BddFsm_ptr self);
void BddFsm_set_reachable_states(BddFsm_ptr self, bdd_ptr states);
bool BddFsm_has_cached_reachable_states(const BddFsm_ptr self);
// The completed flag; the cache's own layer array and its count.
bool BddFsm_get_cached_reachable_states(const BddFsm_ptr self, bdd_ptr** layers, int* count);
// Replaces the layers by those of a CONS list, newest first, whose references and cells it takes.
void BddFsm_update_cached_reachable_states(BddFsm_ptr self, node_ptr layers, int count,
                                           bool completed);
bool BddFsm_reachable_states_computed(const BddFsm_ptr self);
// The states first reached at that distance; FALSE outside the layers.
bdd_ptr BddFsm_get_reachable_states_at_distance(BddFsm_ptr self, int distance);
// The first distance whose states contain all the given states (meet them, for the minimum);
// -1 when there is none.
int BddFsm_get_distance_of_states(BddFsm_ptr self, bdd_ptr states);
int BddFsm_get_minimum_distance_of_states(BddFsm_ptr self, bdd_ptr states);
int BddFsm_get_diameter(BddFsm_ptr self);
bdd_ptr BddFsm_get_not_successor_states(BddFsm_ptr self);
bool BddFsm_is_total(BddFsm_ptr self);
bdd_ptr BddFsm_get_deadlock_states(BddFsm_ptr self);
bool BddFsm_is_deadlock_free(BddFsm_ptr self);

// Products: the other machine's constraints, relation and fairness are conjoined into this one;
// the input constraints stay. Everything cached but the reachable states is dropped.
void BddFsm_apply_synchronous_product_custom_varsets(BddFsm_ptr self, const BddFsm_ptr other,
                                                     bdd_ptr state_vars_cube,
                                                     bdd_ptr input_vars_cube,
                                                     bdd_ptr next_state_vars_cube);
void BddFsm_apply_synchronous_product(BddFsm_ptr self, const BddFsm_ptr other);

// Fair states (Emerson-Lei over state-input pairs with the justice sets).

bdd_ptr BddFsm_get_fair_states_inputs(BddFsm_ptr self);
bdd_ptr BddFsm_get_fair_states(BddFsm_ptr self);
// The reachable pairs that a reachable fair cycle leads to.
bdd_ptr BddFsm_get_revfair_states_inputs(BddFsm_ptr self);
bdd_ptr BddFsm_get_revfair_states(BddFsm_ptr self);
bool BddFsm_is_fair_states(BddFsm_ptr self, bdd_ptr states);

// Checks and reports.

// Totality and deadlocks on the output stream, empty constraints and fairness as warnings.
void BddFsm_check_machine(BddFsm_ptr self);
void BddFsm_print_info(const BddFsm_ptr self, OStream_ptr stream);
void BddFsm_print_reachable_states_info(BddFsm_ptr self, bool print_states, bool print_defines,
                                        bool print_formula, OStream_ptr stream);
void BddFsm_print_fair_states_info(BddFsm_ptr self, bool print_states, OStream_ptr stream);
void BddFsm_print_fair_transitions_info(BddFsm_ptr self, bool print_transitions,
                                        OStream_ptr stream);
// The commands' forms: on the environment's machine (or the given one) between lines of "#";
// each returns 0.
int BddFsm_print_reachable_states(BrannocEnv_ptr env, OStream_ptr stream, bool print_states,
                                  bool print_defines, bool print_formula);
int BddFsm_print_fair_states(BddFsm_ptr self, BrannocEnv_ptr env, bool print_states);
int BddFsm_print_fair_transitions(BddFsm_ptr self, BrannocEnv_ptr env, bool print_transitions);
// A DOT dump of the environment's machine's sets chosen by the flags, and of the expression's
// elements (named name[i]) when one is given; the dump's result.
int BddFsm_dump_fsm(BrannocEnv_ptr env, node_ptr expr, const char* name, bool dump_init,
                    bool dump_invar, bool dump_trans, bool dump_fair, bool dump_reachable,
                    FILE* file);

#endif
