#ifndef CORE_FSM_FSMBUILDER_H
#define CORE_FSM_FSMBUILDER_H

// The builder of scalar and BDD finite-state machines. Not built yet: creating one gives no
// builder, and destroying none does nothing.

#include "core/utils/handles.h"

typedef struct FsmBuilder_TAG* FsmBuilder_ptr;

FsmBuilder_ptr FsmBuilder_create(BrannocEnv_ptr env);
void FsmBuilder_destroy(FsmBuilder_ptr self);

#endif
