// The package that keeps the property database is not built yet: until it is, starting and stopping
// it does nothing.

#include "core/prop/prop_pkg.h"

void PropPkg_init(BrannocEnv_ptr env) {
    (void)env;
}

void PropPkg_quit(BrannocEnv_ptr env) {
    (void)env;
}
