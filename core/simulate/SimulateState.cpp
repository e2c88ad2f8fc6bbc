/*
 * Holds one reference-counted BDD together with its trace label in an object built on Object, and
 * lets an environment keep a single such object under one key. BDDs are duplicated on the way in
 * and on the way out, so the holder and the caller each free their own reference. Release runs
 * through the finalizer installed at creation.
 */
#include "core/simulate/SimulateState.h"

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

typedef struct SimulateState_TAG {
    // Has to stay the first member, since the casts between Object and SimulateState pointers rely
    // on both having the same address.
    Object __parent__;

    DDMgr_ptr dd;
    bdd_ptr bdd;
    TraceLabel label;
} SimulateState;

namespace {

void simulate_state_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (SimulateState_ptr)object;
    if (self->bdd != nullptr) {
        bdd_free(self->dd, self->bdd);
    }
    self->bdd = nullptr;
    self->label = nullptr;
    self->dd = nullptr;
    object_deinit(OBJECT(self));
    MMfree(self);
}

} // namespace

SimulateState_ptr SimulateState_create(DDMgr_ptr dd, bdd_ptr bdd, TraceLabel label) {
    auto self = (SimulateState_ptr)MMalloc(sizeof(SimulateState));
    object_init(OBJECT(self));
    OBJECT(self)->finalize = simulate_state_finalize;
    self->dd = dd;
    self->bdd = bdd != nullptr ? bdd_dup(bdd) : nullptr;
    self->label = label;
    return self;
}

void SimulateState_destroy(SimulateState_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

bdd_ptr SimulateState_get_bdd(const SimulateState_ptr self) {
    if (self->bdd == nullptr || self->label == nullptr) {
        return nullptr;
    }
    return bdd_dup(self->bdd);
}

TraceLabel SimulateState_get_trace_label(const SimulateState_ptr self) {
    return self->label;
}

void SimulateState_set_all(SimulateState_ptr self, bdd_ptr bdd, TraceLabel label) {
    // The new reference is taken before the old one is dropped, so passing in the BDD already held
    // cannot free it midway.
    bdd_ptr kept = bdd != nullptr ? bdd_dup(bdd) : nullptr;
    if (self->bdd != nullptr) {
        bdd_free(self->dd, self->bdd);
    }
    self->bdd = kept;
    self->label = label;
}

SimulateState_ptr SimulateState_set_in_env(BrannocEnv_ptr env, bdd_ptr bdd, TraceLabel label) {
    if (BrannocEnv_has_value(env, ENV_SIMULATE_STATE)) {
        // An existing object is changed in place, so pointers to it obtained earlier see the new
        // state. It keeps the DD manager given at its creation.
        auto self = (SimulateState_ptr)BrannocEnv_get_value(env, ENV_SIMULATE_STATE);
        SimulateState_set_all(self, bdd, label);
        return self;
    }
    SimulateState_ptr self =
        SimulateState_create((DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR), bdd, label);
    BrannocEnv_set_value(env, ENV_SIMULATE_STATE, self);
    return self;
}
