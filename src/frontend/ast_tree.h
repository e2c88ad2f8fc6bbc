// Private helpers shared by the syntax-tree node classes: walking, deep copying and
// structural comparison of child slots and sequences.
#ifndef TARNWICK_FRONTEND_AST_TREE_H
#define TARNWICK_FRONTEND_AST_TREE_H

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "src/frontend/ast_node.h"
#include "src/frontend/ast_visitor.h"

namespace tarnwick {
namespace ast_tree {

inline bool shown(const ASTVisitor& visitor, const ASTExpression*) {
    return visitor.visit_expressions();
}
inline bool shown(const ASTVisitor& visitor, const ASTStatement*) {
    return visitor.visit_statements();
}
inline bool shown(const ASTVisitor& visitor, const ASTTransition*) {
    return visitor.visit_transitions();
}
inline bool shown(const ASTVisitor& visitor, const ASTDeclaration*) {
    return visitor.visit_declarations();
}
inline bool shown(const ASTVisitor& visitor, const ASTDefinition*) {
    return visitor.visit_definitions();
}
inline bool shown(const ASTVisitor& visitor, const ASTTranslationUnit*) {
    return visitor.visit_translation_unit();
}

// One step of a walk: shows `node` as its category, walks its children through `children`
// (which returns false once the walk is stopped) and leaves the node.
template <class Category, class Children>
bool walk(ASTVisitor& visitor, const Category* node, Children&& children) {
    const bool is_shown = shown(visitor, node);
    if (is_shown) {
        const int result = visitor.visit(node);
        if (result == 0) {
            return false;
        }
        if (result == 2) {
            return true;
        }
    }
    if (!children()) {
        return false;
    }
    return !is_shown || visitor.leave(node) != 0;
}

template <class T> bool walk_child(ASTVisitor& visitor, const std::unique_ptr<T>& child) {
    return child == nullptr || child->accept(visitor);
}

// The end is read anew after each element, so a visitor may not rely on a stale size.
template <class T>
bool walk_sequence(ASTVisitor& visitor, const std::vector<std::unique_ptr<T>>& elements) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!walk_child(visitor, elements[i])) {
            return false;
        }
    }
    return true;
}

// Deep copy of a slot whose static type is a category (copied through `clone`) or a concrete
// class (copied through its copy constructor).
template <class T> std::unique_ptr<T> copy_child(const std::unique_ptr<T>& child) {
    if (child == nullptr) {
        return nullptr;
    }
    if constexpr (std::is_abstract_v<T>) {
        return child->clone();
    } else {
        return std::make_unique<T>(*child);
    }
}

// Copies of the present elements of `source`, in order; absent elements are left out.
template <class T>
std::vector<std::unique_ptr<T>> copy_sequence(const std::vector<std::unique_ptr<T>>& source) {
    std::vector<std::unique_ptr<T>> copy;
    copy.reserve(source.size());
    for (const auto& element : source) {
        if (element != nullptr) {
            copy.push_back(copy_child(element));
        }
    }
    return copy;
}

inline bool same_name(const std::unique_ptr<ASTName>& a, const std::unique_ptr<ASTName>& b) {
    if (a == nullptr || b == nullptr) {
        return a == nullptr && b == nullptr;
    }
    return a->name() == b->name();
}

template <class T, class U>
bool same_child(const std::unique_ptr<T>& a, const std::unique_ptr<U>& b) {
    if (a == nullptr) {
        return b == nullptr;
    }
    return a->equals(b.get());
}

template <class T>
bool same_sequence(const std::vector<std::unique_ptr<T>>& a,
                   const std::vector<std::unique_ptr<T>>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same_child(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace ast_tree
} // namespace tarnwick

#endif
