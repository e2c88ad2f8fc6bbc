#ifndef CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERBASE_PRIVATE_H
#define CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERBASE_PRIVATE_H

// The checker record and the interface derived checkers implement and use.

#include "core/compile/type_checking/TypeChecker_private.h"
#include "core/compile/type_checking/checkers/CheckerBase.h"
#include "core/node/node_walker_private.h"

// True when the violation is an error, false when it is at most a warning.
typedef bool (*CheckerBaseViolationHandler)(CheckerBase_ptr self, ViolationKind kind,
                                            node_ptr expression);
typedef SymbType_ptr (*CheckerBaseCheckExpr)(CheckerBase_ptr self, node_ptr expression,
                                             node_ptr context);

typedef struct CheckerBase_TAG {
    NodeWalker __parent__;
    CheckerBaseViolationHandler viol_handler;
    CheckerBaseCheckExpr check_expr;
} CheckerBase;

void checker_base_init(CheckerBase_ptr self, BrannocEnv_ptr env, const char* name, int low,
                       size_t num);
void checker_base_deinit(CheckerBase_ptr self);
bool checker_base_manage_violation(CheckerBase_ptr self, ViolationKind kind, node_ptr expression);
// Prints the expression's type in the context on the stream.
void checker_base_print_type(CheckerBase_ptr self, FILE* output_stream, node_ptr expression,
                             node_ptr context);

// The type checker the checker is registered with.
TypeChecker_ptr checker_base_type_checker(CheckerBase_ptr self);
// The operand's type: by the checker's own rules when its type lies in the checker's range, else
// through the type checker.
SymbType_ptr checker_base_check_operand(CheckerBase_ptr self, node_ptr operand, node_ptr context);

// The violation policy of the library's checkers: the context a CONTEXT node carries is
// stripped, the verdict is decided from the kind and the options, and the header is printed
// unless the warning is silenced. Returns false when nothing is to be printed.
struct CheckerViolation {
    node_ptr expression; // CONTEXT stripped
    node_ptr context;
    bool is_error;
    FILE* stream;
};
bool checker_base_begin_violation(CheckerBase_ptr self, ViolationKind kind, node_ptr expression,
                                  CheckerViolation* violation);

#endif
