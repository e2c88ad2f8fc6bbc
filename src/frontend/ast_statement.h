/*
 * Declares the statement family of the syntax tree: a base with cloning and comparison, and three
 * concrete kinds. Nodes own their children through unique_ptr and hand out plain pointers for
 * reading, while raw pointers passed in change owner. Since conditionals and compounds hold
 * children by the base type, statements nest to any depth.
 */
#ifndef TARNWICK_FRONTEND_AST_STATEMENT_H
#define TARNWICK_FRONTEND_AST_STATEMENT_H

#include <memory>
#include <vector>

#include "src/frontend/ast_node.h"

namespace tarnwick {

class ASTExpression;

// Clauses and sequences hold statements through this type, so they are copied with clone() and
// compared with equals() without knowing the concrete class.
class ASTStatement : public ASTNode {
public:
    // A deep copy, owned by the caller; it keeps this node's parent until adopted.
    virtual std::unique_ptr<ASTStatement> clone() const = 0;
    // Structural equality: same class, scalars and children; locations and parents aside.
    virtual bool equals(const ASTStatement* other) const = 0;

protected:
    ASTStatement() = default;
    // Protected, so outside code cannot copy just the base part of a statement.
    ASTStatement(const ASTStatement&) = default;
    // Uses ASTNode's assignment, so it takes over the location but not the parent.
    ASTStatement& operator=(const ASTStatement&) = default;
};

// An assignment used as a statement.
class ASTExpressionStatement : public ASTStatement {
public:
    explicit ASTExpressionStatement(ASTExpression* expression);
    // Declaring the copy operations suppresses the implicit moves, so std::move on such a node
    // still makes a deep copy.
    ASTExpressionStatement(const ASTExpressionStatement& other);
    ASTExpressionStatement& operator=(const ASTExpressionStatement& other);
    ~ASTExpressionStatement() override;

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTStatement> clone() const override;
    bool equals(const ASTStatement* other) const override;

    // The node stays the owner; the pointer is valid until the expression is replaced or the node
    // destroyed.
    const ASTExpression* expression() const { return expression_.get(); }
    void set_expression(ASTExpression* expression);

private:
    std::unique_ptr<ASTExpression> expression_;
};

class ASTIfStatement : public ASTStatement {
public:
    ASTIfStatement(ASTExpression* condition, ASTStatement* then_clause, ASTStatement* else_clause);
    ASTIfStatement(const ASTIfStatement& other);
    ASTIfStatement& operator=(const ASTIfStatement& other);
    ~ASTIfStatement() override;

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTStatement> clone() const override;
    bool equals(const ASTStatement* other) const override;

    const ASTExpression* condition() const { return condition_.get(); }
    const ASTStatement* then_clause() const { return then_clause_.get(); }
    // Absent when the source has no "else".
    const ASTStatement* else_clause() const { return else_clause_.get(); }
    // Defined in the source file, unlike the clause setters, because replacing an ASTExpression
    // needs its complete type.
    void set_condition(ASTExpression* condition);
    void set_then_clause(ASTStatement* then_clause) { replace(then_clause_, then_clause); }
    void set_else_clause(ASTStatement* else_clause) { replace(else_clause_, else_clause); }

private:
    std::unique_ptr<ASTExpression> condition_;
    std::unique_ptr<ASTStatement> then_clause_;
    std::unique_ptr<ASTStatement> else_clause_;
};

// Two or more statements in sequence.
class ASTCompoundStatement : public ASTStatement {
public:
    // Starts empty and is filled through append().
    ASTCompoundStatement() = default;
    ASTCompoundStatement(const ASTCompoundStatement& other);
    ASTCompoundStatement& operator=(const ASTCompoundStatement& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTStatement> clone() const override;
    bool equals(const ASTStatement* other) const override;

    const std::vector<std::unique_ptr<ASTStatement>>& statements() const { return statements_; }
    // Takes `statement` as the last element; an absent one is ignored.
    void append(ASTStatement* statement);

private:
    std::vector<std::unique_ptr<ASTStatement>> statements_;
};

} // namespace tarnwick

#endif
