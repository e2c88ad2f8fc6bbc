#ifndef ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTION_BDD_H
#define ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTION_BDD_H

// The BDD abstraction engine: the predicate abstraction of a finite concrete model computed with
// BDDs of the concrete environment by clustered images with early quantification.

#include "core/dd/dd.h"
#include "core/utils/bimap.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#define ABSTRACTION_BDD_LAYER "absbdd_alayer"

// A new abstract BDD FSM with empty fairness lists.
BddFsm_ptr Abstraction_Bdd_bddfsm_from_bddfsm(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                              BiMap_ptr predicates, NodeList_ptr mirrors,
                                              BddFsm_ptr fsm);
// A new abstract BDD of the conjunction of the clusters; the list stays the caller's.
bdd_ptr Abstraction_Bdd_bdd_from_clusterlist(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                             BiMap_ptr predicates, NodeList_ptr mirrors,
                                             ClusterList_ptr clusters);

#endif
