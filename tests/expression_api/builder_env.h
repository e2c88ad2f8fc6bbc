/*
 * Extends ApiEnv with declared variables and helpers that turn a name or an expression into an
 * owned scalar or BDD handle and look inside the result.
 */
#ifndef TESTS_EXPRESSION_API_BUILDER_ENV_H
#define TESTS_EXPRESSION_API_BUILDER_ENV_H

// A run with Boolean variables a, b, c and integer variables x, y, and short ways to make
// handles of them.

#include "core/wff/expr_mgr.h"
#include "expression_api/expression_builder.h"
#include "tests/expression_api/api_env.h"

#include <memory>
#include <string>

class BuilderEnv : public ApiEnv {
public:
    using Owned = std::unique_ptr<brannoc::Expression>;

protected:
    // The base set-up comes first, as the declarations and exprs rely on the environment in api.
    void SetUp() override {
        ApiEnv::SetUp();
        for (const char* name : {"a", "b", "c"}) {
            declare_boolean(name);
        }
        declare_integer("x");
        declare_integer("y");
        exprs = api->get_expr_manager();
    }

    const brannoc::ExpressionBuilder& builder() const {
        return brannoc::ExpressionBuilder::get_instance();
    }
    Owned scalar(const std::string& name) { return handle(var(name)); }
    // Null when the formula cannot be booleanised.
    Owned bdd(const brannoc::Expression& e) {
        // The cast is unchecked, so e must be scalar. The caller owns the new handle.
        return Owned(static_cast<const brannoc::ScalarExpression&>(e).to_bdd(*api));
    }
    Owned bdd(const std::string& name) { return bdd(*scalar(name)); }
    // Returns a shared node, not a copy, so tests can compare bodies by pointer.
    static node_ptr body(const brannoc::Expression& e) {
        return brannoc::ScalarExpressionImpl::get(e).body();
    }
    // A missing result counts as neither kind, so the checks fail on null instead of dereferencing
    // it.
    static bool is_scalar(const Owned& e) {
        return e != nullptr && brannoc::ScalarExpression::is_expression_scalar(*e);
    }
    static bool is_bdd(const Owned& e) {
        return e != nullptr && brannoc::BddExpression::is_expression_bdd(*e);
    }

    ExprMgr_ptr exprs = nullptr;
};

#endif
