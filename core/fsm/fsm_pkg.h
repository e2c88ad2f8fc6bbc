#ifndef CORE_FSM_FSM_PKG_H
#define CORE_FSM_FSM_PKG_H

#include "core/utils/handles.h"

// The machines are made and destroyed by the compiler's builder and by the model commands; the
// package itself holds nothing. Its start registers the entry points through which lower
// packages reach the clusters and the expression machines.
void Fsm_init(BrannocEnv_ptr env);
void Fsm_quit(BrannocEnv_ptr env);

#endif
