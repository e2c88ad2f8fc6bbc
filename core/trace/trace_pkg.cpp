// The package that keeps the trace manager and its plugins is not built yet: until it is, starting
// and stopping it does nothing.

#include "core/trace/trace_pkg.h"

void TracePkg_init(BrannocEnv_ptr env) {
    (void)env;
}

void TracePkg_quit(BrannocEnv_ptr env) {
    (void)env;
}
