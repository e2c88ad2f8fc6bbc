#ifndef TARNWICK_ANALYSIS_CONC_PROGRAM_ANALYSIS_H
#define TARNWICK_ANALYSIS_CONC_PROGRAM_ANALYSIS_H

#include <set>
#include <vector>

#include "src/utils/stat.h"

namespace tarnwick {

class CFAEdge;
class ConcAbstractState;
class ConcProgramAnalysis;

// The concurrent states of the composed system with their order and join; there is no meet.
class ConcAbstractDomain {
public:
    class AbstractStateOrder {
    public:
        explicit AbstractStateOrder(ConcAbstractDomain* domain = nullptr) : domain_(domain) {}
        AbstractStateOrder(const AbstractStateOrder&) = delete;
        AbstractStateOrder& operator=(const AbstractStateOrder&) = delete;
        // True when s2 covers s1.
        virtual bool subseteq(const ConcAbstractState& s1, const ConcAbstractState& s2) const = 0;
        virtual ~AbstractStateOrder() = default;

        ConcAbstractDomain* domain() const { return domain_; }
        void set_domain(ConcAbstractDomain* domain) { domain_ = domain; }

    private:
        ConcAbstractDomain* domain_;
    };

    class JoinOperator {
    public:
        explicit JoinOperator(ConcAbstractDomain* domain = nullptr) : domain_(domain) {}
        JoinOperator(const JoinOperator&) = delete;
        JoinOperator& operator=(const JoinOperator&) = delete;
        virtual ConcAbstractState* join(const ConcAbstractState& s1,
                                        const ConcAbstractState& s2) const = 0;
        virtual ~JoinOperator() = default;

        ConcAbstractDomain* domain() const { return domain_; }
        void set_domain(ConcAbstractDomain* domain) { domain_ = domain; }

    private:
        ConcAbstractDomain* domain_;
    };

    // Takes both operators over; each may be null.
    ConcAbstractDomain(AbstractStateOrder* state_order, JoinOperator* join_operator);
    ConcAbstractDomain(const ConcAbstractDomain&) = delete;
    ConcAbstractDomain& operator=(const ConcAbstractDomain&) = delete;

    virtual ConcAbstractState* top() const = 0;
    virtual ConcAbstractState* bottom() const = 0;
    // Deletes the state order, then the join operator.
    virtual ~ConcAbstractDomain();

    AbstractStateOrder* state_order() const { return state_order_; }
    JoinOperator* join_operator() const { return join_operator_; }
    ConcProgramAnalysis* analysis() const { return analysis_; }
    void set_analysis(ConcProgramAnalysis* analysis) { analysis_ = analysis; }

private:
    AbstractStateOrder* state_order_;
    JoinOperator* join_operator_;
    ConcProgramAnalysis* analysis_ = nullptr;
};

class ConcPrecision {
public:
    ConcPrecision() = default;
    ConcPrecision(const ConcPrecision&) = delete;
    ConcPrecision& operator=(const ConcPrecision&) = delete;
    virtual ~ConcPrecision() = default;

    ConcProgramAnalysis* analysis() const { return analysis_; }
    void set_analysis(ConcProgramAnalysis* analysis) { analysis_ = analysis; }

private:
    ConcProgramAnalysis* analysis_ = nullptr;
};

// Each transfer returns a new successor owned by the caller, the domain's bottom when the step
// cannot be taken.
class ConcTransferRelation {
public:
    using edge_list_t = std::vector<const CFAEdge*>;

    ConcTransferRelation() = default;
    ConcTransferRelation(const ConcTransferRelation&) = delete;
    ConcTransferRelation& operator=(const ConcTransferRelation&) = delete;

    // One automaton takes the edge: a component's own edge when `component_edge`, otherwise an
    // edge of an interaction automaton.
    virtual ConcAbstractState* transfer(const ConcAbstractState& state, const CFAEdge& edge,
                                        bool component_edge) const = 0;
    // All edges of the list in one step: an interaction with its components.
    virtual ConcAbstractState* transfer(const ConcAbstractState& state,
                                        edge_list_t& edges) const = 0;
    // The list step that also receives one edge; used by the first program only.
    virtual ConcAbstractState* transfer(const ConcAbstractState& state, const CFAEdge& edge,
                                        edge_list_t& edges) const = 0;
    virtual ~ConcTransferRelation() = default;

    ConcProgramAnalysis* analysis() const { return analysis_; }
    void set_analysis(ConcProgramAnalysis* analysis) { analysis_ = analysis; }

private:
    ConcProgramAnalysis* analysis_ = nullptr;
};

class ConcStopOperator {
public:
    using abstract_states_t = std::set<const ConcAbstractState*>;

    ConcStopOperator() = default;
    ConcStopOperator(const ConcStopOperator&) = delete;
    ConcStopOperator& operator=(const ConcStopOperator&) = delete;
    // True when a state of the set covers the state.
    virtual bool should_stop(const ConcAbstractState& state,
                             const abstract_states_t& reached) const = 0;
    // True when `other` covers the state.
    virtual bool should_stop(const ConcAbstractState& state,
                             const ConcAbstractState& other) const = 0;
    virtual ~ConcStopOperator() = default;

    ConcProgramAnalysis* analysis() const { return analysis_; }
    void set_analysis(ConcProgramAnalysis* analysis) { analysis_ = analysis; }

private:
    ConcProgramAnalysis* analysis_ = nullptr;
};

class ConcErrorCondition {
public:
    ConcErrorCondition() = default;
    ConcErrorCondition(const ConcErrorCondition&) = delete;
    ConcErrorCondition& operator=(const ConcErrorCondition&) = delete;
    virtual bool is_error(const ConcAbstractState& state) const = 0;
    virtual ~ConcErrorCondition() = default;

    ConcProgramAnalysis* analysis() const { return analysis_; }
    void set_analysis(ConcProgramAnalysis* analysis) { analysis_ = analysis; }

private:
    ConcProgramAnalysis* analysis_ = nullptr;
};

class ConcProgramAnalysisStat : public vostrel::Stat {};

// An analysis of the composed system; owns and links its parts as `ProgramAnalysis` does.
class ConcProgramAnalysis {
public:
    ConcProgramAnalysis(ConcAbstractDomain* domain, ConcPrecision* precision,
                        ConcTransferRelation* transfer_relation, ConcStopOperator* stop_operator,
                        ConcErrorCondition* error_condition);
    ConcProgramAnalysis(const ConcProgramAnalysis&) = delete;
    ConcProgramAnalysis& operator=(const ConcProgramAnalysis&) = delete;

    virtual const ConcProgramAnalysisStat* stat() const = 0;
    // Deletes the domain, the precision, the transfer relation, the stop operator and the error
    // condition, in this order.
    virtual ~ConcProgramAnalysis();

    ConcAbstractDomain* domain() const { return domain_; }
    ConcPrecision* precision() const { return precision_; }
    ConcTransferRelation* transfer_relation() const { return transfer_relation_; }
    ConcStopOperator* stop_operator() const { return stop_operator_; }
    ConcErrorCondition* error_condition() const { return error_condition_; }

private:
    ConcAbstractDomain* domain_;
    ConcPrecision* precision_;
    ConcTransferRelation* transfer_relation_;
    ConcStopOperator* stop_operator_;
    ConcErrorCondition* error_condition_;
};

} // namespace tarnwick

#endif
