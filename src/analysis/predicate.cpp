/*
 * Ties a predicate expression to its Boolean variable for one shared lifetime: the destructor
 * frees both, and a clone copies both, so neither object depends on the other.
 */
#include "src/analysis/predicate.h"

#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"

namespace tarnwick {

Predicate::Predicate(brannoc::Expression* expression, brannoc::Expression* abstraction_variable)
    : expression_(expression), abstraction_variable_(abstraction_variable) {}

// The expression is dereferenced to build the variable, so it must not be null here.
Predicate::Predicate(brannoc::Environment& env, brannoc::Expression* expression)
    : expression_(expression),
      abstraction_variable_(
          brannoc::ExpressionBuilder::get_instance().expression_assoc_variable(env, *expression)) {}

Predicate::~Predicate() {
    delete expression_;
    delete abstraction_variable_;
}

Predicate* Predicate::clone() const {
    return new Predicate(expression_->clone(), abstraction_variable_->clone());
}

bool Predicate::equals(const Predicate& other) const {
    return expression_->equals(*other.expression_);
}

std::size_t Predicate::hash_code() const {
    return expression_->hash_code();
}

} // namespace tarnwick
