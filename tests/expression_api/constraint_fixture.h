#ifndef TESTS_EXPRESSION_API_CONSTRAINT_FIXTURE_H
#define TESTS_EXPRESSION_API_CONSTRAINT_FIXTURE_H

// Expressions over declared variables for the constraint and abstraction tests, and a way to make
// every SMT encoder that the environment lends give up on each check.

#include "core/node/node.h"
#include "core/utils/error_mgr.h"
#include "expression_api/constraint.h"
#include "expression_api/expression_builder.h"
#include "tests/expression_api/api_env.h"
#include "zentrov/api/zentrov.h"

#include <memory>
#include <string>
#include <vector>

using ExprPtr = std::unique_ptr<brannoc::Expression>;

class ConstraintFixture : public ApiEnv {
protected:
    const brannoc::ExpressionBuilder& b = brannoc::ExpressionBuilder::get_instance();

    // A new handle of a declared variable.
    ExprPtr v(const std::string& name) { return handle(var(name)); }
    ExprPtr n(int value) { return handle(num(value)); }
    ExprPtr op(int type, const ExprPtr& left, const ExprPtr& right) {
        return handle(find(type, body(*left), body(*right)));
    }
    ExprPtr lnot(const ExprPtr& a) { return ExprPtr(b.expression_not(*api, *a)); }
    ExprPtr land(const ExprPtr& a, const ExprPtr& c) {
        return ExprPtr(b.expression_and(*api, *a, *c));
    }
    ExprPtr lor(const ExprPtr& a, const ExprPtr& c) {
        return ExprPtr(b.expression_or(*api, *a, *c));
    }
    ExprPtr bdd(const ExprPtr& scalar) {
        return ExprPtr(brannoc::ScalarExpressionImpl::get(*scalar).to_bdd(*api));
    }
    static node_ptr body(const brannoc::Expression& e) {
        return brannoc::ScalarExpressionImpl::get(e).body();
    }
    bool same(const brannoc::Expression& a, const brannoc::Expression& c) { return a.equals(c); }

    // True when the call raises the library error (through the error manager's handler).
    template <typename Call> bool raises_library_error(Call call) {
        ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        ErrorMgr_new_long_jmp(errors);
        try {
            call();
        } catch (const BrannocError&) {
            return true;
        }
        ErrorMgr_cancel_long_jmp(errors);
        return false;
    }

    // Every encoder the environment lends from now on stops each check undecided, until
    // stop_undecided() takes the test away again.
    void make_checks_undecided() { set_termination(&always_stop); }
    void stop_undecided() { set_termination(nullptr); }

private:
    static int always_stop(void*) { return 1; }

    void set_termination(zent_termination_test test) {
        std::vector<ZentEnc_ptr> lent;
        for (bool interpolating : {false, true}) {
            for (int i = 0; i < 4; ++i) {
                ZentEnc_ptr encoder = api->new_zentrov_encoder(interpolating);
                zent_set_termination_test(ZentEnc_get_environment(encoder), test, nullptr);
                lent.push_back(encoder);
            }
        }
        for (ZentEnc_ptr encoder : lent) {
            api->destroy_zentrov_encoder(encoder);
        }
    }
};

#endif
