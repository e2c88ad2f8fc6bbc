/*
 * Gives syntax-tree nodes their parent lookup, location and assignment, where an assigned node
 * keeps its own parent, and lets an identifier take part in a visitor's walk.
 */
#include "src/frontend/ast_node.h"

#include "src/frontend/ast_visitor.h"

namespace tarnwick {

ASTNode::~ASTNode() = default;

const ASTTranslationUnit* ASTNode::translation_unit() const {
    // Each ancestor answers through the virtual call, so the climb ends at an override or, at a
    // parentless root, in null.
    return parent_ != nullptr ? parent_->translation_unit() : nullptr;
}

void ASTNode::set_location(const std::string& file_name, std::uint32_t first_line,
                           std::uint32_t first_column, std::uint32_t last_line,
                           std::uint32_t last_column) {
    file_name_ = file_name;
    first_line_ = first_line;
    first_column_ = first_column;
    last_line_ = last_line;
    last_column_ = last_column;
}

ASTNode& ASTNode::operator=(const ASTNode& other) {
    if (this != &other) {
        set_location(other.file_name_, other.first_line_, other.first_column_, other.last_line_,
                     other.last_column_);
    }
    return *this;
}

ASTName& ASTName::operator=(const ASTName& other) {
    if (this != &other) {
        ASTNode::operator=(other);
        name_ = other.name_;
    }
    return *this;
}

bool ASTName::accept(ASTVisitor& visitor) const {
    if (!visitor.visit_names()) {
        return true;
    }
    const int result = visitor.visit(this);
    if (result == 0) {
        return false;
    }
    // Here 2 means the node is finished: the walk goes on without leave().
    if (result == 2) {
        return true;
    }
    return visitor.leave(this) != 0;
}

} // namespace tarnwick
