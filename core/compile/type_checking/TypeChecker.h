#ifndef CORE_COMPILE_TYPE_CHECKING_TYPECHECKER_H
#define CORE_COMPILE_TYPE_CHECKING_TYPECHECKER_H

// The type checker every symbol table owns.

#include "core/utils/handles.h"

// Not built yet: a table has no checker, and destroying none does nothing.
TypeChecker_ptr TypeChecker_create_with_default_checkers(SymbTable_ptr symbol_table);
void TypeChecker_destroy(TypeChecker_ptr self);

#endif
