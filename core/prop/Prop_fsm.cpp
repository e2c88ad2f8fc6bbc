// The machines of a property and its cone of influence.

#include "core/prop/Prop_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_coi.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/FsmBuilder.h"
#include "core/opt/opt.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/range_check.h"

#include <cstdio>
#include <string>

namespace {

template <typename T> T env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

template <typename T> T env_value_or_null(BrannocEnv_ptr env, const char* key) {
    return BrannocEnv_has_value(env, key) ? (T)BrannocEnv_get_value(env, key) : nullptr;
}

OptsHandler_ptr options(BrannocEnv_ptr env) {
    return env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
}

// Silent at verbosity 0. The text goes through a "%s" format, so a percent sign in it is printed
// as it stands.
void log_verbose(BrannocEnv_ptr env, const char* text) {
    if (opt_verbose_level_gt(options(env), 0)) {
        Logger_log(env_value<Logger_ptr>(env, ENV_LOGGER), "%s", text);
    }
}

// The cone of the property in the environment's flat model.
Set_t environment_cone(BrannocEnv_ptr env, Prop_ptr self) {
    return Prop_compute_cone(self, env_value<FlatHierarchy_ptr>(env, ENV_FLAT_HIERARCHY),
                             env_value<SymbTable_ptr>(env, ENV_SYMB_TABLE));
}

// The result is new and belongs to the caller. Variables in the Boolean machine must already be
// known to the environment's BE encoder, so their layer is committed first.
BeFsm_ptr be_fsm_of(BrannocEnv_ptr env, BoolSexpFsm_ptr boolean) {
    return BeFsm_create_from_sexp_fsm(env_value<BeEnc_ptr>(env, ENV_BE_ENCODER), SEXP_FSM(boolean));
}

} // namespace

// Index 7 gives determ_007 and index 1234 gives determ_1234. Creation and removal of the layer
// both compute the name, so the index must not change between them.
std::string prop_coi_layer_name(const Prop_ptr self) {
    char digits[16];
    int written = std::snprintf(digits, sizeof(digits), "%03d", self->index);
    SNPRINTF_CHECK(written, sizeof(digits));
    return std::string("determ_") + digits;
}

// A null machine just empties the slot. The new machine must not be the one already held, because
// that one is destroyed before any copy is taken. The three setters below follow the same pattern.
void prop_set_scalar_sexp_fsm(Prop_ptr self, SexpFsm_ptr fsm, bool duplicate) {
    if (self->scalar_fsm != nullptr) {
        SexpFsm_destroy(self->scalar_fsm);
    }
    self->scalar_fsm = fsm != nullptr && duplicate ? SexpFsm_copy(fsm) : fsm;
}

void prop_set_bool_sexp_fsm(Prop_ptr self, BoolSexpFsm_ptr fsm, bool duplicate) {
    if (self->bool_fsm != nullptr) {
        BoolSexpFsm_destroy(self->bool_fsm);
    }
    self->bool_fsm = fsm != nullptr && duplicate ? BoolSexpFsm_copy(fsm) : fsm;
}

void prop_set_bdd_fsm(Prop_ptr self, BddFsm_ptr fsm, bool duplicate) {
    if (self->bdd_fsm != nullptr) {
        BddFsm_destroy(self->bdd_fsm);
    }
    self->bdd_fsm = fsm != nullptr && duplicate ? BddFsm_copy(fsm) : fsm;
}

void prop_set_be_fsm(Prop_ptr self, BeFsm_ptr fsm, bool duplicate) {
    if (self->be_fsm != nullptr) {
        BeFsm_destroy(self->be_fsm);
    }
    self->be_fsm = fsm != nullptr && duplicate ? BeFsm_copy(fsm) : fsm;
}

// The getters lend the machine: it stays the property's and is gone once a setter replaces it.
SexpFsm_ptr Prop_get_scalar_sexp_fsm(const Prop_ptr self) {
    return self->scalar_fsm;
}

BoolSexpFsm_ptr Prop_get_bool_sexp_fsm(const Prop_ptr self) {
    return self->bool_fsm;
}

BddFsm_ptr Prop_get_bdd_fsm(const Prop_ptr self) {
    return self->bdd_fsm;
}

BeFsm_ptr Prop_get_be_fsm(const Prop_ptr self) {
    return self->be_fsm;
}

// The public setters copy, so the caller keeps its own machine and must still destroy it.
void Prop_set_scalar_sexp_fsm(Prop_ptr self, SexpFsm_ptr fsm) {
    prop_set_scalar_sexp_fsm(self, fsm, true);
}

void Prop_set_bool_sexp_fsm(Prop_ptr self, BoolSexpFsm_ptr fsm) {
    prop_set_bool_sexp_fsm(self, fsm, true);
}

void Prop_set_bdd_fsm(Prop_ptr self, BddFsm_ptr fsm) {
    prop_set_bdd_fsm(self, fsm, true);
}

void Prop_set_be_fsm(Prop_ptr self, BeFsm_ptr fsm) {
    prop_set_be_fsm(self, fsm, true);
}

// Goes through the slot, so a subclass can choose other machines.
void Prop_set_environment_fsms(const BrannocEnv_ptr env, Prop_ptr self) {
    self->set_environment_fsms(env, self);
}

// Copies whatever machines the environment has and leaves the other slots as they were. The
// environment's own machines are not taken over.
void prop_set_environment_fsms(const BrannocEnv_ptr env, Prop_ptr self) {
    if (BrannocEnv_has_value(env, ENV_SEXP_FSM)) {
        prop_set_scalar_sexp_fsm(self, env_value<SexpFsm_ptr>(env, ENV_SEXP_FSM), true);
    }
    if (BrannocEnv_has_value(env, ENV_BOOL_FSM)) {
        prop_set_bool_sexp_fsm(self, env_value<BoolSexpFsm_ptr>(env, ENV_BOOL_FSM), true);
    }
    if (BrannocEnv_has_value(env, ENV_BDD_FSM)) {
        prop_set_bdd_fsm(self, env_value<BddFsm_ptr>(env, ENV_BDD_FSM), true);
    }
    if (BrannocEnv_has_value(env, ENV_BE_FSM)) {
        prop_set_be_fsm(self, env_value<BeFsm_ptr>(env, ENV_BE_FSM), true);
    }
}

// Asks the BDD machine first, then the BE and the scalar one. The Boolean machine is not
// consulted, so a property holding that alone gives null, as does one with no machine.
SymbTable_ptr Prop_get_symb_table(const Prop_ptr self) {
    if (self->bdd_fsm != nullptr) {
        return BaseEnc_get_symb_table(BASE_ENC(BddFsm_get_bdd_encoding(self->bdd_fsm)));
    }
    if (self->be_fsm != nullptr) {
        return BaseEnc_get_symb_table(BASE_ENC(BeFsm_get_be_encoding(self->be_fsm)));
    }
    if (self->scalar_fsm != nullptr) {
        return SexpFsm_get_symb_table(self->scalar_fsm);
    }
    return nullptr;
}

// Collects a starting set of variables and lets ComputeCOI extend it through the model's
// dependencies. The caller receives the resulting set.
Set_t Prop_compute_cone(const Prop_ptr self, FlatHierarchy_ptr hierarchy,
                        SymbTable_ptr symb_table) {
    // The fairness constraints count beside the formula, because they decide which paths matter.
    Set_t dependencies = Formulae_GetDependenciesByType(
        symb_table, Prop_get_expr_core_for_coi(self), FlatHierarchy_get_justice(hierarchy),
        FlatHierarchy_get_compassion(hierarchy), COI_DEPENDENCY_FILTER, false);
    // What can remove states or transitions of the whole model stays in every cone: the variables
    // of the INIT, INVAR and TRANS constraints, and those given values outside their range.
    Set_t constrained = Formulae_GetDependenciesByType(
        symb_table, FlatHierarchy_get_init(hierarchy), FlatHierarchy_get_invar(hierarchy),
        FlatHierarchy_get_trans(hierarchy), COI_DEPENDENCY_FILTER, false);
    // The union's result is stored back, since the set may have changed; the operand is released
    // separately.
    dependencies = Set_Union(dependencies, constrained);
    Set_ReleaseSet(constrained);
    Set_t input = Formula_GetDependenciesByType(symb_table, FlatHierarchy_get_input(hierarchy),
                                                nullptr, COI_DEPENDENCY_FILTER, false);
    dependencies = Set_Union(dependencies, input);
    Set_ReleaseSet(input);
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    // A variable x recorded here joins the starting set even if neither the formula nor a
    // constraint mentions it.
    hash_ptr violated = Utils_range_violated_variables(env);
    for (Set_Iterator_t it = Set_GetFirstIter(FlatHierarchy_get_vars(hierarchy));
         !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        node_ptr var = Set_GetMember(FlatHierarchy_get_vars(hierarchy), it);
        if (find_assoc(violated, var) != nullptr) {
            dependencies = Set_AddMember(dependencies, var);
        }
    }
    Set_t cone = ComputeCOI(symb_table, hierarchy, dependencies);
    Set_ReleaseSet(dependencies);
    return cone;
}

// Rebuilds the cone and the scalar machine on every call, replacing those held.
void Prop_apply_coi_for_scalar(const BrannocEnv_ptr env, Prop_ptr self) {
    Set_t cone = environment_cone(env, self);
    log_verbose(env, "Using cone of influence\n");
    SexpFsm_ptr scalar = FsmBuilder_create_scalar_sexp_fsm(
        env_value<FsmBuilder_ptr>(env, ENV_FSM_BUILDER),
        env_value<FlatHierarchy_ptr>(env, ENV_FLAT_HIERARCHY), cone);
    // The builder has finished with the cone, so the property can now take it. The machine is
    // passed without duplication because it was made for this property alone.
    Prop_set_cone(self, cone);
    prop_set_scalar_sexp_fsm(self, scalar, false);
}

// Builds only what is missing. With neither machine it makes the scalar and then the BDD one; with
// the scalar alone it makes the BDD one from it; with both it reuses them.
void Prop_apply_coi_for_bdd(const BrannocEnv_ptr env, Prop_ptr self) {
    if (self->scalar_fsm == nullptr) {
        // Noted before the scalar step. A BDD machine that was already there is kept, and only the
        // scalar one is added beside it.
        bool had_bdd = self->bdd_fsm != nullptr;
        Prop_apply_coi_for_scalar(env, self);
        if (had_bdd) {
            return;
        }
    } else if (self->bdd_fsm != nullptr) {
        log_verbose(env, "Using previously built model for COI...\n");
        return;
    }
    BddFsm_ptr bdd =
        FsmBuilder_create_bdd_fsm(env_value<FsmBuilder_ptr>(env, ENV_FSM_BUILDER),
                                  env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER), self->scalar_fsm,
                                  (TransType)get_partition_method(options(env)));
    prop_set_bdd_fsm(self, bdd, false);
}

// Handles three cases: no Boolean machine, so cone, layer and both machines are built; a Boolean
// machine alone, so just the BE one is derived from it; or both, which are reused.
void Prop_apply_coi_for_bmc(const BrannocEnv_ptr env, Prop_ptr self) {
    if (self->bool_fsm == nullptr) {
        Set_t cone = environment_cone(env, self);
        log_verbose(env, "Using cone of influence\n");
        std::string name = prop_coi_layer_name(self);
        auto symb_table = env_value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
        // The builder gets this layer for variables it adds while turning the model into Boolean
        // form, and the per-property name keeps the cones of different properties apart.
        SymbLayer_ptr layer =
            SymbTable_create_layer(symb_table, name.c_str(), SYMB_LAYER_POS_DEFAULT);
        auto bdd_enc = env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER);
        auto be_enc = env_value<BeEnc_ptr>(env, ENV_BE_ENCODER);
        BoolSexpFsm_ptr boolean = FsmBuilder_create_boolean_sexp_fsm(
            env_value<FsmBuilder_ptr>(env, ENV_FSM_BUILDER),
            env_value<FlatHierarchy_ptr>(env, ENV_FLAT_HIERARCHY), cone, bdd_enc, layer);
        // The Boolean encoding comes first, then its clients. All three commits come before the BE
        // machine is built, because its encoder has to know the layer's variables.
        BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc))),
                             name.c_str());
        BaseEnc_commit_layer(BASE_ENC(be_enc), name.c_str());
        BaseEnc_commit_layer(BASE_ENC(bdd_enc), name.c_str());
        Prop_set_cone(self, cone);
        // The property owns the Boolean machine from here on; the next line only reads it to
        // derive the BE machine.
        prop_set_bool_sexp_fsm(self, boolean, false);
        prop_set_be_fsm(self, be_fsm_of(env, boolean), false);
    } else if (self->be_fsm == nullptr) {
        log_verbose(env, "BeFsm was found unexpectedly to be constructed\n");
        prop_set_be_fsm(self, be_fsm_of(env, self->bool_fsm), false);
    } else {
        log_verbose(env, "Using previously built model for COI...\n");
    }
}

// Undoes the layer part of Prop_apply_coi_for_bmc. The BE machine must be present, since the
// encoding is found through it, and the layer must have been committed under the name that the
// current index gives.
void Prop_destroy_coi_for_bmc(Prop_ptr self) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    std::string name = prop_coi_layer_name(self);
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(self->be_fsm);
    // The two clients release the layer before the Boolean encoding beneath them does.
    BaseEnc_remove_layer(BASE_ENC(be_enc), name.c_str());
    BaseEnc_remove_layer(BASE_ENC(env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER)), name.c_str());
    BaseEnc_remove_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc))),
                         name.c_str());
    SymbTable_ptr symb_table = BaseEnc_get_symb_table(BASE_ENC(be_enc));
    SymbLayer_ptr layer = SymbTable_get_layer(symb_table, name.c_str());
    // Taken out of the table last, when no encoding uses it any more.
    if (layer != nullptr) {
        SymbTable_remove_layer(symb_table, layer);
    }
}

// With the cone of influence on, the scalar machine is rebuilt at each call, so a pointer from an
// earlier call is no longer valid. The result is lent, not given.
SexpFsm_ptr Prop_compute_ground_sexp_fsm(const BrannocEnv_ptr env, Prop_ptr self) {
    if (opt_cone_of_influence(options(env))) {
        Prop_apply_coi_for_scalar(env, self);
    }
    // The fallback fills every slot the environment can serve, not just the scalar one. The result
    // is still null if the environment has no scalar machine.
    if (self->scalar_fsm == nullptr) {
        Prop_set_environment_fsms(env, self);
    }
    return self->scalar_fsm;
}

// Unlike the scalar variant, a second call with the cone of influence on reuses the BDD machine.
BddFsm_ptr Prop_compute_ground_bdd_fsm(const BrannocEnv_ptr env, Prop_ptr self) {
    if (opt_cone_of_influence(options(env))) {
        Prop_apply_coi_for_bdd(env, self);
    }
    // With the cone off, a machine already held is returned as it is and the environment is not
    // consulted.
    if (self->bdd_fsm == nullptr) {
        Prop_set_environment_fsms(env, self);
    }
    return self->bdd_fsm;
}

// With the cone on, this may create the determinisation layer, which stays in the encodings until
// Prop_destroy_coi_for_bmc removes it.
BeFsm_ptr Prop_compute_ground_be_fsm(const BrannocEnv_ptr env, Prop_ptr self) {
    if (opt_cone_of_influence(options(env))) {
        Prop_apply_coi_for_bmc(env, self);
    }
    if (self->be_fsm == nullptr) {
        Prop_set_environment_fsms(env, self);
    }
    return self->be_fsm;
}
