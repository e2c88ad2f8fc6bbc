// The hybrid abstractor, with and without backjumping, against the AllSmt abstractor: the
// abstraction of a formula and one abstract post image (step x' = x + 1, y' = y + x, z' = z from
// x > 0) over 4, 8 and 12 predicates (thresholds of x, y and z and comparisons between them).
// Every hybrid result is checked against the AllSmt one.
//   hybrid_abstractor_bench
#include "bench/abstraction_family.h"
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

// Adds timing and a count of disagreements to the shared predicate family; main turns the count
// into the exit status.
struct Bench : bench::AbstractionFamily {
    using AbstractionFamily::AbstractionFamily;

    // Runs the engine and reports its time; the result is compared with the reference.
    ExprPtr timed(const char* what, int count, const char* name,
                  const std::function<Expression*()>& call, const Expression* reference) {
        bench::Clock::time_point start = bench::Clock::now();
        ExprPtr result(call());
        // The clock stops before the comparison, so checking against the reference adds nothing to
        // the reported time.
        double seconds = bench::seconds_since(start);
        // A null reference marks a run that sets the baseline, which counts as agreeing.
        bool agrees = reference == nullptr || result->equals(*reference);
        if (!agrees) {
            ++mismatches;
        }
        std::printf("%-9s %2d predicates %-14s %9.1f ms  (%zu BDD nodes)%s\n", what, count, name,
                    seconds * 1e3, brannoc::BddExpressionImpl::get(*result).bdd_size(),
                    agrees ? "" : "  DIFFERS FROM AllSmt");
        return result;
    }

    // AllSmt runs first and its two results stay alive as references for both hybrid rounds, so
    // each count prints six rows: two from AllSmt and two from each hybrid setting.
    void run(int count) {
        brannoc::PredicateMap source;
        brannoc::PredicateMap target;
        predicate_maps(count, source, target);
        // The starting region is a copy of the first key of source, so predicate_maps must leave
        // at least one entry there.
        ExprPtr region(source.begin()->first->clone());
        ExprPtr transition = this->transition();
        // (x > 2 and y < z) or x + z <= 5. With x = 4, y = 0, z = 9 only the first part holds;
        // with all three 0 only the second does.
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
            // Options is one shared instance, so the setting outlives this loop; starting from
            // false resets it for the next count. It is set before the abstractor is built, and
            // each setting gets its own abstractor.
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
        // The inner block destroys bench and the integer type before Manager::quit runs; the
        // mismatch count is copied out because the exit status needs it afterwards.
        Bench bench(brannoc::Manager::environment());
        std::unique_ptr<brannoc::Type> integer(brannoc::Type::new_integer_type(*bench.api));
        for (const char* name : {"x", "y", "z"}) {
            // The returned expression belongs to the caller; only the declaration is wanted, so it
            // is deleted at once.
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
