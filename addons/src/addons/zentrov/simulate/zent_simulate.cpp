#include "addons/src/addons/zentrov/simulate/zent_simulate.h"

// The engine holds no trace, monitor or simulation layer until simulation is built.
void zent_simulate_init(BrannocEnv_ptr env) {
    (void)env;
}

void zent_simulate_quit(BrannocEnv_ptr env) {
    (void)env;
}
