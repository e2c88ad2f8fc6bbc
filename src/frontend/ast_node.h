#ifndef TARNWICK_FRONTEND_AST_NODE_H
#define TARNWICK_FRONTEND_AST_NODE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

class ASTVisitor;
class ASTTranslationUnit;

// Root of the syntax tree. Every node owns its children, knows the node that owns it (its
// parent) and carries the source range of its construct. Children handed to constructors,
// setters and append operations as raw pointers are taken over by the receiving node.
class ASTNode {
public:
    virtual ~ASTNode();

    // The enclosing translation unit as far as the parents tell; no node class answers for
    // itself, so a tree gives none.
    virtual const ASTTranslationUnit* translation_unit() const;
    // Walks the node and its subtree; false when the visitor stopped the walk.
    virtual bool accept(ASTVisitor& visitor) const = 0;

    const std::string& file_name() const { return file_name_; }
    std::uint32_t first_line() const { return first_line_; }
    std::uint32_t last_line() const { return last_line_; }
    std::uint32_t first_column() const { return first_column_; }
    std::uint32_t last_column() const { return last_column_; }
    const ASTNode* parent() const { return parent_; }

    void set_location(const std::string& file_name, std::uint32_t first_line,
                      std::uint32_t first_column, std::uint32_t last_line,
                      std::uint32_t last_column);

protected:
    ASTNode() = default;
    // A copy keeps the source's location and parent until it is adopted elsewhere.
    ASTNode(const ASTNode&) = default;
    // Assignment takes the location only: the target stays where it is in its tree.
    ASTNode& operator=(const ASTNode& other);

    void adopt(ASTNode* child) {
        if (child != nullptr) {
            child->parent_ = this;
        }
    }
    template <class T> void adopt_all(const std::vector<std::unique_ptr<T>>& children) {
        for (const auto& child : children) {
            adopt(child.get());
        }
    }
    // Frees what `slot` holds and takes `child` in its place.
    template <class T> void replace(std::unique_ptr<T>& slot, T* child) {
        if (slot.get() != child) {
            slot.reset(child);
            adopt(child);
        }
    }

private:
    std::string file_name_;
    std::uint32_t first_line_ = 0;
    std::uint32_t last_line_ = 0;
    std::uint32_t first_column_ = 0;
    std::uint32_t last_column_ = 0;
    ASTNode* parent_ = nullptr;
};

// An identifier as written.
class ASTName : public ASTNode {
public:
    explicit ASTName(std::string name) : name_(std::move(name)) {}
    ASTName(const ASTName&) = default;
    ASTName& operator=(const ASTName& other);

    bool accept(ASTVisitor& visitor) const override;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

} // namespace tarnwick

#endif
