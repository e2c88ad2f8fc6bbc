#include "addons/src/addons/patterns/pattern_pkg.h"

// The property patterns register nothing until they are built.
void PatternPkg_init(BrannocEnv_ptr env) {
    (void)env;
}

void PatternPkg_quit(BrannocEnv_ptr env) {
    (void)env;
}
