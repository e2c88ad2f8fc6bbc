#ifndef ADDONS_SRC_ADDONS_ABSTRACTION_ZENT_ABSTRACTION_ZENT_H
#define ADDONS_SRC_ADDONS_ABSTRACTION_ZENT_ABSTRACTION_ZENT_H

// The SMT abstraction engine: predicate abstraction of a scalar s-expression FSM (infinite
// domains allowed) by the solver's existential elimination (algorithms 0 and 1) or by all-SMT
// enumeration over the important variables (algorithm 2).

#include "addons/src/addons/qe/zent/qe_zent.h"
#include "core/utils/bimap.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#define ABSTRACTION_ZENT_LAYER "abstraction_zent_alayer"

// options: a QeZentOpts. A new abstract BDD FSM with empty fairness lists.
BddFsm_ptr Abstraction_Zent_overapprox_bddfsm_from_sexpfsm(BrannocEnv_ptr concrete,
                                                           BrannocEnv_ptr abstract,
                                                           BiMap_ptr predicates,
                                                           NodeList_ptr mirrors, SexpFsm_ptr fsm,
                                                           const void* options);
// options: a QeZentOpts. An expression of the abstract environment.
node_ptr Abstraction_Zent_expr_from_expr(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                         BiMap_ptr predicates, NodeList_ptr mirrors,
                                         node_ptr expr, const void* options);

#endif
