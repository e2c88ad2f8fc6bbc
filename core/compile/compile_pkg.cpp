// The compiler package's start-up and shut-down. The compiler (symbol table, flattener,
// dependency package and FSM builder) is not built yet: until it is, starting and stopping it
// does nothing.

#include "core/compile/compile_pkg.h"

void Compile_init(BrannocEnv_ptr env) {
    (void)env;
}

void Compile_quit(BrannocEnv_ptr env) {
    (void)env;
}
