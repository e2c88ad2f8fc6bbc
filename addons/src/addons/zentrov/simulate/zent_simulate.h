#ifndef ADDONS_SRC_ADDONS_ZENTROV_SIMULATE_ZENT_SIMULATE_H
#define ADDONS_SRC_ADDONS_ZENTROV_SIMULATE_ZENT_SIMULATE_H

// Start and stop of the SMT simulation engine.

#include "core/utils/handles.h"

void zent_simulate_init(BrannocEnv_ptr env);
void zent_simulate_quit(BrannocEnv_ptr env);

#endif
