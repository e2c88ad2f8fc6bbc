#ifndef CORE_COMPILE_COMPILE_INSTANTIATION_H
#define CORE_COMPILE_COMPILE_INSTANTIATION_H

// Instantiation of module hierarchies into flat models. Not built yet: the instantiation
// state (the module table) is never made, so quitting it does nothing.

#include "core/utils/handles.h"

void CompileFlatten_quit_flattener(BrannocEnv_ptr env);

#endif
