#include "core/bmc/bmc_opt.h"

#include "core/opt/opts_handler.h"

int get_bmc_pb_length(OptsHandler_ptr opts) {
    if (!OptsHandler_is_option_registered(opts, OPT_BMC_PB_LENGTH)) {
        return 10;
    }
    return OptsHandler_get_int_option_value(opts, OPT_BMC_PB_LENGTH);
}

void set_bmc_pb_length(OptsHandler_ptr opts, int length) {
    OptsHandler_set_int_option_value(opts, OPT_BMC_PB_LENGTH, length);
}

const char* get_bmc_invar_alg(OptsHandler_ptr opts) {
    if (!OptsHandler_is_option_registered(opts, OPT_BMC_INVAR_ALG)) {
        return "classic";
    }
    return OptsHandler_get_string_option_value(opts, OPT_BMC_INVAR_ALG);
}
