// The batch run of the library's own command-line tool, which neither checker program runs. The
// tool's driver is not built yet: until it is, the batch run does nothing.

#include "core/cinit/cinit.h"

void cinitBatchMain(BrannocEnv_ptr env) {
    (void)env;
}
