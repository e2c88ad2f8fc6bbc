// The command layer's start-up and shut-down. The command interpreter is not built yet: until
// it is, starting and stopping it does nothing.

#include "core/cmd/cmd_pkg.h"

FILE* brannoc_historyFile = nullptr;

void Cmd_Init(BrannocEnv_ptr env) {
    (void)env;
}

void Cmd_End(BrannocEnv_ptr env) {
    (void)env;
}
