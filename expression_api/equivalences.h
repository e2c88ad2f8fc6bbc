#ifndef EXPRESSION_API_EQUIVALENCES_H
#define EXPRESSION_API_EQUIVALENCES_H

// Library nodes of expression handles and the equivalences of predicate maps, shared by the
// constraints and the abstraction engines.

#include "core/node/node.h"
#include "core/wff/expr_mgr.h"
#include "expression_api/environment.h"
#include "expression_api/expression.h"

namespace brannoc_internal {

// The library node of a handle; a BDD handle is converted and the temporary handle dropped
// (nodes are shared, so the node stays valid).
node_ptr scalar_node_of(const brannoc::Environment& env, const brannoc::Expression& expression);

// The conjunction, in map order, of the equivalences of each key with its value.
template <typename Map>
node_ptr conjoin_equivalences(const brannoc::EnvironmentImpl& env, const Map& predicates) {
    ExprMgr_ptr exprs = env.get_expr_manager();
    node_ptr result = ExprMgr_true(exprs);
    for (const auto& entry : predicates) {
        node_ptr equivalence = ExprMgr_iff(exprs, scalar_node_of(env, *entry.first),
                                           scalar_node_of(env, *entry.second));
        result = ExprMgr_and(exprs, result, equivalence);
    }
    return result;
}

} // namespace brannoc_internal

#endif
