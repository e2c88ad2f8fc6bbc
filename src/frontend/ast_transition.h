#ifndef TARNWICK_FRONTEND_AST_TRANSITION_H
#define TARNWICK_FRONTEND_AST_TRANSITION_H

#include <memory>
#include <vector>

#include "src/frontend/ast_expression.h"
#include "src/frontend/ast_node.h"
#include "src/frontend/ast_statement.h"

namespace tarnwick {

class ASTTransition : public ASTNode {
public:
    // A deep copy, owned by the caller; it keeps this node's parent until adopted.
    virtual std::unique_ptr<ASTTransition> clone() const = 0;
    // Structural equality: same class, scalars and children; locations and parents aside.
    virtual bool equals(const ASTTransition* other) const = 0;

protected:
    ASTTransition() = default;
    ASTTransition(const ASTTransition&) = default;
    ASTTransition& operator=(const ASTTransition&) = default;
};

// "initial to" a control location, with an optional action.
class ASTInitialTransition : public ASTTransition {
public:
    ASTInitialTransition(ASTExpression* to_location, ASTStatement* action);
    ASTInitialTransition(const ASTInitialTransition& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTTransition> clone() const override;
    bool equals(const ASTTransition* other) const override;

    const ASTExpression* to_location() const { return to_location_.get(); }
    const ASTStatement* action() const { return action_.get(); }
    void set_to_location(ASTExpression* to_location) { replace(to_location_, to_location); }
    void set_action(ASTStatement* action) { replace(action_, action); }

private:
    std::unique_ptr<ASTExpression> to_location_;
    std::unique_ptr<ASTStatement> action_;
};

// A guarded transition of an atom type. An internal transition has no port of its own: its
// `port` is named after the keyword that introduced it.
class ASTSingleTransition : public ASTTransition {
public:
    ASTSingleTransition(ASTIdExpression* port, ASTIdExpression* from_location,
                        ASTIdExpression* to_location, ASTExpression* guard, ASTStatement* action);
    ASTSingleTransition(const ASTSingleTransition& other);
    ASTSingleTransition& operator=(const ASTSingleTransition& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTTransition> clone() const override;
    bool equals(const ASTTransition* other) const override;

    const ASTIdExpression* port() const { return port_.get(); }
    const ASTIdExpression* from_location() const { return from_location_.get(); }
    const ASTIdExpression* to_location() const { return to_location_.get(); }
    const ASTExpression* guard() const { return guard_.get(); }
    const ASTStatement* action() const { return action_.get(); }
    bool internal() const { return internal_; }

    void set_port(ASTIdExpression* port) { replace(port_, port); }
    void set_from_location(ASTIdExpression* from_location) {
        replace(from_location_, from_location);
    }
    void set_to_location(ASTIdExpression* to_location) { replace(to_location_, to_location); }
    void set_guard(ASTExpression* guard) { replace(guard_, guard); }
    void set_action(ASTStatement* action) { replace(action_, action); }
    void set_internal(bool internal) { internal_ = internal; }

private:
    std::unique_ptr<ASTIdExpression> port_;
    std::unique_ptr<ASTIdExpression> from_location_;
    std::unique_ptr<ASTIdExpression> to_location_;
    std::unique_ptr<ASTExpression> guard_;
    std::unique_ptr<ASTStatement> action_;
    bool internal_ = false;
};

// The interaction of a connector type: all its ports at once, with a guard, a down action or
// both.
class ASTInteraction : public ASTTransition {
public:
    ASTInteraction(ASTExpression* ports, ASTExpression* guard, ASTStatement* down_action);
    ASTInteraction(const ASTInteraction& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTTransition> clone() const override;
    bool equals(const ASTTransition* other) const override;

    const ASTExpression* ports() const { return ports_.get(); }
    const ASTExpression* guard() const { return guard_.get(); }
    const ASTStatement* down_action() const { return down_action_.get(); }
    void set_ports(ASTExpression* ports) { replace(ports_, ports); }
    void set_guard(ASTExpression* guard) { replace(guard_, guard); }
    void set_down_action(ASTStatement* down_action) { replace(down_action_, down_action); }

private:
    std::unique_ptr<ASTExpression> ports_;
    std::unique_ptr<ASTExpression> guard_;
    std::unique_ptr<ASTStatement> down_action_;
};

// Two or more transitions (or interactions) in source order.
class ASTTransitionList : public ASTTransition {
public:
    ASTTransitionList() = default;
    ASTTransitionList(const ASTTransitionList& other);
    ASTTransitionList& operator=(const ASTTransitionList& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTTransition> clone() const override;
    bool equals(const ASTTransition* other) const override;

    const std::vector<std::unique_ptr<ASTTransition>>& transitions() const { return transitions_; }
    // Takes `transition` as the last element; an absent one is ignored.
    void append(ASTTransition* transition);

private:
    std::vector<std::unique_ptr<ASTTransition>> transitions_;
};

} // namespace tarnwick

#endif
