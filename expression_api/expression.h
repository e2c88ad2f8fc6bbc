/*
 * Declares handles on formulas, in a scalar and a BDD kind, and sets of such handles. Callers hold
 * raw pointers and delete what clone and the conversions give them. An identifier set by the
 * builder, not the formula's structure, orders a set, so two handles of one node cannot both be in
 * it. The static kind tests belong before the get casts, which do not check.
 */
#ifndef EXPRESSION_API_EXPRESSION_H
#define EXPRESSION_API_EXPRESSION_H

#include "core/dd/dd.h"
#include "core/node/node.h"

#include <cstddef>
#include <ostream>
#include <set>
#include <string>

namespace brannoc {

class Environment;
class ExpressionBuilder;

// A handle on a formula: a hash-consed library node or a decision-diagram node. Handles of one
// node share one positive identifier, given by the builder's registry.
class Expression {
public:
    size_t hash_code() const;

    virtual Expression* clone() const = 0;
    virtual void print(std::ostream& out) const = 0;
    virtual std::string to_string() const = 0;
    virtual bool equals(const Expression& other) const = 0;
    virtual size_t size() const = 0;
    virtual size_t tree_size() const = 0;
    virtual ~Expression() = default;

protected:
    Expression() = default;
    // A copied BDD handle would give back a reference it never took, so a second handle comes from
    // clone.
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

private:
    friend class ExpressionBuilder;
    friend struct LtExpression;
    // Stays 0 until the builder sets it; LtExpression would take all handles left at 0 for one
    // element.
    size_t id_ = 0;
};

class BddExpression;

class ScalarExpression : public Expression {
public:
    // Null when the formula cannot be booleanised.
    virtual BddExpression* to_bdd(const Environment& env) const = 0;

    static bool is_expression_scalar(const Expression& expression);
    // False for null, since dynamic_cast passes null through.
    static bool is_expression_scalar(const Expression* expression);
};

class BddExpression : public Expression {
public:
    virtual ScalarExpression* to_scalar(const Environment& env) const = 0;
    virtual size_t bdd_size() const = 0;
    virtual double count_minterm(unsigned long variables) const = 0;

    static bool is_expression_bdd(const Expression& expression);
    static bool is_expression_bdd(const Expression* expression);
};

class ScalarExpressionImpl : public ScalarExpression {
public:
    explicit ScalarExpressionImpl(node_ptr body) : body_(body) {}

    Expression* clone() const override;
    void print(std::ostream& out) const override;
    std::string to_string() const override;
    bool equals(const Expression& other) const override;
    size_t size() const override;
    size_t tree_size() const override;
    BddExpression* to_bdd(const Environment& env) const override;

    node_ptr body() const { return body_; }
    // Leaves the identifier as it was, so the handle keeps the one registered for its former node.
    void set_body(node_ptr body) { body_ = body; }
    node_ptr brannoc_hash_code() const { return body_; }

    static const ScalarExpressionImpl& get(const Expression& expression);
    static const ScalarExpressionImpl* get(const Expression* expression);

private:
    node_ptr body_; // belongs to the library's node manager
};

class BddExpressionImpl : public BddExpression {
public:
    // Takes over one reference that the caller holds on the node.
    explicit BddExpressionImpl(DdNode* body) : body_(body) {}
    ~BddExpressionImpl() override;

    Expression* clone() const override;
    void print(std::ostream& out) const override;
    std::string to_string() const override;
    bool equals(const Expression& other) const override;
    size_t size() const override;
    size_t tree_size() const override;
    ScalarExpression* to_scalar(const Environment& env) const override;
    size_t bdd_size() const override;
    double count_minterm(unsigned long variables) const override;

    // Borrowed from the handle, which gives back its reference on destruction; bdd_dup is needed
    // to keep the node longer.
    DdNode* body() const { return body_; }
    // Neither takes nor frees a reference: the destructor will give back one on the new body,
    // which the caller must therefore supply.
    void set_body(DdNode* body) { body_ = body; }
    DdNode* brannoc_hash_code() const { return body_; }
    DDMgr_ptr get_manager() const;

    static const BddExpressionImpl& get(const Expression& expression);
    static const BddExpressionImpl* get(const Expression* expression);

private:
    DdNode* body_;
};

// Null sorts before every handle and is not less than itself, which keeps the order strict. Scalar
// and BDD identifiers come from one counter, so a set can mix both kinds: 3 and 3 are one element,
// 3 and 4 are two.
struct LtExpression {
    bool operator()(const Expression* a, const Expression* b) const {
        return b != nullptr && (a == nullptr || a->id_ < b->id_);
    }
};

using ExpressionSet = std::set<Expression*, LtExpression>;

std::ostream& operator<<(std::ostream& out, const Expression& expression);
std::ostream& operator<<(std::ostream& out, const ExpressionSet& set);

void set_union(ExpressionSet& a, const ExpressionSet& b);
void set_intersection(ExpressionSet& a, const ExpressionSet& b);
void set_difference(ExpressionSet& a, const ExpressionSet& b);
void set_union_move(ExpressionSet& a, ExpressionSet& b);
ExpressionSet* set_copy(const ExpressionSet& a);
void set_clear(ExpressionSet& a);
void set_clear(ExpressionSet* a);

} // namespace brannoc

#endif
