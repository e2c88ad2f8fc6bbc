// The bounded-model-checking package's option start-up and its shut-down.

#include "core/bmc/bmc_pkg.h"

#include "core/bmc/bmc_invar.h"
#include "core/bmc/bmc_opt.h"
#include "core/bmc/bmc_test.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/entry_points.h"

void Bmc_init_opt(BrannocEnv_ptr env) {
    SatBmcEntryPoints& entry_points = EntryPoints_sat_bmc();
    entry_points.Bmc_Utils_ConvertLoopFromInteger = Bmc_Utils_ConvertLoopFromInteger;
    entry_points.Bmc_induction_algorithm = Bmc_induction_algorithm;
    entry_points.Bmc_een_sorensson_algorithm_without_dump =
        Bmc_een_sorensson_algorithm_without_dump;
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    if (OptsHandler_is_option_registered(opts, OPT_BMC_INITIALIZED) &&
        OptsHandler_get_bool_option_value(opts, OPT_BMC_INITIALIZED)) {
        return;
    }
    OptsHandler_register_bool_option(opts, OPT_BMC_MODE, false, false);
    OptsHandler_register_generic_option(opts, OPT_BMC_DIMACS_FILENAME, "@f_k@k_l@l_n@n", true);
    OptsHandler_register_generic_option(opts, OPT_BMC_INVAR_DIMACS_FILENAME, "@f_invar_n@n", true);
    OptsHandler_register_option(opts, OPT_BMC_PB_LENGTH, "10", opt_check_bmc_pb_length,
                                opt_get_integer, true, INTEGER_OPTION, env);
    OptsHandler_register_option(opts, OPT_BMC_PB_LOOP, BMC_ALL_LOOPBACKS_TEXT,
                                opt_check_bmc_pb_loop, opt_get_string, true, GENERIC_OPTION, env);
    OptsHandler_register_option(opts, OPT_BMC_INVAR_ALG, BMC_INVAR_ALG_CLASSIC,
                                opt_check_bmc_invar_alg, opt_get_bmc_invar_alg, true,
                                GENERIC_OPTION, env);
    OptsHandler_register_option(opts, OPT_BMC_INC_INVAR_ALG, BMC_INC_INVAR_ALG_DUAL,
                                opt_check_bmc_inc_invar_alg, opt_get_bmc_inc_invar_alg, true,
                                GENERIC_OPTION, env);
    OptsHandler_register_bool_option(opts, OPT_BMC_OPTIMIZED_TABLEAU, true, true);
    OptsHandler_register_bool_option(opts, OPT_BMC_FORCE_PLTL_TABLEAU, false, true);
    OptsHandler_register_bool_option(opts, OPT_BMC_SBMC_IL_OPT, true, false);
    OptsHandler_register_bool_option(opts, OPT_BMC_SBMC_GF_FG_OPT, true, true);
    OptsHandler_register_bool_option(opts, OPT_BMC_SBMC_CACHE_OPT, true, false);
    OptsHandler_register_bool_option(opts, OPT_BMC_INITIALIZED, true, false);
}

void Bmc_Quit(BrannocEnv_ptr env) {
    (void)env;
    Bmc_TestReset();
}
