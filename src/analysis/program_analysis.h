#ifndef TARNWICK_ANALYSIS_PROGRAM_ANALYSIS_H
#define TARNWICK_ANALYSIS_PROGRAM_ANALYSIS_H

#include <set>

#include "src/analysis/abstract_state.h"
#include "src/utils/stat.h"

namespace tarnwick {

class CFAEdge;
class ProgramAnalysis;

// The abstract states of one thread with their order, join and meet. A concrete domain creates
// its operators and hands them to this base, which owns them.
class AbstractDomain {
public:
    class AbstractStateOrder {
    public:
        explicit AbstractStateOrder(AbstractDomain* domain = nullptr) : domain_(domain) {}
        AbstractStateOrder(const AbstractStateOrder&) = delete;
        AbstractStateOrder& operator=(const AbstractStateOrder&) = delete;
        // True when s2 covers s1.
        virtual bool subseteq(const AbstractState& s1, const AbstractState& s2) const = 0;
        virtual ~AbstractStateOrder() = default;

        AbstractDomain* domain() const { return domain_; }
        void set_domain(AbstractDomain* domain) { domain_ = domain; }

    private:
        AbstractDomain* domain_;
    };

    class JoinOperator {
    public:
        explicit JoinOperator(AbstractDomain* domain = nullptr) : domain_(domain) {}
        JoinOperator(const JoinOperator&) = delete;
        JoinOperator& operator=(const JoinOperator&) = delete;
        virtual AbstractState* join(const AbstractState& s1, const AbstractState& s2) const = 0;
        virtual ~JoinOperator() = default;

        AbstractDomain* domain() const { return domain_; }
        void set_domain(AbstractDomain* domain) { domain_ = domain; }

    private:
        AbstractDomain* domain_;
    };

    class MeetOperator {
    public:
        explicit MeetOperator(AbstractDomain* domain = nullptr) : domain_(domain) {}
        MeetOperator(const MeetOperator&) = delete;
        MeetOperator& operator=(const MeetOperator&) = delete;
        virtual AbstractState* meet(const AbstractState& s1, const AbstractState& s2) const = 0;
        virtual ~MeetOperator() = default;

        AbstractDomain* domain() const { return domain_; }
        void set_domain(AbstractDomain* domain) { domain_ = domain; }

    private:
        AbstractDomain* domain_;
    };

    // Takes the three operators over; each may be null.
    AbstractDomain(AbstractStateOrder* state_order, JoinOperator* join_operator,
                   MeetOperator* meet_operator);
    AbstractDomain(const AbstractDomain&) = delete;
    AbstractDomain& operator=(const AbstractDomain&) = delete;

    virtual AbstractState* top() const = 0;
    virtual AbstractState* bottom() const = 0;
    // Deletes the state order, the join operator and the meet operator, in this order.
    virtual ~AbstractDomain();

    AbstractStateOrder* state_order() const { return state_order_; }
    JoinOperator* join_operator() const { return join_operator_; }
    MeetOperator* meet_operator() const { return meet_operator_; }
    ProgramAnalysis* analysis() const { return analysis_; }
    void set_analysis(ProgramAnalysis* analysis) { analysis_ = analysis; }

private:
    AbstractStateOrder* state_order_;
    JoinOperator* join_operator_;
    MeetOperator* meet_operator_;
    ProgramAnalysis* analysis_ = nullptr;
};

// The precision of an analysis; its queries belong to the concrete class.
class Precision {
public:
    Precision() = default;
    Precision(const Precision&) = delete;
    Precision& operator=(const Precision&) = delete;
    virtual ~Precision() = default;

    ProgramAnalysis* analysis() const { return analysis_; }
    void set_analysis(ProgramAnalysis* analysis) { analysis_ = analysis; }

private:
    ProgramAnalysis* analysis_ = nullptr;
};

class TransferRelation {
public:
    TransferRelation() = default;
    TransferRelation(const TransferRelation&) = delete;
    TransferRelation& operator=(const TransferRelation&) = delete;
    // A new successor, owned by the caller; the domain's bottom when the edge cannot be taken.
    virtual AbstractState* transfer(const AbstractState& state, const CFAEdge& edge) const = 0;
    virtual ~TransferRelation() = default;

    ProgramAnalysis* analysis() const { return analysis_; }
    void set_analysis(ProgramAnalysis* analysis) { analysis_ = analysis; }

private:
    ProgramAnalysis* analysis_ = nullptr;
};

class StopOperator {
public:
    // Any strict weak order serves: by id, then by address.
    struct AbstractStateLt {
        bool operator()(const AbstractState* a, const AbstractState* b) const;
    };
    using abstract_states_t = std::set<const AbstractState*, AbstractStateLt>;

    StopOperator() = default;
    StopOperator(const StopOperator&) = delete;
    StopOperator& operator=(const StopOperator&) = delete;
    // True when a state of the set covers the state.
    virtual bool should_stop(const AbstractState& state,
                             const abstract_states_t& reached) const = 0;
    virtual ~StopOperator() = default;

    ProgramAnalysis* analysis() const { return analysis_; }
    void set_analysis(ProgramAnalysis* analysis) { analysis_ = analysis; }

private:
    ProgramAnalysis* analysis_ = nullptr;
};

class ErrorCondition {
public:
    ErrorCondition() = default;
    ErrorCondition(const ErrorCondition&) = delete;
    ErrorCondition& operator=(const ErrorCondition&) = delete;
    virtual bool is_error(const AbstractState& state) const = 0;
    virtual ~ErrorCondition() = default;

    ProgramAnalysis* analysis() const { return analysis_; }
    void set_analysis(ProgramAnalysis* analysis) { analysis_ = analysis; }

private:
    ProgramAnalysis* analysis_ = nullptr;
};

class ProgramAnalysisStat : public vostrel::Stat {};

// An analysis of one thread. It owns its five parts, each possibly null, and links them back to
// itself: the domain always, the other parts only when they serve no analysis yet.
class ProgramAnalysis {
public:
    ProgramAnalysis(AbstractDomain* domain, Precision* precision,
                    TransferRelation* transfer_relation, StopOperator* stop_operator,
                    ErrorCondition* error_condition);
    ProgramAnalysis(const ProgramAnalysis&) = delete;
    ProgramAnalysis& operator=(const ProgramAnalysis&) = delete;

    // The analysis's own record, which stays owned by the analysis.
    virtual const ProgramAnalysisStat* stat() const = 0;
    // Deletes the domain, the precision, the transfer relation, the stop operator and the error
    // condition, in this order.
    virtual ~ProgramAnalysis();

    AbstractDomain* domain() const { return domain_; }
    Precision* precision() const { return precision_; }
    TransferRelation* transfer_relation() const { return transfer_relation_; }
    StopOperator* stop_operator() const { return stop_operator_; }
    ErrorCondition* error_condition() const { return error_condition_; }

private:
    AbstractDomain* domain_;
    Precision* precision_;
    TransferRelation* transfer_relation_;
    StopOperator* stop_operator_;
    ErrorCondition* error_condition_;
};

} // namespace tarnwick

#endif
