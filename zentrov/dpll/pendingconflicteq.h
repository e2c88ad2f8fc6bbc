// An interface equality that a theory solver found false when told, kept as
// the conflict of its next check. It holds only while what told it does: a
// backjump below its decision level or a pop of its backtrack point drops it.
#ifndef ZENTROV_DPLL_PENDINGCONFLICTEQ_H
#define ZENTROV_DPLL_PENDINGCONFLICTEQ_H

#include "zentrov/dpll/theorysolver.h"

#include <cstddef>
#include <vector>

namespace zent {

class PendingConflictEq {
public:
    PendingConflictEq() = default;
    ~PendingConflictEq() { drop(); }
    PendingConflictEq(const PendingConflictEq&) = delete;
    PendingConflictEq& operator=(const PendingConflictEq&) = delete;

    // A copy of eq, told at the given decision level with the given number
    // of open backtrack points.
    void set(const TheoryEq* eq, std::size_t level, std::size_t points) {
        drop();
        eq_ = eq->new_copy();
        level_ = level;
        points_ = points;
    }
    void drop() {
        if (eq_) {
            eq_->destroy();
            eq_ = nullptr;
        }
    }
    // A backjump to the given level.
    void cancel_until(std::size_t level) {
        if (eq_ && level_ > level) {
            drop();
        }
    }
    // A pop of the innermost of the given number of open backtrack points.
    void pop_backtrack_point(std::size_t points) {
        if (eq_ && points_ >= points) {
            drop();
        }
    }
    bool held() const { return eq_ != nullptr; }
    // Appends the equality's explanation and drops it.
    void explain(std::vector<TheoryLit>& out, dpll::proof::TheoryProof** proof) {
        eq_->explain(out, proof);
        drop();
    }

private:
    TheoryEq* eq_ = nullptr;
    std::size_t level_ = 0;
    std::size_t points_ = 0;
};

} // namespace zent

#endif
