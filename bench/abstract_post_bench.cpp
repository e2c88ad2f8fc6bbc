// One abstract post image with 4, 8 and 12 target predicates, by the AllSmt, the Cartesian
// and the two structural engines: a step x' = x + 1, y' = y + x, z' = z from the region x > 0 over
// thresholds of x, y and z and comparisons between them.
#include "bench/abstraction_family.h"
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

// Times one abstract post image per engine on the same region, transition and target predicates,
// so the rows for one count are comparable. The inherited family builds the predicates and the
// step in the shared environment and keeps their wrappers in its owned list, which grows from run
// to run. The main function declares x, y and z first, because the family looks them up by name.
struct Bench : bench::AbstractionFamily {
    using AbstractionFamily::AbstractionFamily;

    void run(int count) {
        brannoc::PredicateMap source;
        brannoc::PredicateMap target;
        predicate_maps(count, source, target);
        // The region is given in abstract form: a copy of the Boolean variable paired with x > 0,
        // the sole source entry, not the predicate itself.
        ExprPtr region(source.begin()->first->clone());
        ExprPtr transition = this->transition();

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
            // Taken before the BDD is measured, so counting nodes and states stays out of the
            // time.
            double seconds = bench::seconds_since(start);
            // States are counted over count Boolean variables, so 4 predicates give at most 16.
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
        // The inner scope destroys the bench and the type before the manager quits.
        Bench bench(brannoc::Manager::environment());
        std::unique_ptr<brannoc::Type> integer(brannoc::Type::new_integer_type(*bench.api));
        for (const char* name : {"x", "y", "z"}) {
            delete bench.api->declare_variable(name, *integer);
        }
        // Count 4 gives x > 0, y > 1, z > 2 and x < y; 8 adds sums, and 12 adds equalities.
        for (int count : {4, 8, 12}) {
            bench.run(count);
        }
        std::printf("peak RSS %ld KiB\n", bench::peak_rss_kib());
    }
    brannoc::Manager::quit();
    return 0;
}
