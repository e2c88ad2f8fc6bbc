/*
 * Names the core options and declares typed access to them, so that callers pass a handler and a
 * plain value instead of an option name and its text. The macros give the names, and the functions
 * below read or change the matching entry in the handler they are given; no function here takes
 * its option from a global. String options come back as texts, numeric ones as int, switches as
 * bool, and enumerations as value numbers with some conversions to text. Function names do not
 * always repeat the option's name, so look up the macro when relating one to the other.
 */
#ifndef CORE_OPT_OPT_H
#define CORE_OPT_OPT_H

// The core options of the library and their accessors, so that option names are spelled in one
// place. Opt_Pkg_init creates the environment's option handler and registers the core table;
// other packages register options of their own.

#include "core/utils/handles.h"

#include <cstdio>

// Using the macro instead of the quoted name lets the compiler catch a misspelling, which in a
// plain string would surface only when the option is looked up. The texts are also what has to be
// typed wherever an option is addressed by name.
#define OPT_OPEN_PATH "open_path"
#define OPT_PROGRAM_NAME "program_name"
#define OPT_PROGRAM_PATH "program_path"
#define OPT_INPUT_FILE "input_file"
#define OPT_PP_CPP_PATH "pp_cpp_path"
#define OPT_PP_M4_PATH "pp_m4_path"
#define OPT_SCRIPT_FILE "script_file"
#define OPT_QUIET_MODE "quiet_mode"
#define OPT_INPUT_ORDER_FILE "input_order_file"
#define OPT_OUTPUT_ORDER_FILE "output_order_file"
#define OPT_TRANS_ORDER_FILE "trans_order_file"
#define OPT_OUTPUT_FLATTEN_MODEL_FILE "output_flatten_model_file"
#define OPT_OUTPUT_BOOLEAN_MODEL_FILE "output_boolean_model_file"
#define OPT_OUTPUT_WORD_FORMAT "output_word_format"
#define OPT_BACKWARD_COMPATIBILITY "backward_compatibility"
#define OPT_TYPE_CHECKING_WARNING_ON "type_checking_warning_on"
#define OPT_VERBOSE_LEVEL "verbose_level"
#define OPT_DEFAULT_TRACE_PLUGIN "default_trace_plugin"
#define OPT_RUN_CPP "run_cpp"
#define OPT_PP_LIST "pp_list"
#define OPT_SHOWN_STATES "shown_states"
#define OPT_CHECK_FSM "check_fsm"
#define OPT_IGNORE_SPEC "ignore_spec"
#define OPT_IGNORE_COMPUTE "ignore_compute"
#define OPT_IGNORE_LTLSPEC "ignore_ltlspec"
#define OPT_IGNORE_PSLSPEC "ignore_pslspec"
#define OPT_IGNORE_INVAR "ignore_invar"
#define OPT_FORWARD_SEARCH "forward_search"
#define OPT_LTL_TABLEAU_FORWARD_SEARCH "ltl_tableau_forward_search"
#define OPT_USE_REACHABLE_STATES "use_reachable_states"
#define OPT_PRINT_REACHABLE "print_reachable"
#define OPT_ENABLE_REORDER "enable_reorder"
#define OPT_REORDER_METHOD "reorder_method"
#define OPT_DYNAMIC_REORDER "dynamic_reorder"
#define OPT_ENABLE_SEXP2BDD_CACHING "enable_sexp2bdd_caching"
#define OPT_BATCH "batch"
#define OPT_PARTITION_METHOD "partition_method"
#define OPT_CONJ_PART_THRESHOLD "conj_part_threshold"
#define OPT_IMAGE_CLUSTER_SIZE "image_cluster_size"
// The text has no underscore before preorder, although the macro and the accessors
// set_iwls95_preorder and opt_iwls95_preorder do.
#define OPT_IWLS95_PREORDER "iwls95preorder"
#define OPT_AFFINITY "affinity"
#define OPT_APPEND_CLUSTERS "append_clusters"
#define OPT_IGNORE_INIT_FILE "ignore_init_file"
#define OPT_AG_ONLY_SEARCH "ag_only_search"
#define OPT_CONE_OF_INFLUENCE "cone_of_influence"
#define OPT_LIST_PROPERTIES "list_properties"
#define OPT_PROP_PRINT_METHOD "prop_print_method"
#define OPT_PROP_NO "prop_no"
#define OPT_USE_FAIR_STATES "use_fair_states"
#define OPT_COUNTER_EXAMPLES "counter_examples"
#define OPT_TRACES_HIDING_PREFIX "traces_hiding_prefix"
#define OPT_BDD_ENCODE_WORD_BITS "bdd_encode_word_bits"
#define OPT_TRACES_REGEXP "traces_regexp"
#define OPT_ON_FAILURE_SCRIPT_QUITS "on_failure_script_quits"
#define OPT_WRITE_ORDER_DUMPS_BITS "write_order_dumps_bits"
#define OPT_USE_ANSI_C_DIV_OP "use_ansi_c_div_op"
#define OPT_VARS_ORDER_TYPE "vars_order_type"
#define OPT_BDD_STATIC_ORDER_HEURISTICS "bdd_static_order_heuristics"
#define OPT_SEXP_INLINING "sexp_inlining"
#define OPT_RBC_RBC2CNF_ALGORITHM "rbc_rbc2cnf_algorithm"
#define OPT_RBC_INLINING "rbc_inlining"
#define OPT_RBC_INLINING_LAZY "rbc_inlining_lazy"
#define OPT_SAT_SOLVER "sat_solver"
#define OPT_TRACES_SHOW_DEFINES "traces_show_defines"
#define OPT_TRACES_SHOW_DEFINES_WITH_NEXT "traces_show_defines_with_next"
#define OPT_CHECK_INVAR_STRATEGY "check_invar_strategy"
// The macro and the functions shorten forward_backward to FB; the option's text spells it out.
#define OPT_CHECK_INVAR_FB_HEURISTIC "check_invar_forward_backward_heuristic"
#define OPT_CHECK_INVAR_BDDBMC_HEURISTIC "check_invar_bddbmc_heuristic"
#define OPT_CHECK_INVAR_BDDBMC_THRESHOLD "check_invar_bddbmc_threshold"
#define OPT_DAGGIFIER_ENABLED "daggifier_enabled"
#define OPT_DAGGIFIER_COUNTER_THRESHOLD "daggifier_counter_threshold"
#define OPT_DAGGIFIER_DEPTH_THRESHOLD "daggifier_depth_threshold"
#define OPT_DAGGIFIER_STATISTICS "daggifier_statistics"
#define OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM "oreg_justice_emptiness_bdd_algorithm"
#define OPT_USE_COI_SIZE_SORTING "use_coi_size_sorting"
#define OPT_DISABLE_SYNTACTIC_CHECKS "disable_syntactic_checks"
#define OPT_KEEP_SINGLE_VALUE_VARS "keep_single_value_vars"
#define OPT_DEFAULT_SIMULATION_STEPS "default_simulation_steps"
#define OPT_LTL2SMV_SINGLE_JUSTICE "ltl2smv_single_justice"
// Another shortened macro: the text is the long form, and the accessors say
// boolconv_uses_prednorm.
#define OPT_BOOLCONV_USES_PREDNORM "boolean_conversion_uses_predicate_normalization"

// A value and not an option name, in spite of the shared prefix. is_default_order_file compares
// output_order_file with this text, so a user who names temp.ord explicitly gets the same answer
// as one who received it as a default.
#define OPT_DEFAULT_ORDER_FILE "temp.ord"
// Also a value: an integer limit that goes with shown_states, not a text to look up.
#define OPT_SHOWN_STATES_MAX 65535

// Package life cycle.

void Opt_Pkg_init(BrannocEnv_ptr env);
// Texts obtained from the string getters belong to the handler, so copy any that must outlive it
// before the package is closed down.
void Opt_Pkg_deinit(BrannocEnv_ptr env);

// Check and get functions of the table.

// The base-10 number, or OPTS_VALUE_ERROR when text follows it.
void* opt_get_integer(OptsHandler_ptr opts, const char* value, void* arg);
// This check and the two after it receive the value as text, before any conversion, and share one
// signature with an untyped last argument. Keep the signatures alike, so that one function pointer
// type fits them all.
bool opt_check_word_format(OptsHandler_ptr opts, const char* value, void* env);
bool opt_check_shown_states(OptsHandler_ptr opts, const char* value, void* env);
bool opt_check_sat_solver(OptsHandler_ptr opts, const char* value, void* env);
// Has the signature of opt_get_integer, whose result travels in a void pointer; a caller has to
// know which kind of value the pointer carries, as the type does not tell.
void* opt_get_sat_solver(OptsHandler_ptr opts, const char* value, void* arg);

// The words of the list that name a preprocessor whose program can be found, separated by
// single blanks; a new text.
char* remove_non_existant_pps(OptsHandler_ptr opts, const char* pp_list, BrannocEnv_ptr env);

// String options: the texts are owned by the handler; null when unset.

bool set_pgm_name(OptsHandler_ptr opts, const char* value);
// Takes no value, unlike the setter. The reset functions of this section pair with a setter and a
// getter for the same option, but not every string option has one.
bool reset_pgm_name(OptsHandler_ptr opts);
// The option is program_name; pgm is the abbreviation used in the function names. The result can
// be null, so test it before comparing or printing it.
const char* get_pgm_name(OptsHandler_ptr opts);
bool set_pgm_path(OptsHandler_ptr opts, const char* value);
bool reset_pgm_path(OptsHandler_ptr opts);
// Goes with program_path, a separate entry from program_name; setting one through these functions
// does not name the other.
const char* get_pgm_path(OptsHandler_ptr opts);
bool set_input_file(OptsHandler_ptr opts, const char* value);
bool reset_input_file(OptsHandler_ptr opts);
const char* get_input_file(OptsHandler_ptr opts);
bool set_pp_cpp_path(OptsHandler_ptr opts, const char* value);
bool reset_pp_cpp_path(OptsHandler_ptr opts);
// Like the other getters here it hands out the handler's own text: do not free it, and do not rely
// on it after the option has been set again.
const char* get_pp_cpp_path(OptsHandler_ptr opts);
bool set_pp_m4_path(OptsHandler_ptr opts, const char* value);
bool reset_pp_m4_path(OptsHandler_ptr opts);
const char* get_pp_m4_path(OptsHandler_ptr opts);
bool set_script_file(OptsHandler_ptr opts, const char* value);
bool reset_script_file(OptsHandler_ptr opts);
const char* get_script_file(OptsHandler_ptr opts);
bool set_input_order_file(OptsHandler_ptr opts, const char* value);
bool reset_input_order_file(OptsHandler_ptr opts);
const char* get_input_order_file(OptsHandler_ptr opts);
bool set_output_order_file(OptsHandler_ptr opts, const char* value);
bool reset_output_order_file(OptsHandler_ptr opts);
// Null here means that no file was named, and is_default_order_file is then false as well, since
// it requires the option to be set.
const char* get_output_order_file(OptsHandler_ptr opts);
// output_order_file is set and equals "temp.ord".
bool is_default_order_file(OptsHandler_ptr opts);
bool set_trans_order_file(OptsHandler_ptr opts, const char* value);
bool reset_trans_order_file(OptsHandler_ptr opts);
// Null exactly when opt_trans_order_file answers false, so either one can serve as the test for a
// file.
const char* get_trans_order_file(OptsHandler_ptr opts);
// trans_order_file is set.
bool opt_trans_order_file(OptsHandler_ptr opts);
bool set_output_flatten_model_file(OptsHandler_ptr opts, const char* value);
bool reset_output_flatten_model_file(OptsHandler_ptr opts);
const char* get_output_flatten_model_file(OptsHandler_ptr opts);
bool set_output_boolean_model_file(OptsHandler_ptr opts, const char* value);
bool reset_output_boolean_model_file(OptsHandler_ptr opts);
const char* get_output_boolean_model_file(OptsHandler_ptr opts);
// This option and traces_regexp have no reset function here. Code that changes one for a while
// must copy the old text first and set it again afterwards, as the pointer from the getter belongs
// to the handler.
bool set_traces_hiding_prefix(OptsHandler_ptr opts, const char* value);
// Reads the text in spite of the opt_ prefix, which the boolean section uses for switches; the
// result is a pointer that may be null, not a yes or no.
const char* opt_traces_hiding_prefix(OptsHandler_ptr opts);
bool set_traces_regexp(OptsHandler_ptr opts, const char* value);
const char* opt_traces_regexp(OptsHandler_ptr opts);
// A non-empty list is first reduced to its existing preprocessors.
bool set_pp_list(OptsHandler_ptr opts, const char* value, BrannocEnv_ptr env);
// The text can be shorter than the one given to set_pp_list, since programs that cannot be found
// are dropped: "cpp m4" reads back as "cpp" when only cpp is found. The handler owns this text,
// whereas remove_non_existant_pps returns a new one.
const char* get_pp_list(OptsHandler_ptr opts);
// get_sat_solver returns a normalised name, so what is read back may differ in spelling from what
// was set here; compare normalised names with each other.
bool set_sat_solver(OptsHandler_ptr opts, const char* value);
// The SAT layer's normalised form of the name.
const char* get_sat_solver(OptsHandler_ptr opts);

// Integer options.

bool set_output_word_format(OptsHandler_ptr opts, int value);
// The base in which word constants are written, passed on by the expression printer for every
// constant it prints. WordNumber_to_based_string handles 2, 8, 10 and 16, so a new format would
// need support there as well as in opt_check_word_format.
int get_output_word_format(OptsHandler_ptr opts);
bool set_verbose_level(OptsHandler_ptr opts, int level);
int get_verbose_level(OptsHandler_ptr opts);
// The five comparisons save callers from reading the level first. With a stored level of 4 and an
// argument of 4, eq, ge and le hold while gt and lt do not, so choose between gt and ge with care
// where the boundary matters.
bool opt_verbose_level_eq(OptsHandler_ptr opts, int level);
bool opt_verbose_level_gt(OptsHandler_ptr opts, int level);
bool opt_verbose_level_ge(OptsHandler_ptr opts, int level);
bool opt_verbose_level_lt(OptsHandler_ptr opts, int level);
bool opt_verbose_level_le(OptsHandler_ptr opts, int level);
bool set_default_trace_plugin(OptsHandler_ptr opts, int plugin);
int get_default_trace_plugin(OptsHandler_ptr opts);
// The option is shown_states; level occurs only in the function names. It has no reset function
// here.
bool set_shown_states_level(OptsHandler_ptr opts, int level);
int opt_shown_states_level(OptsHandler_ptr opts);
bool set_conj_part_threshold(OptsHandler_ptr opts, int threshold);
// Returns the option to its default, which spares the caller from knowing the number. The same
// holds for the resets of image_cluster_size and default_simulation_steps.
bool reset_conj_part_threshold(OptsHandler_ptr opts);
int get_conj_part_threshold(OptsHandler_ptr opts);
bool set_image_cluster_size(OptsHandler_ptr opts, int size);
bool reset_image_cluster_size(OptsHandler_ptr opts);
int get_image_cluster_size(OptsHandler_ptr opts);
// There is a setter and a getter but no reset, so a caller that changes the number for a while has
// to keep the old one and put it back.
bool set_prop_no(OptsHandler_ptr opts, int prop_no);
int get_prop_no(OptsHandler_ptr opts);
// Sets the numeric option check_invar_bddbmc_threshold. Do not confuse it with
// set_check_invar_bddbmc_heuristic, which takes the value number of an enumeration: both accept an
// int, so the compiler does not notice a mix-up.
bool set_check_invar_bddbmc_heuristic_threshold(OptsHandler_ptr opts, int threshold);
int opt_check_invar_bddbmc_heuristic_threshold(OptsHandler_ptr opts);
// Counter and depth are two options with the same parameter types, so a swapped call compiles
// without complaint.
bool opt_set_daggifier_counter_threshold(OptsHandler_ptr opts, int threshold);
int opt_get_daggifier_counter_threshold(OptsHandler_ptr opts);
bool opt_set_daggifier_depth_threshold(OptsHandler_ptr opts, int threshold);
int opt_get_daggifier_depth_threshold(OptsHandler_ptr opts);
bool set_default_simulation_steps(OptsHandler_ptr opts, int steps);
bool reset_default_simulation_steps(OptsHandler_ptr opts);
int get_default_simulation_steps(OptsHandler_ptr opts);

// Boolean options: set_* sets true, unset_* false, opt_* reads.

bool set_quiet_mode(OptsHandler_ptr opts);
// Stores false, which is not the same as going back to the default: an option whose default is
// true ends up false. The exceptions are marked where they are declared.
bool unset_quiet_mode(OptsHandler_ptr opts);
// Read the option through this function; the bool that comes back from the setters is not the
// option's value.
bool opt_get_quiet_mode(OptsHandler_ptr opts);
// Stands for backward_compatibility, shortened in these three functions.
bool set_backward_comp(OptsHandler_ptr opts);
bool unset_backward_comp(OptsHandler_ptr opts);
bool opt_backward_comp(OptsHandler_ptr opts);
bool set_type_checking_warning_on(OptsHandler_ptr opts);
bool unset_type_checking_warning_on(OptsHandler_ptr opts);
bool opt_type_checking_warning_on(OptsHandler_ptr opts);
bool set_check_fsm(OptsHandler_ptr opts);
bool unset_check_fsm(OptsHandler_ptr opts);
bool opt_check_fsm(OptsHandler_ptr opts);
// The ignore options are stated in the negative: after set_ignore_spec the reader opt_ignore_spec
// yields true, so code that wants to do the work has to test for false. The same applies to the
// four that follow.
bool set_ignore_spec(OptsHandler_ptr opts);
bool unset_ignore_spec(OptsHandler_ptr opts);
bool opt_ignore_spec(OptsHandler_ptr opts);
bool set_ignore_compute(OptsHandler_ptr opts);
bool unset_ignore_compute(OptsHandler_ptr opts);
bool opt_ignore_compute(OptsHandler_ptr opts);
bool set_ignore_ltlspec(OptsHandler_ptr opts);
bool unset_ignore_ltlspec(OptsHandler_ptr opts);
bool opt_ignore_ltlspec(OptsHandler_ptr opts);
bool set_ignore_pslspec(OptsHandler_ptr opts);
bool unset_ignore_pslspec(OptsHandler_ptr opts);
bool opt_ignore_pslspec(OptsHandler_ptr opts);
bool set_ignore_invar(OptsHandler_ptr opts);
bool unset_ignore_invar(OptsHandler_ptr opts);
bool opt_ignore_invar(OptsHandler_ptr opts);
bool set_forward_search(OptsHandler_ptr opts);
bool unset_forward_search(OptsHandler_ptr opts);
bool opt_forward_search(OptsHandler_ptr opts);
// Has its own key beside forward_search, so code that needs both has to set both.
bool set_ltl_tableau_forward_search(OptsHandler_ptr opts);
bool unset_ltl_tableau_forward_search(OptsHandler_ptr opts);
bool opt_ltl_tableau_forward_search(OptsHandler_ptr opts);
bool set_use_reachable_states(OptsHandler_ptr opts);
bool unset_use_reachable_states(OptsHandler_ptr opts);
bool opt_use_reachable_states(OptsHandler_ptr opts);
bool set_print_reachable(OptsHandler_ptr opts);
bool unset_print_reachable(OptsHandler_ptr opts);
bool opt_print_reachable(OptsHandler_ptr opts);
// Switches enable_reorder. dynamic_reorder is a second switch with its own key, and the method is
// a third option, an enumeration handled further down.
bool set_reorder(OptsHandler_ptr opts);
bool unset_reorder(OptsHandler_ptr opts);
bool opt_reorder(OptsHandler_ptr opts);
bool set_dynamic_reorder(OptsHandler_ptr opts);
bool unset_dynamic_reorder(OptsHandler_ptr opts);
bool opt_dynamic_reorder(OptsHandler_ptr opts);
bool set_enable_sexp2bdd_caching(OptsHandler_ptr opts);
bool unset_enable_sexp2bdd_caching(OptsHandler_ptr opts);
bool opt_enable_sexp2bdd_caching(OptsHandler_ptr opts);
bool set_batch(OptsHandler_ptr opts);
bool unset_batch(OptsHandler_ptr opts);
bool opt_batch(OptsHandler_ptr opts);
// The key is iwls95preorder, written without the underscore.
bool set_iwls95_preorder(OptsHandler_ptr opts);
bool unset_iwls95_preorder(OptsHandler_ptr opts);
bool opt_iwls95_preorder(OptsHandler_ptr opts);
bool set_affinity(OptsHandler_ptr opts);
bool unset_affinity(OptsHandler_ptr opts);
bool opt_affinity(OptsHandler_ptr opts);
bool set_append_clusters(OptsHandler_ptr opts);
bool unset_append_clusters(OptsHandler_ptr opts);
bool opt_append_clusters(OptsHandler_ptr opts);
bool set_ignore_init_file(OptsHandler_ptr opts);
bool unset_ignore_init_file(OptsHandler_ptr opts);
bool opt_ignore_init_file(OptsHandler_ptr opts);
// The option is called ag_only_search.
bool set_ag_only(OptsHandler_ptr opts);
bool unset_ag_only(OptsHandler_ptr opts);
bool opt_ag_only(OptsHandler_ptr opts);
bool set_cone_of_influence(OptsHandler_ptr opts);
bool unset_cone_of_influence(OptsHandler_ptr opts);
bool opt_cone_of_influence(OptsHandler_ptr opts);
bool set_list_properties(OptsHandler_ptr opts);
bool unset_list_properties(OptsHandler_ptr opts);
bool opt_list_properties(OptsHandler_ptr opts);
bool set_use_fair_states(OptsHandler_ptr opts);
bool unset_use_fair_states(OptsHandler_ptr opts);
bool opt_use_fair_states(OptsHandler_ptr opts);
bool set_counter_examples(OptsHandler_ptr opts);
bool unset_counter_examples(OptsHandler_ptr opts);
bool opt_counter_examples(OptsHandler_ptr opts);
// The key says encode where the functions say encoding: bdd_encode_word_bits.
bool set_bdd_encoding_word_bits(OptsHandler_ptr opts);
bool unset_bdd_encoding_word_bits(OptsHandler_ptr opts);
// The one switch in this section with both an unset and a reset function: unset stores false,
// reset goes back to the default, and the two differ whenever the default is true.
bool reset_bdd_encoding_word_bits(OptsHandler_ptr opts);
bool opt_bdd_encoding_word_bits(OptsHandler_ptr opts);
bool set_on_failure_script_quits(OptsHandler_ptr opts);
bool unset_on_failure_script_quits(OptsHandler_ptr opts);
bool opt_on_failure_script_quits(OptsHandler_ptr opts);
bool set_write_order_dumps_bits(OptsHandler_ptr opts);
bool unset_write_order_dumps_bits(OptsHandler_ptr opts);
bool opt_write_order_dumps_bits(OptsHandler_ptr opts);
// Only turning the option off and reading it are offered here; there is no matching set function,
// so turning it on has to go through the option use_ansi_c_div_op itself.
bool unset_use_ansi_c_div_op(OptsHandler_ptr opts);
bool opt_use_ansi_c_div_op(OptsHandler_ptr opts);
// Belongs to the option sexp_inlining, although the functions say symb.
bool set_symb_inlining(OptsHandler_ptr opts);
bool unset_symb_inlining(OptsHandler_ptr opts);
bool opt_symb_inlining(OptsHandler_ptr opts);
bool set_rbc_inlining(OptsHandler_ptr opts);
bool unset_rbc_inlining(OptsHandler_ptr opts);
bool opt_rbc_inlining(OptsHandler_ptr opts);
// A separate key from rbc_inlining, so each has to be read through its own function.
bool set_rbc_inlining_lazy(OptsHandler_ptr opts);
bool unset_rbc_inlining_lazy(OptsHandler_ptr opts);
bool opt_rbc_inlining_lazy(OptsHandler_ptr opts);
// The key is traces_show_defines, with the words in another order. The with_next variant below has
// its own key, traces_show_defines_with_next.
bool set_show_defines_in_traces(OptsHandler_ptr opts);
bool unset_show_defines_in_traces(OptsHandler_ptr opts);
bool opt_show_defines_in_traces(OptsHandler_ptr opts);
bool set_show_defines_with_next(OptsHandler_ptr opts);
bool unset_show_defines_with_next(OptsHandler_ptr opts);
bool opt_show_defines_with_next(OptsHandler_ptr opts);
// Despite the opt_ prefix this changes the option, as does opt_disable_daggifier;
// opt_is_daggifier_enabled is the one that reads. All three return bool and take the same
// argument, so a wrong choice in a condition compiles and alters the setting.
bool opt_enable_daggifier(OptsHandler_ptr opts);
bool opt_disable_daggifier(OptsHandler_ptr opts);
bool opt_is_daggifier_enabled(OptsHandler_ptr opts);
bool set_daggifier_statistics(OptsHandler_ptr opts);
bool unset_daggifier_statistics(OptsHandler_ptr opts);
bool opt_get_daggifier_statistics(OptsHandler_ptr opts);
bool set_use_coi_size_sorting(OptsHandler_ptr opts);
bool unset_use_coi_size_sorting(OptsHandler_ptr opts);
bool opt_use_coi_size_sorting(OptsHandler_ptr opts);
// The option is negative, so this function makes it true and opt_enable_syntactic_checks makes it
// false. Both write; the reader is opt_syntactic_checks_disabled, which yields true when the
// checks are off.
bool opt_disable_syntactic_checks(OptsHandler_ptr opts);
bool opt_enable_syntactic_checks(OptsHandler_ptr opts);
bool opt_syntactic_checks_disabled(OptsHandler_ptr opts);
bool set_keep_single_value_vars(OptsHandler_ptr opts);
bool unset_keep_single_value_vars(OptsHandler_ptr opts);
bool opt_keep_single_value_vars(OptsHandler_ptr opts);
bool set_ltl2smv_single_justice(OptsHandler_ptr opts);
// Resets to the default.
bool unset_ltl2smv_single_justice(OptsHandler_ptr opts);
// After unset_ltl2smv_single_justice this yields the default, which need not be false.
bool opt_ltl2smv_single_justice(OptsHandler_ptr opts);
bool set_boolconv_uses_prednorm(OptsHandler_ptr opts);
// Resets to the default.
bool unset_boolconv_uses_prednorm(OptsHandler_ptr opts);
// As with ltl2smv_single_justice, a false result cannot be assumed after the unset function, as
// that restores the default.
bool opt_boolconv_uses_prednorm(OptsHandler_ptr opts);

// Enumeration options read as their value number; the setters take a value number and set the
// option by its name.

bool set_reorder_method(OptsHandler_ptr opts, int method);
// The number can be passed back to set_reorder_method, which allows saving and restoring the
// method around a change.
int get_reorder_method(OptsHandler_ptr opts);
bool set_partition_method(OptsHandler_ptr opts, int method);
int get_partition_method(OptsHandler_ptr opts);
// This and the next two are shortcuts for set_partition_method, one for each method, so the caller
// needs no value number. conj_partitioning is the method listed as Threshold by
// print_partition_method.
bool set_monolithic(OptsHandler_ptr opts);
bool set_conj_partitioning(OptsHandler_ptr opts);
bool set_iwls95cp_partitioning(OptsHandler_ptr opts);
bool reset_partitioning_method(OptsHandler_ptr opts);
// The three tests look at the same option, partition_method, so no two of them hold at once.
bool opt_monolithic(OptsHandler_ptr opts);
bool opt_conj_partitioning(OptsHandler_ptr opts);
bool opt_iwls95cp_partitioning(OptsHandler_ptr opts);
// "Monolithic, Threshold, Iwls95CP", no newline.
void print_partition_method(FILE* output_stream);
// Takes the value name.
bool set_prop_print_method(OptsHandler_ptr opts, const char* method);
bool reset_prop_print_method(OptsHandler_ptr opts);
// Returns the value number although the setter takes a name, so the result cannot be handed back
// to set_prop_print_method; use the reset function to return to the default.
int get_prop_print_method(OptsHandler_ptr opts);
bool set_vars_order_type(OptsHandler_ptr opts, int order);
// Number in and number out, unlike prop_print_method, so a saved result can be set again.
// bdd_static_order_heuristics below works the same way.
int get_vars_order_type(OptsHandler_ptr opts);
bool set_bdd_static_order_heuristics(OptsHandler_ptr opts, int heuristics);
int get_bdd_static_order_heuristics(OptsHandler_ptr opts);
bool set_rbc2cnf_algorithm(OptsHandler_ptr opts, int algorithm);
// Resets to the default.
bool unset_rbc2cnf_algorithm(OptsHandler_ptr opts);
// After unset_rbc2cnf_algorithm this gives the default algorithm; there is no state without one.
int get_rbc2cnf_algorithm(OptsHandler_ptr opts);
bool set_check_invar_strategy(OptsHandler_ptr opts, int strategy);
int opt_check_invar_strategy(OptsHandler_ptr opts);
// Names the strategy now stored in the handler, whereas the _to_string function names the number
// it is given and needs no handler. The same pair exists for the two heuristics below; use
// _to_string for a value that is not, or not yet, the current one.
const char* opt_check_invar_strategy_as_string(OptsHandler_ptr opts);
const char* opt_check_invar_strategy_to_string(int strategy);
bool set_check_invar_fb_heuristic(OptsHandler_ptr opts, int heuristic);
// Yields the value number of the forward-backward heuristic; the bddbmc heuristic is a separate
// enumeration, so the numbers of one mean nothing to the other.
int opt_check_invar_fb_heuristic(OptsHandler_ptr opts);
const char* opt_check_invar_fb_heuristic_as_string(OptsHandler_ptr opts);
const char* opt_check_invar_fb_heuristic_to_string(int heuristic);
bool set_check_invar_bddbmc_heuristic(OptsHandler_ptr opts, int heuristic);
// Selects a heuristic by number; the threshold that goes with the name is an integer option of its
// own, read by opt_check_invar_bddbmc_heuristic_threshold.
int opt_check_invar_bddbmc_heuristic(OptsHandler_ptr opts);
const char* opt_check_invar_bddbmc_heuristic_as_string(OptsHandler_ptr opts);
const char* opt_check_invar_bddbmc_heuristic_to_string(int heuristic);
bool set_oreg_justice_emptiness_bdd_algorithm(OptsHandler_ptr opts, int algorithm);
// Restores the default, while the setter above needs a value number.
bool reset_oreg_justice_emptiness_bdd_algorithm(OptsHandler_ptr opts);
int get_oreg_justice_emptiness_bdd_algorithm(OptsHandler_ptr opts);

#endif
