/*
 * Implements the ownership rules of transitions: constructors take raw pointers over, copies clone
 * what they hold, and the destructor deletes it.
 */
#include "src/symexec/transition.h"

namespace tarnwick {

Transition::Transition(brannoc::Expression* formula) : formula_(formula) {}

Transition::Transition(brannoc::Expression* formula, variables_t&& variables)
    : formula_(formula), variables_(std::move(variables)) {}

Transition::Transition(const Transition& other)
    : formula_(other.formula_ != nullptr ? other.formula_->clone() : nullptr),
      guard_(other.guard_ != nullptr ? other.guard_->clone() : nullptr) {
    // Copying the pointers alone would make two destructors delete the same expressions.
    for (const brannoc::Expression* variable : other.variables_) {
        variables_.insert(variable->clone());
    }
    for (const auto& entry : other.expression_map_) {
        expression_map_.emplace(entry.first->clone(), entry.second->clone());
    }
}

Transition* Transition::clone() const {
    return new Transition(*this);
}

Transition::~Transition() {
    delete formula_;
    // The deleted pointers stay in the set until it is destroyed, which compares no elements.
    for (brannoc::Expression* variable : variables_) {
        delete variable;
    }
    delete guard_;
    for (const auto& entry : expression_map_) {
        delete entry.first;
        delete entry.second;
    }
}

void Transition::set_guard(brannoc::Expression* guard) {
    // Without this test, setting the current guard again would delete it and keep a dangling
    // pointer. Null removes the guard.
    if (guard != guard_) {
        delete guard_;
        guard_ = guard;
    }
}

SSATransition::SSATransition(brannoc::Expression* formula, variables_t&& variables)
    : Transition(formula, std::move(variables)) {}

Transition* SSATransition::clone() const {
    // The defaulted copy constructor runs Transition's deep copy and then copies ssa_map_.
    return new SSATransition(*this);
}

} // namespace tarnwick
