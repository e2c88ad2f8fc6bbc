#include "core/compile/FlatHierarchy.h"

void FlatHierarchy_destroy(FlatHierarchy_ptr self) {
    (void)self;
}
