#ifndef TARNWICK_SYMEXEC_TRANSITION_H
#define TARNWICK_SYMEXEC_TRANSITION_H

#include <map>
#include <set>

#include "expression_api/expression.h"
#include "src/symexec/lval_map.h"

namespace tarnwick {

// The symbolic effect of one step: a guard over current values and an update formula that fixes
// the next values of the variables of the variable set. Everything held is owned.
class Transition {
public:
    using variables_t = std::set<brannoc::Expression*, brannoc::LtExpression>;
    using expression_map_t =
        std::map<brannoc::Expression*, brannoc::Expression*, brannoc::LtExpression>;

    // Takes the formula over; no variable, no guard.
    explicit Transition(brannoc::Expression* formula);
    // Takes the formula and the variables over; no guard.
    Transition(brannoc::Expression* formula, variables_t&& variables);
    Transition(const Transition& other);
    Transition& operator=(const Transition&) = delete;

    virtual Transition* clone() const;
    virtual ~Transition();

    brannoc::Expression* formula() const { return formula_; }
    const variables_t& variables() const { return variables_; }
    // Null when the step is unconditional.
    brannoc::Expression* guard() const { return guard_; }
    // Takes the guard over, deleting the former one.
    void set_guard(brannoc::Expression* guard);
    const expression_map_t& expression_map() const { return expression_map_; }

private:
    brannoc::Expression* formula_;
    variables_t variables_;
    brannoc::Expression* guard_ = nullptr;
    expression_map_t expression_map_;
};

// A transition in single-static-assignment form, with the index of every variable after the
// step.
class SSATransition : public Transition {
public:
    SSATransition(brannoc::Expression* formula, variables_t&& variables);
    SSATransition(const SSATransition& other) = default;

    Transition* clone() const override;

    const SSALvalMap& ssa_map() const { return ssa_map_; }
    SSALvalMap& ssa_map() { return ssa_map_; }

private:
    SSALvalMap ssa_map_;
};

} // namespace tarnwick

#endif
