#ifndef CORE_MC_MC_PRIVATE_H
#define CORE_MC_MC_PRIVATE_H

// What the checks of the package share: the environment's managers, the property operations
// (reached through the entry points of the property package, which sits above this one) and the
// parser line that evaluation points at the formula.

#include "core/cinit/brannoc_env.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/utils/entry_points.h"

// Property kinds and statuses.
enum {
    MC_PROP_CTL = 102,
    MC_PROP_LTL = 103,
    MC_PROP_PSL = 104,
};
enum {
    MC_PROP_UNCHECKED = 1,
    MC_PROP_TRUE = 2,
    MC_PROP_FALSE = 3,
    MC_PROP_NUMBER = 4,
};

template <typename T> T mc_env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

BrannocEnv_ptr mc_fsm_environment(BddFsm_ptr fsm);

// The parser line set to a node's line for the lifetime of the object.
class McLineSaver {
public:
    explicit McLineSaver(node_ptr n);
    ~McLineSaver();
    McLineSaver(const McLineSaver&) = delete;
    McLineSaver& operator=(const McLineSaver&) = delete;

private:
    int saved_;
};

#define MC_PROP(name) ENTRY_POINT(EntryPoints_prop_trace(), name)

#endif
