// The bounded-model-checking package: its options, its lazy start, the master BE machine, the
// guard of its commands, its stop, and the tool's BMC mode.

#include "core/bmc/bmc_pkg.h"

#include "core/be/be.h"
#include "core/bmc/bmc_bmc.h"
#include "core/bmc/bmc_invar.h"
#include "core/bmc/bmc_opt.h"
#include "core/bmc/bmc_simulate.h"
#include "core/bmc/bmc_test.h"
#include "core/bmc/bmc_trace_executors.h"
#include "core/bmc/bmc_utils.h"
#include "core/bmc/sbmc/sbmc_util.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/cmp_struct.h"
#include "core/compile/compile_cmd.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/be/BeEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/fsm/be/BeFsm.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/mc/mc.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/prop/Prop.h"
#include "core/utils/entry_points.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"

namespace {

// The cast is unchecked: the type named by the caller must be the one stored under the key.
template <typename T> T value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

// The text goes through "%s", so a percent sign in it is printed and not taken as a format.
void log_above_0(BrannocEnv_ptr env, const char* text) {
    if (opt_verbose_level_gt(value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER), 0)) {
        Logger_log(value<Logger_ptr>(env, ENV_LOGGER), "%s", text);
    }
}

} // namespace

void Bmc_init_opt(BrannocEnv_ptr env) {
    // The entry points are filled before the early return below, so they are set on each call,
    // even when this environment's options are already registered.
    SatBmcEntryPoints& entry_points = EntryPoints_sat_bmc();
    entry_points.Bmc_Utils_ConvertLoopFromInteger = Bmc_Utils_ConvertLoopFromInteger;
    entry_points.Bmc_induction_algorithm = Bmc_induction_algorithm;
    entry_points.Bmc_een_sorensson_algorithm_without_dump =
        Bmc_een_sorensson_algorithm_without_dump;
    entry_points.Bmc_batch_setup = Bmc_batch_setup;
    entry_points.Bmc_batch_check_property = Bmc_batch_check_property;
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    // Registration is tested first because the marker cannot be read before it exists.
    if (OptsHandler_is_option_registered(opts, OPT_BMC_INITIALIZED) &&
        OptsHandler_get_bool_option_value(opts, OPT_BMC_INITIALIZED)) {
        return;
    }
    OptsHandler_register_bool_option(opts, OPT_BMC_MODE, false, false);
    OptsHandler_register_generic_option(opts, OPT_BMC_DIMACS_FILENAME, "@f_k@k_l@l_n@n", true);
    OptsHandler_register_generic_option(opts, OPT_BMC_INVAR_DIMACS_FILENAME, "@f_invar_n@n", true);
    // The length is registered before the loopback. Its check still works in between, because
    // get_bmc_pb_loop falls back to a default text while the loopback is absent.
    OptsHandler_register_option(opts, OPT_BMC_PB_LENGTH, "10", opt_check_bmc_pb_length,
                                opt_get_integer, true, INTEGER_OPTION, env);
    OptsHandler_register_option(opts, OPT_BMC_PB_LOOP, BMC_ALL_LOOPBACKS_TEXT,
                                opt_check_bmc_pb_loop, opt_get_string, true, GENERIC_OPTION, env);
    OptsHandler_register_option(opts, OPT_BMC_INVAR_ALG, BMC_INVAR_ALG_CLASSIC,
                                opt_check_bmc_invar_alg, opt_get_bmc_invar_alg, true,
                                GENERIC_OPTION, env);
    OptsHandler_register_option(opts, OPT_BMC_INC_INVAR_ALG, BMC_INC_INVAR_ALG_DUAL,
                                opt_check_bmc_inc_invar_alg, opt_get_bmc_inc_invar_alg, true,
                                GENERIC_OPTION, env);
    OptsHandler_register_bool_option(opts, OPT_BMC_OPTIMIZED_TABLEAU, true, true);
    OptsHandler_register_bool_option(opts, OPT_BMC_FORCE_PLTL_TABLEAU, false, true);
    OptsHandler_register_bool_option(opts, OPT_BMC_SBMC_IL_OPT, true, false);
    OptsHandler_register_bool_option(opts, OPT_BMC_SBMC_GF_FG_OPT, true, true);
    OptsHandler_register_bool_option(opts, OPT_BMC_SBMC_CACHE_OPT, true, false);
    // Registered last, so the marker is present only once the options above have been registered.
    OptsHandler_register_bool_option(opts, OPT_BMC_INITIALIZED, true, false);
}

void Bmc_Init(BrannocEnv_ptr env) {
    // The flag makes the start idempotent, so Bmc_Pkg_bmc_setup can call this each time.
    if (cmp_struct_get_bmc_init(cmps)) {
        return;
    }
    log_above_0(env, "Initializing the BMC package... \n");
    // The BE package has to be running before an encoding can be built on it, and the encoding has
    // to exist before layers are committed to it.
    Be_Init();
    Enc_init_be_encoding(env);
    auto table = value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
    array_t* names = SymbTable_get_class_layer_names(table, nullptr);
    // A null answer means there are no layer names to commit, and the encoding is left as created.
    if (names != nullptr) {
        BaseEnc_commit_layers(BASE_ENC(value<BeEnc_ptr>(env, ENV_BE_ENCODER)), names);
    }
    SBmc_Init(env);
    cmp_struct_set_bmc_init(cmps);
    // A null trace with step -1 stands for no current simulation.
    bmc_simulate_set_curr_sim_trace(env, nullptr, -1);
}

void Bmc_Pkg_build_master_be_fsm(BrannocEnv_ptr env) {
    log_above_0(env, "Building the BMC FSM... \n");
    auto table = value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
    auto be_enc = value<BeEnc_ptr>(env, ENV_BE_ENCODER);
    // When inlining has produced a layer, its variables can occur in the machine, so the encoding
    // must know them before the machine is built.
    if (SymbTable_get_layer(table, "inlining") != nullptr) {
        for (const char* name : {"determ", "inlining"}) {
            // A layer is committed only if absent, which lets the machine be rebuilt on the same
            // encoding.
            if (!BaseEnc_layer_occurs(BASE_ENC(be_enc), name)) {
                BaseEnc_commit_layer(BASE_ENC(be_enc), name);
            }
        }
    }
    BeFsm_ptr fsm =
        BeFsm_create_from_sexp_fsm(be_enc, SEXP_FSM(value<BoolSexpFsm_ptr>(env, ENV_BOOL_FSM)));
    // The environment holds one master machine; the former one is removed and destroyed so that a
    // repeated setup does not leak it.
    if (BrannocEnv_has_value(env, ENV_BE_FSM)) {
        BeFsm_destroy((BeFsm_ptr)BrannocEnv_remove_value(env, ENV_BE_FSM));
    }
    BrannocEnv_set_value(env, ENV_BE_FSM, fsm);
    log_above_0(env, "Done \n");
}

// With cone of influence enabled and no force, only the package is started and the setup flag
// stays as it was. Bmc_check_if_model_was_built relies on that difference. The answer is 0 on both
// paths.
int Bmc_Pkg_bmc_setup(BrannocEnv_ptr env, bool force) {
    Bmc_Init(env);
    if (!opt_cone_of_influence(value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER)) || force) {
        Bmc_Pkg_build_master_be_fsm(env);
        // The executors receive the machine just stored, so registration must follow the build.
        Bmc_register_trace_executors(env, value<BeFsm_ptr>(env, ENV_BE_FSM),
                                     value<BeEnc_ptr>(env, ENV_BE_ENCODER),
                                     value<BddEnc_ptr>(env, ENV_BDD_ENCODER));
        cmp_struct_set_bmc_setup(cmps);
    } else {
        log_above_0(env, "Construction of BE model is delayed due to use of COI\n");
    }
    return 0;
}

// Guards commands that need the BE model: 0 lets them go on, 1 stops them. A completed setup
// suffices; with cone of influence, a started package also does unless forced asks for the master
// machine itself. For example, started but not set up gives 0 with cone of influence and forced
// false, and 1 with forced true.
int Bmc_check_if_model_was_built(BrannocEnv_ptr env, FILE* err, bool forced) {
    bool coi = opt_cone_of_influence(value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER));
    if (cmp_struct_get_bmc_setup(cmps) || (cmp_struct_get_bmc_init(cmps) && coi && !forced)) {
        return 0;
    }
    // A null stream makes the refusal silent. Otherwise the Boolean model is checked first, so the
    // advice to run the setup appears only when that earlier stage is complete.
    if (err == nullptr || Compile_check_if_bool_model_was_built(env, err, forced) != 0) {
        return 1;
    }
    std::fprintf(err, "Bmc must be setup before. Use the command \"");
    // A plain setup would again delay the machine under cone of influence, so the advice has to
    // include the forcing flag.
    if (forced && coi) {
        std::fprintf(err, "bmc_setup -f\" as Cone Of Influence is enabled.\n");
    } else {
        std::fprintf(err, "bmc_setup\".\n");
    }
    return 1;
}

void Bmc_QuitData(void) {
    Bmc_TestReset();
}

void Bmc_Quit(BrannocEnv_ptr env) {
    log_above_0(env, "Quitting the BMC package... \n");
    // The machine may never have been built, so its presence is tested. It is destroyed while the
    // BE package is still running, before Be_Quit.
    if (BrannocEnv_has_value(env, ENV_BE_FSM)) {
        BeFsm_destroy((BeFsm_ptr)BrannocEnv_remove_value(env, ENV_BE_FSM));
    }
    bmc_simulate_set_curr_sim_trace(env, nullptr, -1);
    Be_Quit();
    Bmc_QuitData();
    SBmc_Quit(env);
    log_above_0(env, "Done \n");
    // The command state may already be gone at this point. Clearing the flag lets a later Bmc_Init
    // start the package again.
    if (cmps != nullptr) {
        cmp_struct_unset_bmc_init(cmps);
    }
}

// Not forced, so under cone of influence the batch run starts without a master machine.
int Bmc_batch_setup(BrannocEnv_ptr env) {
    return Bmc_Pkg_bmc_setup(env, false);
}

// Dispatches on the property's type. Types other than LTL, PSL and invariant are left unchecked
// without a message, and the refusal under compassion prints a line and leaves the property as it
// was.
void Bmc_batch_check_property(BrannocEnv_ptr env, Prop_ptr prop) {
    auto opts = value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
    // The unrolled machine has no compassion constraints: its paths are not the model's.
    if (Prop_get_type(prop) != Prop_Invar && FlatHierarchy_get_compassion(value<FlatHierarchy_ptr>(
                                                 env, ENV_FLAT_HIERARCHY)) != nullptr) {
        auto streams = value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
        StreamMgr_print_output(streams, "-- ");
        print_spec(StreamMgr_get_output_ostream(streams), prop, get_prop_print_method(opts));
        StreamMgr_print_output(streams, "cannot be checked under COMPASSION\n");
        return;
    }
    int length = get_bmc_pb_length(opts);
    // No outcome is requested, as the option's own check has to accept a loopback text first.
    int loopback = Bmc_Utils_ConvertLoopFromString(get_bmc_pb_loop(opts), nullptr);
    switch (Prop_get_type(prop)) {
    case Prop_Ltl:
        Bmc_GenSolveLtl(env, prop, length, loopback, true, true, 0, nullptr);
        break;
    case Prop_Psl:
        Bmc_Gen_check_psl_property(env, prop, false, false, false, length, loopback);
        break;
    case Prop_Invar:
        // Invariants are checked by induction, so the length and loopback read above play no part.
        // Dump type 0 comes with a null file name template.
        Bmc_GenSolveInvar(env, prop, true, 0, nullptr);
        break;
    default:
        break;
    }
}
