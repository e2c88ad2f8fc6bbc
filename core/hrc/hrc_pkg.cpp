// The package that keeps the module hierarchy is not built yet: until it is, starting and stopping
// it does nothing.

#include "core/hrc/hrc_pkg.h"

void Hrc_init(BrannocEnv_ptr env) {
    (void)env;
}

void Hrc_quit(BrannocEnv_ptr env) {
    (void)env;
}
