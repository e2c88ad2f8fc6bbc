// Reading the syntax tree the way the program-model builders need it: names as text, and the
// slots that hold one element or a list of them as a sequence.
#ifndef TARNWICK_CFA_SYNTAX_ITEMS_H
#define TARNWICK_CFA_SYNTAX_ITEMS_H

#include <string>
#include <vector>

#include "src/frontend/ast_declaration.h"
#include "src/frontend/ast_expression.h"

namespace tarnwick {
namespace syntax {

inline std::string text_of(const ASTName* name) {
    return name != nullptr ? name->name() : std::string();
}

// The identifier of a plain name; empty for any other expression.
inline std::string name_of(const ASTExpression* expression) {
    const auto* id = dynamic_cast<const ASTIdExpression*>(expression);
    return id != nullptr ? text_of(id->name()) : std::string();
}

// The present elements of a slot holding one expression or an expression list.
inline std::vector<const ASTExpression*> items_of(const ASTExpression* expression) {
    std::vector<const ASTExpression*> items;
    if (const auto* list = dynamic_cast<const ASTExpressionList*>(expression)) {
        for (const auto& item : list->expressions()) {
            if (item != nullptr) {
                items.push_back(item.get());
            }
        }
    } else if (expression != nullptr) {
        items.push_back(expression);
    }
    return items;
}

// The present elements of a slot holding one declaration or a declaration list.
inline std::vector<const ASTDeclaration*> items_of(const ASTDeclaration* declaration) {
    std::vector<const ASTDeclaration*> items;
    if (const auto* list = dynamic_cast<const ASTDeclarationList*>(declaration)) {
        for (const auto& item : list->declarations()) {
            if (item != nullptr) {
                items.push_back(item.get());
            }
        }
    } else if (declaration != nullptr) {
        items.push_back(declaration);
    }
    return items;
}

// The elements of a declaration slot that are of class T, in order.
template <class T> std::vector<const T*> declarations_of(const ASTDeclaration* declaration) {
    std::vector<const T*> found;
    for (const ASTDeclaration* item : items_of(declaration)) {
        if (const auto* typed = dynamic_cast<const T*>(item)) {
            found.push_back(typed);
        }
    }
    return found;
}

// Gives a node made by the program-model builders the source range of `at`.
inline void locate(ASTNode& node, const ASTNode& at) {
    node.set_location(at.file_name(), at.first_line(), at.first_column(), at.last_line(),
                      at.last_column());
}

// A target state or a connector argument, component "." name.
struct QualifiedName {
    std::string qualifier;
    std::string name;
};

inline std::vector<QualifiedName> qualified_names_of(const ASTExpression* expression) {
    std::vector<QualifiedName> names;
    for (const ASTExpression* item : items_of(expression)) {
        if (const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(item)) {
            names.push_back({text_of(qualified->qualifier()), text_of(qualified->name())});
        }
    }
    return names;
}

} // namespace syntax
} // namespace tarnwick

#endif
