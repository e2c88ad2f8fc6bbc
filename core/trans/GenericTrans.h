#ifndef CORE_TRANS_GENERICTRANS_H
#define CORE_TRANS_GENERICTRANS_H

// The root of the transition relations: an environment object that knows its kind.

#include "core/trans/trans.h"
#include "core/utils/handles.h"

typedef struct GenericTrans_TAG* GenericTrans_ptr;

#define GENERIC_TRANS(x) ((GenericTrans_ptr)(x))

GenericTrans_ptr GenericTrans_create(BrannocEnv_ptr env, TransType type);
void GenericTrans_destroy(GenericTrans_ptr self);
GenericTrans_ptr GenericTrans_copy(const GenericTrans_ptr self);
TransType GenericTrans_get_type(const GenericTrans_ptr self);

#endif
