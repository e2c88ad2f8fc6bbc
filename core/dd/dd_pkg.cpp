// The decision-diagram package's start-up and shut-down. The manager wrapper is not built yet:
// until it is, starting and stopping it does nothing.

#include "core/dd/dd_pkg.h"

void Dd_init(BrannocEnv_ptr env) {
    (void)env;
}

void Dd_quit(BrannocEnv_ptr env) {
    (void)env;
}
