/*
 * Lets a test follow ownership through an integer of its own: the constructor, which clone() also
 * runs, adds one and the destructor takes one off.
 */
#ifndef TARNWICK_TESTS_ANALYSIS_COUNTED_EXPRESSION_H
#define TARNWICK_TESTS_ANALYSIS_COUNTED_EXPRESSION_H

#include <ostream>
#include <string>

#include "expression_api/expression.h"

namespace tarnwick::testing {

// An expression handle that counts its live copies, for checks of ownership.
class CountedExpression : public brannoc::Expression {
public:
    explicit CountedExpression(int& live, std::string text = "e") : live_(live), text_(text) {
        ++live_;
    }
    ~CountedExpression() override { --live_; }
    Expression* clone() const override { return new CountedExpression(live_, text_); }
    void print(std::ostream& out) const override { out << text_; }
    std::string to_string() const override { return text_; }
    // Compares by text, so a clone equals its source although each counts separately.
    bool equals(const Expression& other) const override { return to_string() == other.to_string(); }
    size_t size() const override { return 1; }
    size_t tree_size() const override { return 1; }

private:
    // A reference to the test's counter, which must outlive every handle and clone.
    int& live_;
    std::string text_;
};

} // namespace tarnwick::testing

#endif
