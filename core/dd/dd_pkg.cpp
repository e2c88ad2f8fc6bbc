// The decision-diagram package's start-up and shut-down. The manager wrapper is not built yet:
// until it is, starting gives the package the FAILURE test of ADD leaves and stopping does
// nothing.

#include "core/dd/dd_pkg.h"

#include "core/node/node.h"
#include "quarl/quarl.h"

namespace {

int leaf_is_failure(void* expression) {
    return node_is_failure(NODE_PTR(expression)) ? 1 : 0;
}

} // namespace

void Dd_init(BrannocEnv_ptr env) {
    (void)env;
    Quarl_SetFailureTest(leaf_is_failure);
}

void Dd_quit(BrannocEnv_ptr env) {
    (void)env;
}
