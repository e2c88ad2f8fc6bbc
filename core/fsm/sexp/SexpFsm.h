#ifndef CORE_FSM_SEXP_SEXPFSM_H
#define CORE_FSM_SEXP_SEXPFSM_H

// Scalar and Boolean s-expression finite-state machines. Not built yet: none is ever made,
// and destroying one does nothing.

#include "core/utils/handles.h"

typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BoolSexpFsm_TAG* BoolSexpFsm_ptr;

void SexpFsm_destroy(SexpFsm_ptr self);
void BoolSexpFsm_destroy(BoolSexpFsm_ptr self);

#endif
