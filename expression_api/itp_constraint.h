#ifndef EXPRESSION_API_ITP_CONSTRAINT_H
#define EXPRESSION_API_ITP_CONSTRAINT_H

#include "expression_api/constraint.h"

#include <vector>

namespace brannoc {

// A constraint whose assertions belong to interpolation groups; after an unsatisfiable check it
// gives a Craig interpolant of chosen groups against the others.
class ItpConstraint : public virtual Constraint {
public:
    // Over the groups of the A part; its variables carry the time steps of the encoding.
    virtual Expression* interpolant(const std::vector<int>& groups_of_a) = 0;
    // Formulas asserted from now on belong to the group; false when the solver refuses it.
    virtual bool set_current_itp_group(Environment& env, int group) = 0;
    // A new group, or -1 when the solver refuses.
    virtual int create_itp_group() = 0;

    static ItpConstraint* new_itp_constraint(Environment& env);
};

class ItpConstraintImpl : public virtual ConstraintImpl, public virtual ItpConstraint {
public:
    explicit ItpConstraintImpl(Environment& env);

    Expression* interpolant(const std::vector<int>& groups_of_a) override;
    bool set_current_itp_group(Environment& env, int group) override;
    int create_itp_group() override;
};

} // namespace brannoc

#endif
