// Hands the equalities that one theory solver deduces to the others, at once
// or, while backtracking, held back until every solver has backtracked.
#ifndef ZENTROV_DPLL_THEORYEQPROPAGATOR_H
#define ZENTROV_DPLL_THEORYEQPROPAGATOR_H

#include "zentrov/dpll/theorysolver.h"

#include <utility>
#include <vector>

namespace zent {

class TheoryEqPropagator {
public:
    TheoryEqPropagator() : held_(false) {}
    TheoryEqPropagator(const TheoryEqPropagator&) = delete;
    TheoryEqPropagator& operator=(const TheoryEqPropagator&) = delete;
    // Destroys the equalities still queued; subscribers are not told.
    ~TheoryEqPropagator();

    // No check for duplicates.
    void subscribe(TheorySolver* solver) { subscribers_.push_back(solver); }
    // Removes the first occurrence only.
    void unsubscribe(TheorySolver* solver);

    // Tells every subscriber but the source, stopping at the first conflict
    // (false). While held, or while earlier equalities wait, queues a copy
    // instead and answers true. The caller keeps eq.
    bool propagate(TheorySolver* source, TheoryEq* eq);
    void hold() { held_ = true; }
    // Delivers the queue in order, also what subscribers propagate meanwhile,
    // to every subscriber but each equality's source; false when some
    // subscriber answered a conflict.
    bool flush();

private:
    std::vector<TheorySolver*> subscribers_;
    // (source, copy owned by the queue)
    std::vector<std::pair<TheorySolver*, TheoryEq*>> queue_;
    bool held_;
};

} // namespace zent

#endif
