#ifndef EXPRESSION_API_EXPRESSION_BUILDER_H
#define EXPRESSION_API_EXPRESSION_BUILDER_H

#include "expression_api/expression.h"

#include <cstddef>
#include <unordered_map>

namespace brannoc {

// The process-wide expression builder. It owns the identity registry through which every
// expression handle is made: handles of one node share one identifier.
class ExpressionBuilder {
public:
    static ExpressionBuilder& get_instance();

    ExpressionBuilder(const ExpressionBuilder&) = delete;
    ExpressionBuilder& operator=(const ExpressionBuilder&) = delete;

    ScalarExpressionImpl* new_ScalarExpressionImpl(void* node) const;
    // The node carries one reference, which the new handle takes over.
    BddExpressionImpl* new_BddExpressionImpl(void* dd_node) const;
    // Releases one handle's reference; an unknown node is left alone.
    void dispose_BddExpressionImpl(void* dd_node) const;

private:
    ExpressionBuilder() = default;

    size_t fresh_identifier() const { return ++last_identifier_; }

    // The registry changes under const operations: it is bookkeeping, not the builder's value.
    mutable size_t last_identifier_ = 0;
    mutable std::unordered_map<void*, size_t> scalar_ids_;
    mutable std::unordered_map<void*, size_t> bdd_ids_;
    mutable std::unordered_map<void*, size_t> bdd_live_handles_;
};

} // namespace brannoc

#endif
