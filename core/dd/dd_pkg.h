#ifndef CORE_DD_DD_PKG_H
#define CORE_DD_DD_PKG_H

// Start and stop of the decision-diagram manager wrapper, and the names of the reordering
// methods.

#include "core/utils/handles.h"

void Dd_init(BrannocEnv_ptr env);
void Dd_quit(BrannocEnv_ptr env);

// 0 "same", 1 "", 2 "random" ... 21 "exact"; any other method is a fatal error.
const char* DynOrderTypeConvertToString(int method);
// The method of a name, or -1 for an unknown name.
int StringConvertToDynOrderType(const char* name);

#endif
