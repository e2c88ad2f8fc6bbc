#ifndef CORE_COMPILE_TYPE_CHECKING_TYPECHECKER_PRIVATE_H
#define CORE_COMPILE_TYPE_CHECKING_TYPECHECKER_PRIVATE_H

// What checkers use of the type checker: dispatch, the memo and the diagnostic header.

#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node_walker_private.h"
#include "core/utils/assoc.h"

typedef struct TypeChecker_TAG {
    MasterNodeWalker __parent__;
    int32_t memo_off_count; // memoising is on exactly when 0
    SymbTable_ptr symbol_table;
    hash_ptr expression_types; // key (expression or CONTEXT node) -> shared type
    bool memo_is_clean;
    hash_ptr definitions_in_progress; // DEFINEs whose bodies are being typed
} TypeChecker;

// Hands the expression to the first checker that handles it; without one, a warning and the
// error type.
SymbType_ptr type_checker_check_expression(TypeChecker_ptr self, node_ptr expression,
                                           node_ptr context);
// Null when absent or while memoising is off.
SymbType_ptr tc_lookup_expr_type(TypeChecker_ptr self, node_ptr key);
// Stores only while memoising is on; returns the type.
SymbType_ptr tc_set_expression_type(TypeChecker_ptr self, node_ptr key, SymbType_ptr type);
void type_checker_enable_memoizing(TypeChecker_ptr self, bool enabled);
bool type_checker_is_memoizing_enabled(TypeChecker_ptr self);
// "\nTYPE ERROR " or "\nTYPE WARNING ", the file, the node's line when not 0, " : ".
void type_checker_print_error_message(TypeChecker_ptr self, node_ptr expr, bool is_error);
// The memo key of an expression in a context: CONTEXT(context, expression), or the expression.
node_ptr type_checker_memo_key(TypeChecker_ptr self, node_ptr expression, node_ptr context);

// Marks a DEFINE as being typed; false when it already was (it leads back to itself).
bool type_checker_enter_definition(TypeChecker_ptr self, node_ptr name);
void type_checker_leave_definition(TypeChecker_ptr self, node_ptr name);

#endif
