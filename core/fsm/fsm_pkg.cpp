#include "core/fsm/fsm_pkg.h"

void Fsm_init(BrannocEnv_ptr env) {
    (void)env;
}

void Fsm_quit(BrannocEnv_ptr env) {
    (void)env;
}
