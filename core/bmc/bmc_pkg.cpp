// The bounded-model-checking package's start-up and shut-down. The package is not built yet:
// until it is, it registers no options and holds nothing to stop.

#include "core/bmc/bmc_pkg.h"

void Bmc_init_opt(BrannocEnv_ptr env) {
    (void)env;
}

void Bmc_Quit(BrannocEnv_ptr env) {
    (void)env;
}
