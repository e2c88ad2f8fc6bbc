#ifndef CORE_UTILS_ERROR_MGR_H
#define CORE_UTILS_ERROR_MGR_H

// The error manager of an environment, under "+&_error_manager": how the library reports errors
// and warnings and how it ends an operation that cannot go on.
//
// A fatal error goes to the innermost active handler by throwing BrannocError (value 2), so that
// the destructors of the C++ frames in between run; with no handler active it ends the process
// with status 1. A protected block reads:
//
//     ErrorMgr_new_long_jmp(errmgr);
//     try {
//         work();
//         ErrorMgr_cancel_long_jmp(errmgr);
//     } catch (const BrannocError&) {
//         recover(); // or ErrorMgr_rpterr(errmgr, nullptr) to pass the error on
//     }
//
// The throw has already removed the handler from the stack. Every block pairs its
// ErrorMgr_new_long_jmp with exactly one ErrorMgr_cancel_long_jmp or one throw.
//
// A CPU-time deadline set on the manager stops the long operations that poll it (the
// enumerations of quantifier elimination and the solver searches they run) by the same throw,
// marked as an interruption and without a message: what the operation built is no result.

#include "core/utils/handles.h"

#include <cstddef>
#include <exception>

class BrannocError : public std::exception {
public:
    explicit BrannocError(int value, bool interrupted = false)
        : value_(value), interrupted_(interrupted) {}
    // The value the handler receives: 2 for every fatal error.
    int value() const noexcept { return value_; }
    // The deadline stopped the operation; nothing was wrong with it.
    bool interrupted() const noexcept { return interrupted_; }
    const char* what() const noexcept override {
        return interrupted_ ? "library time limit reached" : "library error";
    }

private:
    int value_;
    bool interrupted_;
};

// Kinds of failure nodes.
enum FailureKind {
    FAILURE_DIV_BY_ZERO = 0,
    FAILURE_CASE_NOT_EXHAUSTIVE = 1,
    FAILURE_ARRAY_OUT_OF_BOUNDS = 2,
    FAILURE_UNSPECIFIED = 3,
};

#define ERROR_MGR_PRINTF_FORMAT(fmt_index, first_arg)                                              \
    __attribute__((format(printf, fmt_index, first_arg)))

// Life cycle and accessors.

void Error_init(BrannocEnv_ptr env);
void Error_quit(BrannocEnv_ptr env);
// Takes the option handler, stream manager and string manager from the environment.
ErrorMgr_ptr ErrorMgr_create(BrannocEnv_ptr env);
void ErrorMgr_destroy(ErrorMgr_ptr self);

StreamMgr_ptr ErrorMgr_get_stream_manager(const ErrorMgr_ptr self);
UStringMgr_ptr ErrorMgr_get_string_manager(const ErrorMgr_ptr self);
OptsHandler_ptr ErrorMgr_get_options_handler(const ErrorMgr_ptr self);
// The expression being evaluated, stored so that an operator failing deep inside can take its
// line.
node_ptr ErrorMgr_get_the_node(const ErrorMgr_ptr self);
void ErrorMgr_set_the_node(ErrorMgr_ptr self, node_ptr node);

// Makes error_out_of_memory the allocation-failure hook of the library's memory functions,
// unless the program has installed a hook of its own (one other than the memory functions'
// default), which then stays.
void init_memory(void);
// Reports the failed allocation on the standard error and exits with status 1, whatever handlers
// are active.
[[noreturn]] void error_out_of_memory(size_t size);

// Handler stack.

void ErrorMgr_new_long_jmp(ErrorMgr_ptr self);
void ErrorMgr_cancel_long_jmp(ErrorMgr_ptr self);
// Forgets every handler.
void ErrorMgr_reset_long_jmp(ErrorMgr_ptr self);
// With a handler active: removes it and throws BrannocError(2) to it. Otherwise returns.
void ErrorMgr_long_jmp(ErrorMgr_ptr self);
// Goes to the innermost handler, or ends the process with the status.
[[noreturn]] void ErrorMgr_brannoc_exit(ErrorMgr_ptr self, int status);

// Deadline of long operations.

// Process CPU seconds (user plus system) after which polling operations stop; negative for none
// (the initial state).
void ErrorMgr_set_deadline(ErrorMgr_ptr self, double cpu_seconds);
double ErrorMgr_get_deadline(const ErrorMgr_ptr self);
// Reads the clock only when a deadline is set.
bool ErrorMgr_deadline_passed(const ErrorMgr_ptr self);
// ErrorMgr_interrupt once the deadline has passed; otherwise returns.
void ErrorMgr_check_deadline(ErrorMgr_ptr self);
// With a handler active: removes it and throws BrannocError(2) marked as an interruption.
// Otherwise the process ends with status 1, as for any error without a handler.
[[noreturn]] void ErrorMgr_interrupt(ErrorMgr_ptr self);

// General reporting.

void ErrorMgr_error_msg(ErrorMgr_ptr self, const char* fmt, ...) ERROR_MGR_PRINTF_FORMAT(2, 3);
void ErrorMgr_warning_msg(ErrorMgr_ptr self, const char* fmt, ...) ERROR_MGR_PRINTF_FORMAT(2, 3);
[[noreturn]] void ErrorMgr_internal_error(ErrorMgr_ptr self, const char* fmt, ...)
    ERROR_MGR_PRINTF_FORMAT(2, 3);
// The prefix of every parse-time error: a blank line, the input file and the scanner's line.
void ErrorMgr_start_parsing_err(ErrorMgr_ptr self);
// The end of every parse-time error: the io-atom context, then status 1.
[[noreturn]] void ErrorMgr_finish_parsing_err(ErrorMgr_ptr self);
// A null format passes the error on to the next outer handler.
[[noreturn]] void ErrorMgr_rpterr(ErrorMgr_ptr self, const char* fmt, ...)
    ERROR_MGR_PRINTF_FORMAT(2, 3);
[[noreturn]] void ErrorMgr_rpterr_node(ErrorMgr_ptr self, node_ptr node, const char* fmt, ...)
    ERROR_MGR_PRINTF_FORMAT(3, 4);

// Io-atoms: the definitions being compiled, printed as context under parse-time errors.

void ErrorMgr_io_atom_push(ErrorMgr_ptr self, node_ptr atom);
node_ptr ErrorMgr_io_atom_pop(ErrorMgr_ptr self);
node_ptr ErrorMgr_io_atom_head(ErrorMgr_ptr self);
bool ErrorMgr_io_atom_is_empty(ErrorMgr_ptr self);
// Pops and prints every entry, innermost first.
void ErrorMgr_print_io_atom_stack(ErrorMgr_ptr self);

// Failure nodes: FAILURE(COLON(interned message, kind), line), shared.

node_ptr ErrorMgr_failure_make(ErrorMgr_ptr self, const char* msg, int kind, int lineno);
const char* ErrorMgr_failure_get_msg(ErrorMgr_ptr self, node_ptr failure);
int ErrorMgr_failure_get_kind(ErrorMgr_ptr self, node_ptr failure);
int ErrorMgr_failure_get_lineno(ErrorMgr_ptr self, node_ptr failure);
[[noreturn]] void ErrorMgr_report_failure_node(ErrorMgr_ptr self, node_ptr failure);
void ErrorMgr_warning_failure_node(ErrorMgr_ptr self, node_ptr failure);

// Parse-time errors: prefix, message, io-atom context, status 1.

[[noreturn]] void ErrorMgr_error_multiple_substitution(ErrorMgr_ptr self, node_ptr nodep);
[[noreturn]] void ErrorMgr_error_array_out_of_bounds(ErrorMgr_ptr self, int index, int low,
                                                     int high);
// The same for an index whose value does not fit an int, given as decimal text.
[[noreturn]] void ErrorMgr_error_array_index_out_of_bounds(ErrorMgr_ptr self, const char* index,
                                                           int low, int high);
[[noreturn]] void ErrorMgr_error_lhs_of_index_is_not_array(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_error_div_by_zero(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_div_by_nonconst(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_mod_by_nonword(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_type_error(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_range_error(ErrorMgr_ptr self, node_ptr n, node_ptr var);
[[noreturn]] void ErrorMgr_error_multiple_assignment(ErrorMgr_ptr self, node_ptr t1);
[[noreturn]] void ErrorMgr_error_empty_range(ErrorMgr_ptr self, node_ptr name, int dim1, int dim2);
[[noreturn]] void ErrorMgr_error_not_constant_width_of_word_type(ErrorMgr_ptr self, node_ptr name);
[[noreturn]] void ErrorMgr_error_not_constant_width_of_word_array_type(ErrorMgr_ptr self,
                                                                       node_ptr name);
[[noreturn]] void ErrorMgr_error_not_constant_width_of_array_type(ErrorMgr_ptr self, node_ptr name);
[[noreturn]] void ErrorMgr_error_wrong_word_operand(ErrorMgr_ptr self, const char* msg, node_ptr n);
[[noreturn]] void ErrorMgr_error_assign_both(ErrorMgr_ptr self, node_ptr v, node_ptr v1, int lineno,
                                             int lineno2);
[[noreturn]] void ErrorMgr_error_unknown_var_in_order_file(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_var_appear_twice_in_order_file(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_var_not_in_order_file(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_not_proper_number(ErrorMgr_ptr self, const char* op, node_ptr n);
[[noreturn]] void ErrorMgr_error_not_proper_numbers(ErrorMgr_ptr self, const char* op, node_ptr n1,
                                                    node_ptr n2);
[[noreturn]] void ErrorMgr_error_ambiguous(ErrorMgr_ptr self, node_ptr s);
[[noreturn]] void ErrorMgr_error_undefined(ErrorMgr_ptr self, node_ptr s);
[[noreturn]] void ErrorMgr_error_shadowing(ErrorMgr_ptr self, node_ptr s);
[[noreturn]] void ErrorMgr_error_redefining(ErrorMgr_ptr self, node_ptr s);
[[noreturn]] void ErrorMgr_error_redefining_operational_symbol(ErrorMgr_ptr self, node_ptr s);
[[noreturn]] void ErrorMgr_error_redefining_input_var(ErrorMgr_ptr self, node_ptr s);
[[noreturn]] void ErrorMgr_error_reassigning(ErrorMgr_ptr self, node_ptr s);
[[noreturn]] void ErrorMgr_error_assign_input_var(ErrorMgr_ptr self, node_ptr s);
[[noreturn]] void ErrorMgr_error_assign_frozen_var(ErrorMgr_ptr self, node_ptr s);
[[noreturn]] void ErrorMgr_error_assign_expected_var(ErrorMgr_ptr self, node_ptr s);
[[noreturn]] void ErrorMgr_error_circular(ErrorMgr_ptr self, node_ptr s);
[[noreturn]] void ErrorMgr_error_too_many_vars(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_error_invalid_subrange(ErrorMgr_ptr self, node_ptr range);
[[noreturn]] void ErrorMgr_error_invalid_bool_cast(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_out_of_bounds_word_toint_cast(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_invalid_toint_cast(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_invalid_count_operator(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_invalid_enum_value(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_game_definition_contains_input_vars(ErrorMgr_ptr self,
                                                                     node_ptr var_name);
[[noreturn]] void ErrorMgr_error_property_contains_input_vars(ErrorMgr_ptr self, Prop_ptr prop);
[[noreturn]] void ErrorMgr_error_assign_exp_contains_input_vars(ErrorMgr_ptr self,
                                                                node_ptr var_name);
[[noreturn]] void ErrorMgr_error_next_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr next);
[[noreturn]] void ErrorMgr_error_invar_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr invar);
[[noreturn]] void ErrorMgr_error_init_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr init);
[[noreturn]] void ErrorMgr_error_second_player_var(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_second_player_next_var(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_type_system_violation(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_error_psl_not_supported_feature(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_error_not_supported_feature(ErrorMgr_ptr self, const char* msg);
[[noreturn]] void ErrorMgr_error_expected_number(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_error_psl_repeated_replicator_id(ErrorMgr_ptr self);
// The reason may be null.
[[noreturn]] void ErrorMgr_error_invalid_numeric_value(ErrorMgr_ptr self, int value,
                                                       const char* reason);

// Errors that end without the io-atom context: prefix, message, node, status 1.

[[noreturn]] void ErrorMgr_error_not_word_wsizeof(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_not_constant_extend_width(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_not_constant_resize_width(ErrorMgr_ptr self, node_ptr expr);
[[noreturn]] void ErrorMgr_error_not_constant_wtoint(ErrorMgr_ptr self, node_ptr expr);

// Errors without prefix, status 1.

[[noreturn]] void ErrorMgr_error_out_of_memory(ErrorMgr_ptr self, size_t size);
[[noreturn]] void ErrorMgr_error_unknown_preprocessor(ErrorMgr_ptr self, const char* name);
// Returns when is_warning is set.
void ErrorMgr_error_set_preprocessor(ErrorMgr_ptr self, const char* name, bool is_warning);
[[noreturn]] void ErrorMgr_error_file_not_found(ErrorMgr_ptr self, const char* filename);
[[noreturn]] void ErrorMgr_error_file_clobbering(ErrorMgr_ptr self, const char* filename);
[[noreturn]] void ErrorMgr_error_psl_not_supported_feature_next_number(ErrorMgr_ptr self);

// Messages that return.

void ErrorMgr_range_warning(ErrorMgr_ptr self, node_ptr n, node_ptr var);
// The text may be null.
void ErrorMgr_error_invalid_number(ErrorMgr_ptr self, const char* szNumber);
void ErrorMgr_error_bmc_invalid_k_l(ErrorMgr_ptr self, int k, int l);
void ErrorMgr_error_property_already_specified(ErrorMgr_ptr self);
void ErrorMgr_warning_processes_deprecated(ErrorMgr_ptr self);
void ErrorMgr_warning_case_not_exhaustive(ErrorMgr_ptr self, node_ptr failure);
void ErrorMgr_warning_possible_div_by_zero(ErrorMgr_ptr self, node_ptr failure);
void ErrorMgr_warning_possible_array_out_of_bounds(ErrorMgr_ptr self, node_ptr failure);

// Boxed warnings that return.

void ErrorMgr_warning_variable_not_declared(ErrorMgr_ptr self, node_ptr vname);
void ErrorMgr_warning_missing_variable(ErrorMgr_ptr self, node_ptr vname);
void ErrorMgr_warning_missing_variables(ErrorMgr_ptr self, NodeList_ptr vars_list);
void ErrorMgr_warning_non_ag_only_spec(ErrorMgr_ptr self, Prop_ptr prop);
void ErrorMgr_warning_ag_only_without_reachables(ErrorMgr_ptr self);
void ErrorMgr_warning_fsm_init_empty(ErrorMgr_ptr self);
void ErrorMgr_warning_fsm_invar_empty(ErrorMgr_ptr self);
void ErrorMgr_warning_fsm_fairness_empty(ErrorMgr_ptr self);
void ErrorMgr_warning_fsm_init_and_fairness_empty(ErrorMgr_ptr self);
void ErrorMgr_warning_var_appear_twice_in_order_file(ErrorMgr_ptr self, node_ptr n);
void ErrorMgr_warning_id_appears_twice_in_idlist_file(ErrorMgr_ptr self, node_ptr n);
void ErrorMgr_warning_psl_not_supported_feature(ErrorMgr_ptr self, node_ptr psl_spec, int index);

#endif
