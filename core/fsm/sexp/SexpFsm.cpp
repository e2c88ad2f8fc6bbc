#include "core/fsm/sexp/SexpFsm.h"

void SexpFsm_destroy(SexpFsm_ptr self) {
    (void)self;
}

void BoolSexpFsm_destroy(BoolSexpFsm_ptr self) {
    (void)self;
}
