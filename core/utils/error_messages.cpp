// The fixed messages of the error manager: every user-level error and warning of the library
// with its exact words.

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/error_mgr_private.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"

namespace {

// Codes compared with what the node package's node_get_type returns. They must stay equal to its
// numbers, or the assignment errors below would no longer recognise next and init targets and
// would quote the whole node.
enum { NODE_TYPE_NEXT = 205, NODE_TYPE_SMALLINIT = 206 };

// The exit status goes to ErrorMgr_brannoc_exit from the errors that leave directly. The text size
// both declares the loopback buffer and is passed to its converter, so the two cannot disagree.
enum { ERROR_EXIT_STATUS = 1, LOOPBACK_TEXT_SIZE = 16 };

// Both banner lines are written through print and so act as formats; they must stay free of
// percent signs. The leading newline puts the box on a fresh line even after unfinished output.
const char* const WARNING_BANNER = "\n********   WARNING   ********\n";
const char* const WARNING_END = "******** END WARNING ********\n";

StreamMgr_ptr streams(ErrorMgr_ptr self) {
    return ErrorMgr_get_stream_manager(self);
}

// A fixed text, written as a format so that its own newlines start indented lines.
void print(ErrorMgr_ptr self, const char* text) {
    // The null printer is enough because the texts passed here hold no %N. Pass only fixed texts
    // without percent signs; anything supplied by a caller belongs in print_text.
    StreamMgr_nprint_error(streams(self), nullptr, text);
}

// A caller's text, written as it is.
void print_text(ErrorMgr_ptr self, const char* text) {
    // The "%s" keeps percent signs in the caller's text as plain characters: a reason such as "50%
    // used" comes out unchanged instead of being read as a directive.
    StreamMgr_print_error(streams(self), "%s", text);
}

// Quotes the node in three writes, since the node is printed by error_mgr_print_node and cannot be
// an argument of a plain text format.
void print_quoted_node(ErrorMgr_ptr self, node_ptr node) {
    print(self, "\"");
    error_mgr_print_node(self, node);
    print(self, "\"");
}

// Goes through the entry point because the node package sits above the runtime. If that package
// has not filled its record, the process ends here instead of the message being completed.
node_ptr car_of(node_ptr node) {
    return ENTRY_POINT(EntryPoints_node_pkg(), car)(node);
}

int node_type(node_ptr node) {
    return ENTRY_POINT(EntryPoints_node_pkg(), node_get_type)(node);
}

// Parse-time error: prefix, text, node, end.
[[noreturn]] void parse_error_with_node(ErrorMgr_ptr self, const char* text, node_ptr node) {
    // The order matters: the start call opens the message, the body follows, and the finish call
    // leaves. The noreturn mark holds only because ErrorMgr_finish_parsing_err does not come back,
    // so nothing may be placed after it.
    ErrorMgr_start_parsing_err(self);
    print(self, text);
    error_mgr_print_node(self, node);
    ErrorMgr_finish_parsing_err(self);
}

// Variant for messages with no node to show. The text is used as a format by print, so it has to
// be a fixed one.
[[noreturn]] void parse_error(ErrorMgr_ptr self, const char* text) {
    ErrorMgr_start_parsing_err(self);
    print(self, text);
    ErrorMgr_finish_parsing_err(self);
}

// Error without the io-atom context: prefix, text, node, newline, status 1.
[[noreturn]] void error_with_node(ErrorMgr_ptr self, const char* text, node_ptr node) {
    // Shared by the sizeof, extend, resize and toint operand errors. It starts like a parse error
    // but never calls the finish function, so it has to write its own line end and leave by
    // itself.
    ErrorMgr_start_parsing_err(self);
    print(self, text);
    error_mgr_print_node(self, node);
    print(self, "\n");
    ErrorMgr_brannoc_exit(self, ERROR_EXIT_STATUS);
}

void start_boxed_warning(ErrorMgr_ptr self) {
    // Flushing first keeps output written earlier ahead of the box when the normal and error
    // streams end up in the same place.
    StreamMgr_flush_streams(streams(self));
    print(self, WARNING_BANNER);
}

// The text must end with a newline, because the closing banner has none at its start and would
// otherwise continue the last line of the message. A message with a node inside uses
// start_boxed_warning and writes the closing banner itself.
void boxed_warning(ErrorMgr_ptr self, const char* text) {
    start_boxed_warning(self);
    print(self, text);
    print(self, WARNING_END);
}

} // namespace

// Parse-time errors.

void ErrorMgr_error_multiple_substitution(ErrorMgr_ptr self, node_ptr nodep) {
    // The trailing space in the text is needed, as the node follows directly: for x the message
    // reads "Multiple substitution for x". The same holds for the other texts given to
    // parse_error_with_node.
    parse_error_with_node(self, "Multiple substitution for ", nodep);
}

// Only reports; the caller has already compared the index with the bounds, which are shown as
// inclusive. Index 7 with bounds 0 and 3 gives "array index has value 7 which is outside of
// allowed range [0, 3]".
void ErrorMgr_error_array_out_of_bounds(ErrorMgr_ptr self, int index, int low, int high) {
    ErrorMgr_start_parsing_err(self);
    StreamMgr_print_error(streams(self),
                          "array index has value %d which is outside of allowed range [%d, %d]\n",
                          index, low, high);
    ErrorMgr_finish_parsing_err(self);
}

// Takes the index as text, so a value too large for an int can still be shown exactly. The bounds
// remain plain ints.
void ErrorMgr_error_array_index_out_of_bounds(ErrorMgr_ptr self, const char* index, int low,
                                               int high) {
    ErrorMgr_start_parsing_err(self);
    StreamMgr_print_error(streams(self),
                          "array index has value %s which is outside of allowed range [%d, %d]\n",
                          index, low, high);
    ErrorMgr_finish_parsing_err(self);
}

// Has no node parameter, so the message itself cannot show which expression was indexed.
void ErrorMgr_error_lhs_of_index_is_not_array(ErrorMgr_ptr self) {
    parse_error(self, "left hand side of index sub-scripting is not an array");
}

void ErrorMgr_error_div_by_zero(ErrorMgr_ptr self, node_ptr expr) {
    parse_error_with_node(self, "Division by zero: ", expr);
}

void ErrorMgr_error_div_by_nonconst(ErrorMgr_ptr self, node_ptr expr) {
    parse_error_with_node(self, "Division by non constant expression: ", expr);
}

void ErrorMgr_error_mod_by_nonword(ErrorMgr_ptr self, node_ptr expr) {
    parse_error_with_node(self, "Division by non word expression: ", expr);
}

void ErrorMgr_type_error(ErrorMgr_ptr self, node_ptr n) {
    ErrorMgr_start_parsing_err(self);
    // The %N directive takes a node and prints it with the printer given as second argument, which
    // is why the wff printer is passed here while plain texts pass null.
    StreamMgr_nprint_error(streams(self), error_mgr_wff_printer(self), "type error: value = %N", n);
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_range_error(ErrorMgr_ptr self, node_ptr n, node_ptr var) {
    ErrorMgr_start_parsing_err(self);
    // The two %N directives take their nodes in order, value first and variable second: 9 and x
    // give "cannot assign value 9 to variable x". Swapping the arguments would still compile, as
    // both are node_ptr.
    StreamMgr_nprint_error(streams(self), error_mgr_wff_printer(self),
                           "cannot assign value %N to variable %N", n, var);
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_multiple_assignment(ErrorMgr_ptr self, node_ptr t1) {
    parse_error_with_node(self, "multiply assigned: ", t1);
}

// The bounds are printed as given, without a check that they really are in the wrong order. Bounds
// 5 and 2 for x give "empty range type 5..2 for x".
void ErrorMgr_error_empty_range(ErrorMgr_ptr self, node_ptr name, int dim1, int dim2) {
    ErrorMgr_start_parsing_err(self);
    StreamMgr_print_error(streams(self), "empty range type %d..%d for ", dim1, dim2);
    error_mgr_print_node(self, name);
    ErrorMgr_finish_parsing_err(self);
}

// The node stands in the middle of the sentence, so parse_error_with_node, which puts the node
// last, cannot be used. The word array and array variants below are built the same way.
void ErrorMgr_error_not_constant_width_of_word_type(ErrorMgr_ptr self, node_ptr name) {
    ErrorMgr_start_parsing_err(self);
    print(self, "the width of a word variable ");
    error_mgr_print_node(self, name);
    print(self, " is not a constant");
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_not_constant_width_of_word_array_type(ErrorMgr_ptr self, node_ptr name) {
    ErrorMgr_start_parsing_err(self);
    print(self, "at least one of the width of the Word Array variable ");
    error_mgr_print_node(self, name);
    print(self, " is not a constant");
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_not_constant_width_of_array_type(ErrorMgr_ptr self, node_ptr name) {
    ErrorMgr_start_parsing_err(self);
    print(self, "at least one of the width of the Array variable ");
    error_mgr_print_node(self, name);
    print(self, " is not a constant");
    ErrorMgr_finish_parsing_err(self);
}

// The message goes in as a "%s" argument, so percent signs in it are harmless to the format. The
// offending node follows on a line of its own.
void ErrorMgr_error_wrong_word_operand(ErrorMgr_ptr self, const char* msg, node_ptr n) {
    ErrorMgr_start_parsing_err(self);
    StreamMgr_print_error(streams(self), "Error: %s\n", msg);
    error_mgr_print_node(self, n);
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_assign_both(ErrorMgr_ptr self, node_ptr v, node_ptr v1, int lineno,
                                int lineno2) {
    EntryPoints_set_yylineno(lineno);
    ErrorMgr_start_parsing_err(self);
    print(self, "assigned ");
    error_mgr_print_node(self, v);
    StreamMgr_print_error(streams(self), ", line %d: assigned ", lineno2);
    error_mgr_print_node(self, v1);
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_unknown_var_in_order_file(ErrorMgr_ptr self, node_ptr n) {
    ErrorMgr_start_parsing_err(self);
    StreamMgr_nprint_error(streams(self), error_mgr_wff_printer(self),
                           "unknown variable in order file :%N", n);
    ErrorMgr_finish_parsing_err(self);
}

// Ends the run of the current command through the finish call;
// ErrorMgr_warning_var_appear_twice_in_order_file writes the same sentence but returns to its
// caller.
void ErrorMgr_error_var_appear_twice_in_order_file(ErrorMgr_ptr self, node_ptr n) {
    ErrorMgr_start_parsing_err(self);
    StreamMgr_nprint_error(streams(self), error_mgr_wff_printer(self),
                           "variable appears twice in order file:%N", n);
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_var_not_in_order_file(ErrorMgr_ptr self, node_ptr n) {
    ErrorMgr_start_parsing_err(self);
    StreamMgr_nprint_error(streams(self), error_mgr_wff_printer(self), "not in order file: %N", n);
    ErrorMgr_finish_parsing_err(self);
}

// The operator is given as its printed symbol, which is placed between single quotes; the operand
// follows the colon. For two operands at fault use ErrorMgr_error_not_proper_numbers.
void ErrorMgr_error_not_proper_number(ErrorMgr_ptr self, const char* op, node_ptr n) {
    ErrorMgr_start_parsing_err(self);
    StreamMgr_print_error(streams(self), "not suitable constant for operator '%s' : ", op);
    error_mgr_print_node(self, n);
    ErrorMgr_finish_parsing_err(self);
}

// Both operands are shown in the order passed, so callers should hand them over left before right
// for the message to match the source expression.
void ErrorMgr_error_not_proper_numbers(ErrorMgr_ptr self, const char* op, node_ptr n1,
                                       node_ptr n2) {
    ErrorMgr_start_parsing_err(self);
    StreamMgr_print_error(streams(self), "not suitable constants for operator '%s' : ", op);
    error_mgr_print_node(self, n1);
    print(self, " and ");
    error_mgr_print_node(self, n2);
    ErrorMgr_finish_parsing_err(self);
}

// Here the quoted name comes first and the fixed text last, which again rules out
// parse_error_with_node. For x the line reads "x" ambiguous, with the quotes printed.
void ErrorMgr_error_ambiguous(ErrorMgr_ptr self, node_ptr s) {
    ErrorMgr_start_parsing_err(self);
    print_quoted_node(self, s);
    print(self, " ambiguous");
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_undefined(ErrorMgr_ptr self, node_ptr s) {
    ErrorMgr_start_parsing_err(self);
    print_quoted_node(self, s);
    print(self, " undefined");
    ErrorMgr_finish_parsing_err(self);
}

// Meant for a name already taken by a module parameter; ErrorMgr_error_redefining covers the other
// clashes. The caller makes the distinction, as the node is not inspected here.
void ErrorMgr_error_shadowing(ErrorMgr_ptr self, node_ptr s) {
    parse_error_with_node(
        self, "multiple declaration of identifier (previously declared as parameter): ", s);
}

void ErrorMgr_error_redefining(ErrorMgr_ptr self, node_ptr s) {
    parse_error_with_node(self, "multiple declaration of identifier: ", s);
}

// The name is quoted in the middle of the sentence to set it apart from the words around it.
void ErrorMgr_error_redefining_operational_symbol(ErrorMgr_ptr self, node_ptr s) {
    ErrorMgr_start_parsing_err(self);
    print(self, "operational symbol ");
    print_quoted_node(self, s);
    print(self, " is redefined by a user");
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_redefining_input_var(ErrorMgr_ptr self, node_ptr s) {
    ErrorMgr_start_parsing_err(self);
    print(self, "redefining or assigning input variable ");
    print_quoted_node(self, s);
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_reassigning(ErrorMgr_ptr self, node_ptr s) {
    parse_error_with_node(self, "variable is assigned more than once: ", s);
}

void ErrorMgr_error_assign_input_var(ErrorMgr_ptr self, node_ptr s) {
    ErrorMgr_start_parsing_err(self);
    // The target may arrive wrapped: an init or next assignment is a SMALLINIT or NEXT node whose
    // car is the variable. Unwrapping it lets the text name the kind of assignment and quote just
    // the variable, so next(x) reports a next value for "x" and not for "next(x)".
    switch (node_type(s)) {
    case NODE_TYPE_SMALLINIT:
        print(self, "illegal assignment of initial value to input variable ");
        print_quoted_node(self, car_of(s));
        break;
    case NODE_TYPE_NEXT:
        print(self, "illegal assignment of next value to input variable ");
        print_quoted_node(self, car_of(s));
        break;
    // Any other node type is taken to be the variable itself and quoted whole. Its car must not be
    // read here, since for a plain name that would not be the variable.
    default:
        print(self, "illegal assignment of value to input variable ");
        print_quoted_node(self, s);
        break;
    }
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_assign_frozen_var(ErrorMgr_ptr self, node_ptr s) {
    ErrorMgr_start_parsing_err(self);
    print(self, "illegal assignment to frozen variable ");
    // Only NEXT is unwrapped. An initial assignment to a frozen variable is allowed, as the
    // closing sentence says, so SMALLINIT gets no case of its own and such a node would be quoted
    // whole.
    print_quoted_node(self, node_type(s) == NODE_TYPE_NEXT ? car_of(s) : s);
    print(self, ". Assignment of an initial value only is allowed.");
    ErrorMgr_finish_parsing_err(self);
}

// The text ends with a newline instead of a space, so a long left-hand side starts on its own
// line.
void ErrorMgr_error_assign_expected_var(ErrorMgr_ptr self, node_ptr s) {
    parse_error_with_node(self, "A variable is expected in left-hand-side of assignment:\n", s);
}

void ErrorMgr_error_circular(ErrorMgr_ptr self, node_ptr s) {
    parse_error_with_node(self, "recursively defined: ", s);
}

void ErrorMgr_error_too_many_vars(ErrorMgr_ptr self) {
    parse_error(self, "too many variables");
}

void ErrorMgr_error_invalid_subrange(ErrorMgr_ptr self, node_ptr range) {
    parse_error_with_node(self, "Invalid subrange: ", range);
}

void ErrorMgr_error_invalid_bool_cast(ErrorMgr_ptr self, node_ptr expr) {
    parse_error_with_node(
        self, "Invalid boolean cast (Expected word1, boolean or integer expression): ", expr);
}

// The limits differ by the sign bit: the largest unsigned 31-bit word is 2147483647, which still
// fits a signed 32-bit integer, while an unsigned 32-bit word can reach 4294967295. The limits are
// only text here; the test itself is the caller's, and both must be changed together.
void ErrorMgr_error_out_of_bounds_word_toint_cast(ErrorMgr_ptr self, node_ptr expr) {
    parse_error_with_node(self,
                          "Invalid word to int cast. (Max word width is 32 for signed words, 31 "
                          "for unsigned words): ",
                          expr);
}

void ErrorMgr_error_invalid_toint_cast(ErrorMgr_ptr self, node_ptr expr) {
    parse_error_with_node(
        self, "Invalid integer cast (Expected word, boolean or integer expression): ", expr);
}

void ErrorMgr_error_invalid_count_operator(ErrorMgr_ptr self, node_ptr expr) {
    parse_error_with_node(self, "Expected boolean expressions in count operator: ", expr);
}

void ErrorMgr_error_invalid_enum_value(ErrorMgr_ptr self, node_ptr expr) {
    parse_error_with_node(self, "Invalid enumerative value: ", expr);
}

void ErrorMgr_error_game_definition_contains_input_vars(ErrorMgr_ptr self, node_ptr var_name) {
    parse_error_with_node(self, "The game difinition contains an input variable: ", var_name);
}

void ErrorMgr_error_property_contains_input_vars(ErrorMgr_ptr self, Prop_ptr prop) {
    ErrorMgr_start_parsing_err(self);
    print(self, "Property contains input variables:\n");
    // The macro yields the function and the next line holds its arguments. The property writes
    // itself to the error stream object, not through print, so the heading has to be written
    // before this call.
    ENTRY_POINT(EntryPoints_prop_trace(), Prop_print_db)
    (prop, StreamMgr_get_error_ostream(streams(self)), 0);
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_assign_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr var_name) {
    ErrorMgr_start_parsing_err(self);
    print(self, "Assignment of ");
    error_mgr_print_node(self, var_name);
    print(self, " contains input variables, which is not allowed.");
    ErrorMgr_finish_parsing_err(self);
}

// The heading ends with a newline, so the expression begins on the next line; the INVAR and INIT
// variants below follow the same layout.
void ErrorMgr_error_next_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr next) {
    parse_error_with_node(self, "\"next\" expression contains input variables:\n", next);
}

void ErrorMgr_error_invar_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr invar) {
    parse_error_with_node(self, "INVAR expression contains input variables:\n", invar);
}

void ErrorMgr_error_init_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr init) {
    parse_error_with_node(self, "INIT expression contains input variables:\n", init);
}

// Covers current-state use of the variable; the next function is the one for next-state use, and
// its text differs only in saying so.
void ErrorMgr_error_second_player_var(ErrorMgr_ptr self, node_ptr expr) {
    parse_error_with_node(
        self,
        "Prohibited use of a variable of the second player in the expressions of the first "
        "player : ",
        expr);
}

void ErrorMgr_error_second_player_next_var(ErrorMgr_ptr self, node_ptr expr) {
    parse_error_with_node(self,
                          "Prohibited use of a (next-state) variable of the second player in the "
                          "expressions of the first player : ",
                          expr);
}

void ErrorMgr_error_type_system_violation(ErrorMgr_ptr self) {
    // Clears the current line before the message is started, so the error is not tied to whatever
    // line the scanner last reached. It must stay ahead of parse_error, which does not return.
    EntryPoints_set_yylineno(0);
    parse_error(self, "Type System Violation detected\n");
}

void ErrorMgr_error_psl_not_supported_feature(ErrorMgr_ptr self) {
    parse_error(self,
                "The specified PSL property requires features that are not implemented yet.\n");
}

void ErrorMgr_error_not_supported_feature(ErrorMgr_ptr self, const char* msg) {
    ErrorMgr_start_parsing_err(self);
    print(self, "Error: unsupported feature.\n");
    print(self, "The requested feature has not been implemented yet:\n ");
    // The description comes from the caller and therefore goes through print_text, while the fixed
    // parts around it go through print. The space after the preceding newline sets it in by one
    // column.
    print_text(self, msg);
    print(self, "\n");
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_expected_number(ErrorMgr_ptr self) {
    parse_error(self, "A number was expected but not found.\n");
}

void ErrorMgr_error_psl_repeated_replicator_id(ErrorMgr_ptr self) {
    parse_error(self, "Nested forall contains an ID that is already used by an outer forall.\n");
}

void ErrorMgr_error_invalid_numeric_value(ErrorMgr_ptr self, int value, const char* reason) {
    ErrorMgr_start_parsing_err(self);
    StreamMgr_print_error(streams(self), "Error: invalid numeric value: %d\n", value);
    // The reason is optional. With null only the number is reported, so value -3 gives just
    // "Error: invalid numeric value: -3"; otherwise the reason follows on its own line, written as
    // plain text.
    if (reason != nullptr) {
        print_text(self, reason);
        print(self, "\n");
    }
    ErrorMgr_finish_parsing_err(self);
}

// Errors without the io-atom context.

void ErrorMgr_error_not_word_wsizeof(ErrorMgr_ptr self, node_ptr expr) {
    error_with_node(self, "sizeof operator applied to a non-word operand: ", expr);
}

// The extend, resize and toint errors differ only in wording and share error_with_node, so a
// change to how that helper ends affects the sizeof error above as well.
void ErrorMgr_error_not_constant_extend_width(ErrorMgr_ptr self, node_ptr expr) {
    error_with_node(self, "extend expression with non constant size specifier: ", expr);
}

void ErrorMgr_error_not_constant_resize_width(ErrorMgr_ptr self, node_ptr expr) {
    error_with_node(self, "resize expression with non constant size specifier: ", expr);
}

void ErrorMgr_error_not_constant_wtoint(ErrorMgr_ptr self, node_ptr expr) {
    error_with_node(self, "toint expression with non constant argument: ", expr);
}

// Errors without prefix.

void ErrorMgr_error_out_of_memory(ErrorMgr_ptr self, size_t size) {
    // Pushes out what is already buffered before the report, as the process is about to be left
    // and the box should come after earlier output.
    StreamMgr_flush_streams(streams(self));
    print(self, "\n##################################################\n");
    // The cast makes the argument match %lu, because size_t need not be the same type as unsigned
    // long on every platform.
    StreamMgr_print_error(streams(self), "### Out of memory allocating %lu bytes\n",
                          (unsigned long)size);
    print(self, "##################################################\n");
    ErrorMgr_brannoc_exit(self, ERROR_EXIT_STATUS);
}

void ErrorMgr_error_unknown_preprocessor(ErrorMgr_ptr self, const char* name) {
    StreamMgr_print_error(streams(self), "Unknown preprocessor: %s\n", name);
    ErrorMgr_brannoc_exit(self, ERROR_EXIT_STATUS);
}

void ErrorMgr_error_set_preprocessor(ErrorMgr_ptr self, const char* name, bool is_warning) {
    StreamMgr_print_error(streams(self), "Preprocessor file %s does not exist.\n", name);
    // The flag decides whether control comes back. When it is true the message is the whole effect
    // and the caller has to go on without the file; when it is false the function leaves with
    // status 1.
    if (!is_warning) {
        ErrorMgr_brannoc_exit(self, ERROR_EXIT_STATUS);
    }
}

void ErrorMgr_error_file_not_found(ErrorMgr_ptr self, const char* filename) {
    StreamMgr_print_error(streams(self), "Error: file '%s' not found.\n", filename);
    ErrorMgr_brannoc_exit(self, ERROR_EXIT_STATUS);
}

// Reports a refusal to overwrite; the check that the file exists is the caller's, and nothing is
// opened or touched here.
void ErrorMgr_error_file_clobbering(ErrorMgr_ptr self, const char* filename) {
    StreamMgr_print_error(streams(self), "Error: will not overwrite file '%s'.\n", filename);
    ErrorMgr_brannoc_exit(self, ERROR_EXIT_STATUS);
}

void ErrorMgr_error_psl_not_supported_feature_next_number(ErrorMgr_ptr self) {
    // Written before the general error is started, so this explanation appears ahead of that
    // error's own prefix. The call below does not return, so the order cannot be reversed.
    print(self, "expr in next*[expr] must be a constant positive integer number.\n");
    ErrorMgr_error_psl_not_supported_feature(self);
}

// Messages that return.

void ErrorMgr_range_warning(ErrorMgr_ptr self, node_ptr n, node_ptr var) {
    // Same sentence as ErrorMgr_range_error, but without the start and finish calls, so it returns
    // and the caller continues. It therefore supplies its own "Warning: " and line end.
    print(self, "Warning: ");
    StreamMgr_nprint_error(streams(self), error_mgr_wff_printer(self),
                           "cannot assign value %N to variable %N", n, var);
    print(self, "\n");
}

void ErrorMgr_error_invalid_number(ErrorMgr_ptr self, const char* szNumber) {
    // Null is the case reported as an empty string, since "%s" needs a real text. Every non-null
    // text takes the first branch and is shown between quotes.
    if (szNumber != nullptr) {
        StreamMgr_print_error(streams(self),
                              "Error: string \"%s\" is not valid. An integer was expected.\n",
                              szNumber);
    } else {
        print(self, "Error: you have given an empty string when integer was expected.\n");
    }
}

void ErrorMgr_error_bmc_invalid_k_l(ErrorMgr_ptr self, int k, int l) {
    // Holds the loopback as text, because a loop value may stand for something other than a plain
    // number. The converter must leave a terminated string in it, as it is printed with "%s"
    // below.
    char loopback[LOOPBACK_TEXT_SIZE];
    ENTRY_POINT(EntryPoints_sat_bmc(), Bmc_Utils_ConvertLoopFromInteger)
    (l, loopback, LOOPBACK_TEXT_SIZE);
    // The length is printed as a number and the loopback as converted text. The function then
    // returns, so the caller must itself abandon the check of the incompatible pair.
    StreamMgr_print_error(streams(self), "Error: length=%d and loopback=%s are not compatible.\n",
                          k, loopback);
}

// Returns after printing; refusing the command is left to the caller. The second line is indented
// to align with the text after "Error: ".
void ErrorMgr_error_property_already_specified(ErrorMgr_ptr self) {
    print(self, "Error: It is not possible to specify multiple properties to be checked \n");
    print(self, "      using \"-p <formula>\" and/or \"-n <property_idx>\" options\n\n");
}

void ErrorMgr_warning_processes_deprecated(ErrorMgr_ptr self) {
    print(self, "WARNING *** Processes are still supported, but deprecated.      ***\n");
    print(self, "WARNING *** In the future processes may be no longer supported. ***\n\n");
}

void ErrorMgr_warning_case_not_exhaustive(ErrorMgr_ptr self, node_ptr failure) {
    // The line is taken from the failure node and not from the scanner, whose current line need
    // not belong to the CASE in question. The adjacent literals form one format, so its single %d
    // takes that line. The division and array warnings below get their line the same way.
    StreamMgr_print_error(
        streams(self),
        "Warning: at line %d CASE expression might contain not exhaustive conditions.\n"
        "Use the BDD-based engine to check all CASEs as current version cannot check\n"
        "exhaustivity of boolean CASEs by using Bounded Model Checking.\n\n",
        ErrorMgr_failure_get_lineno(self, failure));
}

void ErrorMgr_warning_possible_div_by_zero(ErrorMgr_ptr self, node_ptr failure) {
    StreamMgr_print_error(streams(self),
                          "Warning: at line %d expression might contain a division by zero.\n\n",
                          ErrorMgr_failure_get_lineno(self, failure));
}

void ErrorMgr_warning_possible_array_out_of_bounds(ErrorMgr_ptr self, node_ptr failure) {
    StreamMgr_print_error(
        streams(self),
        "Warning: at line %d expression might result in array subscripting out of bounds.\n\n",
        ErrorMgr_failure_get_lineno(self, failure));
}

// Boxed warnings.

void ErrorMgr_warning_variable_not_declared(ErrorMgr_ptr self, node_ptr vname) {
    // The variable's name sits between fixed texts, so the box is opened, filled and closed by
    // hand. The text says the variable is ignored, but skipping it is up to the caller.
    start_boxed_warning(self);
    print(self, "The variable: ");
    error_mgr_print_node(self, vname);
    print(self, "\nhas not been declared in the source file,\n");
    print(self, "but it appear in the input ordering file.\n");
    print(self, "Ignoring it.\n");
    print(self, WARNING_END);
}

// The mirror case of the warning above: the variable is declared but absent from the ordering
// file. Use ErrorMgr_warning_missing_variables to report several in one box.
void ErrorMgr_warning_missing_variable(ErrorMgr_ptr self, node_ptr vname) {
    start_boxed_warning(self);
    print(self, "The variable: ");
    error_mgr_print_node(self, vname);
    print(self, "\nhas not been specified in the ordering file.\n");
    print(self, "It has been positioned at the end of the ordering.\n");
    print(self, WARNING_END);
}

void ErrorMgr_warning_missing_variables(ErrorMgr_ptr self, NodeList_ptr vars_list) {
    // The plural wording starts at two names. A list of one uses the singular, and so does an
    // empty list, which would print a sentence without a name; callers should pass at least one
    // variable.
    bool plural = NodeList_get_length(vars_list) >= 2;
    start_boxed_warning(self);
    print(self, plural ? "The variables: " : "The variable: ");
    FILE* file = StreamMgr_get_error_stream(streams(self));
    // The list is printed straight to a FILE, which the stream manager may not have. In that case
    // the names are left out, but the surrounding sentences and the closing banner are still
    // written.
    if (file != nullptr) {
        NodeList_print_nodes(vars_list, error_mgr_wff_printer(self), file);
    }
    if (plural) {
        print(self, "\nhave not been specified in the ordering file.\n");
        print(self, "They have been positioned at the end of the ordering.\n");
    } else {
        print(self, "\nhas not been specified in the ordering file.\n");
        print(self, "It has been positioned at the end of the ordering.\n");
    }
    print(self, WARNING_END);
}

void ErrorMgr_warning_non_ag_only_spec(ErrorMgr_ptr self, Prop_ptr prop) {
    start_boxed_warning(self);
    print(self, "The ");
    // The property is printed by the decision-diagram package, in the style chosen by the user's
    // print method option. Both the stream object and the option are read at the time of the
    // warning.
    ENTRY_POINT(EntryPoints_dd_enc(), print_spec)
    (StreamMgr_get_error_ostream(streams(self)), prop,
     get_prop_print_method(ErrorMgr_get_options_handler(self)));
    print(self, "\nis not an AG-only formula: Skipped\n");
    print(self, WARNING_END);
}

// Announces a fallback without performing it: the caller switches to the standard algorithm after
// this returns.
void ErrorMgr_warning_ag_only_without_reachables(ErrorMgr_ptr self) {
    boxed_warning(self, "AG-only requires the calculation of reachable states to be effective.\n"
                        "Since reeachable states have not been computed, the standard algorithm\n"
                        "will be used instead. \n");
}

// This and the three warnings below return, so checking goes on with the empty set. They exist
// because results over no states can hold trivially, for example a property required of all
// initial states when there are none.
void ErrorMgr_warning_fsm_init_empty(ErrorMgr_ptr self) {
    boxed_warning(self, "The initial states set of the finite state machine is empty.\n"
                        "This might make results of model checking not trustable.\n");
}

void ErrorMgr_warning_fsm_invar_empty(ErrorMgr_ptr self) {
    boxed_warning(self, "The states set of the finite state machine is empty.\n"
                        "This might make results of model checking not trustable.\n");
}

void ErrorMgr_warning_fsm_fairness_empty(ErrorMgr_ptr self) {
    boxed_warning(self, "Fair states set of the finite state machine is empty.\n"
                        "This might make results of model checking not trustable.\n");
}

// The two sets may each be non-empty and still share no state: with initial state s0 alone and
// fair state s1 alone, neither single-set warning applies but this one does. The first two
// literals join into one output line, as there is no newline between them.
void ErrorMgr_warning_fsm_init_and_fairness_empty(ErrorMgr_ptr self) {
    boxed_warning(self, "The intersection of initial set of states and the set of fair states"
                        " of the finite state machine is empty.\n"
                        "This might make results of model checking not trustable.\n");
}

void ErrorMgr_warning_var_appear_twice_in_order_file(ErrorMgr_ptr self, node_ptr n) {
    start_boxed_warning(self);
    StreamMgr_nprint_error(streams(self), error_mgr_wff_printer(self),
                           "variable appears twice in order file:%N", n);
}

void ErrorMgr_warning_id_appears_twice_in_idlist_file(ErrorMgr_ptr self, node_ptr n) {
    start_boxed_warning(self);
    StreamMgr_nprint_error(streams(self), error_mgr_wff_printer(self),
                           "ID appears twice in id list file :%N\n", n);
}

// Returns, so the caller can still store the property. The index is printed as given and should be
// the one under which the property is really inserted, because the user will look it up by that
// number.
void ErrorMgr_warning_psl_not_supported_feature(ErrorMgr_ptr self, node_ptr psl_spec, int index) {
    start_boxed_warning(self);
    print(self, "The following PSL property:\n");
    error_mgr_print_node(self, psl_spec);
    print(self, "\nrequires features that are not yet available.\n");
    // Uses the plain formatted call because of the %d; the property itself was printed separately
    // above by the node printer.
    StreamMgr_print_error(streams(self),
                          "The property will be inserted in the properties database at index "
                          "%d,\n",
                          index);
    print(self, "but the user will be not allowed to perform any model checking on it.\n");
    print(self, "Furthermore, no type nor definitions checking will be performed\n"
                "on this property.\n");
    print(self, WARNING_END);
}
