#include "core/compile/type_checking/TypeChecker.h"

TypeChecker_ptr TypeChecker_create_with_default_checkers(SymbTable_ptr symbol_table) {
    (void)symbol_table;
    return nullptr;
}

void TypeChecker_destroy(TypeChecker_ptr self) {
    (void)self;
}
