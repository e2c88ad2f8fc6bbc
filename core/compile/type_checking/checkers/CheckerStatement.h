#ifndef CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERSTATEMENT_H
#define CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERSTATEMENT_H

// The checker of the statements that wrap model parts and properties (node types 100 to 127):
// TRANS, INIT, INVAR, ASSIGN, fairness, properties, COMPUTE, DEFINE and ATTIME.

#include "core/compile/type_checking/checkers/CheckerCore.h"

typedef struct CheckerStatement_TAG* CheckerStatement_ptr;

CheckerStatement_ptr CheckerStatement_create(BrannocEnv_ptr env);

#endif
