#ifndef ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTION_STRUCTURAL_H
#define ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTION_STRUCTURAL_H

// The structural abstraction engine: the concrete model copied into the abstract environment
// and abstracted there by the structural quantifier elimination, disjunct by disjunct.

#include "addons/src/addons/qe/structural/qe_structural.h"
#include "core/utils/bimap.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#define ABSTRACTION_STRUCTURAL_LAYER "__absstructural_cnclay__"
#define ABSTRACTION_STRUCTURAL_CLASS "qe_lclass"

BddFsm_ptr Abstraction_Structural_overapprox_bddfsm_from_sexpfsm(
    BrannocEnv_ptr concrete, BrannocEnv_ptr abstract, BiMap_ptr predicates, NodeList_ptr mirrors,
    SexpFsm_ptr fsm, QeStructuralOpts options);

#endif
