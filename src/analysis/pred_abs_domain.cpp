/*
 * Decides coverage and intersection of predicate-abstraction regions, going to the solver only
 * when cheaper tests leave the question open. Both operators first sort out top and bottom by
 * dynamic type, then states at different nodes or without a region, and then reach the environment
 * through the domain's analysis. Solver calls are timed into mutable statistics, so const calls on
 * a shared domain still change its counters. An undecided answer counts as no coverage and as no
 * proof of emptiness.
 */
#include "src/analysis/pred_abs_domain.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <typeinfo>

#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"
#include "src/analysis/pred_abs_analysis.h"
#include "src/analysis/undecided_answers.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/util.h"

namespace tarnwick {

namespace {

// The environment of the domain's analysis, which must be a PredAbsAnalysis.
brannoc::Environment& environment_of(const AbstractDomain* domain) {
    const PredAbsAnalysis* pa_analysis =
        domain != nullptr ? dynamic_cast<const PredAbsAnalysis*>(domain->analysis()) : nullptr;
    assert(pa_analysis != 0);
    return pa_analysis->transition_builder().environment();
}

const PredAbsState& as_pred_abs_state(const AbstractState& state) {
    return dynamic_cast<const PredAbsState&>(state);
}

} // namespace

void SolvingTimes::record(double seconds) {
    ++solvings;
    total_time += seconds;
    max_time = std::max(max_time, seconds);
}

double SolvingTimes::average_time() const {
    // The guard avoids dividing zero by zero before the first solving. After record(0.2) and
    // record(0.4) the average is 0.6 / 2 = 0.3 and the maximum 0.4.
    return solvings == 0 ? 0.0 : total_time / static_cast<double>(solvings);
}

void SolvingTimes::print(std::ostream& out) const {
    out << "  Number of constraint solving : " << solvings << std::endl;
    out << "  Total time for constraint solving : " << total_time << "s" << std::endl;
    out << "  Average time for constraint solving : " << average_time() << "s" << std::endl;
    out << "  Max time for constraint solving : " << max_time << "s" << std::endl;
}

void PredAbsStateOrderStat::reset() {
    subsumptions = 0;
    solving = SolvingTimes();
}

void PredAbsStateOrderStat::print(std::ostream& out) const {
    out << "State order : " << std::endl;
    out << "  Number of subsumptions : " << subsumptions << std::endl;
    solving.print(out);
}

void PredAbsMeetOperatorStat::reset() {
    meets = 0;
    solving = SolvingTimes();
}

void PredAbsMeetOperatorStat::print(std::ostream& out) const {
    out << "Meet operator : " << std::endl;
    out << "  Number of meets : " << meets << std::endl;
    solving.print(out);
}

AbstractState* PredAbsDomain::PredAbsTopState::clone() const {
    return new PredAbsTopState();
}

AbstractState* PredAbsDomain::PredAbsBottomState::clone() const {
    return new PredAbsBottomState();
}

bool PredAbsDomain::PredAbsStateOrder::subseteq(const AbstractState& s1,
                                                const AbstractState& s2) const {
    ++stat_.subsumptions;
    const PredAbsState& a = as_pred_abs_state(s1);
    const PredAbsState& b = as_pred_abs_state(s2);
    // This test must come before the next one: with top on both sides, or bottom on both, the next
    // one would answer false.
    if (is_top(b) || is_bottom(a)) {
        return true;
    }
    if (is_top(a) || is_bottom(b)) {
        return false;
    }
    // A placeholder state with neither node nor region fails here on its null region, even when
    // compared with itself.
    if (a.node() != b.node() || a.region() == nullptr || b.region() == nullptr) {
        return false;
    }
    brannoc::Environment& env = environment_of(domain());
    const brannoc::ExpressionBuilder& builder = brannoc::ExpressionBuilder::get_instance();
    // Constant regions settle the entailment without the solver: everything entails true, and
    // false entails everything. They leave the solving record untouched, so subsumptions can
    // exceed solvings.
    if (builder.is_expression_true(env, *b.region()) ||
        builder.is_expression_false(env, *a.region())) {
        return true;
    }
    const double start = vostrel::get_cpu_time();
    const bool covered = proved_entailment(env, *a.region(), *b.region());
    stat_.solving.record(vostrel::get_cpu_time() - start);
    return covered;
}

// Mirrors the early exits of subseteq with s on both sides, so a change to those exits must be
// repeated here; otherwise the calls added by count_cheap_self_checks no longer match real ones. A
// foreign state type gives false here instead of std::bad_cast.
bool PredAbsDomain::PredAbsStateOrder::covers_itself_cheaply(const AbstractState& s) const {
    const auto* state = dynamic_cast<const PredAbsState*>(&s);
    if (state == nullptr) {
        return false;
    }
    if (is_top(*state) || is_bottom(*state)) {
        return true;
    }
    if (state->region() == nullptr) {
        return false;
    }
    brannoc::Environment& env = environment_of(domain());
    const brannoc::ExpressionBuilder& builder = brannoc::ExpressionBuilder::get_instance();
    return builder.is_expression_true(env, *state->region()) ||
           builder.is_expression_false(env, *state->region());
}

AbstractState* PredAbsDomain::PredAbsJoinOperator::join(const AbstractState&,
                                                        const AbstractState&) const {
    assert(false);
    std::abort();
}

AbstractState* PredAbsDomain::PredAbsMeetOperator::meet(const AbstractState& s1,
                                                        const AbstractState& s2) const {
    ++stat_.meets;
    const PredAbsState& a = as_pred_abs_state(s1);
    const PredAbsState& b = as_pred_abs_state(s2);
    assert(domain() != nullptr);
    const PredAbsDomain& pa_domain = dynamic_cast<const PredAbsDomain&>(*domain());
    // Top is neutral, so a clone of the other operand is the whole answer. Meeting top with bottom
    // also ends here and gives bottom.
    if (is_top(b)) {
        return a.clone();
    }
    if (is_top(a)) {
        return b.clone();
    }
    if (is_bottom(a) || is_bottom(b) || a.node() != b.node() || a.region() == nullptr ||
        b.region() == nullptr) {
        return pa_domain.bottom();
    }
    brannoc::Environment& env = environment_of(domain());
    std::unique_ptr<brannoc::Expression> and_expr(
        brannoc::ExpressionBuilder::get_instance().expression_and(env, *a.region(), *b.region()));
    assert(and_expr != 0);
    const double start = vostrel::get_cpu_time();
    // An undecided answer keeps the conjunction, so the returned region may be empty without the
    // state being bottom.
    const bool empty = proved_unsatisfiable(env, *and_expr);
    stat_.solving.record(vostrel::get_cpu_time() - start);
    if (empty) {
        return pa_domain.bottom();
    }
    return new PredAbsState(a.node(), and_expr.release());
}

PredAbsDomain::PredAbsDomain()
    : AbstractDomain(new PredAbsStateOrder(), new PredAbsJoinOperator(),
                     new PredAbsMeetOperator()) {
    // The operators start with a null domain. Without these calls meet would fail its assertion
    // and subseteq would find no environment.
    state_order()->set_domain(this);
    join_operator()->set_domain(this);
    meet_operator()->set_domain(this);
}

AbstractState* PredAbsDomain::top() const {
    return new PredAbsTopState();
}

AbstractState* PredAbsDomain::bottom() const {
    return new PredAbsBottomState();
}

PredAbsDomain::PredAbsStateOrder* PredAbsDomain::pred_abs_state_order() const {
    return static_cast<PredAbsStateOrder*>(state_order());
}

PredAbsDomain::PredAbsMeetOperator* PredAbsDomain::pred_abs_meet_operator() const {
    return static_cast<PredAbsMeetOperator*>(meet_operator());
}

bool PredAbsDomain::is_top(const AbstractState& state) {
    // The type of the object decides, not its contents: a plain PredAbsState whose region is
    // constantly true is not top, and one without node and region is neither top nor bottom.
    return dynamic_cast<const PredAbsTopState*>(&state) != nullptr;
}

bool PredAbsDomain::is_bottom(const AbstractState& state) {
    return dynamic_cast<const PredAbsBottomState*>(&state) != nullptr;
}

} // namespace tarnwick
