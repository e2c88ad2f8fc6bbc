#ifndef CORE_MC_MC_EXPLAIN_H
#define CORE_MC_MC_EXPLAIN_H

// Witnesses of existential CTL operators as paths of states and inputs: a successor for EX, a
// shortest path for EU, a fair lasso for EG, paths of bounded length for the bounded operators.
// Universal operators are explained as negated existential ones, so that at a state violating a
// universal formula the witness shows the violation.
//
// A path is a list of unshared CONS cells whose cars are BDD references owned by the list; the
// head is the latest element and the list alternates state, input, state, ... back to the oldest
// state. A function that extends a path conses new cells onto the head of the given one and
// returns the new head; when it fails it frees what it added and returns null, and the caller
// still owns the path it passed. A null path gives null. Options: "use_fair_states" restricts
// targets to the fair states, "use_reachable_states" the checks of chosen states.

#include "core/fsm/bdd/BddFsm.h"
#include "core/utils/handles.h"

node_ptr explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                 node_ptr context);
node_ptr explain_recur(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                       node_ptr context);
// The head restricted to the states of the formula; null when none is left.
node_ptr explain_eval(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                      node_ptr context);
node_ptr explain_and(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                     node_ptr context);

node_ptr ex_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f);
node_ptr eu_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g);
// As eu_explain to the states of g_si, then one more step into h when g_si constrains the
// inputs at the state reached.
node_ptr eu_si_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g_si,
                       bdd_ptr h);
node_ptr eg_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr g);
node_ptr ebu_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g, int inf,
                     int sup);
node_ptr ebg_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr g, int inf, int sup);

// A state of a path that is not reachable (with "use_reachable_states") or empty is printed and
// ends in an internal error naming the caller.
void mc_explain_debug_check_not_empty_state(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr state,
                                            const char* caller_name);

// Frees the cells of a path from its head down to (not including) the cell stop, with their
// BDDs.
void mc_path_free_until(BddEnc_ptr enc, node_ptr path, node_ptr stop);

#endif
