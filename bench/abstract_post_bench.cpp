// One abstract post image with 4, 8 and 12 target predicates, by the AllSmt, the Cartesian
// and the two structural engines: a step x' = x + 1, y' = y + x, z' = z from the region x > 0 over thresholds of x, y
// and z and comparisons between them.
#include "bench/bench_timing.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "expression_api/abstractor.h"
#include "expression_api/expression_builder.h"
#include "expression_api/manager.h"
#include "expression_api/type.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using brannoc::Expression;
using ExprPtr = std::unique_ptr<Expression>;

struct Bench {
    explicit Bench(brannoc::EnvironmentImpl* env) : api(env) {}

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

    void run(int count) {
        brannoc::PredicateMap source;
        const Expression* positive = wrap(node(GT, var("x"), num(0)));
        source.emplace(keep(b.expression_assoc_variable(*api, *positive)), positive);
        brannoc::PredicateMap target;
        for (int i = 0; i < count; ++i) {
            const Expression* p = wrap(predicate(i));
            target.emplace(keep(b.expression_assoc_variable(*api, *p)), p);
        }
        ExprPtr region(source.begin()->first->clone());
        auto next = [&](const char* name) {
            ExprPtr current(b.new_ScalarExpressionImpl(var(name)));
            return keep(b.expression_shift(*api, *current));
        };
        const Expression* step_x =
            wrap(node(EQUAL, static_cast<const brannoc::ScalarExpressionImpl*>(next("x"))->body(),
                      node(PLUS, var("x"), num(1))));
        const Expression* step_y =
            wrap(node(EQUAL, static_cast<const brannoc::ScalarExpressionImpl*>(next("y"))->body(),
                      node(PLUS, var("y"), var("x"))));
        const Expression* step_z = wrap(node(
            EQUAL, static_cast<const brannoc::ScalarExpressionImpl*>(next("z"))->body(), var("z")));
        ExprPtr both(b.expression_and(*api, *step_x, *step_y));
        ExprPtr transition(b.expression_and(*api, *both, *step_z));

        brannoc::AllSmtBooleanAbstractor all_smt;
        brannoc::CartesianAbstractor cartesian;
        brannoc::SimpleStructuralAbstractor structural;
        brannoc::LowLevelStructuralAbstractor low_level;
        const std::vector<std::pair<const char*, brannoc::Abstractor*>> engines = {
            {"AllSmt", &all_smt},
            {"Cartesian", &cartesian},
            {"Structural", &structural},
            {"LowLevel", &low_level}};
        for (const auto& [name, engine] : engines) {
            bench::Clock::time_point start = bench::Clock::now();
            ExprPtr post(engine->abstract_post(*api, *region, source, *transition, target));
            double seconds = bench::seconds_since(start);
            std::printf("%2d predicates %-10s %9.1f ms  (%zu BDD nodes, %.0f states)\n", count,
                        name, seconds * 1e3, brannoc::BddExpressionImpl::get(*post).bdd_size(),
                        brannoc::BddExpressionImpl::get(*post).count_minterm(
                            static_cast<unsigned long>(count)));
        }
    }
};

} // namespace

int main() {
    brannoc::Manager::initialize();
    {
        Bench bench(brannoc::Manager::environment());
        std::unique_ptr<brannoc::Type> integer(brannoc::Type::new_integer_type(*bench.api));
        for (const char* name : {"x", "y", "z"}) {
            delete bench.api->declare_variable(name, *integer);
        }
        for (int count : {4, 8, 12}) {
            bench.run(count);
        }
        std::printf("peak RSS %ld KiB\n", bench::peak_rss_kib());
    }
    brannoc::Manager::quit();
    return 0;
}
