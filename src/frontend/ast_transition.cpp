/*
 * Implements the transition nodes: the initial transition, the single transition between two
 * locations, the interaction of a connector and the list that holds transitions in order.
 * Constructors take over raw pointers, and copy constructors duplicate the children and adopt the
 * duplicates, which is what clone() uses. accept() offers the node to the visitor as an
 * ASTTransition and then its children from left to right. equals() compares the same children and
 * ignores locations and parents.
 */
#include "src/frontend/ast_transition.h"

#include "src/frontend/ast_tree.h"

namespace tarnwick {

using ast_tree::copy_child;
using ast_tree::same_child;
using ast_tree::walk;
using ast_tree::walk_child;

// ASTInitialTransition

ASTInitialTransition::ASTInitialTransition(ASTExpression* to_location, ASTStatement* action)
    : to_location_(to_location), action_(action) {
    // Sets the parent only; ownership passed to the member in the initializer list.
    adopt(to_location);
    adopt(action);
}

ASTInitialTransition::ASTInitialTransition(const ASTInitialTransition& other)
    : ASTTransition(other), to_location_(copy_child(other.to_location_)),
      action_(copy_child(other.action_)) {
    // The duplicates still carry the source's parent, so they must be adopted here to belong to
    // this tree.
    adopt(to_location_.get());
    adopt(action_.get());
}

bool ASTInitialTransition::accept(ASTVisitor& visitor) const {
    return walk<ASTTransition>(visitor, this, [&] {
        // If the location's walk returns false, the action is not walked.
        return walk_child(visitor, to_location_) && walk_child(visitor, action_);
    });
}

std::unique_ptr<ASTTransition> ASTInitialTransition::clone() const {
    // The copy constructor does the deep copying, so a child added to the class must be added
    // there for clones to have it.
    return std::make_unique<ASTInitialTransition>(*this);
}

bool ASTInitialTransition::equals(const ASTTransition* other) const {
    const auto* that = dynamic_cast<const ASTInitialTransition*>(other);
    // Two initial transitions match when both location and action do; null or another kind of
    // transition fails the cast.
    return that != nullptr && same_child(to_location_, that->to_location_) &&
           same_child(action_, that->action_);
}

// ASTSingleTransition

ASTSingleTransition::ASTSingleTransition(ASTIdExpression* port, ASTIdExpression* from_location,
                                         ASTIdExpression* to_location, ASTExpression* guard,
                                         ASTStatement* action)
    : port_(port), from_location_(from_location), to_location_(to_location), guard_(guard),
      action_(action) {
    adopt(port);
    adopt(from_location);
    adopt(to_location);
    adopt(guard);
    adopt(action);
}

ASTSingleTransition::ASTSingleTransition(const ASTSingleTransition& other)
    : ASTTransition(other), port_(copy_child(other.port_)),
      from_location_(copy_child(other.from_location_)),
      to_location_(copy_child(other.to_location_)), guard_(copy_child(other.guard_)),
      action_(copy_child(other.action_)), internal_(other.internal_) {
    // All five children need this, while internal_ is a plain value and was copied in the
    // initializer list.
    adopt(port_.get());
    adopt(from_location_.get());
    adopt(to_location_.get());
    adopt(guard_.get());
    adopt(action_.get());
}

ASTSingleTransition& ASTSingleTransition::operator=(const ASTSingleTransition& other) {
    if (this != &other) {
        // Built before anything here changes, so a throw while copying leaves this transition as
        // it was.
        ASTSingleTransition copy(other);
        // Reads from the copy and passes on the location alone, so this transition stays under its
        // parent.
        ASTTransition::operator=(copy);
        port_ = std::move(copy.port_);
        from_location_ = std::move(copy.from_location_);
        to_location_ = std::move(copy.to_location_);
        guard_ = std::move(copy.guard_);
        action_ = std::move(copy.action_);
        // Has to be carried over by hand like the children; the printer leaves out "on " for
        // internal transitions.
        internal_ = copy.internal_;
        // The moved children name the local copy as parent; without these calls they would point
        // to a destroyed node once it goes out of scope.
        adopt(port_.get());
        adopt(from_location_.get());
        adopt(to_location_.get());
        adopt(guard_.get());
        adopt(action_.get());
    }
    return *this;
}

bool ASTSingleTransition::accept(ASTVisitor& visitor) const {
    return walk<ASTTransition>(visitor, this, [&] {
        // The order is the one the printer writes: port, source, target, guard, action. The first
        // false skips the rest.
        return walk_child(visitor, port_) && walk_child(visitor, from_location_) &&
               walk_child(visitor, to_location_) && walk_child(visitor, guard_) &&
               walk_child(visitor, action_);
    });
}

std::unique_ptr<ASTTransition> ASTSingleTransition::clone() const {
    return std::make_unique<ASTSingleTransition>(*this);
}

bool ASTSingleTransition::equals(const ASTTransition* other) const {
    const auto* that = dynamic_cast<const ASTSingleTransition*>(other);
    // The flag is compared first, being cheap, and it counts: two transitions alike in every child
    // but not in this flag are unequal.
    return that != nullptr && internal_ == that->internal_ && same_child(port_, that->port_) &&
           same_child(from_location_, that->from_location_) &&
           same_child(to_location_, that->to_location_) && same_child(guard_, that->guard_) &&
           same_child(action_, that->action_);
}

// ASTInteraction

ASTInteraction::ASTInteraction(ASTExpression* ports, ASTExpression* guard,
                               ASTStatement* down_action)
    : ports_(ports), guard_(guard), down_action_(down_action) {
    adopt(ports);
    adopt(guard);
    adopt(down_action);
}

ASTInteraction::ASTInteraction(const ASTInteraction& other)
    : ASTTransition(other), ports_(copy_child(other.ports_)), guard_(copy_child(other.guard_)),
      down_action_(copy_child(other.down_action_)) {
    // Gives the copied children this interaction as parent, which also decides that the printer
    // lists the ports without commas.
    adopt(ports_.get());
    adopt(guard_.get());
    adopt(down_action_.get());
}

bool ASTInteraction::accept(ASTVisitor& visitor) const {
    return walk<ASTTransition>(visitor, this, [&] {
        // Ports come before the guard and the guard before the action, as in the printed text.
        return walk_child(visitor, ports_) && walk_child(visitor, guard_) &&
               walk_child(visitor, down_action_);
    });
}

std::unique_ptr<ASTTransition> ASTInteraction::clone() const {
    return std::make_unique<ASTInteraction>(*this);
}

bool ASTInteraction::equals(const ASTTransition* other) const {
    const auto* that = dynamic_cast<const ASTInteraction*>(other);
    // A guard or action that differs makes interactions over the same ports unequal.
    return that != nullptr && same_child(ports_, that->ports_) &&
           same_child(guard_, that->guard_) && same_child(down_action_, that->down_action_);
}

// ASTTransitionList

ASTTransitionList::ASTTransitionList(const ASTTransitionList& other)
    : ASTTransition(other), transitions_(ast_tree::copy_sequence(other.transitions_)) {
    // Each copied element gets this list as its parent in place of the original one.
    adopt_all(transitions_);
}

ASTTransitionList& ASTTransitionList::operator=(const ASTTransitionList& other) {
    if (this != &other) {
        // The old elements are freed by the move below, so everything needed from the source is
        // copied before that, even when the source is nested in one of them.
        ASTTransitionList copy(other);
        ASTTransition::operator=(copy);
        transitions_ = std::move(copy.transitions_);
        adopt_all(transitions_);
    }
    return *this;
}

void ASTTransitionList::append(ASTTransition* transition) {
    // Null is dropped, so callers can pass an optional transition on without a check. Any other
    // pointer must have no owner yet, since the list will delete it.
    if (transition != nullptr) {
        transitions_.emplace_back(transition);
        adopt(transition);
    }
}

bool ASTTransitionList::accept(ASTVisitor& visitor) const {
    return walk<ASTTransition>(visitor, this,
                               [&] { return ast_tree::walk_sequence(visitor, transitions_); });
}

std::unique_ptr<ASTTransition> ASTTransitionList::clone() const {
    return std::make_unique<ASTTransitionList>(*this);
}

bool ASTTransitionList::equals(const ASTTransition* other) const {
    // A list equals only another list: one holding a single transition does not equal that
    // transition itself.
    const auto* that = dynamic_cast<const ASTTransitionList*>(other);
    return that != nullptr && ast_tree::same_sequence(transitions_, that->transitions_);
}

} // namespace tarnwick
