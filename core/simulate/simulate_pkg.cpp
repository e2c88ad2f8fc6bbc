// The simulation package's start-up and shut-down. Simulation is not built yet: until it is, no
// simulation state is ever stored, and stopping the package has nothing to destroy.

#include "core/simulate/simulate_pkg.h"

void Simulate_Pkg_init(BrannocEnv_ptr env) {
    (void)env;
}

void Simulate_Pkg_quit(BrannocEnv_ptr env) {
    (void)env;
}
