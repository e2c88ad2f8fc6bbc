#ifndef CORE_HRC_HRC_PKG_H
#define CORE_HRC_HRC_PKG_H

// Start and stop of the package that keeps the module hierarchy.

#include "core/utils/handles.h"

void Hrc_init(BrannocEnv_ptr env);
void Hrc_quit(BrannocEnv_ptr env);

#endif
