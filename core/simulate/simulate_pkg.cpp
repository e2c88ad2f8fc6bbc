// The simulation package's start-up and shut-down.

#include "core/simulate/simulate_pkg.h"

#include "core/cinit/brannoc_env.h"
#include "core/simulate/SimulateState.h"

void Simulate_Pkg_init(BrannocEnv_ptr env) {
    (void)env;
}

void Simulate_Pkg_quit(BrannocEnv_ptr env) {
    // The entry exists once a simulation has stored a state; taking it out of the environment
    // leaves no pointer to the destroyed object.
    if (BrannocEnv_has_value(env, ENV_SIMULATE_STATE)) {
        SimulateState_destroy((SimulateState_ptr)BrannocEnv_remove_value(env, ENV_SIMULATE_STATE));
    }
}
