// The trace manager is not built yet: until it is, registering a layer does nothing.

#include "core/trace/TraceMgr.h"

void TraceMgr_register_layer(TraceMgr_ptr self, const char* layer_name) {
    (void)self;
    (void)layer_name;
}
