#ifndef TESTS_CORE_DD_DD_ENV_H
#define TESTS_CORE_DD_DD_ENV_H

// The whole library with its decision-diagram manager, BDDs built from truth tables over the
// first variables, and an evaluator of BDDs and ADDs under one assignment.

#include "core/dd/dd.h"
#include "core/utils/error_mgr.h"
#include "core/wff/expr_mgr.h"
#include "tests/core/compile/compile_env.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DdEnv : public CompileEnv {
protected:
    void SetUp() override {
        CompileEnv::SetUp();
        dd = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
        errmgr = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    }
    void TearDown() override {
        release_kept();
        CompileEnv::TearDown();
    }

public:
    // Keeps a referenced diagram until the end of the test.
    DdNode* keep(DdNode* node) {
        kept.push_back(node);
        return node;
    }
    void release_kept() {
        for (DdNode* node : kept) {
            bdd_free(dd, node);
        }
        kept.clear();
    }
    DdNode* var(int index) { return keep(bdd_new_var_with_index(dd, index)); }

    // The BDD over variables 0 to n-1 true exactly where bit a of the mask is set, a being the
    // assignment with variable i at bit i.
    DdNode* from_mask(uint32_t mask, int n) {
        DdNode* result = bdd_false(dd);
        for (int a = 0; a < (1 << n); ++a) {
            if (((mask >> a) & 1u) == 0) {
                continue;
            }
            DdNode* minterm = bdd_true(dd);
            for (int i = 0; i < n; ++i) {
                DdNode* x = bdd_new_var_with_index(dd, i);
                DdNode* literal = ((a >> i) & 1) != 0 ? bdd_dup(x) : bdd_not(dd, x);
                bdd_and_accumulate(dd, &minterm, literal);
                bdd_free(dd, literal);
                bdd_free(dd, x);
            }
            bdd_or_accumulate(dd, &result, minterm);
            bdd_free(dd, minterm);
        }
        return keep(result);
    }
    std::vector<int> assignment(int a) {
        std::vector<int> values((size_t)std::max(dd_get_size(dd), 32), 0);
        for (int i = 0; i < 31; ++i) {
            values[(size_t)i] = (a >> i) & 1;
        }
        return values;
    }
    bool eval(DdNode* f, int a) {
        std::vector<int> values = assignment(a);
        return calculate_bdd_value(dd, f, values.data()) != 0;
    }
    uint32_t mask_of(DdNode* f, int n) {
        uint32_t mask = 0;
        for (int a = 0; a < (1 << n); ++a) {
            mask |= eval(f, a) ? (1u << a) : 0u;
        }
        return mask;
    }
    // The leaf of an ADD under the assignment.
    node_ptr add_eval(DdNode* f, int a) {
        while (!add_isleaf(f)) {
            f = ((a >> add_index(dd, f)) & 1) != 0 ? add_then(dd, f) : add_else(dd, f);
        }
        return add_get_leaf(dd, f);
    }

    // What the action reports through the error manager, when it raises.
    std::string raised(const std::function<void()>& action) {
        take_errors();
        bool thrown = false;
        ErrorMgr_new_long_jmp(errmgr);
        try {
            action();
            ErrorMgr_cancel_long_jmp(errmgr);
        } catch (const BrannocError&) {
            thrown = true;
        }
        std::string text = take_errors();
        return thrown ? text : "(returned) " + text;
    }

    DDMgr_ptr dd = nullptr;
    ErrorMgr_ptr errmgr = nullptr;
    ExprMgr_ptr exprs = nullptr;
    std::vector<DdNode*> kept;
};

#endif
