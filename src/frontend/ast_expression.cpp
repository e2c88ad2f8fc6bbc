/*
 * Implements the expression nodes: plain and dotted names, literals, unary and binary operations,
 * and lists. A node owns its operands, and each operand has a parent link that must be renewed
 * when it changes owner, so construction, copying and assignment end with adoption wherever there
 * are children. Assignment first builds a complete local copy and then moves its children over.
 * accept() passes walk() a callback for the children, and equals() compares class, scalars and
 * children.
 */
#include "src/frontend/ast_expression.h"

#include "src/frontend/ast_tree.h"

namespace tarnwick {

using ast_tree::copy_child;
using ast_tree::same_child;
using ast_tree::same_name;
using ast_tree::walk;
using ast_tree::walk_child;

// ASTIdExpression

ASTIdExpression::ASTIdExpression(ASTName* name) : name_(name) {
    adopt(name);
}

// Copies the name node too, so renaming one expression later leaves the other as it was.
ASTIdExpression::ASTIdExpression(const ASTIdExpression& other)
    : ASTExpression(other), name_(copy_child(other.name_)) {
    adopt(name_.get());
}

ASTIdExpression& ASTIdExpression::operator=(const ASTIdExpression& other) {
    // Assigning a node to itself would change nothing, so the copy is saved.
    if (this != &other) {
        // Made before this node is touched: if an allocation throws here, the old name is still in
        // place.
        ASTIdExpression copy(other);
        ASTExpression::operator=(copy);
        name_ = std::move(copy.name_);
        // The copy constructor made the local `copy` the parent of this name; without the call the
        // link would outlive that object, which ends with this block.
        adopt(name_.get());
    }
    return *this;
}

bool ASTIdExpression::accept(ASTVisitor& visitor) const {
    return walk<ASTExpression>(visitor, this, [&] { return walk_child(visitor, name_); });
}

std::unique_ptr<ASTExpression> ASTIdExpression::clone() const {
    return std::make_unique<ASTIdExpression>(*this);
}

bool ASTIdExpression::equals(const ASTExpression* other) const {
    const auto* that = dynamic_cast<const ASTIdExpression*>(other);
    // Names are ASTName nodes and not expressions, so they are compared with same_name() and not
    // with same_child().
    return that != nullptr && same_name(name_, that->name_);
}

// ASTQualifiedIdExpression

ASTQualifiedIdExpression::ASTQualifiedIdExpression(ASTName* qualifier, ASTName* name)
    : qualifier_(qualifier), name_(name) {
    adopt(qualifier);
    adopt(name);
}

ASTQualifiedIdExpression::ASTQualifiedIdExpression(const ASTQualifiedIdExpression& other)
    : ASTExpression(other), qualifier_(copy_child(other.qualifier_)),
      name_(copy_child(other.name_)) {
    // Each part is linked separately, since both are direct children of this node.
    adopt(qualifier_.get());
    adopt(name_.get());
}

bool ASTQualifiedIdExpression::accept(ASTVisitor& visitor) const {
    return walk<ASTExpression>(visitor, this, [&] {
        // The qualifier is visited first, matching the order in the source; false from it leaves
        // the name unvisited.
        return walk_child(visitor, qualifier_) && walk_child(visitor, name_);
    });
}

std::unique_ptr<ASTExpression> ASTQualifiedIdExpression::clone() const {
    return std::make_unique<ASTQualifiedIdExpression>(*this);
}

bool ASTQualifiedIdExpression::equals(const ASTExpression* other) const {
    const auto* that = dynamic_cast<const ASTQualifiedIdExpression*>(other);
    // For `a.b` against `a.c` the qualifiers match and the names decide; a plain `b` has already
    // failed the cast.
    return that != nullptr && same_name(qualifier_, that->qualifier_) &&
           same_name(name_, that->name_);
}

// ASTLiteralExpression

ASTLiteralExpression::ASTLiteralExpression(std::string value, LiteralType literal_type)
    : value_(std::move(value)), literal_type_(literal_type) {}

bool ASTLiteralExpression::accept(ASTVisitor& visitor) const {
    // A literal has no children, so the callback only reports success and lets the walk go on.
    return walk<ASTExpression>(visitor, this, [] { return true; });
}

std::unique_ptr<ASTExpression> ASTLiteralExpression::clone() const {
    // The defaulted copy constructor is enough here, because there are no children to adopt.
    return std::make_unique<ASTLiteralExpression>(*this);
}

bool ASTLiteralExpression::equals(const ASTExpression* other) const {
    const auto* that = dynamic_cast<const ASTLiteralExpression*>(other);
    // Compares the spelling and not the number: "1.0" and "1.00" differ, and so do an integer and
    // a float literal that are both written "1".
    return that != nullptr && value_ == that->value_ && literal_type_ == that->literal_type_;
}

// ASTUnaryExpression

ASTUnaryExpression::ASTUnaryExpression(Operator un_operator, ASTExpression* operand)
    : un_operator_(un_operator), operand_(operand) {
    adopt(operand);
}

ASTUnaryExpression::ASTUnaryExpression(const ASTUnaryExpression& other)
    : ASTExpression(other), un_operator_(other.un_operator_), operand_(copy_child(other.operand_)) {
    adopt(operand_.get());
}

ASTUnaryExpression& ASTUnaryExpression::operator=(const ASTUnaryExpression& other) {
    if (this != &other) {
        // `other` may lie inside this node, as when the outer minus of -(-x) is assigned its own
        // operand. Copying first keeps what is needed before the old operand is destroyed.
        ASTUnaryExpression copy(other);
        ASTExpression::operator=(copy);
        un_operator_ = copy.un_operator_;
        // Frees the old operand, and possibly `other` with it, so nothing from here on may read
        // `other`.
        operand_ = std::move(copy.operand_);
        adopt(operand_.get());
    }
    return *this;
}

bool ASTUnaryExpression::accept(ASTVisitor& visitor) const {
    return walk<ASTExpression>(visitor, this, [&] { return walk_child(visitor, operand_); });
}

bool ASTUnaryExpression::is_boolean_expression() const {
    // Decided by the operator alone: a negation with OP_NOT is Boolean whatever its operand is,
    // and OP_MINUS is not.
    return un_operator_ == OP_NOT;
}

std::unique_ptr<ASTExpression> ASTUnaryExpression::clone() const {
    return std::make_unique<ASTUnaryExpression>(*this);
}

bool ASTUnaryExpression::equals(const ASTExpression* other) const {
    const auto* that = dynamic_cast<const ASTUnaryExpression*>(other);
    // The operator is compared first because it is cheap and spares a walk through the operands
    // when it differs.
    return that != nullptr && un_operator_ == that->un_operator_ &&
           same_child(operand_, that->operand_);
}

// ASTBinaryExpression

ASTBinaryExpression::ASTBinaryExpression(ASTExpression* left, Operator bin_operator,
                                         ASTExpression* right)
    : left_(left), bin_operator_(bin_operator), right_(right) {
    adopt(left);
    adopt(right);
}

ASTBinaryExpression::ASTBinaryExpression(const ASTBinaryExpression& other)
    : ASTExpression(other), left_(copy_child(other.left_)), bin_operator_(other.bin_operator_),
      right_(copy_child(other.right_)) {
    adopt(left_.get());
    adopt(right_.get());
}

ASTBinaryExpression& ASTBinaryExpression::operator=(const ASTBinaryExpression& other) {
    if (this != &other) {
        // Both operands are copied before either is replaced, so assigning a node from its own
        // left or right subtree works.
        ASTBinaryExpression copy(other);
        ASTExpression::operator=(copy);
        left_ = std::move(copy.left_);
        bin_operator_ = copy.bin_operator_;
        right_ = std::move(copy.right_);
        // Both operands still name `copy` as their parent at this point and have to be linked to
        // this node.
        adopt(left_.get());
        adopt(right_.get());
    }
    return *this;
}

bool ASTBinaryExpression::accept(ASTVisitor& visitor) const {
    // Left goes before right; false from the left side leaves the right side unvisited.
    return walk<ASTExpression>(
        visitor, this, [&] { return walk_child(visitor, left_) && walk_child(visitor, right_); });
}

bool ASTBinaryExpression::is_boolean_expression() const {
    // Relies on the enum values: OP_EQ to OP_OR are 1 to 8. OP_LT (6) gives true, while OP_ASSIGN
    // (0) and OP_PLUS (12) fall outside. A new operator placed inside the range counts as Boolean.
    return bin_operator_ >= OP_EQ && bin_operator_ <= OP_OR;
}

std::unique_ptr<ASTExpression> ASTBinaryExpression::clone() const {
    return std::make_unique<ASTBinaryExpression>(*this);
}

bool ASTBinaryExpression::equals(const ASTExpression* other) const {
    const auto* that = dynamic_cast<const ASTBinaryExpression*>(other);
    // Operands are compared by position, so `a + b` and `b + a` are not equal.
    return that != nullptr && bin_operator_ == that->bin_operator_ &&
           same_child(left_, that->left_) && same_child(right_, that->right_);
}

// ASTExpressionList

ASTExpressionList::ASTExpressionList(const ASTExpressionList& other)
    : ASTExpression(other), expressions_(ast_tree::copy_sequence(other.expressions_)) {
    adopt_all(expressions_);
}

ASTExpressionList& ASTExpressionList::operator=(const ASTExpressionList& other) {
    if (this != &other) {
        // The new elements are complete before the old ones go, so a failed copy leaves the list
        // unchanged.
        ASTExpressionList copy(other);
        ASTExpression::operator=(copy);
        expressions_ = std::move(copy.expressions_);
        // Moving the vector transfers the nodes themselves, with `copy` still recorded as their
        // parent.
        adopt_all(expressions_);
    }
    return *this;
}

void ASTExpressionList::append(ASTExpression* expression) {
    // Keeps null entries out of the list, so a caller can pass on an optional expression without
    // testing it.
    if (expression != nullptr) {
        expressions_.emplace_back(expression);
        adopt(expression);
    }
}

bool ASTExpressionList::accept(ASTVisitor& visitor) const {
    // A false result from the elements goes back to walk(), as with the fixed children of the
    // other nodes.
    return walk<ASTExpression>(visitor, this,
                               [&] { return ast_tree::walk_sequence(visitor, expressions_); });
}

std::unique_ptr<ASTExpression> ASTExpressionList::clone() const {
    return std::make_unique<ASTExpressionList>(*this);
}

bool ASTExpressionList::equals(const ASTExpression* other) const {
    const auto* that = dynamic_cast<const ASTExpressionList*>(other);
    // A list holding a single name is not equal to that bare name, because the cast fails on the
    // class.
    return that != nullptr && ast_tree::same_sequence(expressions_, that->expressions_);
}

} // namespace tarnwick
