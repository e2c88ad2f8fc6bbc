/*
 * Computes successor regions of one component by predicate abstraction and decides when a state is
 * covered or is an error. A transfer gathers the predicates at both ends of an edge, builds the
 * transition formula and looks these inputs up in the post cache; on a miss it runs the
 * abstraction engine and stores the result. The region is then tested for emptiness before a state
 * is returned. The stop operator reaches the state order through the analysis it is linked to, and
 * the analysis gathers the statistics of its parts on request.
 */
#include "src/analysis/pred_abs_analysis.h"

#include <cassert>
#include <memory>
#include <ostream>

#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"
#include "src/analysis/undecided_answers.h"
#include "src/cfa/cfa.h"
#include "src/symexec/transition.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "src/utils/util.h"

namespace tarnwick {

namespace {

using ExpressionPtr = std::unique_ptr<brannoc::Expression>;
using vostrel::Logger;

const brannoc::ExpressionBuilder& builder() {
    return brannoc::ExpressionBuilder::get_instance();
}

// The verbosity option as a signed number: a negative level asks for nothing.
int verbosity_level() {
    // Without the option the level is 0, which keeps the guarded region and formula logs in
    // transfer off.
    const vostrel::Options& options = vostrel::Options::get_instance();
    return options.has_option("verbosity_level") ? options.get_int_option("verbosity_level") : 0;
}

// The predicates of the precision at the node, into a borrowing map and an owning set of copies
// of their expressions, with the log line naming them.
void collect_predicates(const PredAbsPrecision& precision, const CFANode& node, const char* side,
                        PredAbsTransferUtil::pred_map_t& map, HashableExprVector& set) {
    // This log line stays open through the loop, which appends one predicate at a time, and is
    // closed after it.
    Logger::log << Logger::level(2) << "PredAbsTransferRelation: Important (or relevant)" << side;
    // begin before end: the glocal kind fills the set that end refers to.
    for (auto it = precision.begin(node), end = precision.end(node); it != end; ++it) {
        const Predicate& p = **it;
        map.emplace(p.abstraction_variable(), p.expression());
        // The set needs its own clone because it deletes its elements and moves into a cache key
        // that can outlive this call.
        set.insert(p.expression()->clone());
        Logger::log << *p.expression() << "; ";
    }
    Logger::log << Logger::end;
}

// Logs the region in scalar form; a region that is not a BDD raises std::bad_cast.
void log_region(brannoc::Environment& env, const char* text, const brannoc::Expression& region) {
    // The conversion to scalar form runs whatever the logger's level, so callers check the
    // verbosity first.
    const auto& bdd = dynamic_cast<const brannoc::BddExpression&>(region);
    std::unique_ptr<brannoc::ScalarExpression> scalar(bdd.to_scalar(env));
    Logger::log << Logger::level(3) << text << *scalar << Logger::end;
}

} // namespace

// Statistics.

void PredAbsTransferRelationStat::reset() {
    // Fields are cleared one by one, so a new counter has to be added here too.
    posts = SolvingTimes();
    cache_hits = 0;
    satisfiability_tests = SolvingTimes();
    total_reduction = 0;
    reductions = 0;
    max_reduction = 0;
}

void PredAbsTransferRelationStat::record_reduction(double percent) {
    // Keeps sums instead of samples: 20 and then 60 give a count of 2, a total of 80, an average
    // of 40 and a maximum of 60.
    ++reductions;
    total_reduction += percent;
    if (percent > max_reduction) {
        max_reduction = percent;
    }
}

double PredAbsTransferRelationStat::average_reduction() const {
    // Only cache misses record a reduction, so hits carry no weight in the average. The zero case
    // avoids dividing 0 by 0 before the first miss.
    return reductions == 0 ? 0 : total_reduction / static_cast<double>(reductions);
}

void PredAbsTransferRelationStat::print(std::ostream& out) const {
    out << "Transfer relation : " << std::endl;
    out << "  Number of abstract post computation : " << posts.solvings << std::endl;
    out << "  Total time for abstract post computation : " << posts.total_time << "s" << std::endl;
    out << "  Average time for abstract post computation : " << posts.average_time() << "s"
        << std::endl;
    out << "  Max time for abstract post computation : " << posts.max_time << "s" << std::endl;
    out << "  Number of cache hits : " << cache_hits << std::endl;
    out << "  Average predicate reduction : " << average_reduction() << "%" << std::endl;
    out << "  Max predicate reduction : " << max_reduction << "%" << std::endl;
}

void PredAbsStopOperatorStat::reset() {
    coverage_checks = SolvingTimes();
}

void PredAbsStopOperatorStat::print(std::ostream& out) const {
    out << "Stop operator : " << std::endl;
    out << "  Number of coverage checks : " << coverage_checks.solvings << std::endl;
    out << "  Total time for coverage checks : " << coverage_checks.total_time << "s" << std::endl;
    out << "  Average time for coverage checks : " << coverage_checks.average_time() << "s"
        << std::endl;
    out << "  Max time for coverage checks : " << coverage_checks.max_time << "s" << std::endl;
}

void PredAbsAnalysisStat::reset() {
    // Clears only this copied record. The parts keep their own counters, so the next stat() of the
    // analysis brings their totals back.
    transfer_relation.reset();
    stop_operator.reset();
    state_order.reset();
    precision.reset();
}

void PredAbsAnalysisStat::print(std::ostream& out) const {
    transfer_relation.print(out);
    out << std::endl;
    stop_operator.print(out);
    out << std::endl;
    state_order.print(out);
    out << std::endl;
    precision.print(out);
}

// Transfer relation.

PredAbsTransferRelation::PredAbsTransferRelation(TransitionBuilder& builder) : builder_(builder) {}

AbstractState* PredAbsTransferRelation::transfer(const AbstractState& state,
                                                 const CFAEdge& edge) const {
    const auto* analysis = dynamic_cast<const PredAbsAnalysis*>(this->analysis());
    assert(analysis != nullptr && "analysis != 0");
    const AbstractDataState* data = state.data_state();
    assert(data != nullptr && data->expression() != nullptr && "region != 0");
    const brannoc::Expression& region = *data->expression();
    brannoc::Environment& env = builder_.environment();
    const int verbosity = verbosity_level();
    // A cast to a reference cannot yield null, so a precision of another kind throws
    // std::bad_cast.
    const auto& precision = dynamic_cast<const PredAbsPrecision&>(*analysis->precision());

    PredAbsTransferUtil::pred_map_t pre;
    PredAbsTransferUtil::pred_map_t post;
    auto pre_set = std::make_unique<HashableExprVector>();
    auto post_set = std::make_unique<HashableExprVector>();
    collect_predicates(precision, edge.from(), " pre predicates are ", pre, *pre_set);
    collect_predicates(precision, edge.to(), " post predicates are ", post, *post_set);

    // Built before the lookup because its formula is part of the key; a cache hit saves the
    // abstract post but not this step.
    std::unique_ptr<Transition> transition(builder_.build_transition(edge));
    PredAbsTransferUtil util(env, true, false);
    // A thread state supplies one region, so the second stays null, which equals only another
    // null. The key deletes its parts, hence the clone of the region, and it takes both sets over,
    // leaving pre_set and post_set empty.
    auto key = std::make_unique<AbstractPostCacheKey>(region.clone(), nullptr,
                                                      util.transition_formula(*transition),
                                                      pre_set.release(), post_set.release());

    ExpressionPtr successor;
    if (const brannoc::Expression* cached = cache_.find(*key)) {
        // The cache only lends its region, while the returned state needs one of its own.
        successor.reset(cached->clone());
        ++stat_.cache_hits;
    } else {
        OwnedPredMap out_pre;
        OwnedPredMap out_post;
        ExpressionPtr formula(util.abstracted_transition_and_predicates(*transition, pre, post,
                                                                        out_pre.map, out_post.map));
        stat_.record_reduction(util.predicate_reduction());
        // The engine gets only the region, the formula and the two output maps, so the inputs can
        // go now. The key holds its own copies of the predicates.
        transition.reset();
        pre.clear();
        post.clear();

        if (verbosity > 2) {
            log_region(env, "PredAbsTransferRelation: Region expression ", region);
        }
        // Type 5 runs engine 0 here; other values pass unchanged, so 3 stays 3.
        const std::int32_t type = abstraction_type_ == 5 ? 0 : abstraction_type_;
        Logger::log << Logger::level(2) << "PredAbsTransferRelation: Perform abstract post."
                    << Logger::end;
        if (verbosity > 3) {
            Logger::log << Logger::level(4) << "PredAbsTransferRelation: Transfer relation "
                        << *formula << Logger::end;
        }
        std::unique_ptr<brannoc::Abstractor> engine = make_abstractor(type);
        // The clock covers the abstract post alone, without building the formula or making the
        // engine.
        const double start = vostrel::get_cpu_time();
        successor.reset(
            util.do_abstract_post(*engine, region, out_pre.map, *formula, out_post.map));
        const double elapsed = vostrel::get_cpu_time() - start;
        assert(successor != nullptr && "succ_expr != 0");
        stat_.posts.record(elapsed);
        // The cache gets a clone because the successor itself goes into the new state. It is
        // stored before the emptiness tests, so empty regions are cached too and a hit goes
        // through those tests again.
        cache_.insert(key.release(), successor->clone());
    }

    if (verbosity > 2) {
        log_region(env, "PredAbsTransferRelation: Successor region expression ", *successor);
    }
    // The constants true and false are settled first and do not count as satisfiability tests.
    if (builder().is_expression_true(env, *successor)) {
        return new PredAbsState(&edge.to(), successor.release());
    }
    if (builder().is_expression_false(env, *successor)) {
        return analysis->domain()->bottom();
    }
    // Only a proof of emptiness gives bottom: an undecided check keeps the region.
    const double start = vostrel::get_cpu_time();
    const bool empty = proved_unsatisfiable(env, *successor);
    // Recorded before the branch, so the time counts whether the region is dropped or kept.
    stat_.satisfiability_tests.record(vostrel::get_cpu_time() - start);
    if (empty) {
        return analysis->domain()->bottom();
    }
    return new PredAbsState(&edge.to(), successor.release());
}

// Stop operator and error condition.

bool PredAbsStopOperator::should_stop(const AbstractState& state,
                                      const abstract_states_t& reached) const {
    const ProgramAnalysis* pa = analysis();
    assert(pa != nullptr && "pa != 0");
    // The order comes from the domain of the linked analysis, so the operator must be linked
    // before its first use.
    const AbstractDomain::AbstractStateOrder& order = *pa->domain()->state_order();
    for (const AbstractState* other : reached) {
        // Null entries are skipped without counting as a check.
        if (other == nullptr) {
            continue;
        }
        const double start = vostrel::get_cpu_time();
        const bool covered = order.subseteq(state, *other);
        stat_.coverage_checks.record(vostrel::get_cpu_time() - start);
        // One reached state has to cover the whole state; several covering it only together do not
        // stop it. The first hit ends the search: if the second of three covers, two checks are
        // recorded. An empty set gives false.
        if (covered) {
            return true;
        }
    }
    return false;
}

bool PredAbsErrorCondition::is_error(const AbstractState& state) const {
    // The null test comes first because top and bottom states have no node to ask.
    return state.node() != nullptr && state.node()->target();
}

// Analysis.

struct PredAbsAnalysis::Parts {
    // These raw pointers are only carriers: ownership passes to the ProgramAnalysis base, and
    // Parts deletes nothing when it goes.
    explicit Parts(TransitionBuilder& builder)
        : error_condition(new PredAbsErrorCondition()), stop_operator(new PredAbsStopOperator()),
          transfer_relation(new PredAbsTransferRelation(builder)),
          precision(new PredAbsPrecision()), domain(new PredAbsDomain()) {}

    // Members are initialised in declaration order, so the parts are created from the error
    // condition down to the domain.
    PredAbsErrorCondition* error_condition;
    PredAbsStopOperator* stop_operator;
    PredAbsTransferRelation* transfer_relation;
    PredAbsPrecision* precision;
    PredAbsDomain* domain;
};

PredAbsAnalysis::PredAbsAnalysis(TransitionBuilder& builder)
    : PredAbsAnalysis(Parts(builder), builder) {}

PredAbsAnalysis::PredAbsAnalysis(const Parts& parts, TransitionBuilder& builder)
    : ProgramAnalysis(parts.domain, parts.precision, parts.transfer_relation, parts.stop_operator,
                      parts.error_condition),
      builder_(builder) {}

brannoc::Environment& PredAbsAnalysis::environment() const {
    return builder_.environment();
}

const ProgramAnalysisStat* PredAbsAnalysis::stat() const {
    // Takes a snapshot: later counts show up only after another call, which overwrites the same
    // record. The returned pointer is valid as long as the analysis, and a part of another kind
    // makes its cast throw std::bad_cast.
    stat_.transfer_relation =
        *dynamic_cast<const PredAbsTransferRelation&>(*transfer_relation()).stat();
    stat_.stop_operator = *dynamic_cast<const PredAbsStopOperator&>(*stop_operator()).stat();
    stat_.state_order =
        *dynamic_cast<const PredAbsDomain::PredAbsStateOrder&>(*domain()->state_order()).stat();
    stat_.precision = *dynamic_cast<const PredAbsPrecision&>(*precision()).stat();
    return &stat_;
}

} // namespace tarnwick
