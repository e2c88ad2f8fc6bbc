// The option package: the environment's option handler and the core option table.

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/opt/opt_triggers.h"
#include "core/opt/opts_handler.h"
#include "core/opt/opts_handler_private.h"
#include "core/utils/entry_points.h"
#include "quarl/mm.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const Opts_EnumRec reorder_methods[] = {
    {"random", 2},
    {"random_pivot", 3},
    {"sift", 4},
    {"group_sift", 14},
    {"sift_converge", 5},
    {"symmetry_sift", 6},
    {"symmetry_sift_converge", 7},
    {"window2", 8},
    {"window3", 9},
    {"window4", 10},
    {"window2_converge", 11},
    {"window3_converge", 12},
    {"window4_converge", 13},
    {"group_sift_converge", 15},
    {"annealing", 16},
    {"genetic", 17},
    {"exact", 21},
    {"linear", 18},
    {"linear_converge", 19},
    {"same", 0},
};
const Opts_EnumRec partition_methods[] = {{"Monolithic", 0}, {"Threshold", 1}, {"Iwls95CP", 2}};
const Opts_EnumRec prop_print_methods[] = {
    {"name", 3}, {"index", 2}, {"truncated", 1}, {"formula", 0}};
const Opts_EnumRec vars_order_types[] = {{"inputs_before", 0},   {"inputs_after", 1},
                                         {"topological", 2},     {"inputs_before_bi", 3},
                                         {"inputs_after_bi", 4}, {"topological_bi", 5}};
const Opts_EnumRec bdd_static_order_heuristics[] = {{"basic", 1}, {"none", 0}};
const Opts_EnumRec rbc2cnf_algorithms[] = {{"sheridan", 2}, {"tseitin", 1}};
const Opts_EnumRec check_invar_strategies[] = {
    {"forward", 0}, {"backward", 1}, {"forward-backward", 2}, {"bdd-bmc", 3}};
const Opts_EnumRec check_invar_fb_heuristics[] = {{"zigzag", 0}, {"smallest", 1}};
const Opts_EnumRec check_invar_bddbmc_heuristics[] = {{"steps", 0}, {"size", 1}};
const Opts_EnumRec oreg_justice_emptiness_bdd_algorithms[] = {{"EL_bwd", 0}, {"EL_fwd", 1}};

#define ENUM_VALUES(table) table, (int)(sizeof(table) / sizeof(table[0]))

const bool PUBLIC = true;
const bool PRIVATE = false;

// One row of the core table. A null default is an unset value; Boolean defaults are "1" or "0".
struct CoreOption {
    const char* name;
    Option_Type type;
    const char* def;
    bool is_public;
    const Opts_EnumRec* values;
    int num_values;
    Opts_CheckFnType check; // null: the kind's own
    Opts_ReturnFnType get;
    Opts_TriggerFnType trigger;
};

// In registration order. The open_path default is made at registration from the data directory.
const CoreOption core_options[] = {
    {OPT_OPEN_PATH, GENERIC_OPTION, nullptr, PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_PROGRAM_NAME, GENERIC_OPTION, "Brannoc", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_PROGRAM_PATH, GENERIC_OPTION, nullptr, PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_INPUT_FILE, GENERIC_OPTION, nullptr, PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_PP_CPP_PATH, GENERIC_OPTION, nullptr, PUBLIC, nullptr, 0, nullptr, nullptr,
     opt_pp_path_trigger},
    {OPT_PP_M4_PATH, GENERIC_OPTION, nullptr, PUBLIC, nullptr, 0, nullptr, nullptr,
     opt_pp_path_trigger},
    {OPT_SCRIPT_FILE, GENERIC_OPTION, nullptr, PRIVATE, nullptr, 0, nullptr, nullptr,
     opt_script_file_trigger},
    {OPT_QUIET_MODE, BOOL_OPTION, "0", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_INPUT_ORDER_FILE, GENERIC_OPTION, nullptr, PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_OUTPUT_ORDER_FILE, GENERIC_OPTION, OPT_DEFAULT_ORDER_FILE, PUBLIC, nullptr, 0, nullptr,
     nullptr, nullptr},
    {OPT_TRANS_ORDER_FILE, GENERIC_OPTION, nullptr, PUBLIC, nullptr, 0, nullptr, nullptr,
     opt_trans_order_file_trigger},
    {OPT_OUTPUT_FLATTEN_MODEL_FILE, GENERIC_OPTION, nullptr, PUBLIC, nullptr, 0, nullptr, nullptr,
     nullptr},
    {OPT_OUTPUT_BOOLEAN_MODEL_FILE, GENERIC_OPTION, nullptr, PUBLIC, nullptr, 0, nullptr, nullptr,
     nullptr},
    {OPT_OUTPUT_WORD_FORMAT, INTEGER_OPTION, "10", PUBLIC, nullptr, 0, opt_check_word_format,
     opt_get_integer, nullptr},
    {OPT_BACKWARD_COMPATIBILITY, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_TYPE_CHECKING_WARNING_ON, BOOL_OPTION, "1", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_VERBOSE_LEVEL, INTEGER_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_DEFAULT_TRACE_PLUGIN, INTEGER_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr,
     opt_default_trace_plugin_trigger},
    {OPT_RUN_CPP, GENERIC_OPTION, "", PRIVATE, nullptr, 0, nullptr, nullptr, opt_run_cpp_trigger},
    {OPT_PP_LIST, GENERIC_OPTION, "", PUBLIC, nullptr, 0, nullptr, nullptr, opt_pp_list_trigger},
    {OPT_SHOWN_STATES, INTEGER_OPTION, "25", PUBLIC, nullptr, 0, opt_check_shown_states,
     opt_get_integer, nullptr},
    {OPT_CHECK_FSM, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_IGNORE_SPEC, BOOL_OPTION, "0", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_IGNORE_COMPUTE, BOOL_OPTION, "0", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_IGNORE_LTLSPEC, BOOL_OPTION, "0", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_IGNORE_PSLSPEC, BOOL_OPTION, "0", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_IGNORE_INVAR, BOOL_OPTION, "0", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_FORWARD_SEARCH, BOOL_OPTION, "1", PUBLIC, nullptr, 0, nullptr, nullptr,
     opt_reachable_states_trigger},
    {OPT_LTL_TABLEAU_FORWARD_SEARCH, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr,
     nullptr},
    {OPT_USE_REACHABLE_STATES, BOOL_OPTION, "1", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_PRINT_REACHABLE, BOOL_OPTION, "0", PRIVATE, nullptr, 0, nullptr, nullptr,
     opt_reachable_states_trigger},
    {OPT_ENABLE_REORDER, BOOL_OPTION, "0", PRIVATE, nullptr, 0, nullptr, nullptr,
     opt_dynamic_reorder_trigger},
    {OPT_REORDER_METHOD, ENUM_OPTION, "sift", PUBLIC, ENUM_VALUES(reorder_methods), nullptr,
     nullptr, opt_reorder_method_trigger},
    {OPT_DYNAMIC_REORDER, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr,
     opt_dynamic_reorder_trigger},
    {OPT_ENABLE_SEXP2BDD_CACHING, BOOL_OPTION, "1", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_BATCH, BOOL_OPTION, "1", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_PARTITION_METHOD, ENUM_OPTION, "Threshold", PUBLIC, ENUM_VALUES(partition_methods),
     nullptr, nullptr, nullptr},
    {OPT_CONJ_PART_THRESHOLD, INTEGER_OPTION, "1000", PUBLIC, nullptr, 0, nullptr, nullptr,
     nullptr},
    {OPT_IMAGE_CLUSTER_SIZE, INTEGER_OPTION, "1000", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_IWLS95_PREORDER, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_AFFINITY, BOOL_OPTION, "1", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_APPEND_CLUSTERS, BOOL_OPTION, "1", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_IGNORE_INIT_FILE, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_AG_ONLY_SEARCH, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_CONE_OF_INFLUENCE, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_LIST_PROPERTIES, BOOL_OPTION, "0", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_PROP_PRINT_METHOD, ENUM_OPTION, "formula", PUBLIC, ENUM_VALUES(prop_print_methods),
     nullptr, nullptr, nullptr},
    {OPT_PROP_NO, INTEGER_OPTION, "-1", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_USE_FAIR_STATES, BOOL_OPTION, "1", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_COUNTER_EXAMPLES, BOOL_OPTION, "1", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_TRACES_HIDING_PREFIX, GENERIC_OPTION, "__", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_BDD_ENCODE_WORD_BITS, BOOL_OPTION, "1", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_TRACES_REGEXP, GENERIC_OPTION, nullptr, PUBLIC, nullptr, 0, nullptr, nullptr,
     opt_traces_regexp_trigger},
    {OPT_ON_FAILURE_SCRIPT_QUITS, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_WRITE_ORDER_DUMPS_BITS, BOOL_OPTION, "1", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_USE_ANSI_C_DIV_OP, BOOL_OPTION, "1", PRIVATE, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_VARS_ORDER_TYPE, ENUM_OPTION, "inputs_before_bi", PUBLIC, ENUM_VALUES(vars_order_types),
     nullptr, nullptr, nullptr},
    {OPT_BDD_STATIC_ORDER_HEURISTICS, ENUM_OPTION, "basic", PUBLIC,
     ENUM_VALUES(bdd_static_order_heuristics), nullptr, nullptr, nullptr},
    {OPT_SEXP_INLINING, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_RBC_RBC2CNF_ALGORITHM, ENUM_OPTION, "sheridan", PUBLIC, ENUM_VALUES(rbc2cnf_algorithms),
     nullptr, nullptr, nullptr},
    {OPT_RBC_INLINING, BOOL_OPTION, "1", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_RBC_INLINING_LAZY, BOOL_OPTION, "0", PRIVATE, nullptr, 0, nullptr, nullptr,
     opt_rbc_inlining_lazy_trigger},
    {OPT_SAT_SOLVER, GENERIC_OPTION, "MiniSat", PUBLIC, nullptr, 0, opt_check_sat_solver,
     opt_get_sat_solver, nullptr},
    {OPT_TRACES_SHOW_DEFINES, BOOL_OPTION, "1", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_TRACES_SHOW_DEFINES_WITH_NEXT, BOOL_OPTION, "1", PUBLIC, nullptr, 0, nullptr, nullptr,
     nullptr},
    {OPT_CHECK_INVAR_STRATEGY, ENUM_OPTION, "forward", PUBLIC, ENUM_VALUES(check_invar_strategies),
     nullptr, nullptr, nullptr},
    {OPT_CHECK_INVAR_FB_HEURISTIC, ENUM_OPTION, "zigzag", PUBLIC,
     ENUM_VALUES(check_invar_fb_heuristics), nullptr, nullptr, nullptr},
    {OPT_CHECK_INVAR_BDDBMC_HEURISTIC, ENUM_OPTION, "steps", PUBLIC,
     ENUM_VALUES(check_invar_bddbmc_heuristics), nullptr, nullptr, nullptr},
    {OPT_CHECK_INVAR_BDDBMC_THRESHOLD, INTEGER_OPTION, "10", PUBLIC, nullptr, 0, nullptr, nullptr,
     nullptr},
    {OPT_DAGGIFIER_ENABLED, BOOL_OPTION, "1", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_DAGGIFIER_COUNTER_THRESHOLD, INTEGER_OPTION, "3", PUBLIC, nullptr, 0, nullptr, nullptr,
     nullptr},
    {OPT_DAGGIFIER_DEPTH_THRESHOLD, INTEGER_OPTION, "2", PUBLIC, nullptr, 0, nullptr, nullptr,
     nullptr},
    {OPT_DAGGIFIER_STATISTICS, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM, ENUM_OPTION, "EL_bwd", PUBLIC,
     ENUM_VALUES(oreg_justice_emptiness_bdd_algorithms), nullptr, nullptr, nullptr},
    {OPT_USE_COI_SIZE_SORTING, BOOL_OPTION, "1", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_DISABLE_SYNTACTIC_CHECKS, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_KEEP_SINGLE_VALUE_VARS, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_DEFAULT_SIMULATION_STEPS, INTEGER_OPTION, "10", PUBLIC, nullptr, 0, nullptr, nullptr,
     nullptr},
    {OPT_LTL2SMV_SINGLE_JUSTICE, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
    {OPT_BOOLCONV_USES_PREDNORM, BOOL_OPTION, "0", PUBLIC, nullptr, 0, nullptr, nullptr, nullptr},
};

void register_core_option(OptsHandler_ptr opts, const CoreOption& row, const char* def,
                          BrannocEnv_ptr env) {
    switch (row.type) {
    case GENERIC_OPTION:
    case INTEGER_OPTION:
        if (row.check != nullptr) {
            OptsHandler_register_option(opts, row.name, def, row.check, row.get, row.is_public,
                                        row.type, env);
        } else if (row.type == GENERIC_OPTION) {
            OptsHandler_register_generic_option(opts, row.name, def, row.is_public);
        } else {
            OptsHandler_register_int_option(opts, row.name, (int)std::strtol(def, nullptr, 10),
                                            row.is_public);
        }
        break;
    case ENUM_OPTION:
        OptsHandler_register_enum_option(opts, row.name, def, row.values, row.num_values,
                                         row.is_public);
        break;
    case BOOL_OPTION:
        OptsHandler_register_bool_option(opts, row.name, std::strcmp(def, "1") == 0, row.is_public);
        break;
    case USER_OPTION:
        break;
    }
    if (row.trigger != nullptr) {
        OptsHandler_add_option_trigger(opts, row.name, row.trigger, env);
    }
}

} // namespace

void Opt_Pkg_init(BrannocEnv_ptr env) {
    OptsHandler_ptr opts = OptsHandler_create();
    opts_handler_set_environment(opts, env);
    BrannocEnv_set_value(env, ENV_OPTS_HANDLER, opts);

    char* library = ENTRY_POINT(EntryPoints_cinit(), CInit_BrannocObtainLibrary)();
    std::string open_path = std::string(".:") + (library != nullptr ? library : "");
    MMfree(library);

    for (const CoreOption& row : core_options) {
        const char* def = std::strcmp(row.name, OPT_OPEN_PATH) == 0 ? open_path.c_str() : row.def;
        register_core_option(opts, row, def, env);
    }
}

void Opt_Pkg_deinit(BrannocEnv_ptr env) {
    OptsHandler_destroy((OptsHandler_ptr)BrannocEnv_remove_value(env, ENV_OPTS_HANDLER));
}
