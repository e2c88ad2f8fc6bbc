#ifndef TARNWICK_ANALYSIS_PREDICATE_H
#define TARNWICK_ANALYSIS_PREDICATE_H

#include <cstddef>

namespace brannoc {
class Environment;
class Expression;
} // namespace brannoc

namespace tarnwick {

// A tracked predicate: the predicate expression and the Boolean abstraction variable that stands
// for it in regions. Both expressions are owned. Equality and hash are those of the predicate
// expression alone.
class Predicate {
public:
    // Takes both expressions over.
    Predicate(brannoc::Expression* expression, brannoc::Expression* abstraction_variable);
    // Takes the expression over and makes its abstraction variable, named after the printed
    // expression.
    Predicate(brannoc::Environment& env, brannoc::Expression* expression);
    Predicate(const Predicate&) = delete;
    Predicate& operator=(const Predicate&) = delete;
    ~Predicate();

    // A new predicate with clones of both expressions.
    Predicate* clone() const;

    brannoc::Expression* expression() const { return expression_; }
    brannoc::Expression* abstraction_variable() const { return abstraction_variable_; }

    bool equals(const Predicate& other) const;
    // The id of the predicate expression.
    std::size_t hash_code() const;

private:
    brannoc::Expression* expression_;
    brannoc::Expression* abstraction_variable_;
};

struct HashPredicate {
    std::size_t operator()(const Predicate* p) const { return p->hash_code(); }
};

struct EqPredicate {
    bool operator()(const Predicate* a, const Predicate* b) const { return a->equals(*b); }
};

} // namespace tarnwick

#endif
