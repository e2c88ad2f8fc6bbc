#ifndef CORE_SIMULATE_SIMULATE_PKG_H
#define CORE_SIMULATE_SIMULATE_PKG_H

#include "core/utils/handles.h"

// Nothing to start: the simulation state is made by the first simulation; stopping destroys it.
void Simulate_Pkg_init(BrannocEnv_ptr env);
void Simulate_Pkg_quit(BrannocEnv_ptr env);

#endif
