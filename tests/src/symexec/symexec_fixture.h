// Program models built from BIP text inside a running expression API, with an evaluator of the
// library's formulas over integer valuations.
#ifndef TARNWICK_TESTS_SRC_SYMEXEC_SYMEXEC_FIXTURE_H
#define TARNWICK_TESTS_SRC_SYMEXEC_SYMEXEC_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/node/node_types.h"
#include "expression_api/expression_builder.h"
#include "src/symexec/transition_builder.h"
#include "tests/expression_api/api_env.h"
#include "tests/src/cfa/cfa_helpers.h"

namespace tarnwick::testing {

using Valuation = std::map<std::string, std::int64_t>;

// Components c1 (atom A: x exported by port p, y local) and c2 (atom B: u exported by port q,
// v local), each with one transition on its port from s to s, and the connector k(c1.p, c2.q).
// An empty guard or action leaves it out.
struct ModelText {
    std::string a_guard, a_action, b_guard, b_action;
    std::string k_guard = "f1.w == f1.w";
    std::string k_action;
    std::string a_data = "  data int x\n  data int y\n";
};

inline std::string transition_text(const std::string& port, const std::string& guard,
                                   const std::string& action) {
    std::string text = "  on " + port + " from s to s";
    if (!guard.empty()) {
        text += " provided (" + guard + ")";
    }
    if (!action.empty()) {
        text += " do { " + action + " }";
    }
    return text + "\n";
}

inline std::string model_text(const ModelText& m) {
    return "package P\n"
           "port type V(int w)\n"
           "atom type A()\n" +
           m.a_data +
           "  export port V p(x)\n"
           "  place s\n"
           "  initial to s\n" +
           transition_text("p", m.a_guard, m.a_action) +
           "end\n"
           "atom type B()\n"
           "  data int u\n"
           "  data int v\n"
           "  export port V q(u)\n"
           "  place s\n"
           "  initial to s\n" +
           transition_text("q", m.b_guard, m.b_action) +
           "end\n"
           "connector type K(V f1, V f2)\n"
           "  define f1 f2\n"
           "  on f1 f2 provided (" +
           m.k_guard + ")" + (m.k_action.empty() ? "" : " down { " + m.k_action + " }") +
           "\nend\n"
           "compound type Top()\n"
           "  component A c1()\n"
           "  component B c2()\n"
           "  connector K k(c1.p, c2.q)\n"
           "end\n"
           "end\n"
           "BIPTARGET (c1.s)\n";
}

class SymexecTest : public ApiEnv {
protected:
    void TearDown() override {
        builder.reset();
        model = BuiltModel();
        nodes.clear();
        ApiEnv::TearDown();
    }

    // Builds the model and a transition builder over its global scope.
    void load(const ModelText& text) {
        builder.reset();
        model = build_model(model_text(text));
        ASSERT_NE(model.scope, nullptr);
        builder = std::make_unique<TransitionBuilder>(*api, *model.scope);
    }

    // The transition edge of a component: the edge of the control location s to itself.
    const CFAEdge& step_of(const std::string& component) const {
        const CFA& cfa = model.cfa(component);
        const CFANode* s = node_named(cfa, "s");
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(s->out_edges().size(), 1u);
        return **s->out_edges().begin();
    }
    const CFAEdge& interaction_edge() const {
        const CFA& cfa = *model.interactions->interactions().at(0)->cfa();
        return **cfa.entry()->out_edges().begin();
    }
    // By name: "c1", "c2" for the components' transitions, "k" for the connector's.
    std::vector<const CFAEdge*> edges_named(const std::vector<std::string>& names) const {
        std::vector<const CFAEdge*> edges;
        for (const std::string& name : names) {
            edges.push_back(name == "k" ? &interaction_edge() : &step_of(name));
        }
        return edges;
    }
    const Scope& scope_of(const std::string& component) const {
        return dynamic_cast<Component*>(model.scope->lookup(component))->component_scope();
    }

    const brannoc::ExpressionBuilder& eb() const {
        return brannoc::ExpressionBuilder::get_instance();
    }
    std::unique_ptr<brannoc::Expression> own(brannoc::Expression* e) const {
        return std::unique_ptr<brannoc::Expression>(e);
    }
    // The integer variable of the logic, declared on first use.
    std::unique_ptr<brannoc::Expression> variable(const std::string& name) {
        std::unique_ptr<brannoc::Type> type(brannoc::Type::new_integer_type(*api));
        std::unique_ptr<brannoc::Declaration> d(api->declare_variable(name, *type));
        return own(eb().expression_variable(*api, *d));
    }
    node_ptr body(const brannoc::Expression& e) const {
        return brannoc::ScalarExpressionImpl::get(e).body();
    }

    // The value of a formula under current values `now` and next values `next`, both by
    // variable name; conditions are 0 or 1.
    std::int64_t value_of(const brannoc::Expression& e, const Valuation& now,
                          const Valuation& next) {
        std::map<node_ptr, std::int64_t> current;
        std::map<node_ptr, std::int64_t> following;
        for (const auto& entry : now) {
            current[node_of(entry.first)] = entry.second;
        }
        for (const auto& entry : next) {
            following[node_of(entry.first)] = entry.second;
        }
        return eval(body(e), current, following);
    }

    // The library node of a variable, declared on first use.
    node_ptr node_of(const std::string& name) {
        const auto it = nodes.find(name);
        if (it != nodes.end()) {
            return it->second;
        }
        return nodes[name] = body(*variable(name));
    }

    std::int64_t eval(node_ptr n, const std::map<node_ptr, std::int64_t>& now,
                      const std::map<node_ptr, std::int64_t>& next) {
        auto arg = [&](node_ptr child) { return eval(child, now, next); };
        switch (node_get_type(n)) {
        case TRUE:
            return 1;
        case FALSE:
            return 0;
        case NUMBER:
            return node_get_int(n);
        case NEXT: {
            const auto it = next.find(car(n));
            if (it == next.end()) {
                ADD_FAILURE() << "a next value outside the valuation";
                return 0;
            }
            return it->second;
        }
        case CASE:
        case IFTHENELSE:
            return arg(car(car(n))) != 0 ? arg(cdr(car(n))) : arg(cdr(n));
        case NOT:
            return arg(car(n)) == 0;
        case AND:
            return arg(car(n)) != 0 && arg(cdr(n)) != 0;
        case OR:
            return arg(car(n)) != 0 || arg(cdr(n)) != 0;
        case IMPLIES:
            return arg(car(n)) == 0 || arg(cdr(n)) != 0;
        case IFF:
            return (arg(car(n)) != 0) == (arg(cdr(n)) != 0);
        case EQUAL:
            return arg(car(n)) == arg(cdr(n));
        case NOTEQUAL:
            return arg(car(n)) != arg(cdr(n));
        case LT:
            return arg(car(n)) < arg(cdr(n));
        case LE:
            return arg(car(n)) <= arg(cdr(n));
        case GT:
            return arg(car(n)) > arg(cdr(n));
        case GE:
            return arg(car(n)) >= arg(cdr(n));
        case PLUS:
            return arg(car(n)) + arg(cdr(n));
        case MINUS:
            return arg(car(n)) - arg(cdr(n));
        case TIMES:
            return arg(car(n)) * arg(cdr(n));
        case UMINUS:
            return -arg(car(n));
        default: {
            const auto it = now.find(n);
            if (it == now.end()) {
                ADD_FAILURE() << "node type " << node_get_type(n) << " outside the evaluator";
                return 0;
            }
            return it->second;
        }
        }
    }

    BuiltModel model;
    std::unique_ptr<TransitionBuilder> builder;
    std::map<std::string, node_ptr> nodes;
};

} // namespace tarnwick::testing

#endif
