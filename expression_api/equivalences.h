#ifndef EXPRESSION_API_EQUIVALENCES_H
#define EXPRESSION_API_EQUIVALENCES_H

// The equivalences of a predicate map, shared by the constraints and the abstraction engines.

#include "core/node/node.h"
#include "core/wff/expr_mgr.h"
#include "expression_api/builder_nodes.h"
#include "expression_api/environment.h"

namespace brannoc_internal {

// The conjunction, in map order, of the equivalences of each key with its value.
template <typename Map>
node_ptr conjoin_equivalences(brannoc::EnvironmentImpl& env, const Map& predicates) {
    ExprMgr_ptr exprs = env.get_expr_manager();
    node_ptr result = ExprMgr_true(exprs);
    for (const auto& entry : predicates) {
        node_ptr equivalence = ExprMgr_iff(exprs, brannoc::operand_node(env, *entry.first),
                                           brannoc::operand_node(env, *entry.second));
        result = ExprMgr_and(exprs, result, equivalence);
    }
    return result;
}

} // namespace brannoc_internal

#endif
