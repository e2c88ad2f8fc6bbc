/*
 * Implements the statement nodes: construction, deep copying, assignment, walking and comparison.
 * Children live in unique_ptr members, and each operation that brings in a child also adopts it,
 * so that its parent pointer names the new owner. clone() relies on the copy constructors, and
 * assignment builds on them too by making a full copy first and moving its children over. accept()
 * and equals() recurse through the same children, with the shared work left to the ast_tree
 * helpers.
 */
#include "src/frontend/ast_statement.h"

#include "src/frontend/ast_expression.h"
#include "src/frontend/ast_tree.h"

namespace tarnwick {

using ast_tree::copy_child;
using ast_tree::same_child;
using ast_tree::walk;
using ast_tree::walk_child;

// ASTExpressionStatement

ASTExpressionStatement::ASTExpressionStatement(ASTExpression* expression)
    : expression_(expression) {
    // The member already owns the child; this only sets its parent, which the printer's choice of
    // separators depends on.
    adopt(expression);
}

ASTExpressionStatement::ASTExpressionStatement(const ASTExpressionStatement& other)
    : ASTStatement(other), expression_(copy_child(other.expression_)) {
    // A copied node keeps its source's parent, so without this the new child would point into the
    // other tree.
    adopt(expression_.get());
}

ASTExpressionStatement& ASTExpressionStatement::operator=(const ASTExpressionStatement& other) {
    if (this != &other) {
        // Copying first matters when the source sits inside this statement's own subtree: the
        // later moves free the old children, and the source with them. It also leaves the target
        // unchanged if copying throws.
        ASTExpressionStatement copy(other);
        ASTStatement::operator=(copy);
        expression_ = std::move(copy.expression_);
        // The moved child still names the local copy as its parent, which is about to be
        // destroyed.
        adopt(expression_.get());
    }
    return *this;
}

// Defined here because the header only forward-declares ASTExpression, and unique_ptr needs the
// complete type to delete it.
ASTExpressionStatement::~ASTExpressionStatement() = default;

void ASTExpressionStatement::set_expression(ASTExpression* expression) {
    // Setting the expression already held does nothing; any other pointer frees the old one.
    replace(expression_, expression);
}

bool ASTExpressionStatement::accept(ASTVisitor& visitor) const {
    return walk<ASTStatement>(visitor, this, [&] { return walk_child(visitor, expression_); });
}

std::unique_ptr<ASTStatement> ASTExpressionStatement::clone() const {
    return std::make_unique<ASTExpressionStatement>(*this);
}

bool ASTExpressionStatement::equals(const ASTStatement* other) const {
    const auto* that = dynamic_cast<const ASTExpressionStatement*>(other);
    // A null argument fails the cast too, so comparing with null gives false.
    return that != nullptr && same_child(expression_, that->expression_);
}

// ASTIfStatement

ASTIfStatement::ASTIfStatement(ASTExpression* condition, ASTStatement* then_clause,
                               ASTStatement* else_clause)
    : condition_(condition), then_clause_(then_clause), else_clause_(else_clause) {
    adopt(condition);
    adopt(then_clause);
    adopt(else_clause);
}

ASTIfStatement::ASTIfStatement(const ASTIfStatement& other)
    : ASTStatement(other), condition_(copy_child(other.condition_)),
      then_clause_(copy_child(other.then_clause_)), else_clause_(copy_child(other.else_clause_)) {
    adopt(condition_.get());
    adopt(then_clause_.get());
    adopt(else_clause_.get());
}

ASTIfStatement& ASTIfStatement::operator=(const ASTIfStatement& other) {
    if (this != &other) {
        ASTIfStatement copy(other);
        // Takes the location from the copy; this statement keeps its own parent.
        ASTStatement::operator=(copy);
        condition_ = std::move(copy.condition_);
        then_clause_ = std::move(copy.then_clause_);
        else_clause_ = std::move(copy.else_clause_);
        adopt(condition_.get());
        adopt(then_clause_.get());
        adopt(else_clause_.get());
    }
    return *this;
}

ASTIfStatement::~ASTIfStatement() = default;

void ASTIfStatement::set_condition(ASTExpression* condition) {
    replace(condition_, condition);
}

bool ASTIfStatement::accept(ASTVisitor& visitor) const {
    return walk<ASTStatement>(visitor, this, [&] {
        // Children are walked in source order, and && ends the walk at the first one that returns
        // false.
        return walk_child(visitor, condition_) && walk_child(visitor, then_clause_) &&
               walk_child(visitor, else_clause_);
    });
}

std::unique_ptr<ASTStatement> ASTIfStatement::clone() const {
    return std::make_unique<ASTIfStatement>(*this);
}

bool ASTIfStatement::equals(const ASTStatement* other) const {
    const auto* that = dynamic_cast<const ASTIfStatement*>(other);
    return that != nullptr && same_child(condition_, that->condition_) &&
           same_child(then_clause_, that->then_clause_) &&
           same_child(else_clause_, that->else_clause_);
}

// ASTCompoundStatement

ASTCompoundStatement::ASTCompoundStatement(const ASTCompoundStatement& other)
    : ASTStatement(other), statements_(ast_tree::copy_sequence(other.statements_)) {
    // Without this the copied statements would keep the parent of the originals.
    adopt_all(statements_);
}

ASTCompoundStatement& ASTCompoundStatement::operator=(const ASTCompoundStatement& other) {
    if (this != &other) {
        ASTCompoundStatement copy(other);
        ASTStatement::operator=(copy);
        statements_ = std::move(copy.statements_);
        adopt_all(statements_);
    }
    return *this;
}

void ASTCompoundStatement::append(ASTStatement* statement) {
    // The pointer must not belong to another node already, as the vector will delete it.
    if (statement != nullptr) {
        statements_.emplace_back(statement);
        adopt(statement);
    }
}

bool ASTCompoundStatement::accept(ASTVisitor& visitor) const {
    return walk<ASTStatement>(visitor, this,
                              [&] { return ast_tree::walk_sequence(visitor, statements_); });
}

std::unique_ptr<ASTStatement> ASTCompoundStatement::clone() const {
    return std::make_unique<ASTCompoundStatement>(*this);
}

bool ASTCompoundStatement::equals(const ASTStatement* other) const {
    const auto* that = dynamic_cast<const ASTCompoundStatement*>(other);
    return that != nullptr && ast_tree::same_sequence(statements_, that->statements_);
}

} // namespace tarnwick
