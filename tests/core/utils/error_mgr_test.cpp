/*
 * Checks the exact text of the error manager's messages and where control goes after them. Fakes
 * for the node package, the expression printer and three entry point tables supply the pieces the
 * messages are built from, and a runtime environment collects the output for comparison. Two
 * tables hold one call per message: fatal ones must throw to the active handler, the others must
 * return to the caller. Further tests cover the line prefix, the stack of definitions being
 * processed, nested handlers and failure nodes. The death tests at the end run without the shared
 * fixture and look at the exit status and standard error of a child process.
 */
#include "core/utils/error_mgr.h"

#include "core/opt/opt.h"
#include "core/utils/error_mgr_private.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "tests/support/fake_nodes.h"
#include "tests/support/runtime_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using test_support::FakeNodePackage;
using test_support::FakePrinter;
using test_support::RuntimeEnv;

// Node types for the fake nodes, which must agree with those the error manager tests for. The type
// picks the wording: a NEXT node around x is reported as an assignment of next value to "x", while
// for a frozen variable a SMALLINIT node is printed whole, as "init(x)".
constexpr int NEXT = 205;
constexpr int SMALLINIT = 206;
constexpr int CONS = 144;

// Runs the call inside a protected block; the value the handler received, or -1 when the call
// returned normally.
int run_protected(ErrorMgr_ptr errmgr, const std::function<void()>& call) {
    // Adds a handler to the manager's stack. Each one has to be taken off again, by the cancel
    // below on a normal return or by the error itself when it is thrown.
    ErrorMgr_new_long_jmp(errmgr);
    try {
        call();
        // Skipped when the call throws. The catch branch does not cancel either, since the tests
        // find the depth back at 0 after an error; a second removal would hit the internal error
        // for having no active handler.
        ErrorMgr_cancel_long_jmp(errmgr);
        return -1;
    } catch (const BrannocError& error) {
        // The tests see the value 2 here for errors raised under a handler, so -1 stays free to
        // mean that nothing was thrown.
        return error.value();
    }
}

// Ignores the property, so a case may pass a node cast to Prop_ptr. Printing the format makes the
// argument visible: "PROP ROW 0" in an expected text shows that format 0 was asked for.
void fake_prop_print_db(Prop_ptr, OStream_ptr stream, int format) {
    OStream_printf(stream, "PROP ROW %d\n", format);
}

// Prints the method number instead of the property, which is not looked at. The trailing space is
// part of the output, which is why the AG-only warning is expected to read "The property P0 "
// before its line break.
void fake_print_spec(OStream_ptr stream, Prop_ptr, int method) {
    OStream_printf(stream, "property P%d ", method);
}

// A negative loop becomes "X", so the pair 3 and -1 is reported as "length=3 and loopback=X";
// other values are printed as numbers. At most size - 3 characters and the terminator are written,
// so the buffer must be larger than 3 bytes for any text to appear.
void fake_convert_loop(int loop, char* buffer, int size) {
    std::snprintf(buffer, (size_t)size - 2, "%s", loop < 0 ? "X" : std::to_string(loop).c_str());
}

// Gives each test its own environment whose errors are collected rather than shown, with x_ and y_
// as nodes that print as "x" and "y". The handler depth, the definition stack and the collected
// text therefore start afresh for every test.
class ErrorMgrTest : public ::testing::Test {
protected:
    ErrorMgrTest() {
        // The messages print their nodes through the printer registered in the environment, so it
        // has to be in place before a test triggers a message that names x_ or y_.
        BrannocEnv_set_value(runtime_.env(), ENV_WFF_PRINTER, FakeNodePackage::printer(wff_));
        // The entry point tables are reached through functions and not through the fixture's
        // environment, so these assignments outlive the test unless the destructor takes them
        // back.
        EntryPoints_prop_trace().Prop_print_db = &fake_prop_print_db;
        EntryPoints_dd_enc().print_spec = &fake_print_spec;
        EntryPoints_sat_bmc().Bmc_Utils_ConvertLoopFromInteger = &fake_convert_loop;
        x_ = nodes_.atom("x");
        y_ = nodes_.atom("y");
    }
    // Puts default-constructed tables back, so that later tests in the same process do not call
    // this file's fakes. This replaces each table as a whole, including entries the constructor
    // did not set.
    ~ErrorMgrTest() override {
        EntryPoints_prop_trace() = PropTraceEntryPoints{};
        EntryPoints_dd_enc() = DdEncEntryPoints{};
        EntryPoints_sat_bmc() = SatBmcEntryPoints{};
    }
    ErrorMgr_ptr errmgr() { return runtime_.errmgr(); }

    // The order of these members matters. They are destroyed in reverse, so the runtime, whose
    // environment holds a pointer to the printer, goes before the printer and the nodes.
    FakeNodePackage nodes_;
    FakePrinter wff_{""};
    RuntimeEnv runtime_;
    node_ptr x_;
    node_ptr y_;
};

// The text is the whole expected output, prefix and line breaks included, not a part to search
// for. The name may contain spaces, because the suites below turn it into a valid test name.
struct MessageCase {
    const char* name;
    std::function<void(ErrorMgr_ptr, node_ptr x, node_ptr y, FakeNodePackage&)> call;
    const char* text;
};

// Builds a case whose body can use the manager as e, the two atoms as x and y, and the node
// package as nodes; the casts to void quiet warnings where a body leaves some unused. The lambda
// captures nothing. A comma in the body must stand inside parentheses, because braces do not stop
// the preprocessor from splitting the argument there.
#define CASE(name, body, text)                                                                     \
    MessageCase {                                                                                  \
        name,                                                                                      \
            [](ErrorMgr_ptr e, node_ptr x, node_ptr y, FakeNodePackage& nodes) {                   \
                (void)x;                                                                           \
                (void)y;                                                                           \
                (void)nodes;                                                                       \
                body;                                                                              \
            },                                                                                     \
            text                                                                                   \
    }

// Fatal messages that go to the handler; the prefix (no input file, line 0) is "\nfile stdin: ".
const std::vector<MessageCase> fatal_messages = {
    CASE("multiple_substitution", ErrorMgr_error_multiple_substitution(e, x),
         "\nfile stdin: Multiple substitution for x\n"),
    CASE("array_out_of_bounds", ErrorMgr_error_array_out_of_bounds(e, 5, 0, 3),
         "\nfile stdin: array index has value 5 which is outside of allowed range [0, 3]\n\n"),
    CASE("lhs_of_index_is_not_array", ErrorMgr_error_lhs_of_index_is_not_array(e),
         "\nfile stdin: left hand side of index sub-scripting is not an array\n"),
    CASE("div_by_zero", ErrorMgr_error_div_by_zero(e, x), "\nfile stdin: Division by zero: x\n"),
    CASE("div_by_nonconst", ErrorMgr_error_div_by_nonconst(e, x),
         "\nfile stdin: Division by non constant expression: x\n"),
    CASE("mod_by_nonword", ErrorMgr_error_mod_by_nonword(e, x),
         "\nfile stdin: Division by non word expression: x\n"),
    CASE("type_error", ErrorMgr_type_error(e, x), "\nfile stdin: type error: value = x\n"),
    CASE("range_error", ErrorMgr_range_error(e, x, y),
         "\nfile stdin: cannot assign value x to variable y\n"),
    CASE("multiple_assignment", ErrorMgr_error_multiple_assignment(e, x),
         "\nfile stdin: multiply assigned: x\n"),
    CASE("empty_range", ErrorMgr_error_empty_range(e, x, 3, 1),
         "\nfile stdin: empty range type 3..1 for x\n"),
    CASE("not_constant_width_of_word_type", ErrorMgr_error_not_constant_width_of_word_type(e, x),
         "\nfile stdin: the width of a word variable x is not a constant\n"),
    CASE("not_constant_width_of_word_array_type",
         ErrorMgr_error_not_constant_width_of_word_array_type(e, x),
         "\nfile stdin: at least one of the width of the Word Array variable x is not a "
         "constant\n"),
    CASE("not_constant_width_of_array_type", ErrorMgr_error_not_constant_width_of_array_type(e, x),
         "\nfile stdin: at least one of the width of the Array variable x is not a constant\n"),
    CASE("wrong_word_operand", ErrorMgr_error_wrong_word_operand(e, "bad width", x),
         "\nfile stdin: Error: bad width\nx\n"),
    CASE("unknown_var_in_order_file", ErrorMgr_error_unknown_var_in_order_file(e, x),
         "\nfile stdin: unknown variable in order file :x\n"),
    CASE("var_appear_twice_in_order_file", ErrorMgr_error_var_appear_twice_in_order_file(e, x),
         "\nfile stdin: variable appears twice in order file:x\n"),
    CASE("var_not_in_order_file", ErrorMgr_error_var_not_in_order_file(e, x),
         "\nfile stdin: not in order file: x\n"),
    CASE("not_proper_number", ErrorMgr_error_not_proper_number(e, "+", x),
         "\nfile stdin: not suitable constant for operator '+' : x\n"),
    CASE("not_proper_numbers", ErrorMgr_error_not_proper_numbers(e, "*", x, y),
         "\nfile stdin: not suitable constants for operator '*' : x and y\n"),
    CASE("ambiguous", ErrorMgr_error_ambiguous(e, x), "\nfile stdin: \"x\" ambiguous\n"),
    CASE("undefined", ErrorMgr_error_undefined(e, x), "\nfile stdin: \"x\" undefined\n"),
    CASE("shadowing", ErrorMgr_error_shadowing(e, x),
         "\nfile stdin: multiple declaration of identifier (previously declared as parameter): "
         "x\n"),
    CASE("redefining", ErrorMgr_error_redefining(e, x),
         "\nfile stdin: multiple declaration of identifier: x\n"),
    CASE("redefining_operational_symbol", ErrorMgr_error_redefining_operational_symbol(e, x),
         "\nfile stdin: operational symbol \"x\" is redefined by a user\n"),
    CASE("redefining_input_var", ErrorMgr_error_redefining_input_var(e, x),
         "\nfile stdin: redefining or assigning input variable \"x\"\n"),
    CASE("reassigning", ErrorMgr_error_reassigning(e, x),
         "\nfile stdin: variable is assigned more than once: x\n"),
    CASE("assign_input_var init",
         ErrorMgr_error_assign_input_var(e, nodes.node(SMALLINIT, x, nullptr, "init(x)")),
         "\nfile stdin: illegal assignment of initial value to input variable \"x\"\n"),
    CASE("assign_input_var next",
         ErrorMgr_error_assign_input_var(e, nodes.node(NEXT, x, nullptr, "next(x)")),
         "\nfile stdin: illegal assignment of next value to input variable \"x\"\n"),
    CASE("assign_input_var plain", ErrorMgr_error_assign_input_var(e, x),
         "\nfile stdin: illegal assignment of value to input variable \"x\"\n"),
    CASE("assign_frozen_var next",
         ErrorMgr_error_assign_frozen_var(e, nodes.node(NEXT, x, nullptr, "next(x)")),
         "\nfile stdin: illegal assignment to frozen variable \"x\". Assignment of an initial "
         "value only is allowed.\n"),
    CASE("assign_frozen_var plain",
         ErrorMgr_error_assign_frozen_var(e, nodes.node(SMALLINIT, x, nullptr, "init(x)")),
         "\nfile stdin: illegal assignment to frozen variable \"init(x)\". Assignment of an "
         "initial value only is allowed.\n"),
    CASE("assign_expected_var", ErrorMgr_error_assign_expected_var(e, x),
         "\nfile stdin: A variable is expected in left-hand-side of assignment:\nx\n"),
    CASE("circular", ErrorMgr_error_circular(e, x), "\nfile stdin: recursively defined: x\n"),
    CASE("too_many_vars", ErrorMgr_error_too_many_vars(e), "\nfile stdin: too many variables\n"),
    CASE("invalid_subrange", ErrorMgr_error_invalid_subrange(e, x),
         "\nfile stdin: Invalid subrange: x\n"),
    CASE("invalid_bool_cast", ErrorMgr_error_invalid_bool_cast(e, x),
         "\nfile stdin: Invalid boolean cast (Expected word1, boolean or integer expression): "
         "x\n"),
    CASE("out_of_bounds_word_toint_cast", ErrorMgr_error_out_of_bounds_word_toint_cast(e, x),
         "\nfile stdin: Invalid word to int cast. (Max word width is 32 for signed words, 31 for "
         "unsigned words): x\n"),
    CASE("invalid_toint_cast", ErrorMgr_error_invalid_toint_cast(e, x),
         "\nfile stdin: Invalid integer cast (Expected word, boolean or integer expression): "
         "x\n"),
    CASE("invalid_count_operator", ErrorMgr_error_invalid_count_operator(e, x),
         "\nfile stdin: Expected boolean expressions in count operator: x\n"),
    CASE("invalid_enum_value", ErrorMgr_error_invalid_enum_value(e, x),
         "\nfile stdin: Invalid enumerative value: x\n"),
    CASE("game_definition_contains_input_vars",
         ErrorMgr_error_game_definition_contains_input_vars(e, x),
         "\nfile stdin: The game difinition contains an input variable: x\n"),
    CASE("property_contains_input_vars",
         ErrorMgr_error_property_contains_input_vars(e, (Prop_ptr)x),
         "\nfile stdin: Property contains input variables:\nPROP ROW 0\n\n"),
    CASE("assign_exp_contains_input_vars", ErrorMgr_error_assign_exp_contains_input_vars(e, x),
         "\nfile stdin: Assignment of x contains input variables, which is not allowed.\n"),
    CASE("next_exp_contains_input_vars", ErrorMgr_error_next_exp_contains_input_vars(e, x),
         "\nfile stdin: \"next\" expression contains input variables:\nx\n"),
    CASE("invar_exp_contains_input_vars", ErrorMgr_error_invar_exp_contains_input_vars(e, x),
         "\nfile stdin: INVAR expression contains input variables:\nx\n"),
    CASE("init_exp_contains_input_vars", ErrorMgr_error_init_exp_contains_input_vars(e, x),
         "\nfile stdin: INIT expression contains input variables:\nx\n"),
    CASE("second_player_var", ErrorMgr_error_second_player_var(e, x),
         "\nfile stdin: Prohibited use of a variable of the second player in the expressions of "
         "the first player : x\n"),
    CASE("second_player_next_var", ErrorMgr_error_second_player_next_var(e, x),
         "\nfile stdin: Prohibited use of a (next-state) variable of the second player in the "
         "expressions of the first player : x\n"),
    CASE(
        "type_system_violation",
        {
            EntryPoints_set_yylineno(5);
            ErrorMgr_error_type_system_violation(e);
        },
        "\nfile stdin: Type System Violation detected\n\n"),
    CASE("psl_not_supported_feature", ErrorMgr_error_psl_not_supported_feature(e),
         "\nfile stdin: The specified PSL property requires features that are not implemented "
         "yet.\n\n"),
    CASE("not_supported_feature", ErrorMgr_error_not_supported_feature(e, "100% sure"),
         "\nfile stdin: Error: unsupported feature.\nThe requested feature has not been "
         "implemented yet:\n 100% sure\n\n"),
    CASE("expected_number", ErrorMgr_error_expected_number(e),
         "\nfile stdin: A number was expected but not found.\n\n"),
    CASE("psl_repeated_replicator_id", ErrorMgr_error_psl_repeated_replicator_id(e),
         "\nfile stdin: Nested forall contains an ID that is already used by an outer forall."
         "\n\n"),
    CASE("invalid_numeric_value with reason", ErrorMgr_error_invalid_numeric_value(e, 7, "too big"),
         "\nfile stdin: Error: invalid numeric value: 7\ntoo big\n\n"),
    CASE("invalid_numeric_value", ErrorMgr_error_invalid_numeric_value(e, -1, nullptr),
         "\nfile stdin: Error: invalid numeric value: -1\n\n"),
    CASE("not_word_wsizeof", ErrorMgr_error_not_word_wsizeof(e, x),
         "\nfile stdin: sizeof operator applied to a non-word operand: x\n"),
    CASE("not_constant_extend_width", ErrorMgr_error_not_constant_extend_width(e, x),
         "\nfile stdin: extend expression with non constant size specifier: x\n"),
    CASE("not_constant_resize_width", ErrorMgr_error_not_constant_resize_width(e, x),
         "\nfile stdin: resize expression with non constant size specifier: x\n"),
    CASE("not_constant_wtoint", ErrorMgr_error_not_constant_wtoint(e, x),
         "\nfile stdin: toint expression with non constant argument: x\n"),
    CASE("out_of_memory", ErrorMgr_error_out_of_memory(e, 12),
         "\n##################################################\n### Out of memory allocating 12 "
         "bytes\n##################################################\n"),
    CASE("unknown_preprocessor", ErrorMgr_error_unknown_preprocessor(e, "foo"),
         "Unknown preprocessor: foo\n"),
    CASE("set_preprocessor", ErrorMgr_error_set_preprocessor(e, "/bin/none", false),
         "Preprocessor file /bin/none does not exist.\n"),
    CASE("file_not_found", ErrorMgr_error_file_not_found(e, "m.smv"),
         "Error: file 'm.smv' not found.\n"),
    CASE("file_clobbering", ErrorMgr_error_file_clobbering(e, "m.smv"),
         "Error: will not overwrite file 'm.smv'.\n"),
    CASE("psl_not_supported_feature_next_number",
         ErrorMgr_error_psl_not_supported_feature_next_number(e),
         "expr in next*[expr] must be a constant positive integer number.\n\nfile stdin: The "
         "specified PSL property requires features that are not implemented yet.\n\n"),
    CASE("rpterr", ErrorMgr_rpterr(e, "bad %s %d", "value", 3), "\nfile stdin: bad value 3\n"),
    CASE("rpterr_node", ErrorMgr_rpterr_node(e, x, "at "), "\nfile stdin: at x\n"),
    CASE("rpterr passes on", ErrorMgr_rpterr(e, nullptr), "\n"),
    CASE("internal_error", ErrorMgr_internal_error(e, "boom %d", 1),
         "\n\n*** internal error *** \nboom 1\nPlease report bugs to <bugs@example.org>\nSend a "
         "copy of this output and your input.\n"),
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ErrorMgrFatalMessages : public ErrorMgrTest,
                              public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ErrorMgrFatalMessages, WritesTheMessageAndJumpsToTheHandler) {
    const MessageCase& c = GetParam();
    // The handler is set up by run_protected, without which the first fatal message would end the
    // whole test program.
    int value = run_protected(errmgr(), [&] { c.call(errmgr(), x_, y_, nodes_); });
    // The value is the same for every message in the table, including the preprocessor, file and
    // out of memory ones that print no input file prefix.
    EXPECT_EQ(value, 2);
    // The error has used up its handler, so nothing is left on the stack for a later error to
    // reach.
    EXPECT_EQ(ErrorMgr_get_long_jmp_depth(errmgr()), 0);
    // Compared in full. The type_system_violation case sets the scanner's line to 5 and still
    // expects a prefix without a line number, so this also pins down which messages leave the line
    // out.
    EXPECT_EQ(runtime_.take_error(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorMgrFatalMessages, ::testing::ValuesIn(fatal_messages),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest rejects names with spaces, so "assign_input_var init"
                             // becomes "assign_input_var_init". Two names in a table must
                             // therefore differ in more than their punctuation, or the suite would
                             // have duplicate test names.
                             for (char& c : name) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char may hold.
                                 if (!isalnum((unsigned char)c)) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// Messages that return to the caller.
const std::vector<MessageCase> returning_messages = {
    CASE("error_msg", ErrorMgr_error_msg(e, "a %s", "b"), "a b"),
    CASE("error_msg empty", ErrorMgr_error_msg(e, "%s", ""), ""),
    CASE("warning_msg", ErrorMgr_warning_msg(e, "careful %d", 2),
         "\n\n*** Warning *** \ncareful 2\n*** Warning *** \n\n"),
    CASE("set_preprocessor warning", ErrorMgr_error_set_preprocessor(e, "/bin/none", true),
         "Preprocessor file /bin/none does not exist.\n"),
    CASE("range_warning", ErrorMgr_range_warning(e, x, y),
         "Warning: cannot assign value x to variable y\n"),
    CASE("invalid_number", ErrorMgr_error_invalid_number(e, "12a"),
         "Error: string \"12a\" is not valid. An integer was expected.\n"),
    CASE("invalid_number empty", ErrorMgr_error_invalid_number(e, nullptr),
         "Error: you have given an empty string when integer was expected.\n"),
    CASE("bmc_invalid_k_l", ErrorMgr_error_bmc_invalid_k_l(e, 3, -1),
         "Error: length=3 and loopback=X are not compatible.\n"),
    CASE("property_already_specified", ErrorMgr_error_property_already_specified(e),
         "Error: It is not possible to specify multiple properties to be checked \n      using "
         "\"-p <formula>\" and/or \"-n <property_idx>\" options\n\n"),
    CASE("processes_deprecated", ErrorMgr_warning_processes_deprecated(e),
         "WARNING *** Processes are still supported, but deprecated.      ***\nWARNING *** In "
         "the future processes may be no longer supported. ***\n\n"),
    CASE("case_not_exhaustive",
         ErrorMgr_warning_case_not_exhaustive(e, ErrorMgr_failure_make(e, "case", 1, 12)),
         "Warning: at line 12 CASE expression might contain not exhaustive conditions.\nUse the "
         "BDD-based engine to check all CASEs as current version cannot check\nexhaustivity of "
         "boolean CASEs by using Bounded Model Checking.\n\n"),
    CASE("possible_div_by_zero",
         ErrorMgr_warning_possible_div_by_zero(e, ErrorMgr_failure_make(e, "div", 0, 4)),
         "Warning: at line 4 expression might contain a division by zero.\n\n"),
    CASE("possible_array_out_of_bounds",
         ErrorMgr_warning_possible_array_out_of_bounds(e, ErrorMgr_failure_make(e, "a", 2, 9)),
         "Warning: at line 9 expression might result in array subscripting out of bounds.\n\n"),
    CASE("warning_failure_node",
         ErrorMgr_warning_failure_node(e, ErrorMgr_failure_make(e, "odd shift", 3, 8)),
         "WARNING: line: 8: odd shift\n"),
    CASE("variable_not_declared", ErrorMgr_warning_variable_not_declared(e, x),
         "\n********   WARNING   ********\nThe variable: x\nhas not been declared in the source "
         "file,\nbut it appear in the input ordering file.\nIgnoring it.\n******** END WARNING "
         "********\n"),
    CASE("missing_variable", ErrorMgr_warning_missing_variable(e, x),
         "\n********   WARNING   ********\nThe variable: x\nhas not been specified in the "
         "ordering file.\nIt has been positioned at the end of the ordering.\n******** END "
         "WARNING ********\n"),
    CASE("non_ag_only_spec", ErrorMgr_warning_non_ag_only_spec(e, (Prop_ptr)x),
         "\n********   WARNING   ********\nThe property P0 \nis not an AG-only formula: "
         "Skipped\n******** END WARNING ********\n"),
    CASE("ag_only_without_reachables", ErrorMgr_warning_ag_only_without_reachables(e),
         "\n********   WARNING   ********\nAG-only requires the calculation of reachable states "
         "to be effective.\nSince reeachable states have not been computed, the standard "
         "algorithm\nwill be used instead. \n******** END WARNING ********\n"),
    CASE("fsm_init_empty", ErrorMgr_warning_fsm_init_empty(e),
         "\n********   WARNING   ********\nThe initial states set of the finite state machine "
         "is empty.\nThis might make results of model checking not trustable.\n******** END "
         "WARNING ********\n"),
    CASE("fsm_invar_empty", ErrorMgr_warning_fsm_invar_empty(e),
         "\n********   WARNING   ********\nThe states set of the finite state machine is "
         "empty.\nThis might make results of model checking not trustable.\n******** END "
         "WARNING ********\n"),
    CASE("fsm_fairness_empty", ErrorMgr_warning_fsm_fairness_empty(e),
         "\n********   WARNING   ********\nFair states set of the finite state machine is "
         "empty.\nThis might make results of model checking not trustable.\n******** END "
         "WARNING ********\n"),
    CASE("fsm_init_and_fairness_empty", ErrorMgr_warning_fsm_init_and_fairness_empty(e),
         "\n********   WARNING   ********\nThe intersection of initial set of states and the set "
         "of fair states of the finite state machine is empty.\nThis might make results of "
         "model checking not trustable.\n******** END WARNING ********\n"),
    CASE("var_appear_twice_in_order_file warning",
         ErrorMgr_warning_var_appear_twice_in_order_file(e, x),
         "\n********   WARNING   ********\nvariable appears twice in order file:x"),
    CASE("id_appears_twice_in_idlist_file", ErrorMgr_warning_id_appears_twice_in_idlist_file(e, x),
         "\n********   WARNING   ********\nID appears twice in id list file :x\n"),
    CASE("psl_not_supported_feature warning", ErrorMgr_warning_psl_not_supported_feature(e, x, 4),
         "\n********   WARNING   ********\nThe following PSL property:\nx\nrequires features "
         "that are not yet available.\nThe property will be inserted in the properties database "
         "at index 4,\nbut the user will be not allowed to perform any model checking on "
         "it.\nFurthermore, no type nor definitions checking will be performed\non this "
         "property.\n******** END WARNING ********\n"),
};

class ErrorMgrReturningMessages : public ErrorMgrTest,
                                  public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ErrorMgrReturningMessages, WritesTheMessageAndReturns) {
    const MessageCase& c = GetParam();
    // These calls run under a handler as well, so a message that wrongly turned fatal would show
    // up as 2 instead of ending the test program. The -1 also means that run_protected has
    // cancelled the handler itself.
    EXPECT_EQ(run_protected(errmgr(), [&] { c.call(errmgr(), x_, y_, nodes_); }), -1);
    EXPECT_EQ(ErrorMgr_get_long_jmp_depth(errmgr()), 0);
    // Some texts end without a line break, such as the one for a variable that appears twice in
    // the order file; the caller has to finish the line, so the missing break is part of what is
    // checked.
    EXPECT_EQ(runtime_.take_error(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorMgrReturningMessages,
                         ::testing::ValuesIn(returning_messages),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                             // The same renaming as for the fatal messages, kept as a separate
                             // lambda: "warning_failure_node" stays as it is, while "error_msg
                             // empty" becomes "error_msg_empty".
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!isalnum((unsigned char)c)) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST_F(ErrorMgrTest, PrefixNamesTheInputFileAndTheScannerLine) {
    set_input_file(runtime_.opts(), "m.smv");
    EntryPoints_set_yylineno(3);
    EXPECT_EQ(run_protected(errmgr(), [&] { ErrorMgr_error_undefined(errmgr(), x_); }), 2);
    EXPECT_EQ(runtime_.take_error(), "\nfile m.smv: line 3: \"x\" undefined\n");
}

// The first line number goes into the prefix and the second into the message body. The call does
// this by changing the scanner's line, and the last check shows that the line stays at 7
// afterwards instead of returning to its former value.
TEST_F(ErrorMgrTest, AssignBothNamesItsFirstLineInThePrefix) {
    EXPECT_EQ(run_protected(errmgr(), [&] { ErrorMgr_error_assign_both(errmgr(), x_, y_, 7, 9); }),
              2);
    EXPECT_EQ(runtime_.take_error(), "\nfile stdin: line 7: assigned x, line 9: assigned y\n");
    EXPECT_EQ(EntryPoints_get_yylineno(), 7);
}

TEST_F(ErrorMgrTest, IoAtomsArePrintedInnermostFirstAndEmptied) {
    ErrorMgr_io_atom_push(errmgr(), nodes_.atom("outer", 10));
    ErrorMgr_io_atom_push(errmgr(), nodes_.atom("inner", 0));
    // Looking at the head does not remove it, since "inner" still appears in the message that
    // follows.
    EXPECT_EQ(FakeNodePackage::of(ErrorMgr_io_atom_head(errmgr())).name, "inner");
    EXPECT_EQ(run_protected(errmgr(), [&] { ErrorMgr_error_circular(errmgr(), x_); }), 2);
    EXPECT_EQ(runtime_.take_error(), "\nfile stdin: recursively defined: x\nin definition of "
                                     "inner\nin definition of outer at line 10\n");
    // Printing the context consumes it, so a later error does not repeat definitions that belong
    // to this one.
    EXPECT_TRUE(ErrorMgr_io_atom_is_empty(errmgr()));
}

// A chain of definitions of any length prints its five innermost names and the count of the rest.
TEST_F(ErrorMgrTest, LongChainsOfIoAtomsPrintTheirInnermostFive) {
    // The atoms run from d0 to d9999, the last one innermost. The five printed are d9999 down to
    // d9995, which leaves 10000 - 5 = 9995 to be counted in the closing line.
    for (int i = 0; i < 10000; ++i) {
        ErrorMgr_io_atom_push(errmgr(), nodes_.atom("d" + std::to_string(i), 0));
    }
    EXPECT_EQ(run_protected(errmgr(), [&] { ErrorMgr_error_circular(errmgr(), x_); }), 2);
    EXPECT_EQ(runtime_.take_error(),
              "\nfile stdin: recursively defined: x\nin definition of d9999\nin definition of "
              "d9998\nin definition of d9997\nin definition of d9996\nin definition of d9995\n"
              "in 9995 definitions around them\n");
    EXPECT_TRUE(ErrorMgr_io_atom_is_empty(errmgr()));
}

// Some fatal messages neither print nor clear the definition stack. After those the atom is still
// there and whoever pushed it has to pop it, unlike after the messages that print their context.
TEST_F(ErrorMgrTest, ErrorsWithoutContextLeaveTheIoAtoms) {
    node_ptr atom = nodes_.atom("def");
    ErrorMgr_io_atom_push(errmgr(), atom);
    EXPECT_EQ(run_protected(errmgr(), [&] { ErrorMgr_error_not_constant_wtoint(errmgr(), x_); }),
              2);
    // The very node that was pushed must come back, which shows that the error left the stack
    // alone and not just its size.
    EXPECT_EQ(ErrorMgr_io_atom_pop(errmgr()), atom);
    EXPECT_TRUE(ErrorMgr_io_atom_is_empty(errmgr()));
}

// Follows two errors through nested handlers. The inner one prints outer_def and empties the
// definition stack; the code then pushes late_def and raises again with a null format, which adds
// a line break and the current context but no message of its own. The outer handler thus sees
// late_def alone.
TEST_F(ErrorMgrTest, RpterrInAHandlerPassesTheErrorToTheOuterHandler) {
    ErrorMgr_io_atom_push(errmgr(), nodes_.atom("outer_def", 2));
    std::vector<std::string> seen;
    int outer = run_protected(errmgr(), [&] {
        int inner = run_protected(errmgr(), [&] { ErrorMgr_error_too_many_vars(errmgr()); });
        // Taking the text here also empties the collected output, so the outer entry holds just
        // what the second error wrote.
        seen.push_back("inner " + std::to_string(inner) + ": " + runtime_.take_error());
        ErrorMgr_io_atom_push(errmgr(), nodes_.atom("late_def", 0));
        // The inner handler is already gone when this runs, so the error goes to the one set up by
        // the outer run_protected.
        ErrorMgr_rpterr(errmgr(), nullptr);
    });
    seen.push_back("outer " + std::to_string(outer) + ": " + runtime_.take_error());
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "inner 2: \nfile stdin: too many variables\nin definition of outer_def "
                        "at line 2\n",
                        "outer 2: \nin definition of late_def\n"}));
    EXPECT_EQ(ErrorMgr_get_long_jmp_depth(errmgr()), 0);
}

TEST_F(ErrorMgrTest, HandlerStackHasNoFixedLimit) {
    // The lambda calls itself by name, which needs the std::function variable and the capture by
    // reference.
    std::function<int(int)> nest = [&](int depth) {
        if (depth == 0) {
            // One handler comes from the run_protected call outside nest and one from each level
            // 49 down to 1, which makes 1 + 49 = 50 when depth 0 is reached.
            EXPECT_EQ(ErrorMgr_get_long_jmp_depth(errmgr()), 50);
            // Does not return while a handler is active; that is what stops the recursion, as
            // there is no return statement for depth 0.
            ErrorMgr_brannoc_exit(errmgr(), 3);
        }
        // At level 1 this is 2, because that handler is the innermost. The level above drops the
        // result and finishes its own block normally, so from level 2 up to 49 the value is -1.
        int value = run_protected(errmgr(), [&] { nest(depth - 1); });
        return value;
    };
    // The innermost handler receives the error; the ones outside it end normally.
    EXPECT_EQ(run_protected(errmgr(), [&] { EXPECT_EQ(nest(49), -1); }), -1);
    EXPECT_EQ(ErrorMgr_get_long_jmp_depth(errmgr()), 0);
}

TEST_F(ErrorMgrTest, ExitWithAHandlerDropsTheStatusAndPrintsNoExitLine) {
    // Verbose level 1 makes an exit without a handler print a line with the program's name and
    // status. With it set, the empty output below means that the line was really held back and not
    // just switched off.
    set_verbose_level(runtime_.opts(), 1);
    // The status 7 does not reach the handler, which receives the same 2 as for other errors.
    EXPECT_EQ(run_protected(errmgr(), [&] { ErrorMgr_brannoc_exit(errmgr(), 7); }), 2);
    EXPECT_EQ(runtime_.take_error(), "");
}

// With no handler a jump simply returns, both on a new manager and after a reset has dropped two
// handlers at once. If the reset left one behind, the final call would throw out of the test and
// fail it.
TEST_F(ErrorMgrTest, LongJmpWithoutHandlerReturns) {
    ErrorMgr_long_jmp(errmgr());
    ErrorMgr_new_long_jmp(errmgr());
    ErrorMgr_new_long_jmp(errmgr());
    ErrorMgr_reset_long_jmp(errmgr());
    EXPECT_EQ(ErrorMgr_get_long_jmp_depth(errmgr()), 0);
    ErrorMgr_long_jmp(errmgr());
}

TEST_F(ErrorMgrTest, DestructorsRunWhenTheErrorUnwinds) {
    // Counts through a pointer, because the guard itself is gone by the time the result is
    // checked.
    struct Guard {
        int* count;
        ~Guard() { ++*count; }
    };
    int released = 0;
    // The error travels as a C++ exception, so locals between the failing call and the handler are
    // destroyed on the way. Code that raises errors can therefore rely on destructors to release
    // what it holds.
    run_protected(errmgr(), [&] {
        Guard guard{&released};
        ErrorMgr_error_too_many_vars(errmgr());
    });
    EXPECT_EQ(released, 1);
}

TEST_F(ErrorMgrTest, FailureNodesAreSharedPerMessageKindAndLine) {
    // Two strings with equal text at different addresses, so the equality of the nodes below shows
    // that messages are matched by content and not by pointer.
    std::string first = "division by zero";
    std::string second = "division by zero";
    node_ptr a = ErrorMgr_failure_make(errmgr(), first.c_str(), FAILURE_DIV_BY_ZERO, 3);
    node_ptr b = ErrorMgr_failure_make(errmgr(), second.c_str(), FAILURE_DIV_BY_ZERO, 3);
    EXPECT_EQ(a, b);
    // A change in the line alone, or in the kind alone as in the next check, has to give a
    // different node; otherwise a failure would be reported with another one's data.
    EXPECT_NE(ErrorMgr_failure_make(errmgr(), first.c_str(), FAILURE_DIV_BY_ZERO, 4), a);
    EXPECT_NE(ErrorMgr_failure_make(errmgr(), first.c_str(), FAILURE_UNSPECIFIED, 3), a);
    EXPECT_STREQ(ErrorMgr_failure_get_msg(errmgr(), a), "division by zero");
    EXPECT_EQ(ErrorMgr_failure_get_kind(errmgr(), a), FAILURE_DIV_BY_ZERO);
    EXPECT_EQ(ErrorMgr_failure_get_lineno(errmgr(), a), 3);
}

// The getters must give fallback answers for nodes that do not have the layout made by
// ErrorMgr_failure_make: a null node, a node of another type, and two nodes of type 130 whose
// children do not carry the message and kind. The line getter is not asked here.
TEST_F(ErrorMgrTest, MalformedFailureNodesAnswerUnknownAndUnspecified) {
    node_ptr cons = nodes_.node(CONS, x_, y_);
    node_ptr failure_of_cons = nodes_.node(130, cons, nullptr);
    node_ptr failure_of_nothing = nodes_.node(130, nullptr, nullptr);
    // The cast gives the null entry the same type as the others, which the braced list needs for
    // its element type to be deduced.
    for (node_ptr n : {(node_ptr) nullptr, cons, failure_of_cons, failure_of_nothing}) {
        EXPECT_STREQ(ErrorMgr_failure_get_msg(errmgr(), n), "Unknown");
        EXPECT_EQ(ErrorMgr_failure_get_kind(errmgr(), n), FAILURE_UNSPECIFIED);
    }
}

TEST_F(ErrorMgrTest, ReportFailureNodeUsesItsLine) {
    node_ptr failure = ErrorMgr_failure_make(errmgr(), "case conditions are not exhaustive",
                                             FAILURE_CASE_NOT_EXHAUSTIVE, 21);
    EXPECT_EQ(run_protected(errmgr(), [&] { ErrorMgr_report_failure_node(errmgr(), failure); }), 2);
    EXPECT_EQ(runtime_.take_error(),
              "\nfile stdin: line 21: case conditions are not exhaustive\n\n");
}

// The same list is reported with one entry and then with two, which switches "variable", "has" and
// "It" to their plural forms. A space follows each name, including the last one before the line
// break.
TEST_F(ErrorMgrTest, MissingVariablesUseSingularTextsBelowTwo) {
    NodeList_ptr one = NodeList_create();
    NodeList_append(one, x_);
    ErrorMgr_warning_missing_variables(errmgr(), one);
    EXPECT_EQ(runtime_.take_error(),
              "\n********   WARNING   ********\nThe variable: x \nhas not been specified in the "
              "ordering file.\nIt has been positioned at the end of the ordering.\n******** END "
              "WARNING ********\n");
    NodeList_append(one, y_);
    ErrorMgr_warning_missing_variables(errmgr(), one);
    EXPECT_EQ(runtime_.take_error(),
              "\n********   WARNING   ********\nThe variables: x y \nhave not been specified in "
              "the ordering file.\nThey have been positioned at the end of the "
              "ordering.\n******** END WARNING ********\n");
    // Frees the list; the nodes in it come from the fixture's node package and are still held
    // there.
    NodeList_destroy(one);
}

// The manager must hand back the same objects that the environment holds, compared by pointer. The
// stored node starts as null and afterwards is whatever was set last.
TEST_F(ErrorMgrTest, AccessorsAndTheStoredNode) {
    EXPECT_EQ(ErrorMgr_get_stream_manager(errmgr()), runtime_.streams());
    EXPECT_EQ(ErrorMgr_get_options_handler(errmgr()), runtime_.opts());
    EXPECT_EQ(ErrorMgr_get_string_manager(errmgr()),
              BrannocEnv_get_value(runtime_.env(), ENV_STRING_MGR));
    EXPECT_EQ(ErrorMgr_get_the_node(errmgr()), nullptr);
    ErrorMgr_set_the_node(errmgr(), x_);
    EXPECT_EQ(ErrorMgr_get_the_node(errmgr()), x_);
}

// Death tests: with no handler the process ends. They write to the real standard error.

using ErrorMgrDeathTest = ::testing::Test;

TEST_F(ErrorMgrDeathTest, FatalErrorWithoutHandlerExitsWithStatus1) {
    // RuntimeEnv(false) lets the errors reach standard error, the stream EXPECT_EXIT matches. The
    // anchors make the pattern cover the whole output, so an additional exit line at the default
    // verbosity would fail the test.
    EXPECT_EXIT(
        {
            FakeNodePackage nodes;
            FakePrinter wff{""};
            RuntimeEnv runtime(false);
            BrannocEnv_set_value(runtime.env(), ENV_WFF_PRINTER, FakeNodePackage::printer(wff));
            set_input_file(runtime.opts(), "m.smv");
            EntryPoints_set_yylineno(3);
            ErrorMgr_error_undefined(runtime.errmgr(), nodes.atom("x"));
        },
        ::testing::ExitedWithCode(1), "^\nfile m\\.smv: line 3: \"x\" undefined\n$");
}

TEST_F(ErrorMgrDeathTest, VerboseExitNamesTheProgram) {
    // With the verbose level at 1, the line naming the program and its status follows the message.
    // The parentheses and dots are escaped because the text is a regular expression.
    EXPECT_EXIT(
        {
            RuntimeEnv runtime(false);
            set_verbose_level(runtime.opts(), 1);
            ErrorMgr_error_file_not_found(runtime.errmgr(), "a.smv");
        },
        ::testing::ExitedWithCode(1),
        "^Error: file 'a\\.smv' not found\\.\nBrannoc: exit\\(1\\)\n$");
}

TEST_F(ErrorMgrDeathTest, BrannocExitUsesTheGivenStatus) {
    // Without a handler the given status becomes the status of the process, in contrast to the
    // protected case, where it is dropped. The empty pattern requires that nothing is written.
    EXPECT_EXIT(
        {
            RuntimeEnv runtime(false);
            ErrorMgr_brannoc_exit(runtime.errmgr(), 6);
        },
        ::testing::ExitedWithCode(6), "^$");
}

TEST_F(ErrorMgrDeathTest, IoAtomHeadAndPopOnEmptyStackAreInternalErrors) {
    // Both calls are held to one text: looking at the head of an empty stack reports itself as
    // io_atom_pop too. As an internal error without a handler, it ends the process with status 1.
    const char* expected = "^\n\n\\*\\*\\* internal error \\*\\*\\* \nio_atom_pop: stack "
                           "empty\nPlease report bugs to <bugs@example\\.org>\nSend a copy of "
                           "this output and your input\\.\n$";
    EXPECT_EXIT(
        {
            RuntimeEnv runtime(false);
            ErrorMgr_io_atom_head(runtime.errmgr());
        },
        ::testing::ExitedWithCode(1), expected);
    EXPECT_EXIT(
        {
            RuntimeEnv runtime(false);
            ErrorMgr_io_atom_pop(runtime.errmgr());
        },
        ::testing::ExitedWithCode(1), expected);
}

TEST_F(ErrorMgrDeathTest, CancellingWithoutHandlerIsAnInternalError) {
    // Calls to new and cancel must balance. One cancel too many is treated as a fault in the
    // program and ends it, whereas a jump without a handler just returns.
    EXPECT_EXIT(
        {
            RuntimeEnv runtime(false);
            ErrorMgr_cancel_long_jmp(runtime.errmgr());
        },
        ::testing::ExitedWithCode(1), "no active error handler");
}

TEST_F(ErrorMgrDeathTest, OutOfMemoryEndsWithStatus1WhateverHandlers) {
    // This function takes no manager, and the handler pushed before it makes no difference: the
    // process ends. ErrorMgr_error_out_of_memory, which is in the table of fatal messages, does go
    // to the handler.
    EXPECT_EXIT(
        {
            RuntimeEnv runtime(false);
            ErrorMgr_new_long_jmp(runtime.errmgr());
            error_out_of_memory(12345);
        },
        ::testing::ExitedWithCode(1), "^\n#+\n### Out of memory allocating 12345 bytes\n#+\n$");
}

// Serves as a recognisable address for the comparison below and is not called by this test.
void program_out_of_memory_hook(size_t) {}

// The library's hook replaces the memory functions' default; one the program installed stays.
TEST_F(ErrorMgrDeathTest, InitMemoryInstallsTheOutOfMemoryHook) {
    // Starts from the default hook whatever earlier code left there, because init_memory replaces
    // that value and no other that is tried here.
    MMoutOfMemory = MMout_of_memory;
    init_memory();
    EXPECT_EQ(MMoutOfMemory, &error_out_of_memory);
    // Calls the installed hook directly, with 2 to the power 62 = 4611686018427387904 bytes, so no
    // real allocation has to fail. The size needs a 64-bit size_t and must be printed without
    // being cut to 32 bits.
    EXPECT_EXIT(MMoutOfMemory((size_t)1 << 62), ::testing::ExitedWithCode(1),
                "### Out of memory allocating 4611686018427387904 bytes");
    MMoutOfMemory = program_out_of_memory_hook;
    init_memory();
    EXPECT_EQ(MMoutOfMemory, &program_out_of_memory_hook);
    // The hook is a global, so the test ends with the library's own in place rather than the empty
    // one, which would let a failed allocation pass in silence.
    MMoutOfMemory = error_out_of_memory;
}

} // namespace
