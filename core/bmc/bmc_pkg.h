#ifndef CORE_BMC_BMC_PKG_H
#define CORE_BMC_BMC_PKG_H

// Start and stop of the bounded-model-checking package.

#include "core/utils/handles.h"

// Registers the package's options once per option handler.
void Bmc_init_opt(BrannocEnv_ptr env);
void Bmc_Quit(BrannocEnv_ptr env);

#endif
