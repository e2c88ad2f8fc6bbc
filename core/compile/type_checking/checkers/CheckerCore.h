#ifndef CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERCORE_H
#define CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERCORE_H

// The checker of the model language's expressions (node types 129 to 254): identifiers,
// constants, Boolean, arithmetic, relational, set, word, array and function-call operators,
// temporal operators, conditionals, next and the assignment relation.

#include "core/compile/type_checking/checkers/CheckerBase.h"

typedef struct CheckerCore_TAG* CheckerCore_ptr;

#define CHECKER_CORE(x) ((CheckerCore_ptr)(x))

CheckerCore_ptr CheckerCore_create(BrannocEnv_ptr env);

#endif
