// The library's start-up, reset and shut-down: the package sequences in their fixed orders.
// Each package stores its instances in the environment and later packages rely on earlier ones,
// so the orders below matter.

#include "core/cinit/cinit.h"

#include "core/bmc/bmc_pkg.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit_private.h"
#include "core/cinit/core_data_private.h"
#include "core/cmd/cmd_pkg.h"
#include "core/compile/compile_pkg.h"
#include "core/dd/dd_pkg.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/fsm/fsm_pkg.h"
#include "core/hrc/hrc_pkg.h"
#include "core/mc/mc.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/parser/parser_pkg.h"
#include "core/prop/prop_pkg.h"
#include "core/sat/sat_names.h"
#include "core/set/set.h"
#include "core/simulate/simulate_pkg.h"
#include "core/trace/trace_pkg.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/timer_bench.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "core/wff/wff.h"
#include "quarl/mm.h"

#include <cstdint>

namespace {

// Shared by the whole process rather than kept per environment, so one hook sees the steps of
// every environment. Null means that steps run unreported.
CInitStepHook step_hook = nullptr;
void* step_hook_arg = nullptr;

// One entry of a package sequence. The name serves only the step hook; run_steps picks nothing by
// it.
struct Step {
    const char* name;
    void (*run)(BrannocEnv_ptr env);
};

void run_steps(BrannocEnv_ptr env, const Step* steps, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // The hook is called before the step runs, so if a step crashes or never returns, the last
        // name reported is the step at fault.
        if (step_hook != nullptr) {
            step_hook(steps[i].name, step_hook_arg);
        }
        steps[i].run(env);
    }
}

// The count comes from sizeof, so the second argument must be a real array; a pointer would
// compile and give a wrong count. The 23 entries of init_steps yield 23, and adding an entry needs
// no other change.
#define RUN_STEPS(env, steps) run_steps((env), (steps), sizeof(steps) / sizeof((steps)[0]))

// Fetched from the environment on each call rather than cached, so it may be used only between
// Opt_Pkg_init and Opt_Pkg_deinit.
OptsHandler_ptr options(BrannocEnv_ptr env) {
    return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
}

Logger_ptr logger(BrannocEnv_ptr env) {
    return (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
}

void log_above(BrannocEnv_ptr env, int level, const char* text) {
    if (opt_verbose_level_gt(options(env), level)) {
        // The text goes through "%s", so a percent sign in a message is printed as it stands and
        // not read as a format.
        Logger_log(logger(env), "%s", text);
    }
}

// The runtime below reaches the start-up package, the identifier interning and the neighbours'
// name tables through entry points.
void register_entry_points(void) {
    // These tables belong to the process, not to an environment. Running this again for a second
    // environment just writes the same pointers.
    CInitEntryPoints& cinit = EntryPoints_cinit();
    cinit.BrannocCore_get_bug_report_message = BrannocCore_get_bug_report_message;
    cinit.CInit_BrannocObtainLibrary = CInit_BrannocObtainLibrary;
    cinit.get_preprocessor_filename = get_preprocessor_filename;
    cinit.get_preprocessor_call = get_preprocessor_call;
    EntryPoints_compile().sym_intern = sym_intern;
    DdEncEntryPoints& dd_enc = EntryPoints_dd_enc();
    dd_enc.DynOrderTypeConvertToString = DynOrderTypeConvertToString;
    dd_enc.StringConvertToDynOrderType = StringConvertToDynOrderType;
    dd_enc.Enc_vars_ord_to_string = Enc_vars_ord_to_string;
    dd_enc.BaseEnc_get_symb_table = BaseEnc_get_symb_table;
    dd_enc.BaseEnc_get_type_checker = BaseEnc_get_type_checker;
    dd_enc.BoolEncClient_get_bool_enc = BoolEncClient_get_bool_enc;
    dd_enc.BoolEnc_get_var_encoding = BoolEnc_get_var_encoding;
    dd_enc.BddEnc_create = BddEnc_create;
    dd_enc.BddEnc_destroy = BddEnc_destroy;
    dd_enc.BddEnc_clean_evaluation_cache = BddEnc_clean_evaluation_cache;
    dd_enc.BddEnc_expr_to_add = BddEnc_expr_to_add;
    dd_enc.BddEnc_add_to_expr = BddEnc_add_to_expr;
    dd_enc.print_spec = print_spec;
    SatBmcEntryPoints& sat = EntryPoints_sat_bmc();
    sat.Sat_NormalizeSatSolverName = Sat_NormalizeSatSolverName;
    sat.Sat_PrintAvailableSolvers = Sat_PrintAvailableSolvers;
}

void install_memory_hook(BrannocEnv_ptr) {
    init_memory();
}

void clear_history_file(BrannocEnv_ptr) {
    brannoc_historyFile = nullptr;
}

// set_pkg_init takes no environment, so this wrapper gives it the signature a Step needs. Both the
// initial start and the reset use it.
void start_sets(BrannocEnv_ptr) {
    set_pkg_init();
}

void stop_sets(BrannocEnv_ptr) {
    set_pkg_quit();
}

// This is not the order used when restarting: PropPkg_init comes before the parser here, but after
// Fsm_init in reset_last_steps. Check both lists when moving a package.
const Step init_steps[] = {
    {"init_memory", install_memory_hook},
    {"clear brannoc_historyFile", clear_history_file},
    {"Stream_init", Stream_init},
    {"Logger_init", Logger_init},
    {"init_string", init_string},
    {"Opt_Pkg_init", Opt_Pkg_init},
    {"Error_init", Error_init},
    {"preprocessors list", cinit_preprocessors_init},
    {"node_pkg_init", node_pkg_init},
    {"set_pkg_init", start_sets},
    {"WordNumber_init", WordNumber_init},
    {"Cmd_Init", Cmd_Init},
    {"PropPkg_init", PropPkg_init},
    {"Parser_Init", Parser_Init},
    {"Hrc_init", Hrc_init},
    {"wff_pkg_init", wff_pkg_init},
    {"Compile_init", Compile_init},
    {"Dd_init", Dd_init},
    {"Enc_init_encodings", Enc_init_encodings},
    {"Fsm_init", Fsm_init},
    {"Bmc_init_opt", Bmc_init_opt},
    {"TracePkg_init", TracePkg_init},
    {"Utils_pkg_init", Utils_pkg_init},
};

// Whether the verbosity asked for the termination line, noted before the options go.
bool termination_line_wanted = false;

// Has to stand before Opt_Pkg_deinit in end_steps, since it reads the option handler. With
// verbosity 1 it stores true, and write_termination_line can still act on that once the options
// are gone.
void note_verbosity(BrannocEnv_ptr env) {
    termination_line_wanted = opt_verbose_level_gt(options(env), 0);
}

void write_termination_line(BrannocEnv_ptr env) {
    if (termination_line_wanted) {
        // Uses the stream manager from the environment, so this step must come before Stream_quit.
        StreamMgr_print_error((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                              "\nSuccessful termination\n");
    }
}

void close_history_file(BrannocEnv_ptr) {
    if (brannoc_historyFile != nullptr) {
        std::fclose(brannoc_historyFile);
        // Cleared after closing so that a second shutdown does not close the same file twice.
        brannoc_historyFile = nullptr;
    }
}

// Not an exact mirror of init_steps. Logger and streams go last because earlier steps may still
// write, while the verbosity is noted just before the error and option packages are taken down.
const Step end_steps[] = {
    {"Utils_pkg_quit", Utils_pkg_quit},
    {"TracePkg_quit", TracePkg_quit},
    {"PropPkg_quit", PropPkg_quit},
    {"Bmc_Quit", Bmc_Quit},
    {"Enc_quit_encodings", Enc_quit_encodings},
    {"wff_pkg_quit", wff_pkg_quit},
    {"Parser_Quit", Parser_Quit},
    {"Compile_quit", Compile_quit},
    {"Hrc_quit", Hrc_quit},
    {"Simulate_Pkg_quit", Simulate_Pkg_quit},
    {"preprocessors list", cinit_preprocessors_quit},
    {"Cmd_End", Cmd_End},
    {"Dd_quit", Dd_quit},
    {"WordNumber_quit", WordNumber_quit},
    {"set_pkg_quit", stop_sets},
    {"node_pkg_quit", node_pkg_quit},
    {"note verbose_level", note_verbosity},
    {"Error_quit", Error_quit},
    {"Opt_Pkg_deinit", Opt_Pkg_deinit},
    {"quit_string", quit_string},
    {"termination line", write_termination_line},
    {"close brannoc_historyFile", close_history_file},
    {"Logger_quit", Logger_quit},
    {"Stream_quit", Stream_quit},
};

void log_clearing(BrannocEnv_ptr env) {
    // No newline here: log_done finishes the line after the packages between them have quit,
    // giving "Clearing DD and node packages....Done".
    log_above(env, 2, "Clearing DD and node packages....");
}

void log_done(BrannocEnv_ptr env) {
    log_above(env, 2, "Done\n");
}

// Streams, logger, strings, options, errors and commands are absent from this list and so stay up
// through a reset. The logging steps depend on that, and option settings remain available to
// reset_last_steps.
const Step reset_first_steps[] = {
    {"TracePkg_quit", TracePkg_quit},
    {"PropPkg_quit", PropPkg_quit},
    {"Bmc_Quit", Bmc_Quit},
    {"Simulate_Pkg_quit", Simulate_Pkg_quit},
    {"Fsm_quit", Fsm_quit},
    {"Enc_quit_encodings", Enc_quit_encodings},
    {"Compile_quit", Compile_quit},
    {"wff_pkg_quit", wff_pkg_quit},
    {"Hrc_quit", Hrc_quit},
    {"Parser_Quit", Parser_Quit},
    {"log clearing", log_clearing},
    {"Dd_quit", Dd_quit},
    {"WordNumber_quit", WordNumber_quit},
    {"set_pkg_quit", stop_sets},
    {"node_pkg_quit", node_pkg_quit},
    {"log done", log_done},
};

void log_restarting_compiler(BrannocEnv_ptr env) {
    log_above(env, 2, "Restarting the compiler....\n");
}

void log_restarting_dd(BrannocEnv_ptr env) {
    // Closes the compiler message first. The DD message is then left open until the log_done at
    // the end of reset_last_steps.
    log_above(env, 2, "Done\n");
    log_above(env, 2, "Restarting the DD manager....");
}

// Must follow Dd_init, which precedes it in the list, because it looks up the manager in the
// environment. It applies the reordering option to the manager now in place, and does nothing when
// there is none.
void enable_dynamic_reordering(BrannocEnv_ptr env) {
    OptsHandler_ptr opts = options(env);
    DDMgr_ptr dd = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
    if (opt_dynamic_reorder(opts) && dd != nullptr) {
        ENTRY_POINT(EntryPoints_dd_enc(), dd_autodyn_enable)(dd, get_reorder_method(opts));
    }
}

const Step reset_last_steps[] = {
    {"node_pkg_init", node_pkg_init},
    {"set_pkg_init", start_sets},
    {"WordNumber_init", WordNumber_init},
    {"log restarting compiler", log_restarting_compiler},
    {"Parser_Init", Parser_Init},
    {"Hrc_init", Hrc_init},
    {"wff_pkg_init", wff_pkg_init},
    {"Compile_init", Compile_init},
    {"log restarting dd", log_restarting_dd},
    {"Dd_init", Dd_init},
    {"dynamic reordering", enable_dynamic_reordering},
    {"Enc_init_encodings", Enc_init_encodings},
    {"Fsm_init", Fsm_init},
    {"PropPkg_init", PropPkg_init},
    {"TracePkg_init", TracePkg_init},
    {"Simulate_Pkg_init", Simulate_Pkg_init},
    {"log done", log_done},
};

int addon_count(BrannocEnv_ptr env) {
    // The stored value is the number itself cast to a pointer, not the address of a number; it
    // must never be dereferenced or freed.
    return (int)(intptr_t)BrannocEnv_get_value(env, CINIT_ADDON_FUNS_NUM);
}

BrannocCoreAddon* addons(BrannocEnv_ptr env) {
    return (BrannocCoreAddon*)BrannocEnv_get_value(env, CINIT_ADDON_FUNS);
}

void start_addons(BrannocEnv_ptr env) {
    BrannocCoreAddon* list = addons(env);
    for (int i = 0; i < addon_count(env); ++i) {
        list[i].init(env);
    }
}

void stop_addons(BrannocEnv_ptr env) {
    BrannocCoreAddon* list = addons(env);
    // Stops add-ons in the reverse of their start order, so a later one may rely on an earlier one
    // until it has quit. With three add-ons i takes 2, 1, 0; with none the body is skipped and the
    // list is not touched.
    for (int i = addon_count(env); i-- > 0;) {
        list[i].quit(env);
    }
}

} // namespace

// Install the hook before BrannocCore_init to see the first steps. The argument is handed back
// unchanged on each call, so whatever it points to must outlive the hook.
void CInit_set_step_hook(CInitStepHook hook, void* arg) {
    step_hook = hook;
    step_hook_arg = arg;
}

void CInit_init(BrannocEnv_ptr env) {
    // Comes before the first step so that a package can already call through the tables while it
    // initialises.
    register_entry_points();
    RUN_STEPS(env, init_steps);
}

void CInit_end(BrannocEnv_ptr env) {
    RUN_STEPS(env, end_steps);
}

void CInit_reset_first(BrannocEnv_ptr env) {
    RUN_STEPS(env, reset_first_steps);
}

void CInit_reset_last(BrannocEnv_ptr env) {
    RUN_STEPS(env, reset_last_steps);
}

void BrannocCore_init(BrannocEnv_ptr env, const BrannocCoreAddon* list, int count) {
    // Without add-ons nothing is stored under either key.
    if (count > 0) {
        BrannocCoreAddon* copies = (BrannocCoreAddon*)MMalloc(sizeof(BrannocCoreAddon) * count);
        for (int i = 0; i < count; ++i) {
            // A shallow copy: the caller may release its array after this call, but anything the
            // entries point to stays shared.
            copies[i] = list[i];
        }
        BrannocEnv_set_value(env, CINIT_ADDON_FUNS, copies);
        BrannocEnv_set_value(env, CINIT_ADDON_FUNS_NUM, (void*)(intptr_t)count);
    }
    CInit_init(env);
    start_addons(env);
    // Raised only after packages and add-ons are up, so an add-on's init still runs with the flag
    // not yet set by this call.
    BrannocEnv_set_flag(env, CINIT_INIT_FLAG, true);
}

void BrannocCore_reset(BrannocEnv_ptr env) {
    Logger_ptr log = logger(env);
    // Read once and kept, so the indent increase and decrease stay paired even if the verbosity
    // changes during the reset.
    bool verbose = opt_verbose_level_gt(options(env), 1);
    if (verbose) {
        Logger_log(log, "Shutting down the system...\n");
        Logger_inc_indent_size(log);
    }
    // Add-ons stop while the packages are still up and restart after these are back. Their array
    // stays in the environment, so the same add-ons return.
    stop_addons(env);
    CInit_reset_first(env);
    if (verbose) {
        Logger_log(log, "Shutdown completed, rebooting the system...\n");
    }
    CInit_reset_last(env);
    start_addons(env);
    if (verbose) {
        Logger_log(log, "The system is now up and ready\n");
        Logger_dec_indent_size(log);
    }
}

void BrannocCore_quit(BrannocEnv_ptr env) {
    BrannocCore_quit_extended(env, false);
}

void BrannocCore_quit_extended(BrannocEnv_ptr env, bool keep_tool_data) {
    stop_addons(env);
    // Only after stop_addons, which reads this array. It releases the copy allocated in
    // BrannocCore_init.
    MMfree(BrannocEnv_remove_value(env, CINIT_ADDON_FUNS));
    BrannocEnv_remove_value(env, CINIT_ADDON_FUNS_NUM);
    CInit_end(env);
    // With keep_tool_data true the core data outlives the shutdown and remains to be freed later.
    if (!keep_tool_data) {
        core_data_free();
    }
    BrannocEnv_set_flag(env, CINIT_INIT_FLAG, false);
}
