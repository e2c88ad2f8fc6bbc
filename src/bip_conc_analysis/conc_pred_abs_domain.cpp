/*
 * Decides when one interaction state covers another, and makes the top and bottom states that
 * bound this order. A comparison settles top and bottom by class, then needs the global region to
 * entail the other one, and only then compares the components through the component analysis's own
 * order. The order reaches the environment and that analysis through the domain's back pointer, so
 * the domain must belong to a ConcPredAbsAnalysis before ordinary states are compared.
 */
#include <cassert>
#include <ostream>

#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"
#include "src/analysis/pred_abs_state.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"
#include "src/bip_conc_analysis/conc_shared_stat.h"
#include "src/bip_conc_analysis/thread_coverage.h"
#include "src/utils/util.h"

namespace tarnwick {

void ConcPredAbsStateOrderStat::reset() {
    reset_state_order_stat(*this);
}

void ConcPredAbsStateOrderStat::print(std::ostream& out) const {
    print_state_order_stat(*this, out);
}

ConcPredAbsDomain::ConcPredAbsDomain()
    : ConcAbstractDomain(new ConcPredAbsStateOrder(), new ConcPredAbsJoinOperator()) {
    // The order and the join are made before the domain they belong to is complete, so they start
    // with a null domain and get it here. Without it subseteq could not find the analysis.
    state_order()->set_domain(this);
    join_operator()->set_domain(this);
}

ConcAbstractState* ConcPredAbsDomain::top() const {
    return new ConcPredAbsTopState();
}

ConcAbstractState* ConcPredAbsDomain::bottom() const {
    return new ConcPredAbsBottomState();
}

ConcPredAbsDomain::ConcPredAbsStateOrder& ConcPredAbsDomain::pred_abs_state_order() const {
    return dynamic_cast<ConcPredAbsStateOrder&>(*state_order());
}

bool ConcPredAbsDomain::is_top(const ConcAbstractState& state) {
    return dynamic_cast<const ConcPredAbsTopState*>(&state) != nullptr;
}

bool ConcPredAbsDomain::is_bottom(const ConcAbstractState& state) {
    return dynamic_cast<const ConcPredAbsBottomState*>(&state) != nullptr;
}

bool ConcPredAbsDomain::ConcPredAbsStateOrder::subseteq(const ConcAbstractState& a,
                                                        const ConcAbstractState& b) const {
    ++stat_.num_subsumptions;
    const auto& state1 = dynamic_cast<const ConcPredAbsState&>(a);
    const auto& state2 = dynamic_cast<const ConcPredAbsState&>(b);
    // Top and bottom have no global region, so they must be settled before the regions are read.
    // The order of the two tests matters as well: bottom against bottom and top against top give
    // true here, while the next test alone would give false.
    if (is_top(state2) || is_bottom(state1)) {
        return true;
    }
    if (is_top(state1) || is_bottom(state2)) {
        return false;
    }
    brannoc::Expression* global1 = state1.global_region();
    brannoc::Expression* global2 = state2.global_region();
    assert(global1 != nullptr && "global1 != 0");
    assert(global2 != nullptr && "global2 != 0");
    ConcProgramAnalysis* base = domain() != nullptr ? domain()->analysis() : nullptr;
    auto* analysis = dynamic_cast<ConcPredAbsAnalysis*>(base);
    assert(analysis != nullptr && "analysis != 0");
    brannoc::Environment& env = analysis->environment();
    brannoc::ExpressionBuilder& builder = brannoc::ExpressionBuilder::get_instance();

    // Anything entails true and false entails anything, so the solver is left out in these two
    // cases and its counters stay as they are; the components are still compared.
    if (!builder.is_expression_true(env, *global2) && !builder.is_expression_false(env, *global1)) {
        const double start = vostrel::get_cpu_time();
        const bool entailed = proved_entailment(env, *global1, *global2);
        const double elapsed = vostrel::get_cpu_time() - start;
        ++stat_.num_solving;
        stat_.total_solving_time += elapsed;
        if (elapsed > stat_.max_solving_time) {
            stat_.max_solving_time = elapsed;
        }
        if (!entailed) {
            return false;
        }
    }

    assert(state1.thread_states().size() == state2.thread_states().size() &&
           "a_state1.thread_size() == a_state2.thread_size()");
    const auto* component_domain =
        dynamic_cast<const PredAbsDomain*>(analysis->component_analysis().domain());
    assert(component_domain != nullptr && "component domain != 0");
    const AbstractDomain::AbstractStateOrder& component_order = *component_domain->state_order();
    return covered_threads(state1, state2, component_order);
}

const ConcPredAbsStateOrderStat& ConcPredAbsDomain::ConcPredAbsStateOrder::stat() const {
    ConcProgramAnalysis* base = domain() != nullptr ? domain()->analysis() : nullptr;
    // A domain without a matching analysis leaves the component record as it was.
    if (const auto* analysis = dynamic_cast<const ConcPredAbsAnalysis*>(base)) {
        const auto& component_domain =
            dynamic_cast<const PredAbsDomain&>(*analysis->component_analysis().domain());
        stat_.component_stat = *component_domain.pred_abs_state_order()->stat();
    }
    return stat_;
}

ConcAbstractState*
ConcPredAbsDomain::ConcPredAbsJoinOperator::join(const ConcAbstractState&,
                                                 const ConcAbstractState&) const {
    assert(false && "false");
    return nullptr;
}

} // namespace tarnwick
