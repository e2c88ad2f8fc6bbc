#ifndef CORE_COMPILE_TYPE_CHECKING_TYPECHECKER_H
#define CORE_COMPILE_TYPE_CHECKING_TYPECHECKER_H

// The type checker every symbol table owns. It knows no typing rule itself: it is a master walker
// that hands each expression to the registered checker whose node-type range holds it (core
// expressions, statements, PSL, and the checkers other packages register). Types are shared
// SymbTypes memoised per (context, expression); an ill-typed expression has the error type and
// its diagnostics go to the error stream as TYPE ERROR or TYPE WARNING blocks.

#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/utils/handles.h"

#define TYPE_CHECKER(x) ((TypeChecker_ptr)(x))

// What a checker's violation handler is told.
typedef enum ViolationKind {
    VIOLATION_UNDEFINED_IDENTIFIER = 1,
    VIOLATION_AMBIGUOUS_IDENTIFIER = 2,
    VIOLATION_TYPE_ERROR = 3,
    VIOLATION_TYPE_BACK_COMPATIBLE = 4,
    VIOLATION_TYPE_WARNING = 5,
    VIOLATION_WORD_WIDTH_RANGE = 6,
    VIOLATION_WORD_ARRAY_WIDTH = 8,
    VIOLATION_NESTED_ATTIME = 11,
    VIOLATION_ATTIME_NOT_CONSTANT = 12,
    VIOLATION_ARGUMENT_COUNT = 13,
    VIOLATION_ARGUMENT_TYPE = 14,
    VIOLATION_MIXED_ARGUMENT_TYPES = 15,
    VIOLATION_EXPECTED_CONSTANT = 16,
    VIOLATION_INVALID_RANGE = 17,
} ViolationKind;

// A checker without checkers; it clears its memo when a removed symbol is declared again.
TypeChecker_ptr TypeChecker_create(SymbTable_ptr symbol_table);
// With the core, statement and PSL checkers.
TypeChecker_ptr TypeChecker_create_with_default_checkers(SymbTable_ptr symbol_table);
// Destroys the registered checkers too; none does nothing.
void TypeChecker_destroy(TypeChecker_ptr self);
SymbTable_ptr TypeChecker_get_symb_table(TypeChecker_ptr self);

// Questions on expressions, in a module-instance context (null for the top level).
SymbType_ptr TypeChecker_get_expression_type(TypeChecker_ptr self, node_ptr expression,
                                             node_ptr context);
bool TypeChecker_is_expression_wellformed(TypeChecker_ptr self, node_ptr expression,
                                          node_ptr context);
bool TypeChecker_is_specification_wellformed(TypeChecker_ptr self, node_ptr property);
// Whether the value fits the symbol (no context): a set of values (a union, or the list of
// values a set-valued diagram leaf holds) and any value of a set-typed symbol as a membership,
// since sets have no equality, any other value as an equality.
bool TypeChecker_is_symbol_value_wellformed(TypeChecker_ptr self, node_ptr symbol, node_ptr value);
bool TypeChecker_is_expression_type_checked(TypeChecker_ptr self, node_ptr expression,
                                            node_ptr context);

// Checks of declarations and model parts: true when everything is well typed.
bool TypeChecker_is_type_wellformed(TypeChecker_ptr self, SymbType_ptr type, node_ptr var_name);
bool TypeChecker_check_layer(TypeChecker_ptr self, SymbLayer_ptr layer);
bool TypeChecker_check_symb_table(TypeChecker_ptr self);
// Each list is a tree of AND or CONS nodes over its elements; any may be null.
bool TypeChecker_check_constrains(TypeChecker_ptr self, node_ptr init, node_ptr trans,
                                  node_ptr invar, node_ptr assign, node_ptr justice,
                                  node_ptr compassion);
bool TypeChecker_check_property(TypeChecker_ptr self, Prop_ptr property);

#endif
