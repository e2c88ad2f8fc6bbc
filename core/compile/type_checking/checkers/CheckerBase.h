#ifndef CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERBASE_H
#define CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERBASE_H

// The base of every checker: a node walker over a node-type range with two overridable
// operations, the typing of an expression and the handling of a violation.

#include "core/compile/type_checking/TypeChecker.h"
#include "core/utils/handles.h"

#include <cstdio>

typedef struct CheckerBase_TAG* CheckerBase_ptr;

#define CHECKER_BASE(x) ((CheckerBase_ptr)(x))

CheckerBase_ptr CheckerBase_create(BrannocEnv_ptr env, const char* name, int low, size_t num);
SymbType_ptr CheckerBase_check_expr(CheckerBase_ptr self, node_ptr expression, node_ptr context);

#endif
