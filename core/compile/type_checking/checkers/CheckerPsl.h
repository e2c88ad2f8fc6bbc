#ifndef CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERPSL_H
#define CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERPSL_H

// The checker of PSL properties (node types 1000 to 1061): SEREs and their repetitions, suffix
// implications, the FL operators, forall replicators, if-then-else and bit selection.

#include "core/compile/type_checking/checkers/CheckerBase.h"

typedef struct CheckerPsl_TAG* CheckerPsl_ptr;

CheckerPsl_ptr CheckerPsl_create(BrannocEnv_ptr env);

#endif
