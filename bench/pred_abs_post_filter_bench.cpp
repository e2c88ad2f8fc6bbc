// One prepared abstract post by the all-SMT engine, with the post filter on and off: a step
// x' = x + 1 from the region x > 0, post predicates over x and over k variables the step and the
// pre predicates leave alone, which the filter leaves out. Then the cost of a cache lookup that
// hits, against the computation it saves.
#include "bench/bench_timing.h"
#include "expression_api/abstractor.h"
#include "expression_api/expression_builder.h"
#include "expression_api/manager.h"
#include "expression_api/type.h"
#include "src/analysis/abstract_post_cache.h"
#include "src/analysis/pred_abs_transfer_util.h"
#include "src/symexec/transition.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using brannoc::Expression;
using ExprPtr = std::unique_ptr<Expression>;
using tarnwick::PredAbsTransferUtil;

// Sets up one abstraction problem and times it with the filter off and on, then times lookups in
// an AbstractPostCache filled with a single entry. The predicate maps hold bare pointers, while
// the expressions behind them belong to the owned list, so the maps are usable only as long as the
// Bench lives. Each timed post starts from a new utility object and a new engine; the transition,
// region and maps are shared between them. main creates the Bench after the manager is initialized
// and ends it before the manager quits.
struct Bench {
    explicit Bench(brannoc::EnvironmentImpl* env) : api(env) {}

    brannoc::EnvironmentImpl* api;
    const brannoc::ExpressionBuilder& b = brannoc::ExpressionBuilder::get_instance();
    std::vector<ExprPtr> owned;

    // Takes ownership and hands back the same pointer. Growth of the vector moves the owning
    // pointers, not the expressions, so pointers returned earlier stay valid.
    const Expression* keep(Expression* e) {
        owned.emplace_back(e);
        return e;
    }
    ExprPtr variable(const std::string& name) {
        std::unique_ptr<brannoc::Type> integer(brannoc::Type::new_integer_type(*api));
        std::unique_ptr<brannoc::Declaration> d(api->declare_variable(name, *integer));
        return ExprPtr(b.expression_variable(*api, *d));
    }
    ExprPtr number(int k) { return ExprPtr(b.expression_number(*api, std::to_string(k))); }
    // The key is the Boolean variable associated with the predicate and the value is the predicate
    // itself. Both are owned by the Bench, not by the map.
    void add(PredAbsTransferUtil::pred_map_t& map, Expression* predicate) {
        keep(predicate);
        map.emplace(keep(b.expression_assoc_variable(*api, *predicate)), predicate);
    }

    // Milliseconds of one prepared post; the reduction in percent through `reduction`.
    double post_ms(const tarnwick::Transition& t, const Expression& region,
                   const PredAbsTransferUtil::pred_map_t& pre,
                   const PredAbsTransferUtil::pred_map_t& post, bool filter, double& reduction) {
        bench::Clock::time_point start = bench::Clock::now();
        PredAbsTransferUtil util(*api, filter, false);
        tarnwick::OwnedPredMap out_pre;
        tarnwick::OwnedPredMap out_post;
        // This call fills out_pre and out_post as well as returning the formula, so it has to come
        // before do_abstract_post, which reads all three.
        ExprPtr formula(
            util.abstracted_transition_and_predicates(t, pre, post, out_pre.map, out_post.map));
        brannoc::AllSmtBooleanAbstractor engine;
        ExprPtr result(util.do_abstract_post(engine, region, out_pre.map, *formula, out_post.map));
        reduction = util.predicate_reduction();
        // The return value is computed before the locals are destroyed, so freeing the result, the
        // formula and the maps is not timed.
        return bench::seconds_since(start) * 1e3;
    }

    void run(int unrelated) {
        ExprPtr x = variable("x");
        PredAbsTransferUtil::pred_map_t pre;
        add(pre, b.expression_gt(*api, *x, *number(0)));
        add(pre, b.expression_lt(*api, *x, *number(5)));
        PredAbsTransferUtil::pred_map_t post;
        add(post, b.expression_gt(*api, *x, *number(1)));
        add(post, b.expression_lt(*api, *x, *number(3)));
        for (int i = 0; i < unrelated; ++i) {
            ExprPtr w = variable("w" + std::to_string(i));
            // Each of these predicates has a variable of its own: w0 > 0, w1 > 1 and so on. None
            // of them occurs in the step or in pre.
            add(post, b.expression_gt(*api, *w, *number(i)));
        }
        ExprPtr next_x(b.expression_shift(*api, *x));
        ExprPtr sum(b.expression_plus(*api, *x, *number(1)));
        tarnwick::Transition::variables_t assigned;
        // Only x is listed as assigned, matching the formula, which constrains the next value of x
        // and no other.
        assigned.insert(x->clone());
        tarnwick::Transition t(b.expression_equal(*api, *next_x, *sum), std::move(assigned));
        // The region is built from a key of pre, so it is the BDD of a Boolean predicate variable
        // and not of the arithmetic predicate.
        ExprPtr region(brannoc::ScalarExpressionImpl::get(*pre.begin()->first).to_bdd(*api));

        double reduction = 0;
        // One post first, so that neither figure carries the encoders' start-up.
        post_ms(t, *region, pre, post, true, reduction);
        const double unfiltered = post_ms(t, *region, pre, post, false, reduction);
        // Each post overwrites reduction, so the filtered one runs last and the printed percentage
        // belongs to it.
        const double filtered = post_ms(t, *region, pre, post, true, reduction);
        std::printf("%2d unrelated post predicates: filter off %8.1f ms, on %8.1f ms "
                    "(reduction %.0f%%, %.1fx)\n",
                    unrelated, unfiltered, filtered, reduction, unfiltered / filtered);

        // A hit builds the key from copies of the inputs and finds the stored region.
        tarnwick::AbstractPostCache cache;
        // Each call allocates a new key from clones of the region, the formula and the predicates
        // (entry.second); the Boolean variables are not put in. The caller receives the key: the
        // insertion hands it to the cache, while the lookup loop deletes its own.
        auto key = [&] {
            auto pre_set = new tarnwick::HashableExprVector();
            for (const auto& entry : pre) {
                pre_set->insert(entry.second->clone());
            }
            auto post_set = new tarnwick::HashableExprVector();
            for (const auto& entry : post) {
                post_set->insert(entry.second->clone());
            }
            return new tarnwick::AbstractPostCacheKey(region->clone(), nullptr,
                                                      t.formula()->clone(), pre_set, post_set);
        };
        // The stored value is just a copy of the region, not a computed post; the loop below tests
        // only whether find returns a non-null pointer.
        cache.insert(key(), region->clone());
        const int lookups = 1000;
        bench::Clock::time_point start = bench::Clock::now();
        int hits = 0;
        for (int i = 0; i < lookups; ++i) {
            // Building the key is inside the timed loop on purpose of the measure: a real lookup
            // pays for it too.
            std::unique_ptr<tarnwick::AbstractPostCacheKey> probe(key());
            hits += cache.find(*probe) != nullptr ? 1 : 0;
        }
        const double hit_ms = bench::seconds_since(start) * 1e3 / lookups;
        std::printf("   cache hit %.4f ms (%d of %d), %.0fx cheaper than the filtered post\n",
                    hit_ms, hits, lookups, filtered / hit_ms);
    }
};

} // namespace

int main() {
    brannoc::Manager::initialize();
    {
        // The inner block destroys the Bench, and with it every owned expression, before the
        // manager quits.
        Bench bench(brannoc::Manager::environment());
        for (int unrelated : {2, 4, 6}) {
            bench.run(unrelated);
        }
        std::printf("peak RSS %ld KiB\n", bench::peak_rss_kib());
    }
    brannoc::Manager::quit();
    return 0;
}
