/*
 * Implements the declaration nodes of the syntax tree, each of which owns its children.
 * Constructors take over raw pointers, and copying is deep: clone goes through the copy
 * constructor, which copies the children and adopts the copies for the new node. accept hands the
 * visitor and a function that walks the children to the shared walk helper, while equals compares
 * class, flags and children but not the node's own source position.
 */
#include "src/frontend/ast_declaration.h"

#include "src/frontend/ast_tree.h"

namespace tarnwick {

using ast_tree::copy_child;
using ast_tree::same_child;
using ast_tree::walk;
using ast_tree::walk_child;

// ASTDataDeclaration

ASTDataDeclaration::ASTDataDeclaration(ASTExpression* variable) : variable_(variable) {
    adopt(variable);
}

ASTDataDeclaration::ASTDataDeclaration(const ASTDataDeclaration& other)
    : ASTDeclaration(other), data_type_(other.data_type_), variable_(copy_child(other.variable_)),
      parameter_(other.parameter_) {
    adopt(variable_.get());
}

bool ASTDataDeclaration::accept(ASTVisitor& visitor) const {
    return walk<ASTDeclaration>(visitor, this, [&] { return walk_child(visitor, variable_); });
}

std::unique_ptr<ASTDeclaration> ASTDataDeclaration::clone() const {
    return std::make_unique<ASTDataDeclaration>(*this);
}

// The cast yields null both for a null argument and for a node of another class, so either one
// compares as unequal.
bool ASTDataDeclaration::equals(const ASTDeclaration* other) const {
    const auto* that = dynamic_cast<const ASTDataDeclaration*>(other);
    return that != nullptr && data_type_ == that->data_type_ && parameter_ == that->parameter_ &&
           same_child(variable_, that->variable_);
}

// ASTInstanceDeclaration

ASTInstanceDeclaration::ASTInstanceDeclaration(ASTExpression* type_name,
                                               ASTExpression* declared_name,
                                               ASTExpression* arguments)
    : type_name_(type_name), declared_name_(declared_name), arguments_(arguments) {
    adopt(type_name);
    adopt(declared_name);
    adopt(arguments);
}

ASTInstanceDeclaration::ASTInstanceDeclaration(const ASTInstanceDeclaration& other)
    : ASTDeclaration(other), type_name_(copy_child(other.type_name_)),
      declared_name_(copy_child(other.declared_name_)), arguments_(copy_child(other.arguments_)) {
    adopt(type_name_.get());
    adopt(declared_name_.get());
    adopt(arguments_.get());
}

// Children are walked in the order type name, declared name, arguments. The && chain ends at the
// first child whose walk returns false, so the later ones are not visited.
bool ASTInstanceDeclaration::accept(ASTVisitor& visitor) const {
    return walk<ASTDeclaration>(visitor, this, [&] {
        return walk_child(visitor, type_name_) && walk_child(visitor, declared_name_) &&
               walk_child(visitor, arguments_);
    });
}

// Compares only what this class holds; a derived class adds its own flags, as the port declaration
// does with `exported_` and `parameter_`.
bool ASTInstanceDeclaration::same_instance(const ASTInstanceDeclaration& other) const {
    return same_child(type_name_, other.type_name_) &&
           same_child(declared_name_, other.declared_name_) &&
           same_child(arguments_, other.arguments_);
}

// ASTPortDeclaration

ASTPortDeclaration::ASTPortDeclaration(ASTExpression* type_name, ASTExpression* declared_name,
                                       ASTExpression* arguments)
    : ASTInstanceDeclaration(type_name, declared_name, arguments) {}

std::unique_ptr<ASTDeclaration> ASTPortDeclaration::clone() const {
    return std::make_unique<ASTPortDeclaration>(*this);
}

bool ASTPortDeclaration::equals(const ASTDeclaration* other) const {
    const auto* that = dynamic_cast<const ASTPortDeclaration*>(other);
    return that != nullptr && exported_ == that->exported_ && parameter_ == that->parameter_ &&
           same_instance(*that);
}

// ASTDeclarationList

ASTDeclarationList::ASTDeclarationList(const ASTDeclarationList& other)
    : ASTDeclaration(other), declarations_(ast_tree::copy_sequence(other.declarations_)) {
    adopt_all(declarations_);
}

// The copy is complete before the old elements are released, so `other` may even be a list nested
// inside this one.
ASTDeclarationList& ASTDeclarationList::operator=(const ASTDeclarationList& other) {
    if (this != &other) {
        ASTDeclarationList copy(other);
        ASTDeclaration::operator=(copy);
        declarations_ = std::move(copy.declarations_);
        // The elements were adopted by the local copy, which ends with this block, so they have to
        // be adopted again by this list.
        adopt_all(declarations_);
    }
    return *this;
}

// Takes ownership of the declaration; null is ignored and adds no element.
void ASTDeclarationList::append(ASTDeclaration* declaration) {
    if (declaration != nullptr) {
        declarations_.emplace_back(declaration);
        adopt(declaration);
    }
}

bool ASTDeclarationList::accept(ASTVisitor& visitor) const {
    return walk<ASTDeclaration>(visitor, this,
                                [&] { return ast_tree::walk_sequence(visitor, declarations_); });
}

std::unique_ptr<ASTDeclaration> ASTDeclarationList::clone() const {
    return std::make_unique<ASTDeclarationList>(*this);
}

// A list with one declaration does not equal that declaration standing alone, because the cast
// requires a list on both sides.
bool ASTDeclarationList::equals(const ASTDeclaration* other) const {
    const auto* that = dynamic_cast<const ASTDeclarationList*>(other);
    return that != nullptr && ast_tree::same_sequence(declarations_, that->declarations_);
}

} // namespace tarnwick
