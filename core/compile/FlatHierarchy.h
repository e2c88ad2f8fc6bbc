#ifndef CORE_COMPILE_FLATHIERARCHY_H
#define CORE_COMPILE_FLATHIERARCHY_H

// The flat hierarchy of a model. Not built yet: no hierarchy is ever made, and destroying
// one does nothing.

#include "core/utils/handles.h"

typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;

void FlatHierarchy_destroy(FlatHierarchy_ptr self);

#endif
