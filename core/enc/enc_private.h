#ifndef CORE_ENC_ENC_PRIVATE_H
#define CORE_ENC_ENC_PRIVATE_H

#include "core/utils/handles.h"

// Fills the groups with the static order of the flat model: the variables of the ordering type's
// kinds, clustered by the predicates they occur in together, one decision variable per group.
void enc_construct_bdd_order_statically(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy,
                                        BoolEnc_ptr bool_enc, OrdGroups_ptr groups);

#endif
