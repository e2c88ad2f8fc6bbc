/*
 * Answers questions about names and expression types for the expression code by forwarding each
 * one to the symbol table's entry points. Type questions first obtain the type checker from the
 * symbol table, then the type of the expression, and then ask that type. Nothing is cached here,
 * so each call repeats the whole path.
 */
#include "core/wff/expr_symb_queries.h"

#include "core/node/node.h"
#include "core/utils/entry_points.h"

namespace {

SymbTableEntryPoints& symb() {
    return EntryPoints_symb_table();
}

} // namespace

bool expr_symb_is_constant(SymbTable_ptr symb_table, node_ptr name) {
    return ENTRY_POINT(symb(), SymbTable_is_symbol_constant)(symb_table, name);
}

bool expr_symb_is_frozen_var(SymbTable_ptr symb_table, node_ptr name) {
    return ENTRY_POINT(symb(), SymbTable_is_symbol_frozen_var)(symb_table, name);
}

// Resolves the name with a null context and returns the name held in the resolution record.
node_ptr expr_symb_resolved_name(SymbTable_ptr symb_table, node_ptr name) {
    ResolveSymbol_ptr resolved =
        ENTRY_POINT(symb(), SymbTable_resolve_symbol)(symb_table, name, nullptr);
    return ENTRY_POINT(symb(), ResolveSymbol_get_resolved_name)(resolved);
}

int expr_symb_category(SymbTable_ptr symb_table, node_ptr name) {
    return ENTRY_POINT(symb(), SymbTable_get_symbol_category)(symb_table, name);
}

// The expression is typed in a null context. The predicates below and the width query all build on
// this, so they need a symbol table that is not null.
SymbType_ptr expr_symb_type(SymbTable_ptr symb_table, node_ptr expr) {
    TypeChecker_ptr checker = ENTRY_POINT(symb(), SymbTable_get_type_checker)(symb_table);
    return ENTRY_POINT(symb(), TypeChecker_get_expression_type)(checker, expr, nullptr);
}

// Unlike expr_symb_type, this passes on the caller's context and asks only whether a type has been
// recorded.
bool expr_symb_is_type_checked(SymbTable_ptr symb_table, node_ptr expr, node_ptr context) {
    TypeChecker_ptr checker = ENTRY_POINT(symb(), SymbTable_get_type_checker)(symb_table);
    return ENTRY_POINT(symb(), TypeChecker_is_expression_type_checked)(checker, expr, context);
}

bool expr_symb_is_boolean(SymbTable_ptr symb_table, node_ptr expr) {
    return ENTRY_POINT(symb(), SymbType_is_boolean)(expr_symb_type(symb_table, expr));
}

bool expr_symb_is_integer(SymbTable_ptr symb_table, node_ptr expr) {
    return ENTRY_POINT(symb(), SymbType_is_integer)(expr_symb_type(symb_table, expr));
}

bool expr_symb_is_set(SymbTable_ptr symb_table, node_ptr expr) {
    return ENTRY_POINT(symb(), SymbType_is_set)(expr_symb_type(symb_table, expr));
}

bool expr_symb_is_word(SymbTable_ptr symb_table, node_ptr expr) {
    return ENTRY_POINT(symb(), SymbType_is_word)(expr_symb_type(symb_table, expr));
}

bool expr_symb_is_unsigned_word(SymbTable_ptr symb_table, node_ptr expr) {
    return ENTRY_POINT(symb(), SymbType_is_unsigned_word)(expr_symb_type(symb_table, expr));
}

// Callers establish that the expression is a word before asking for its width.
int expr_symb_word_width(SymbTable_ptr symb_table, node_ptr expr) {
    return ENTRY_POINT(symb(), SymbType_get_word_width)(expr_symb_type(symb_table, expr));
}

// Constants are returned unchanged before the table is looked at, so they resolve even with a null
// table. Anything else then gives null, which callers must test for.
node_ptr expr_symb_resolve_number(SymbTable_ptr symb_table, node_ptr expr) {
    int type = node_get_type(expr);
    if (type == NUMBER || type == NUMBER_UNSIGNED_WORD || type == NUMBER_SIGNED_WORD) {
        return expr;
    }
    if (symb_table == nullptr) {
        return nullptr;
    }
    return ENTRY_POINT(symb(), CompileFlatten_resolve_number)(symb_table, expr, nullptr);
}
