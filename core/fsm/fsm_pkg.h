#ifndef CORE_FSM_FSM_PKG_H
#define CORE_FSM_FSM_PKG_H

#include "core/utils/handles.h"

// The FSMs are made and destroyed by the compiler; the package itself holds nothing.
void Fsm_init(BrannocEnv_ptr env);
void Fsm_quit(BrannocEnv_ptr env);

#endif
