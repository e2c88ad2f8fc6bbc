// Predicates, regions and transitions over the integer variables x, y and z for the abstract
// post tests, with concrete evaluation of predicates and regions.
#ifndef TARNWICK_TESTS_SRC_ANALYSIS_ABSTRACT_POST_FIXTURE_H
#define TARNWICK_TESTS_SRC_ANALYSIS_ABSTRACT_POST_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "expression_api/expression.h"
#include "src/analysis/pred_abs_transfer_util.h"
#include "src/symexec/transition.h"
#include "tests/src/symexec/symexec_fixture.h"

namespace tarnwick::testing {

// A region as a disjunction of cubes; a literal i > 0 is the i-th predicate of its list
// (counting from 1), -i its negation. {} is false, {{}} is true.
using Dnf = std::vector<std::vector<int>>;

class AbstractPostTest : public SymexecTest {
protected:
    using ExprPtr = std::unique_ptr<brannoc::Expression>;
    using pred_map_t = PredAbsTransferUtil::pred_map_t;

    // The predicates of a list with their abstraction variables, owned by the list.
    struct Predicates {
        std::vector<ExprPtr> expressions;
        std::vector<ExprPtr> variables;

        pred_map_t map() const {
            pred_map_t result;
            for (std::size_t i = 0; i < expressions.size(); ++i) {
                result.emplace(variables[i].get(), expressions[i].get());
            }
            return result;
        }
    };

    void SetUp() override {
        SymexecTest::SetUp();
        for (const char* name : {"x", "y", "z", "u"}) {
            node_of(name);
            node_of(std::string("next_") + name);
        }
    }

    // A formula from text; next(v) stands for the next-state form of v.
    ExprPtr parse(std::string text) {
        std::vector<ExprPtr> owned;
        brannoc::ExpressionBuilder::ExpressionMap next_forms;
        for (const char* name : {"x", "y", "z", "u"}) {
            const std::string call = std::string("next(") + name + ")";
            const std::string stand_in = std::string("next_") + name;
            bool found = false;
            for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call)) {
                text.replace(at, call.size(), stand_in);
                found = true;
            }
            if (found) {
                owned.push_back(variable(stand_in));
                const brannoc::Expression* key = owned.back().get();
                owned.push_back(own(eb().expression_shift(*api, *variable(name))));
                next_forms.emplace(key, owned.back().get());
            }
        }
        ExprPtr e(eb().build_expression(*api, text));
        EXPECT_NE(e, nullptr) << text;
        if (e == nullptr || next_forms.empty()) {
            return e;
        }
        return own(eb().substitute_expressions(*api, *e, next_forms));
    }

    Predicates predicates(const std::vector<std::string>& texts) {
        Predicates result;
        for (const std::string& text : texts) {
            result.expressions.push_back(parse(text));
            result.variables.push_back(
                own(eb().expression_assoc_variable(*api, *result.expressions.back())));
        }
        return result;
    }

    // The transition of an update formula over next(v), assigning the named variables, with a
    // guard unless it is empty.
    std::unique_ptr<Transition> transition(const std::string& update,
                                           const std::vector<std::string>& assigned,
                                           const std::string& guard = "") {
        Transition::variables_t variables;
        for (const std::string& name : assigned) {
            variables.insert(variable(name).release());
        }
        auto result = std::make_unique<Transition>(parse(update).release(), std::move(variables));
        if (!guard.empty()) {
            result->set_guard(parse(guard).release());
        }
        return result;
    }

    ExprPtr bdd_of(const brannoc::Expression& scalar) {
        return own(brannoc::ScalarExpressionImpl::get(scalar).to_bdd(*api));
    }

    // The region of a DNF over the abstraction variables of the list, as a BDD.
    ExprPtr region(const Predicates& list, const Dnf& dnf) {
        ExprPtr result = own(eb().bdd_expression_false(*api));
        for (const std::vector<int>& cube : dnf) {
            ExprPtr conjunction = own(eb().bdd_expression_true(*api));
            for (int literal : cube) {
                ExprPtr v = bdd_of(*list.variables.at(std::abs(literal) - 1));
                if (literal < 0) {
                    v = own(eb().expression_not(*api, *v));
                }
                conjunction = own(eb().expression_and(*api, *conjunction, *v));
            }
            result = own(eb().expression_or(*api, *result, *conjunction));
        }
        return result;
    }

    // The truth values of the predicates in a state, bit i for the i-th predicate.
    unsigned truth(const Predicates& list, const Valuation& state) {
        unsigned bits = 0;
        for (std::size_t i = 0; i < list.expressions.size(); ++i) {
            if (value_of(*list.expressions[i], state, {}) != 0) {
                bits |= 1u << i;
            }
        }
        return bits;
    }

    static bool holds(const Dnf& dnf, unsigned bits) {
        for (const std::vector<int>& cube : dnf) {
            bool all = true;
            for (int literal : cube) {
                const bool value = (bits >> (std::abs(literal) - 1) & 1u) != 0;
                all = all && (literal > 0 ? value : !value);
            }
            if (all) {
                return true;
            }
        }
        return false;
    }

    // Whether the region allows the truth values of the list's predicates.
    bool allows(const brannoc::Expression& region, const Predicates& list, unsigned bits) {
        Dnf cube(1);
        for (std::size_t i = 0; i < list.expressions.size(); ++i) {
            const int literal = static_cast<int>(i) + 1;
            cube[0].push_back((bits >> i & 1u) != 0 ? literal : -literal);
        }
        ExprPtr point = this->region(list, cube);
        ExprPtr both = own(eb().expression_and(*api, region, *point));
        return !eb().is_expression_false(*api, *both);
    }

    bool mentions_next_state(node_ptr n) {
        if (n == nullptr) {
            return false;
        }
        switch (node_get_type(n)) {
        case NEXT:
            return true;
        case ATOM:
        case DOT:
        case NUMBER:
        case TRUE:
        case FALSE:
            return false;
        default:
            return mentions_next_state(car(n)) || mentions_next_state(cdr(n));
        }
    }
    bool mentions_next_state(const brannoc::Expression& bdd_region) {
        std::unique_ptr<brannoc::ScalarExpression> scalar(
            brannoc::BddExpressionImpl::get(bdd_region).to_scalar(*api));
        return mentions_next_state(body(*scalar));
    }
};

} // namespace tarnwick::testing

#endif
