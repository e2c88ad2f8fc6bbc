/*
 * Gives the library node behind an expression handle, converting a decision diagram to a scalar
 * formula first.
 */
#include "expression_api/equivalences.h"

#include <memory>

namespace brannoc_internal {

node_ptr scalar_node_of(const brannoc::Environment& env, const brannoc::Expression& expression) {
    if (brannoc::ScalarExpression::is_expression_scalar(expression)) {
        return brannoc::ScalarExpressionImpl::get(expression).body();
    }
    std::unique_ptr<brannoc::ScalarExpression> scalar(
        brannoc::BddExpressionImpl::get(expression).to_scalar(env));
    // The node outlives the temporary handle, which does not own its body.
    return brannoc::ScalarExpressionImpl::get(*scalar).body();
}

} // namespace brannoc_internal
