#include "core/fsm/FsmBuilder.h"

FsmBuilder_ptr FsmBuilder_create(BrannocEnv_ptr env) {
    (void)env;
    return nullptr;
}

void FsmBuilder_destroy(FsmBuilder_ptr self) {
    (void)self;
}
