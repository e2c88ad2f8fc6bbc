/*
 * Supplies the abstract domain of the kernel engine: its top and bottom states, the coverage order
 * between states, and the order's statistics. A state is covered when the kernel states are equal,
 * the global region entails the other one, and the thread states are covered under the component
 * analysis's own order. The checks run in that sequence and stop at the first refusal. The order
 * reaches the solver environment and the component order through the analysis that owns the
 * domain, so the domain must be attached to a ConcPredAbsWithKernelAnalysis before states are
 * compared.
 */
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_domain.h"

#include <cassert>
#include <memory>
#include <ostream>

#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"
#include "src/analysis/abstract_state.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_analysis.h"
#include "src/bip_conc_analysis/conc_shared_stat.h"
#include "src/bip_conc_analysis/thread_coverage.h"
#include "src/bip_kernel_new/bip_kernel_state_new.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/util.h"

namespace tarnwick {

void ConcPredAbsWithKernelStateOrderStat::reset() {
    reset_state_order_stat(*this);
}

void ConcPredAbsWithKernelStateOrderStat::print(std::ostream& out) const {
    print_state_order_stat(*this, out);
}

ConcPredAbsWithKernelDomain::ConcPredAbsWithKernelDomain()
    : ConcAbstractDomain(new ConcPredAbsWithKernelStateOrder(this),
                         new ConcPredAbsWithKernelJoinOperator(this)) {}

ConcAbstractState* ConcPredAbsWithKernelDomain::top() const {
    return new ConcPredAbsWithKernelTopState;
}

ConcAbstractState* ConcPredAbsWithKernelDomain::bottom() const {
    return new ConcPredAbsWithKernelBottomState;
}

ConcPredAbsWithKernelDomain::ConcPredAbsWithKernelStateOrder&
ConcPredAbsWithKernelDomain::kernel_state_order() const {
    return dynamic_cast<ConcPredAbsWithKernelStateOrder&>(*state_order());
}

// Top is recognised by its class, not its contents: an ordinary state whose region is true is not
// top here.
bool ConcPredAbsWithKernelDomain::is_top(const ConcAbstractState& state) {
    return dynamic_cast<const ConcPredAbsWithKernelTopState*>(&state) != nullptr;
}

bool ConcPredAbsWithKernelDomain::is_bottom(const ConcAbstractState& state) {
    return dynamic_cast<const ConcPredAbsWithKernelBottomState*>(&state) != nullptr;
}

// Joining is not supported: with assertions on the call stops here, and under NDEBUG the caller
// receives null.
ConcAbstractState* ConcPredAbsWithKernelDomain::ConcPredAbsWithKernelJoinOperator::join(
    const ConcAbstractState&, const ConcAbstractState&) const {
    assert(false && "false");
    return nullptr;
}

bool ConcPredAbsWithKernelDomain::ConcPredAbsWithKernelStateOrder::subseteq(
    const ConcAbstractState& a, const ConcAbstractState& b) const {
    // Counted before any early exit, so comparisons settled without the solver are included.
    ++stat_.num_subsumptions;
    // This test must precede the next one: with a and b both bottom, or both top, it answers true,
    // whereas the next test alone would answer false.
    if (is_top(b) || is_bottom(a)) {
        return true;
    }
    if (is_top(a) || is_bottom(b)) {
        return false;
    }
    const auto& a_state1 = dynamic_cast<const ConcPredAbsStateWithKernel&>(a);
    const auto& a_state2 = dynamic_cast<const ConcPredAbsStateWithKernel&>(b);
    const BIPKernelStateNew* kernel1 = a_state1.kernel_state();
    const BIPKernelStateNew* kernel2 = a_state2.kernel_state();
    assert(kernel1 != nullptr && "kernel1 != 0");
    assert(kernel2 != nullptr && "kernel2 != 0");
    // Kernel states are compared for equality only, with no ordering between them; a mismatch ends
    // the comparison before any solver work.
    if (!kernel1->equals(*kernel2)) {
        return false;
    }
    const AbstractDataState* global1 = a_state1.global_state();
    const AbstractDataState* global2 = a_state2.global_state();
    assert(global1 != nullptr && "global1 != 0");
    assert(global2 != nullptr && "global2 != 0");
    const auto* analysis = dynamic_cast<const ConcPredAbsWithKernelAnalysis*>(domain()->analysis());
    assert(analysis != nullptr && "analysis != 0");
    brannoc::Environment& env = analysis->transition_builder().environment();
    const brannoc::ExpressionBuilder& builder = brannoc::ExpressionBuilder::get_instance();
    const brannoc::Expression* region1 = global1->expression();
    const brannoc::Expression* region2 = global2->expression();
    // Anything entails true and false entails anything, so either case skips the solver: with
    // region2 true, num_subsumptions has grown by one while num_solving stays put.
    if (!builder.is_expression_true(env, *region2) && !builder.is_expression_false(env, *region1)) {
        const double start = vostrel::get_cpu_time();
        // An undecided entailment is no coverage.
        const bool entailed = proved_entailment(env, *region1, *region2);
        const double elapsed = vostrel::get_cpu_time() - start;
        // Recorded before the result is examined, so failed and undecided queries count towards
        // the totals and the maximum too.
        ++stat_.num_solving;
        stat_.total_solving_time += elapsed;
        if (elapsed > stat_.max_solving_time) {
            stat_.max_solving_time = elapsed;
        }
        if (!entailed) {
            return false;
        }
    }
    assert(a_state1.thread_states().size() == a_state2.thread_states().size() &&
           "a_state1.thread_size() == a_state2.thread_size()");
    const AbstractDomain::AbstractStateOrder* component_order =
        analysis->component_analysis().domain()->state_order();
    // Reached only once kernel and global region have passed, so the thread states alone decide
    // the answer.
    return covered_threads(a_state1, a_state2, *component_order);
}

// On false the key is left unwritten. Top and bottom get no key because subseteq settles them
// without looking at a kernel state. The key is a hash code, so equal keys alone do not show that
// two kernel states are equal.
bool ConcPredAbsWithKernelDomain::ConcPredAbsWithKernelStateOrder::kernel_key(
    const ConcAbstractState& state, std::uint64_t& key) {
    const auto* with_kernel = dynamic_cast<const ConcPredAbsStateWithKernel*>(&state);
    if (with_kernel == nullptr || with_kernel->kernel_state() == nullptr || is_top(state) ||
        is_bottom(state)) {
        return false;
    }
    key = with_kernel->kernel_state()->hash_code();
    return true;
}

// Adds comparisons in bulk that were refused on the kernel state without calling subseteq. A call
// with 3 leaves the same counts as three subseteq calls that end at the kernel comparison, since
// those raise num_subsumptions and nothing else.
void ConcPredAbsWithKernelDomain::ConcPredAbsWithKernelStateOrder::count_kernel_refusals(
    std::uint64_t calls) const {
    stat_.num_subsumptions += calls;
}

const ConcPredAbsWithKernelStateOrderStat&
ConcPredAbsWithKernelDomain::ConcPredAbsWithKernelStateOrder::stat() const {
    const auto* analysis = dynamic_cast<const ConcPredAbsWithKernelAnalysis*>(domain()->analysis());
    // With no analysis of the expected type attached, component_stat keeps its previous value and
    // the other counters are still returned.
    if (analysis != nullptr) {
        const auto& order = dynamic_cast<const PredAbsDomain::PredAbsStateOrder&>(
            *analysis->component_analysis().domain()->state_order());
        stat_.component_stat = *order.stat();
    }
    return stat_;
}

} // namespace tarnwick
