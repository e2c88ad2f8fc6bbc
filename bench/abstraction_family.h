// The predicate family and the step of the abstraction benchmarks: thresholds of x, y and z and
// comparisons between them, the step x' = x + 1, y' = y + x, z' = z from the region x > 0.
#ifndef TARNWICK_BENCH_ABSTRACTION_FAMILY_H
#define TARNWICK_BENCH_ABSTRACTION_FAMILY_H

#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "expression_api/abstractor.h"
#include "expression_api/expression_builder.h"

#include <memory>
#include <vector>

namespace bench {

struct AbstractionFamily {
    using Expression = brannoc::Expression;
    using ExprPtr = std::unique_ptr<Expression>;

    explicit AbstractionFamily(brannoc::EnvironmentImpl* env) : api(env) {}

    brannoc::EnvironmentImpl* api;
    const brannoc::ExpressionBuilder& b = brannoc::ExpressionBuilder::get_instance();
    std::vector<ExprPtr> owned;

    node_ptr var(const char* name) {
        std::unique_ptr<brannoc::Declaration> d(api->declaration(name));
        return brannoc::ScalarExpressionImpl::get(d->identifier_expression())->body();
    }
    node_ptr num(int k) {
        return NodeMgr_find_node(api->get_node_manager(), NUMBER, NODE_FROM_INT(k), nullptr);
    }
    node_ptr node(int type, node_ptr l, node_ptr r) {
        return NodeMgr_find_node(api->get_node_manager(), type, l, r);
    }
    const Expression* keep(Expression* e) {
        owned.emplace_back(e);
        return e;
    }
    const Expression* wrap(node_ptr n) { return keep(b.new_ScalarExpressionImpl(n)); }

    // The i-th predicate of the family.
    node_ptr predicate(int i) {
        static const char* const names[] = {"x", "y", "z"};
        const char* a = names[i % 3];
        const char* c = names[(i + 1) % 3];
        switch (i / 3 % 4) {
        case 0:
            return node(GT, var(a), num(i));
        case 1:
            return node(LT, var(a), var(c));
        case 2:
            return node(LE, node(PLUS, var(a), var(c)), num(3 * i));
        default:
            return node(EQUAL, var(a), num(i / 2));
        }
    }

    // The source predicate x > 0 and the first count predicates of the family as targets.
    void predicate_maps(int count, brannoc::PredicateMap& source, brannoc::PredicateMap& target) {
        const Expression* positive = wrap(node(GT, var("x"), num(0)));
        source.emplace(keep(b.expression_assoc_variable(*api, *positive)), positive);
        for (int i = 0; i < count; ++i) {
            const Expression* p = wrap(predicate(i));
            target.emplace(keep(b.expression_assoc_variable(*api, *p)), p);
        }
    }

    // x' = x + 1 & y' = y + x & z' = z.
    ExprPtr transition() {
        auto next = [&](const char* name) {
            ExprPtr current(b.new_ScalarExpressionImpl(var(name)));
            return static_cast<const brannoc::ScalarExpressionImpl*>(
                       keep(b.expression_shift(*api, *current)))
                ->body();
        };
        const Expression* step_x = wrap(node(EQUAL, next("x"), node(PLUS, var("x"), num(1))));
        const Expression* step_y = wrap(node(EQUAL, next("y"), node(PLUS, var("y"), var("x"))));
        const Expression* step_z = wrap(node(EQUAL, next("z"), var("z")));
        ExprPtr both(b.expression_and(*api, *step_x, *step_y));
        return ExprPtr(b.expression_and(*api, *both, *step_z));
    }
};

} // namespace bench

#endif
