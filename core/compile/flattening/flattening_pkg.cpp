#include "core/compile/flattening/flattening_pkg.h"

void FlatteningPkg_init(BrannocEnv_ptr env) {
    (void)env;
}

void FlatteningPkg_quit(BrannocEnv_ptr env) {
    (void)env;
}
