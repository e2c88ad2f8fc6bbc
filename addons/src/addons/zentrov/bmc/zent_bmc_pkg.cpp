/*
 * One environment flag guards both calls, so a repeated start, or a stop without a start, does
 * nothing and leaves the memos alone.
 */
#include "addons/src/addons/zentrov/bmc/zent_bmc_pkg.h"

#include "core/cinit/brannoc_env.h"

void zent_bmc_init(BrannocEnv_ptr env) {
    if (!BrannocEnv_get_flag(env, ENV_ZENT_BMC_INIT)) {
        BrannocEnv_set_flag(env, ENV_ZENT_BMC_INIT, true);
    }
}

void zent_bmc_quit(BrannocEnv_ptr env) {
    if (BrannocEnv_get_flag(env, ENV_ZENT_BMC_INIT)) {
        zent_bmc_quit_tableau_memoization();
        zent_bmc_quit_sere_range_memoization();
        BrannocEnv_set_flag(env, ENV_ZENT_BMC_INIT, false);
    }
}
