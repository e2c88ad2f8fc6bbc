#ifndef CORE_BMC_BMC_OPT_H
#define CORE_BMC_BMC_OPT_H

// Accessors of the bounded model checker's options that the BDD invariant check reads. Until
// the package registers its options, the readers answer their defaults (10, "classic").

#include "core/utils/handles.h"

#define OPT_BMC_PB_LENGTH "bmc_length"
#define OPT_BMC_INVAR_ALG "bmc_invar_alg"

int get_bmc_pb_length(OptsHandler_ptr opts);
void set_bmc_pb_length(OptsHandler_ptr opts, int length);
const char* get_bmc_invar_alg(OptsHandler_ptr opts);

#endif
