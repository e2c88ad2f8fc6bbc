#ifndef CORE_FSM_SEXP_BOOLSEXPFSM_H
#define CORE_FSM_SEXP_BOOLSEXPFSM_H

// The machine of a flat model rewritten over Boolean variables: INIT, INVAR, TRANS and the
// fairness lists booleanised conjunct by conjunct through the encoding, INVAR conjoined with the
// legal bit combinations of the state variables and TRANS with those of the input variables.
// The variables the booleanisation introduces are declared in the determinisation layer. The
// per-variable parts stay scalar. Infinite-precision variables and uninterpreted functions are
// refused through the error manager.

#include "core/fsm/sexp/SexpFsm.h"
#include "core/utils/handles.h"

typedef struct BoolSexpFsm_TAG* BoolSexpFsm_ptr;

#define BOOL_SEXP_FSM(x) ((BoolSexpFsm_ptr)(x))

// The encoding and the layer stay the caller's.
BoolSexpFsm_ptr BoolSexpFsm_create(const FlatHierarchy_ptr hierarchy, const Set_t vars,
                                   BddEnc_ptr enc, SymbLayer_ptr det_layer);
// A copy of a machine that is Boolean already; otherwise the Boolean machine of its hierarchy
// and variables.
BoolSexpFsm_ptr BoolSexpFsm_create_from_scalar_fsm(const SexpFsm_ptr scalar_fsm, BddEnc_ptr enc,
                                                   SymbLayer_ptr det_layer);
BoolSexpFsm_ptr BoolSexpFsm_copy(const BoolSexpFsm_ptr self);
void BoolSexpFsm_destroy(BoolSexpFsm_ptr self);
BoolEnc_ptr BoolSexpFsm_get_bool_enc(const BoolSexpFsm_ptr self);

#endif
