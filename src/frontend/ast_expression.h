/*
 * Declares the expression nodes that make up names, conditions, assignments, arguments and lists
 * in the syntax tree. The abstract base offers cloning, comparison and a test for Boolean form, so
 * callers can work through an ASTExpression pointer. Nodes with children own them and take them as
 * raw pointers, so one node must not be handed to two parents. Getters of single children lend
 * const pointers, and setters exchange the child.
 */
#ifndef TARNWICK_FRONTEND_AST_EXPRESSION_H
#define TARNWICK_FRONTEND_AST_EXPRESSION_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/frontend/ast_node.h"

namespace tarnwick {

// Base of the expressions. Copying is protected, so a copy through the base has to go through
// clone(), which keeps the concrete class.
class ASTExpression : public ASTNode {
public:
    // Tells by form and not by type: names and literals keep this default, so a LIT_BOOL literal
    // gives false as well.
    virtual bool is_boolean_expression() const { return false; }
    // A deep copy, owned by the caller; it keeps this node's parent until adopted.
    virtual std::unique_ptr<ASTExpression> clone() const = 0;
    // Structural equality: same class, scalars and children; locations and parents aside.
    virtual bool equals(const ASTExpression* other) const = 0;

protected:
    // Needed by the derived constructors, since the declared copy constructor suppresses the
    // implicit one.
    ASTExpression() = default;
    ASTExpression(const ASTExpression&) = default;
    ASTExpression& operator=(const ASTExpression&) = default;
};

// A plain name.
class ASTIdExpression : public ASTExpression {
public:
    // Explicit, so an ASTName pointer does not turn into a temporary expression that would take
    // and delete the name.
    explicit ASTIdExpression(ASTName* name);
    ASTIdExpression(const ASTIdExpression& other);
    ASTIdExpression& operator=(const ASTIdExpression& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTExpression> clone() const override;
    bool equals(const ASTExpression* other) const override;

    const ASTName* name() const { return name_.get(); }
    void set_name(ASTName* name) { replace(name_, name); }

private:
    std::unique_ptr<ASTName> name_;
};

// A dotted name: `qualifier` "." `name`.
class ASTQualifiedIdExpression : public ASTExpression {
public:
    ASTQualifiedIdExpression(ASTName* qualifier, ASTName* name);
    // Assignment is not declared, and the unique_ptr members cause the implicit one to be deleted;
    // a dotted name is copied by construction or clone().
    ASTQualifiedIdExpression(const ASTQualifiedIdExpression& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTExpression> clone() const override;
    bool equals(const ASTExpression* other) const override;

    const ASTName* qualifier() const { return qualifier_.get(); }
    const ASTName* name() const { return name_.get(); }
    void set_qualifier(ASTName* qualifier) { replace(qualifier_, qualifier); }
    void set_name(ASTName* name) { replace(name_, name); }

private:
    std::unique_ptr<ASTName> qualifier_;
    std::unique_ptr<ASTName> name_;
};

// A constant kept as text with its kind; it is not converted to a number here. With no setters, it
// changes only by assignment.
class ASTLiteralExpression : public ASTExpression {
public:
    enum LiteralType : std::uint32_t { LIT_FLOAT = 0, LIT_INT = 1, LIT_BOOL = 2 };

    ASTLiteralExpression(std::string value, LiteralType literal_type);
    // Memberwise copying is correct because a literal owns no child nodes whose parent would need
    // renewing.
    ASTLiteralExpression(const ASTLiteralExpression& other) = default;
    ASTLiteralExpression& operator=(const ASTLiteralExpression& other) = default;

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTExpression> clone() const override;
    bool equals(const ASTExpression* other) const override;

    // The literal as written in the source.
    const std::string& value() const { return value_; }
    LiteralType literal_type() const { return literal_type_; }

private:
    std::string value_;
    LiteralType literal_type_;
};

// An operator applied to one owned operand.
class ASTUnaryExpression : public ASTExpression {
public:
    // Separate from the operators of ASTBinaryExpression: OP_MINUS is 0 here and 10 there, so the
    // values must not be mixed.
    enum Operator : std::uint32_t { OP_MINUS = 0, OP_NOT = 1 };

    ASTUnaryExpression(Operator un_operator, ASTExpression* operand);
    ASTUnaryExpression(const ASTUnaryExpression& other);
    // Written by hand because the operand has to be cloned and then adopted by this node.
    ASTUnaryExpression& operator=(const ASTUnaryExpression& other);

    bool accept(ASTVisitor& visitor) const override;
    bool is_boolean_expression() const override;
    std::unique_ptr<ASTExpression> clone() const override;
    bool equals(const ASTExpression* other) const override;

    Operator un_operator() const { return un_operator_; }
    const ASTExpression* operand() const { return operand_.get(); }
    void set_operand(ASTExpression* operand) { replace(operand_, operand); }

private:
    // Has no default value, so each constructor must set it.
    Operator un_operator_;
    std::unique_ptr<ASTExpression> operand_;
};

// An operator between two owned operands. Assignments are represented here too, as OP_ASSIGN.
class ASTBinaryExpression : public ASTExpression {
public:
    // The order matters: is_boolean_expression() tests the range from OP_EQ to OP_OR, so
    // comparisons and connectives must stay together and other operators outside.
    enum Operator : std::uint32_t {
        OP_ASSIGN = 0, // the left side is the assigned variable
        OP_EQ = 1,
        OP_NE = 2,
        OP_GE = 3,
        OP_GT = 4,
        OP_LE = 5,
        OP_LT = 6,
        OP_AND = 7,
        OP_OR = 8,
        OP_DIV = 9,
        OP_MINUS = 10,
        OP_MULT = 11,
        OP_PLUS = 12
    };

    // Parameters follow the infix order, left, operator, right; the operand order counts in
    // equals().
    ASTBinaryExpression(ASTExpression* left, Operator bin_operator, ASTExpression* right);
    ASTBinaryExpression(const ASTBinaryExpression& other);
    ASTBinaryExpression& operator=(const ASTBinaryExpression& other);

    bool accept(ASTVisitor& visitor) const override;
    // True for the comparisons and the Boolean connectives.
    bool is_boolean_expression() const override;
    std::unique_ptr<ASTExpression> clone() const override;
    bool equals(const ASTExpression* other) const override;

    const ASTExpression* left() const { return left_.get(); }
    Operator bin_operator() const { return bin_operator_; }
    const ASTExpression* right() const { return right_.get(); }
    void set_left(ASTExpression* left) { replace(left_, left); }
    void set_right(ASTExpression* right) { replace(right_, right); }

private:
    // The members stand in the order in which the constructors initialize them.
    std::unique_ptr<ASTExpression> left_;
    Operator bin_operator_;
    std::unique_ptr<ASTExpression> right_;
};

// Two or more expressions where the grammar allows several: places, arguments, port names,
// targets.
class ASTExpressionList : public ASTExpression {
public:
    // Starts empty and is filled through append(); nothing in the class enforces a minimum of two
    // elements.
    ASTExpressionList() = default;
    ASTExpressionList(const ASTExpressionList& other);
    ASTExpressionList& operator=(const ASTExpressionList& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTExpression> clone() const override;
    bool equals(const ASTExpression* other) const override;

    // The vector is read-only, but its unique_ptr elements still give access to non-const nodes. A
    // later append() may reallocate and invalidate iterators and references into it, though not
    // the nodes.
    const std::vector<std::unique_ptr<ASTExpression>>& expressions() const { return expressions_; }
    // Takes `expression` as the last element; an absent one is ignored.
    void append(ASTExpression* expression);

private:
    // Holds no null entries, since append() drops them.
    std::vector<std::unique_ptr<ASTExpression>> expressions_;
};

} // namespace tarnwick

#endif
