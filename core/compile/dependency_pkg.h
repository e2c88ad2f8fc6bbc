#ifndef CORE_COMPILE_DEPENDENCY_PKG_H
#define CORE_COMPILE_DEPENDENCY_PKG_H

// Start and stop of the formula-dependency package: the environment's FormulaDependency under
// "+>_dependency" with the walkers "Dependency core" and "Dependency psl".

#include "core/utils/handles.h"

void DependencyPkg_init(BrannocEnv_ptr env);
void DependencyPkg_quit(BrannocEnv_ptr env);

#endif
