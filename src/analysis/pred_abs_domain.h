#ifndef TARNWICK_ANALYSIS_PRED_ABS_DOMAIN_H
#define TARNWICK_ANALYSIS_PRED_ABS_DOMAIN_H

#include <cstdint>
#include <iosfwd>

#include "src/analysis/pred_abs_state.h"
#include "src/analysis/program_analysis.h"
#include "src/utils/stat.h"

namespace brannoc {
class Environment;
}

namespace tarnwick {

// Counts and CPU seconds of the solver calls of one operator.
struct SolvingTimes {
    std::uint64_t solvings = 0;
    double total_time = 0;
    double max_time = 0;

    void record(double seconds);
    // Total divided by the number of solvings, 0 without one.
    double average_time() const;
    // The four lines of the number, total, average and longest solving.
    void print(std::ostream& out) const;
};

class PredAbsStateOrderStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t subsumptions = 0;
    SolvingTimes solving;
};

class PredAbsMeetOperatorStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t meets = 0;
    SolvingTimes solving;
};

// Regions of predicate abstraction at the nodes of one automaton. The coverage test and the
// meet ask the solver in the environment of the owning analysis, which must be a
// PredAbsAnalysis; the cases decided without the solver need no analysis.
class PredAbsDomain : public AbstractDomain {
public:
    // No node, no data state; a clone has a fresh id.
    class PredAbsTopState : public PredAbsState {
    public:
        PredAbsTopState() = default;
        AbstractState* clone() const override;
    };

    // No node, no data state; a clone has a fresh id.
    class PredAbsBottomState : public PredAbsState {
    public:
        PredAbsBottomState() = default;
        AbstractState* clone() const override;
    };

    class PredAbsStateOrder : public AbstractDomain::AbstractStateOrder {
    public:
        explicit PredAbsStateOrder(PredAbsDomain* domain = nullptr) : AbstractStateOrder(domain) {}
        // True when s2 covers s1: same node and a proved entailment of the regions. An
        // undecided entailment is no coverage. Non-PredAbsState arguments raise std::bad_cast.
        bool subseteq(const AbstractState& s1, const AbstractState& s2) const override;
        ~PredAbsStateOrder() override = default;
        const PredAbsStateOrderStat* stat() const { return &stat_; }

        // Whether subseteq(s, s) answers true without the solver: a top or bottom state, or a
        // region that is a constant. Counts nothing.
        bool covers_itself_cheaply(const AbstractState& s) const;
        // Counts calls subseteq(s, s) on states for which covers_itself_cheaply holds.
        void count_cheap_self_checks(std::uint64_t calls) const { stat_.subsumptions += calls; }

    private:
        mutable PredAbsStateOrderStat stat_;
    };

    class PredAbsJoinOperator : public AbstractDomain::JoinOperator {
    public:
        explicit PredAbsJoinOperator(PredAbsDomain* domain = nullptr) : JoinOperator(domain) {}
        // Not used by the analyses: fails its assertion.
        AbstractState* join(const AbstractState& s1, const AbstractState& s2) const override;
        ~PredAbsJoinOperator() override = default;
    };

    class PredAbsMeetOperator : public AbstractDomain::MeetOperator {
    public:
        explicit PredAbsMeetOperator(PredAbsDomain* domain = nullptr) : MeetOperator(domain) {}
        // A new state for the conjunction of the regions; bottom only when it is proved empty.
        AbstractState* meet(const AbstractState& s1, const AbstractState& s2) const override;
        ~PredAbsMeetOperator() override = default;
        const PredAbsMeetOperatorStat* stat() const { return &stat_; }

    private:
        mutable PredAbsMeetOperatorStat stat_;
    };

    // With its own state order, join and meet operators.
    PredAbsDomain();

    // New states with fresh ids, owned by the caller.
    AbstractState* top() const override;
    AbstractState* bottom() const override;
    ~PredAbsDomain() override = default;

    PredAbsStateOrder* pred_abs_state_order() const;
    PredAbsMeetOperator* pred_abs_meet_operator() const;

    static bool is_top(const AbstractState& state);
    static bool is_bottom(const AbstractState& state);
};

} // namespace tarnwick

#endif
