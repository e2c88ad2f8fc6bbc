#ifndef CORE_TRANS_GENERICTRANS_PRIVATE_H
#define CORE_TRANS_GENERICTRANS_PRIVATE_H

// The record of a transition relation and the steps derived classes call from theirs.

#include "core/trans/GenericTrans.h"
#include "core/utils/object.h"

typedef struct GenericTrans_TAG {
    EnvObject __parent__;
    TransType type;
} GenericTrans;

void generic_trans_init(GenericTrans_ptr self, BrannocEnv_ptr env, TransType type);
void generic_trans_deinit(GenericTrans_ptr self);
void generic_trans_copy_aux(const GenericTrans_ptr self, GenericTrans_ptr copy);

#endif
