/*
 * Copies, fills and walks the root node of a syntax tree. A copy duplicates the three child slots
 * and then adopts the duplicates, because a cloned child keeps its old parent until it is adopted.
 */
#include "src/frontend/ast_translation_unit.h"

#include "src/frontend/ast_tree.h"

namespace tarnwick {

ASTTranslationUnit::ASTTranslationUnit(const ASTTranslationUnit& other)
    : ASTNode(other), definitions_(ast_tree::copy_sequence(other.definitions_)),
      package_name_(ast_tree::copy_child(other.package_name_)),
      target_(ast_tree::copy_child(other.target_)) {
    adopt_all(definitions_);
    adopt(package_name_.get());
    adopt(target_.get());
}

ASTTranslationUnit& ASTTranslationUnit::operator=(const ASTTranslationUnit& other) {
    if (this != &other) {
        // Copying into a local first leaves this unit untouched if the copy throws.
        ASTTranslationUnit copy(other);
        ASTNode::operator=(copy);
        definitions_ = std::move(copy.definitions_);
        package_name_ = std::move(copy.package_name_);
        target_ = std::move(copy.target_);
        // The moved children still belong to the local `copy`, which dies at the closing brace, so
        // they are adopted again here.
        adopt_all(definitions_);
        adopt(package_name_.get());
        adopt(target_.get());
    }
    return *this;
}

void ASTTranslationUnit::append(ASTDefinition* definition) {
    if (definition != nullptr) {
        definitions_.emplace_back(definition);
        adopt(definition);
    }
}

bool ASTTranslationUnit::accept(ASTVisitor& visitor) const {
    return ast_tree::walk<ASTTranslationUnit>(visitor, this, [&] {
        return ast_tree::walk_child(visitor, package_name_) &&
               ast_tree::walk_sequence(visitor, definitions_);
    });
}

} // namespace tarnwick
