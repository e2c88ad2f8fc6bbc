// The hybrid abstractor, with and without backjumping, against the AllSmt abstractor: the
// abstraction of a formula and one abstract post image (step x' = x + 1, y' = y + x, z' = z from
// x > 0) over 4, 8 and 12 predicates (thresholds of x, y and z and comparisons between them).
// Every hybrid result is checked against the AllSmt one.
//   hybrid_abstractor_bench
#include "bench/bench_timing.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "expression_api/abstractor.h"
#include "expression_api/expression_builder.h"
#include "expression_api/manager.h"
#include "expression_api/options.h"
#include "expression_api/type.h"

#include <cstdio>
#include <functional>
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

    // Runs the engine and reports its time; the result is compared with the reference.
    ExprPtr timed(const char* what, int count, const char* name,
                  const std::function<Expression*()>& call, const Expression* reference) {
        bench::Clock::time_point start = bench::Clock::now();
        ExprPtr result(call());
        double seconds = bench::seconds_since(start);
        bool agrees = reference == nullptr || result->equals(*reference);
        if (!agrees) {
            ++mismatches;
        }
        std::printf("%-9s %2d predicates %-14s %9.1f ms  (%zu BDD nodes)%s\n", what, count, name,
                    seconds * 1e3, brannoc::BddExpressionImpl::get(*result).bdd_size(),
                    agrees ? "" : "  DIFFERS FROM AllSmt");
        return result;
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
        auto body = [](const Expression* e) {
            return static_cast<const brannoc::ScalarExpressionImpl*>(e)->body();
        };
        const Expression* step_x = wrap(node(EQUAL, body(next("x")), node(PLUS, var("x"), num(1))));
        const Expression* step_y =
            wrap(node(EQUAL, body(next("y")), node(PLUS, var("y"), var("x"))));
        const Expression* step_z = wrap(node(EQUAL, body(next("z")), var("z")));
        ExprPtr both(b.expression_and(*api, *step_x, *step_y));
        ExprPtr transition(b.expression_and(*api, *both, *step_z));
        const Expression* formula =
            wrap(node(OR, node(AND, node(GT, var("x"), num(2)), node(LT, var("y"), var("z"))),
                      node(LE, node(PLUS, var("x"), var("z")), num(5))));

        brannoc::Options& options = brannoc::Options::get_instance();
        brannoc::AllSmtBooleanAbstractor all_smt;
        ExprPtr expected_abs = timed(
            "abstract", count, "AllSmt",
            [&] { return all_smt.abstract_expression(*api, *formula, target); }, nullptr);
        ExprPtr expected_post = timed(
            "post", count, "AllSmt",
            [&] { return all_smt.abstract_post(*api, *region, source, *transition, target); },
            nullptr);
        for (bool backjumping : {false, true}) {
            options.update_option("hybrid_backjumping", backjumping);
            brannoc::HybridAbstractor hybrid;
            const char* name = backjumping ? "Hybrid+bj" : "Hybrid";
            timed(
                "abstract", count, name,
                [&] { return hybrid.abstract_expression(*api, *formula, target); },
                expected_abs.get());
            timed(
                "post", count, name,
                [&] { return hybrid.abstract_post(*api, *region, source, *transition, target); },
                expected_post.get());
        }
    }

    int mismatches = 0;
};

} // namespace

int main() {
    brannoc::Manager::initialize();
    int mismatches = 0;
    {
        Bench bench(brannoc::Manager::environment());
        std::unique_ptr<brannoc::Type> integer(brannoc::Type::new_integer_type(*bench.api));
        for (const char* name : {"x", "y", "z"}) {
            delete bench.api->declare_variable(name, *integer);
        }
        for (int count : {4, 8, 12}) {
            bench.run(count);
        }
        mismatches = bench.mismatches;
        std::printf("mismatches against AllSmt: %d\n", mismatches);
        std::printf("peak RSS %ld KiB\n", bench::peak_rss_kib());
    }
    brannoc::Manager::quit();
    return mismatches == 0 ? 0 : 1;
}
