#ifndef CORE_TRACE_TRACE_PKG_H
#define CORE_TRACE_TRACE_PKG_H

// Start and stop of the package that keeps the trace manager and its plugins.

#include "core/utils/handles.h"

void TracePkg_init(BrannocEnv_ptr env);
void TracePkg_quit(BrannocEnv_ptr env);

#endif
