/*
 * Makes handles through an identity registry: a node seen for the first time gets the next number
 * of one shared counter, and later handles reuse it. BDD nodes also have a count of live handles,
 * which disposal lowers.
 */
#include "expression_api/expression_builder.h"

#include "expression_api/manager.h"

namespace brannoc {

ExpressionBuilder& ExpressionBuilder::get_instance() {
    static ExpressionBuilder instance;
    return instance;
}

ScalarExpressionImpl* ExpressionBuilder::new_ScalarExpressionImpl(void* node) const {
    auto found = scalar_ids_.find(node);
    size_t id = found != scalar_ids_.end() ? found->second : fresh_identifier();
    if (found == scalar_ids_.end()) {
        scalar_ids_.emplace(node, id);
    }
    ScalarExpressionImpl* handle = new ScalarExpressionImpl(static_cast<node_ptr>(node));
    handle->id_ = id;
    return handle;
}

BddExpressionImpl* ExpressionBuilder::new_BddExpressionImpl(void* dd_node) const {
    auto found = bdd_ids_.find(dd_node);
    size_t id;
    if (found != bdd_ids_.end()) {
        id = found->second;
        ++bdd_live_handles_[dd_node];
    } else {
        id = fresh_identifier();
        bdd_ids_.emplace(dd_node, id);
        bdd_live_handles_[dd_node] = 1;
    }
    BddExpressionImpl* handle = new BddExpressionImpl(static_cast<DdNode*>(dd_node));
    handle->id_ = id;
    return handle;
}

void ExpressionBuilder::dispose_BddExpressionImpl(void* dd_node) const {
    if (bdd_ids_.count(dd_node) == 0) {
        return;
    }
    // The entry goes with the last handle, since the manager may reuse a freed node's address for
    // another function.
    if (--bdd_live_handles_[dd_node] == 0) {
        bdd_ids_.erase(dd_node);
        bdd_live_handles_.erase(dd_node);
    }
    // Runs for each handle, not just the last, as each holds its own reference.
    bdd_free(Manager::environment()->get_dd_manager(), static_cast<DdNode*>(dd_node));
}

} // namespace brannoc
