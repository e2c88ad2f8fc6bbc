#ifndef CORE_COMPILE_FLATTENING_FLATTENING_PKG_H
#define CORE_COMPILE_FLATTENING_FLATTENING_PKG_H

// Start and stop of the flattening package (the environment's master flattener under
// "+=_flattener"). Not built yet: starting and stopping it does nothing.

#include "core/utils/handles.h"

void FlatteningPkg_init(BrannocEnv_ptr env);
void FlatteningPkg_quit(BrannocEnv_ptr env);

#endif
