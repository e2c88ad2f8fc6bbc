#ifndef ADDONS_SRC_ADDONS_ZENTROV_BMC_ZENT_BMC_PKG_H
#define ADDONS_SRC_ADDONS_ZENTROV_BMC_ZENT_BMC_PKG_H

// Start and stop of SMT-based bounded model checking.

#include "core/utils/handles.h"

#define ENV_ZENT_BMC_INIT "env_zent_bmc_init"

void zent_bmc_init(BrannocEnv_ptr env);
// Frees the tableau and length-range memos and clears the flag, when it is set.
void zent_bmc_quit(BrannocEnv_ptr env);
void zent_bmc_quit_tableau_memoization(void);
void zent_bmc_quit_sere_range_memoization(void);

#endif
