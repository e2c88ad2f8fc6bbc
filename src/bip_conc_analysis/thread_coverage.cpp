/*
 * Decides whether one concurrent state covers another by handing walk_with a comparison for a pair
 * of thread states, together with callbacks that let a thread state both sides share skip that
 * comparison when the order is a predicate abstraction order.
 */
#include "src/bip_conc_analysis/thread_coverage.h"

#include <cassert>
#include <cstddef>

#include "src/analysis/pred_abs_domain.h"
#include "src/analysis/pred_abs_state.h"
#include "src/bip_conc_analysis/conc_abstract_state.h"

namespace tarnwick {

bool covered_threads(const ConcAbstractState& a, const ConcAbstractState& b,
                     const AbstractDomain::AbstractStateOrder& component_order) {
    const auto check = [&component_order](const Symbol&, const AbstractState* mine,
                                          const AbstractState* theirs) {
        const auto* pa_state1 = dynamic_cast<const PredAbsState*>(mine);
        const auto* pa_state2 = dynamic_cast<const PredAbsState*>(theirs);
        assert(pa_state1 != nullptr && pa_state2 != nullptr && "pa_state1 != 0 && pa_state2 != 0");
        return component_order.subseteq(*pa_state1, *pa_state2);
    };
    const auto* pred_abs_order =
        dynamic_cast<const PredAbsDomain::PredAbsStateOrder*>(&component_order);
    // Under another kind of order nothing is known about the cost of comparing a state with
    // itself, so the shortcut answers false for each state, the counting callback does nothing,
    // and the walk gets a null order.
    if (pred_abs_order == nullptr) {
        return a.walk_with(
            b, nullptr, [](const AbstractState&) { return false; }, [](std::size_t) {}, check);
    }
    // A thread state both states share covers itself; where no solver is needed for that, the
    // check is only counted.
    return a.walk_with(
        b, pred_abs_order,
        [pred_abs_order](const AbstractState& s) {
            return pred_abs_order->covers_itself_cheaply(s);
        },
        [pred_abs_order](std::size_t calls) { pred_abs_order->count_cheap_self_checks(calls); },
        check);
}

} // namespace tarnwick
