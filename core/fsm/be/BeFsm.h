#ifndef CORE_FSM_BE_BEFSM_H
#define CORE_FSM_BE_BEFSM_H

// The machine of SAT-based checking: initial condition, invariant, transition relation and
// justice constraints as untimed BEs over a BE encoding. The BEs belong to the encoding's circuit
// manager; the fairness list is a chain of CONS cells of BEs, shared by copies.

#include "core/be/be.h"
#include "core/enc/be/BeEnc.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/utils/handles.h"

typedef struct BeFsm_TAG* BeFsm_ptr;

#define BE_FSM(x) ((BeFsm_ptr)(x))

// Takes the fairness list over.
BeFsm_ptr BeFsm_create(BeEnc_ptr be_enc, be_ptr init, be_ptr invar, be_ptr trans,
                       node_ptr fairness_list);
// The machine's INIT, INVAR and TRANS and its propositional justice constraints; compassion and
// the input constraint are left out.
BeFsm_ptr BeFsm_create_from_sexp_fsm(BeEnc_ptr be_enc, const SexpFsm_ptr bfsm);
// Frees the record only.
void BeFsm_destroy(BeFsm_ptr self);
// The same five values; the fairness list is shared.
BeFsm_ptr BeFsm_copy(BeFsm_ptr self);

BeEnc_ptr BeFsm_get_be_encoding(const BeFsm_ptr self);
be_ptr BeFsm_get_init(const BeFsm_ptr self);
be_ptr BeFsm_get_invar(const BeFsm_ptr self);
be_ptr BeFsm_get_trans(const BeFsm_ptr self);
node_ptr BeFsm_get_fairness_list(const BeFsm_ptr self);

// The other's fairness constraints go in front of this machine's (the other's last first); INIT,
// TRANS and INVAR become the conjunctions of both machines'.
void BeFsm_apply_synchronous_product(BeFsm_ptr self, const BeFsm_ptr other);

#endif
