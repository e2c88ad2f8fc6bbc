#ifndef CORE_COMPILE_FLATTENING_FLATTENING_PKG_H
#define CORE_COMPILE_FLATTENING_FLATTENING_PKG_H

// Start and stop of the flattening package: the environment's master flattener under
// "+=_flattener" with the core flattener "Flattener core". Starting it also fills the
// flattener's entry points for the packages below.

#include "core/utils/handles.h"

void FlatteningPkg_init(BrannocEnv_ptr env);
void FlatteningPkg_quit(BrannocEnv_ptr env);

#endif
