// The decision-diagram package's start-up and shut-down.

#include "core/dd/dd_pkg.h"

#include "core/cinit/brannoc_env.h"
#include "core/dd/VarsHandler.h"
#include "core/dd/dd.h"
#include "core/node/node.h"
#include "core/utils/entry_points.h"
#include "quarl/quarl.h"

namespace {

// Adapts the node test to the untyped pointer and int result of the package's callback.
int leaf_is_failure(void* expression) {
    return node_is_failure(NODE_PTR(expression)) ? 1 : 0;
}

} // namespace

void Dd_init(BrannocEnv_ptr env) {
    Quarl_SetFailureTest(leaf_is_failure);
    DdEncEntryPoints& entries = EntryPoints_dd_enc();
    entries.dd_autodyn_enable = dd_autodyn_enable;
    entries.dd_autodyn_disable = dd_autodyn_disable;
    entries.add_free = add_free;
    // The manager has to exist before the variables handler, which is created over it.
    DDMgr_ptr dd = DDMgr_create(env);
    BrannocEnv_set_value(env, ENV_DD_MGR, dd);
    BrannocEnv_set_value(env, ENV_DD_VARS_HANDLER, VarsHandler_create(dd));
}

void Dd_quit(BrannocEnv_ptr env) {
    // Both values leave the environment before either is destroyed, so no lookup there finds an
    // object being torn down. Null values are skipped below.
    auto dd = (DDMgr_ptr)BrannocEnv_remove_value(env, ENV_DD_MGR);
    auto handler = (VarsHandler_ptr)BrannocEnv_remove_value(env, ENV_DD_VARS_HANDLER);
    if (handler != nullptr) {
        VarsHandler_destroy(handler);
    }
    if (dd != nullptr) {
        DDMgr_destroy(dd);
    }
}
