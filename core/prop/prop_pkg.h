#ifndef CORE_PROP_PROP_PKG_H
#define CORE_PROP_PROP_PKG_H

// Start and stop of the package that keeps the property database of an environment under
// "+/_prop_db"; the start also fills the property entry points.

#include "core/utils/handles.h"

void PropPkg_init(BrannocEnv_ptr env);
void PropPkg_quit(BrannocEnv_ptr env);

#endif
