#ifndef ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTION_HYBRID_H
#define ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTION_HYBRID_H

// The hybrid abstraction engine: theory atoms replaced by fresh Boolean variables, the whole
// problem made a BDD of the abstract environment, and the non-important variables eliminated by
// the hybrid quantifier elimination, which keeps only theory-consistent assignments.

#include "addons/src/addons/qe/hybrid/qe_hybrid.h"
#include "core/dd/dd.h"
#include "core/utils/bimap.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#define ABSTRACTION_HYBRID_BA_LAYER "abstraction_hybrid_ba_layer"
#define ABSTRACTION_HYBRID_ABSTRACT_LAYERS "abstraction_hybrid_abstract_layers"
#define ABSTRACTION_HYBRID_INPUT_ORDER_FILE "abstraction.hybrid.inputorderfile"
#define ABSTRACTION_HYBRID_OUTPUT_ORDER_FILE "abstraction.hybrid.outputorderfile"

BddFsm_ptr Abstraction_Hybrid_overapprox_bddfsm_from_sexpfsm(QeHybridOpts options,
                                                             BrannocEnv_ptr concrete,
                                                             BrannocEnv_ptr abstract,
                                                             BiMap_ptr predicates,
                                                             NodeList_ptr mirrors,
                                                             SexpFsm_ptr fsm);
// The engine abstracts no single expression: always null.
bdd_ptr Abstraction_Hybrid_bdd_from_expr(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                         BiMap_ptr predicates, NodeList_ptr mirrors,
                                         node_ptr expr, const void* options);

#endif
