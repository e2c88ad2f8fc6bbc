#ifndef CORE_FSM_BDD_BDDFSM_H
#define CORE_FSM_BDD_BDDFSM_H

// BDD finite-state machines. Not built yet: none is ever made, and destroying one does
// nothing.

#include "core/utils/handles.h"

typedef struct BddFsm_TAG* BddFsm_ptr;

void BddFsm_destroy(BddFsm_ptr self);

#endif
