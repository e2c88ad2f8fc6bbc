#include "core/compile/dependency_pkg.h"

void DependencyPkg_init(BrannocEnv_ptr env) {
    (void)env;
}

void DependencyPkg_quit(BrannocEnv_ptr env) {
    (void)env;
}
