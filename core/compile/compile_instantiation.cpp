#include "core/compile/compile_instantiation.h"

void CompileFlatten_quit_flattener(BrannocEnv_ptr env) {
    (void)env;
}
