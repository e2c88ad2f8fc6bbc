#include "core/fsm/bdd/BddFsm.h"

void BddFsm_destroy(BddFsm_ptr self) {
    (void)self;
}
