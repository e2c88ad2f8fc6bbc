// The named accessors of the core options.

#include "core/opt/opt.h"

#include "core/opt/opts_handler.h"
#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"
#include "quarl/mm.h"

#include <cstring>

// Accessor families, each spelling the option name once.

#define STRING_SET(option, set_fn)                                                                 \
    bool set_fn(OptsHandler_ptr opts, const char* value) {                                         \
        return OptsHandler_set_option_value(opts, option, value);                                  \
    }
// The handler's pointer is passed straight on and can be null: is_default_order_file and
// opt_trans_order_file below both test for that before relying on the string. New callers need the
// same test before handing the result to functions such as strcmp.
#define STRING_GET(option, get_fn)                                                                 \
    const char* get_fn(OptsHandler_ptr opts) {                                                     \
        return OptsHandler_get_string_option_value(opts, option);                                  \
    }
// Needs only the option name and no value, so the same macro serves string, integer, boolean and
// enumeration options alike. A few functions built from it are named unset_, such as
// unset_ltl2smv_single_justice and unset_rbc2cnf_algorithm. Those ask the handler for a reset,
// whereas the BOOL_UNSET functions explicitly store false.
#define RESET(option, reset_fn)                                                                    \
    bool reset_fn(OptsHandler_ptr opts) {                                                          \
        return OptsHandler_reset_option_value(opts, option);                                       \
    }
// Expands to three complete function definitions, which is why uses of these macros carry no
// trailing semicolon. The function names are positional, in the order set, reset, get. Swapping
// two of them would still compile here but would give the functions each other's behaviour.
#define STRING_SET_RESET_GET(option, set_fn, reset_fn, get_fn)                                     \
    STRING_SET(option, set_fn) RESET(option, reset_fn) STRING_GET(option, get_fn)

// No range is checked at this level. The number goes to the handler as given, and the handler's
// bool is the caller's only sign of whether it was accepted.
#define INT_SET(option, set_fn)                                                                    \
    bool set_fn(OptsHandler_ptr opts, int value) {                                                 \
        return OptsHandler_set_int_option_value(opts, option, value);                              \
    }
// The plain int result leaves no room for an error or "not set" marker, so a caller cannot tell
// such a case from an ordinary value.
#define INT_GET(option, get_fn)                                                                    \
    int get_fn(OptsHandler_ptr opts) {                                                             \
        return OptsHandler_get_int_option_value(opts, option);                                     \
    }

// Takes no value argument: the choice of function is the value. Code that holds a flag in a
// variable has to branch between the set and the unset function.
#define BOOL_SET(option, set_fn)                                                                   \
    bool set_fn(OptsHandler_ptr opts) {                                                            \
        return OptsHandler_set_bool_option_value(opts, option, true);                              \
    }
// Stores an explicit false, which is a different request from RESET and need not give the same
// value as one.
#define BOOL_UNSET(option, unset_fn)                                                               \
    bool unset_fn(OptsHandler_ptr opts) {                                                          \
        return OptsHandler_set_bool_option_value(opts, option, false);                             \
    }
#define BOOL_GET(option, get_fn)                                                                   \
    bool get_fn(OptsHandler_ptr opts) {                                                            \
        return OptsHandler_get_bool_option_value(opts, option);                                    \
    }
// The first function stores true and the second false, whatever their names suggest. For
// OPT_DISABLE_SYNTACTIC_CHECKS the option is phrased negatively, so opt_disable_syntactic_checks
// is the one storing true and opt_enable_syntactic_checks stores false. Keep that order when
// adding an option of this kind.
#define BOOL_ACCESSORS(option, set_fn, unset_fn, get_fn)                                           \
    BOOL_SET(option, set_fn) BOOL_UNSET(option, unset_fn) BOOL_GET(option, get_fn)

// Reading gives a number while writing takes a choice name, so there is no matching ENUM_SET. The
// hand-written setters further down turn numbers into names, and their numbering has to agree with
// what the handler returns here. For example, set_partition_method(opts, 1) stores "Threshold",
// and opt_conj_partitioning then expects to read back 1.
#define ENUM_GET(option, get_fn)                                                                   \
    int get_fn(OptsHandler_ptr opts) {                                                             \
        return OptsHandler_get_enum_option_value(opts, option);                                    \
    }

// String options.

STRING_SET_RESET_GET(OPT_PROGRAM_NAME, set_pgm_name, reset_pgm_name, get_pgm_name)
STRING_SET_RESET_GET(OPT_PROGRAM_PATH, set_pgm_path, reset_pgm_path, get_pgm_path)
STRING_SET_RESET_GET(OPT_INPUT_FILE, set_input_file, reset_input_file, get_input_file)
STRING_SET_RESET_GET(OPT_PP_CPP_PATH, set_pp_cpp_path, reset_pp_cpp_path, get_pp_cpp_path)
STRING_SET_RESET_GET(OPT_PP_M4_PATH, set_pp_m4_path, reset_pp_m4_path, get_pp_m4_path)
STRING_SET_RESET_GET(OPT_SCRIPT_FILE, set_script_file, reset_script_file, get_script_file)
STRING_SET_RESET_GET(OPT_INPUT_ORDER_FILE, set_input_order_file, reset_input_order_file,
                     get_input_order_file)
STRING_SET_RESET_GET(OPT_OUTPUT_ORDER_FILE, set_output_order_file, reset_output_order_file,
                     get_output_order_file)
STRING_SET_RESET_GET(OPT_TRANS_ORDER_FILE, set_trans_order_file, reset_trans_order_file,
                     get_trans_order_file)
STRING_SET_RESET_GET(OPT_OUTPUT_FLATTEN_MODEL_FILE, set_output_flatten_model_file,
                     reset_output_flatten_model_file, get_output_flatten_model_file)
STRING_SET_RESET_GET(OPT_OUTPUT_BOOLEAN_MODEL_FILE, set_output_boolean_model_file,
                     reset_output_boolean_model_file, get_output_boolean_model_file)
STRING_SET(OPT_TRACES_HIDING_PREFIX, set_traces_hiding_prefix)
STRING_GET(OPT_TRACES_HIDING_PREFIX, opt_traces_hiding_prefix)
STRING_SET(OPT_TRACES_REGEXP, set_traces_regexp)
STRING_GET(OPT_TRACES_REGEXP, opt_traces_regexp)
STRING_GET(OPT_PP_LIST, get_pp_list)
STRING_SET(OPT_SAT_SOLVER, set_sat_solver)
STRING_GET(OPT_SAT_SOLVER, get_sat_solver)

bool is_default_order_file(OptsHandler_ptr opts) {
    // The file compared is the output order file; the input order file plays no part in the
    // answer.
    const char* file = get_output_order_file(opts);
    // The null test must come first, because strcmp on a null pointer is undefined; an unset name
    // therefore counts as not default. The comparison is on exact text, so another spelling of the
    // same path also gives false.
    return file != nullptr && std::strcmp(file, OPT_DEFAULT_ORDER_FILE) == 0;
}

// True as soon as a name is stored, even an empty one. It does not look at the disk, so a true
// result does not mean the file exists or can be read.
bool opt_trans_order_file(OptsHandler_ptr opts) {
    return get_trans_order_file(opts) != nullptr;
}

// The value must not be null, since its first character is read straight away. The environment is
// used only for filtering a non-empty list.
bool set_pp_list(OptsHandler_ptr opts, const char* value, BrannocEnv_ptr env) {
    // An empty list has nothing to filter, so it is stored directly. This path allocates nothing
    // and has nothing to free.
    if (value[0] == '\0') {
        return OptsHandler_set_option_value(opts, OPT_PP_LIST, value);
    }
    // Filtering happens before the store, so the option receives the filtered list and not the
    // caller's text. The returned string belongs to this function, which must release it.
    char* existing = remove_non_existant_pps(opts, value, env);
    // The outcome is kept in a local because the buffer must stay alive during the call and be
    // released before returning. Returning the call's result directly would leak the filtered
    // list.
    bool result = OptsHandler_set_option_value(opts, OPT_PP_LIST, existing);
    // Reached whether the handler accepted the list or not, so a refused value does not leak
    // either.
    MMfree(existing);
    return result;
}

// Integer options.

INT_SET(OPT_OUTPUT_WORD_FORMAT, set_output_word_format)
INT_GET(OPT_OUTPUT_WORD_FORMAT, get_output_word_format)
INT_SET(OPT_VERBOSE_LEVEL, set_verbose_level)
INT_GET(OPT_VERBOSE_LEVEL, get_verbose_level)
INT_SET(OPT_DEFAULT_TRACE_PLUGIN, set_default_trace_plugin)
INT_GET(OPT_DEFAULT_TRACE_PLUGIN, get_default_trace_plugin)
INT_SET(OPT_SHOWN_STATES, set_shown_states_level)
INT_GET(OPT_SHOWN_STATES, opt_shown_states_level)
INT_SET(OPT_CONJ_PART_THRESHOLD, set_conj_part_threshold)
RESET(OPT_CONJ_PART_THRESHOLD, reset_conj_part_threshold)
INT_GET(OPT_CONJ_PART_THRESHOLD, get_conj_part_threshold)
INT_SET(OPT_IMAGE_CLUSTER_SIZE, set_image_cluster_size)
RESET(OPT_IMAGE_CLUSTER_SIZE, reset_image_cluster_size)
INT_GET(OPT_IMAGE_CLUSTER_SIZE, get_image_cluster_size)
INT_SET(OPT_PROP_NO, set_prop_no)
INT_GET(OPT_PROP_NO, get_prop_no)
INT_SET(OPT_CHECK_INVAR_BDDBMC_THRESHOLD, set_check_invar_bddbmc_heuristic_threshold)
INT_GET(OPT_CHECK_INVAR_BDDBMC_THRESHOLD, opt_check_invar_bddbmc_heuristic_threshold)
INT_SET(OPT_DAGGIFIER_COUNTER_THRESHOLD, opt_set_daggifier_counter_threshold)
INT_GET(OPT_DAGGIFIER_COUNTER_THRESHOLD, opt_get_daggifier_counter_threshold)
INT_SET(OPT_DAGGIFIER_DEPTH_THRESHOLD, opt_set_daggifier_depth_threshold)
INT_GET(OPT_DAGGIFIER_DEPTH_THRESHOLD, opt_get_daggifier_depth_threshold)
INT_SET(OPT_DEFAULT_SIMULATION_STEPS, set_default_simulation_steps)
RESET(OPT_DEFAULT_SIMULATION_STEPS, reset_default_simulation_steps)
INT_GET(OPT_DEFAULT_SIMULATION_STEPS, get_default_simulation_steps)

bool opt_verbose_level_eq(OptsHandler_ptr opts, int level) {
    // The level is read from the handler at each call, so a change made through set_verbose_level
    // shows up in the next test.
    return get_verbose_level(opts) == level;
}

// Strict comparison: with the level at 3, asking about 2 gives true and asking about 3 gives
// false.
bool opt_verbose_level_gt(OptsHandler_ptr opts, int level) {
    return get_verbose_level(opts) > level;
}

// Inclusive, the usual form for "print this from level N upwards": with the level at 3, asking
// about 3 gives true.
bool opt_verbose_level_ge(OptsHandler_ptr opts, int level) {
    return get_verbose_level(opts) >= level;
}

// The exact opposite of opt_verbose_level_ge for the same argument.
bool opt_verbose_level_lt(OptsHandler_ptr opts, int level) {
    return get_verbose_level(opts) < level;
}

// The exact opposite of opt_verbose_level_gt for the same argument.
bool opt_verbose_level_le(OptsHandler_ptr opts, int level) {
    return get_verbose_level(opts) <= level;
}

// Boolean options.

BOOL_ACCESSORS(OPT_QUIET_MODE, set_quiet_mode, unset_quiet_mode, opt_get_quiet_mode)
BOOL_ACCESSORS(OPT_BACKWARD_COMPATIBILITY, set_backward_comp, unset_backward_comp,
               opt_backward_comp)
BOOL_ACCESSORS(OPT_TYPE_CHECKING_WARNING_ON, set_type_checking_warning_on,
               unset_type_checking_warning_on, opt_type_checking_warning_on)
BOOL_ACCESSORS(OPT_CHECK_FSM, set_check_fsm, unset_check_fsm, opt_check_fsm)
BOOL_ACCESSORS(OPT_IGNORE_SPEC, set_ignore_spec, unset_ignore_spec, opt_ignore_spec)
BOOL_ACCESSORS(OPT_IGNORE_COMPUTE, set_ignore_compute, unset_ignore_compute, opt_ignore_compute)
BOOL_ACCESSORS(OPT_IGNORE_LTLSPEC, set_ignore_ltlspec, unset_ignore_ltlspec, opt_ignore_ltlspec)
BOOL_ACCESSORS(OPT_IGNORE_PSLSPEC, set_ignore_pslspec, unset_ignore_pslspec, opt_ignore_pslspec)
BOOL_ACCESSORS(OPT_IGNORE_INVAR, set_ignore_invar, unset_ignore_invar, opt_ignore_invar)
BOOL_ACCESSORS(OPT_FORWARD_SEARCH, set_forward_search, unset_forward_search, opt_forward_search)
BOOL_ACCESSORS(OPT_LTL_TABLEAU_FORWARD_SEARCH, set_ltl_tableau_forward_search,
               unset_ltl_tableau_forward_search, opt_ltl_tableau_forward_search)
BOOL_ACCESSORS(OPT_USE_REACHABLE_STATES, set_use_reachable_states, unset_use_reachable_states,
               opt_use_reachable_states)
BOOL_ACCESSORS(OPT_PRINT_REACHABLE, set_print_reachable, unset_print_reachable, opt_print_reachable)
BOOL_ACCESSORS(OPT_ENABLE_REORDER, set_reorder, unset_reorder, opt_reorder)
BOOL_ACCESSORS(OPT_DYNAMIC_REORDER, set_dynamic_reorder, unset_dynamic_reorder, opt_dynamic_reorder)
BOOL_ACCESSORS(OPT_ENABLE_SEXP2BDD_CACHING, set_enable_sexp2bdd_caching,
               unset_enable_sexp2bdd_caching, opt_enable_sexp2bdd_caching)
BOOL_ACCESSORS(OPT_BATCH, set_batch, unset_batch, opt_batch)
BOOL_ACCESSORS(OPT_IWLS95_PREORDER, set_iwls95_preorder, unset_iwls95_preorder, opt_iwls95_preorder)
BOOL_ACCESSORS(OPT_AFFINITY, set_affinity, unset_affinity, opt_affinity)
BOOL_ACCESSORS(OPT_APPEND_CLUSTERS, set_append_clusters, unset_append_clusters, opt_append_clusters)
BOOL_ACCESSORS(OPT_IGNORE_INIT_FILE, set_ignore_init_file, unset_ignore_init_file,
               opt_ignore_init_file)
BOOL_ACCESSORS(OPT_AG_ONLY_SEARCH, set_ag_only, unset_ag_only, opt_ag_only)
BOOL_ACCESSORS(OPT_CONE_OF_INFLUENCE, set_cone_of_influence, unset_cone_of_influence,
               opt_cone_of_influence)
BOOL_ACCESSORS(OPT_LIST_PROPERTIES, set_list_properties, unset_list_properties, opt_list_properties)
BOOL_ACCESSORS(OPT_USE_FAIR_STATES, set_use_fair_states, unset_use_fair_states, opt_use_fair_states)
BOOL_ACCESSORS(OPT_COUNTER_EXAMPLES, set_counter_examples, unset_counter_examples,
               opt_counter_examples)
BOOL_ACCESSORS(OPT_BDD_ENCODE_WORD_BITS, set_bdd_encoding_word_bits, unset_bdd_encoding_word_bits,
               opt_bdd_encoding_word_bits)
RESET(OPT_BDD_ENCODE_WORD_BITS, reset_bdd_encoding_word_bits)
BOOL_ACCESSORS(OPT_ON_FAILURE_SCRIPT_QUITS, set_on_failure_script_quits,
               unset_on_failure_script_quits, opt_on_failure_script_quits)
BOOL_ACCESSORS(OPT_WRITE_ORDER_DUMPS_BITS, set_write_order_dumps_bits, unset_write_order_dumps_bits,
               opt_write_order_dumps_bits)
BOOL_UNSET(OPT_USE_ANSI_C_DIV_OP, unset_use_ansi_c_div_op)
BOOL_GET(OPT_USE_ANSI_C_DIV_OP, opt_use_ansi_c_div_op)
BOOL_ACCESSORS(OPT_SEXP_INLINING, set_symb_inlining, unset_symb_inlining, opt_symb_inlining)
BOOL_ACCESSORS(OPT_RBC_INLINING, set_rbc_inlining, unset_rbc_inlining, opt_rbc_inlining)
BOOL_ACCESSORS(OPT_RBC_INLINING_LAZY, set_rbc_inlining_lazy, unset_rbc_inlining_lazy,
               opt_rbc_inlining_lazy)
BOOL_ACCESSORS(OPT_TRACES_SHOW_DEFINES, set_show_defines_in_traces, unset_show_defines_in_traces,
               opt_show_defines_in_traces)
BOOL_ACCESSORS(OPT_TRACES_SHOW_DEFINES_WITH_NEXT, set_show_defines_with_next,
               unset_show_defines_with_next, opt_show_defines_with_next)
BOOL_ACCESSORS(OPT_DAGGIFIER_ENABLED, opt_enable_daggifier, opt_disable_daggifier,
               opt_is_daggifier_enabled)
BOOL_ACCESSORS(OPT_DAGGIFIER_STATISTICS, set_daggifier_statistics, unset_daggifier_statistics,
               opt_get_daggifier_statistics)
BOOL_ACCESSORS(OPT_USE_COI_SIZE_SORTING, set_use_coi_size_sorting, unset_use_coi_size_sorting,
               opt_use_coi_size_sorting)
BOOL_ACCESSORS(OPT_DISABLE_SYNTACTIC_CHECKS, opt_disable_syntactic_checks,
               opt_enable_syntactic_checks, opt_syntactic_checks_disabled)
BOOL_ACCESSORS(OPT_KEEP_SINGLE_VALUE_VARS, set_keep_single_value_vars, unset_keep_single_value_vars,
               opt_keep_single_value_vars)
BOOL_SET(OPT_LTL2SMV_SINGLE_JUSTICE, set_ltl2smv_single_justice)
RESET(OPT_LTL2SMV_SINGLE_JUSTICE, unset_ltl2smv_single_justice)
BOOL_GET(OPT_LTL2SMV_SINGLE_JUSTICE, opt_ltl2smv_single_justice)
BOOL_SET(OPT_BOOLCONV_USES_PREDNORM, set_boolconv_uses_prednorm)
RESET(OPT_BOOLCONV_USES_PREDNORM, unset_boolconv_uses_prednorm)
BOOL_GET(OPT_BOOLCONV_USES_PREDNORM, opt_boolconv_uses_prednorm)

// Enumeration options.

ENUM_GET(OPT_REORDER_METHOD, get_reorder_method)
ENUM_GET(OPT_PARTITION_METHOD, get_partition_method)
RESET(OPT_PARTITION_METHOD, reset_partitioning_method)
RESET(OPT_PROP_PRINT_METHOD, reset_prop_print_method)
ENUM_GET(OPT_PROP_PRINT_METHOD, get_prop_print_method)
ENUM_GET(OPT_VARS_ORDER_TYPE, get_vars_order_type)
ENUM_GET(OPT_BDD_STATIC_ORDER_HEURISTICS, get_bdd_static_order_heuristics)
RESET(OPT_RBC_RBC2CNF_ALGORITHM, unset_rbc2cnf_algorithm)
ENUM_GET(OPT_RBC_RBC2CNF_ALGORITHM, get_rbc2cnf_algorithm)
ENUM_GET(OPT_CHECK_INVAR_STRATEGY, opt_check_invar_strategy)
ENUM_GET(OPT_CHECK_INVAR_FB_HEURISTIC, opt_check_invar_fb_heuristic)
ENUM_GET(OPT_CHECK_INVAR_BDDBMC_HEURISTIC, opt_check_invar_bddbmc_heuristic)
RESET(OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM, reset_oreg_justice_emptiness_bdd_algorithm)
ENUM_GET(OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM, get_oreg_justice_emptiness_bdd_algorithm)

static bool opt_set_enum(OptsHandler_ptr opts, const char* option, const char* name) {
    // The single point through which the enumeration setters below write. It takes the choice by
    // name, so each caller holding a number must translate it first, and the spelling must be one
    // the handler knows for that option.
    return OptsHandler_set_enum_option_value(opts, option, name);
}

bool set_reorder_method(OptsHandler_ptr opts, int method) {
    // The number is translated by a function of the dd_enc entry points, looked up at call time,
    // so those entry points must be in place before this setter is used. No range check is made
    // here; an unknown method is left to that function.
    return opt_set_enum(opts, OPT_REORDER_METHOD,
                        ENTRY_POINT(EntryPoints_dd_enc(), DynOrderTypeConvertToString)(method));
}

// The numbers 0, 1 and 2 are repeated in the three shortcut setters and the three opt_ queries
// below, and the names in print_partition_method. A new or renumbered method has to be changed in
// all of these places together.
bool set_partition_method(OptsHandler_ptr opts, int method) {
    switch (method) {
    case 0:
        return opt_set_enum(opts, OPT_PARTITION_METHOD, "Monolithic");
    case 1:
        return opt_set_enum(opts, OPT_PARTITION_METHOD, "Threshold");
    case 2:
        return opt_set_enum(opts, OPT_PARTITION_METHOD, "Iwls95CP");
    // No value is returned after this call, so the function depends on it not coming back. Each
    // valid method therefore needs a case of its own.
    default:
        error_unreachable_code();
    }
}

bool set_monolithic(OptsHandler_ptr opts) {
    return set_partition_method(opts, 0);
}

// Method 1 goes by two names: conjunctive in the function names, "Threshold" in the stored option.
bool set_conj_partitioning(OptsHandler_ptr opts) {
    return set_partition_method(opts, 1);
}

bool set_iwls95cp_partitioning(OptsHandler_ptr opts) {
    return set_partition_method(opts, 2);
}

// This query and the two after it compare the same stored number with different constants, so at
// most one of them is true for a given setting.
bool opt_monolithic(OptsHandler_ptr opts) {
    return get_partition_method(opts) == 0;
}

bool opt_conj_partitioning(OptsHandler_ptr opts) {
    return get_partition_method(opts) == 1;
}

bool opt_iwls95cp_partitioning(OptsHandler_ptr opts) {
    return get_partition_method(opts) == 2;
}

// The list is typed by hand in the order of the numbers 0 to 2, and no newline is written, so the
// caller ends the line.
void print_partition_method(FILE* output_stream) {
    std::fprintf(output_stream, "Monolithic, Threshold, Iwls95CP");
}

// Unlike the neighbouring setters, this one takes the choice name itself and passes it on
// unchecked. The returned bool is the only way to notice a name the handler did not take.
bool set_prop_print_method(OptsHandler_ptr opts, const char* method) {
    return opt_set_enum(opts, OPT_PROP_PRINT_METHOD, method);
}

bool set_vars_order_type(OptsHandler_ptr opts, int order) {
    // Works as in set_reorder_method: the dd_enc entry points supply the name for the number, so
    // they must be available first.
    return opt_set_enum(opts, OPT_VARS_ORDER_TYPE,
                        ENTRY_POINT(EntryPoints_dd_enc(), Enc_vars_ord_to_string)(order));
}

bool set_bdd_static_order_heuristics(OptsHandler_ptr opts, int heuristics) {
    switch (heuristics) {
    case 0:
        return opt_set_enum(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, "none");
    case 1:
        return opt_set_enum(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, "basic");
    default:
        error_unreachable_code();
    }
}

// Numbering starts at 1 here, unlike the other switches in this group. A zero, such as from a
// variable left at its initial value, lands in the default branch and does not select "tseitin".
bool set_rbc2cnf_algorithm(OptsHandler_ptr opts, int algorithm) {
    switch (algorithm) {
    case 1:
        return opt_set_enum(opts, OPT_RBC_RBC2CNF_ALGORITHM, "tseitin");
    case 2:
        return opt_set_enum(opts, OPT_RBC_RBC2CNF_ALGORITHM, "sheridan");
    default:
        error_unreachable_code();
    }
}

// Used in both directions: the setter turns its argument into the name to store, and the
// _as_string getter turns the stored number back into a name. The results are string literals,
// valid for the whole run, and must not be freed or modified by the caller.
const char* opt_check_invar_strategy_to_string(int strategy) {
    switch (strategy) {
    case 0:
        return "forward";
    case 1:
        return "backward";
    case 2:
        return "forward-backward";
    case 3:
        return "bdd-bmc";
    default:
        error_unreachable_code();
    }
}

// The returned words double as the option's choice names through set_check_invar_fb_heuristic, so
// rewording one for display also changes what gets stored.
const char* opt_check_invar_fb_heuristic_to_string(int heuristic) {
    switch (heuristic) {
    case 0:
        return "zigzag";
    case 1:
        return "smallest";
    default:
        error_unreachable_code();
    }
}

// Follows the same two-way scheme, with only 0 and 1 accepted.
const char* opt_check_invar_bddbmc_heuristic_to_string(int heuristic) {
    switch (heuristic) {
    case 0:
        return "steps";
    case 1:
        return "size";
    default:
        error_unreachable_code();
    }
}

// The name is worked out before the handler is called, so a number outside 0 to 3 reaches the
// unreachable-code error and nothing is stored. For example, 2 becomes "forward-backward", which
// is then set by name.
bool set_check_invar_strategy(OptsHandler_ptr opts, int strategy) {
    return opt_set_enum(opts, OPT_CHECK_INVAR_STRATEGY,
                        opt_check_invar_strategy_to_string(strategy));
}

// Reads the number and maps it back to its name, so a stored 3 yields "bdd-bmc". This holds only
// while the handler numbers its choices in the same order as the switch.
const char* opt_check_invar_strategy_as_string(OptsHandler_ptr opts) {
    return opt_check_invar_strategy_to_string(opt_check_invar_strategy(opts));
}

// Accepts 0 for "zigzag" and 1 for "smallest"; other numbers fail in the conversion before the
// option is touched.
bool set_check_invar_fb_heuristic(OptsHandler_ptr opts, int heuristic) {
    return opt_set_enum(opts, OPT_CHECK_INVAR_FB_HEURISTIC,
                        opt_check_invar_fb_heuristic_to_string(heuristic));
}

const char* opt_check_invar_fb_heuristic_as_string(OptsHandler_ptr opts) {
    return opt_check_invar_fb_heuristic_to_string(opt_check_invar_fb_heuristic(opts));
}

// Accepts 0 for "steps" and 1 for "size", converted to the name before the write.
bool set_check_invar_bddbmc_heuristic(OptsHandler_ptr opts, int heuristic) {
    return opt_set_enum(opts, OPT_CHECK_INVAR_BDDBMC_HEURISTIC,
                        opt_check_invar_bddbmc_heuristic_to_string(heuristic));
}

const char* opt_check_invar_bddbmc_heuristic_as_string(OptsHandler_ptr opts) {
    return opt_check_invar_bddbmc_heuristic_to_string(opt_check_invar_bddbmc_heuristic(opts));
}

// The two names differ only in their ending, 0 for "EL_bwd" and 1 for "EL_fwd", so take care not
// to swap them. The getter returns the handler's number, which callers can pass back here only
// while both numberings agree.
bool set_oreg_justice_emptiness_bdd_algorithm(OptsHandler_ptr opts, int algorithm) {
    switch (algorithm) {
    case 0:
        return opt_set_enum(opts, OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM, "EL_bwd");
    case 1:
        return opt_set_enum(opts, OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM, "EL_fwd");
    default:
        error_unreachable_code();
    }
}
