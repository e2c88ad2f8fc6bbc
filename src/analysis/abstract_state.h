#ifndef TARNWICK_ANALYSIS_ABSTRACT_STATE_H
#define TARNWICK_ANALYSIS_ABSTRACT_STATE_H

#include <cstdint>

namespace brannoc {
class Expression;
}

namespace tarnwick {

class CFANode;

// The data part of a thread state: one formula, owned.
class AbstractDataState {
public:
    // Takes the expression over; it may be null.
    explicit AbstractDataState(brannoc::Expression* expression) : expression_(expression) {}
    AbstractDataState(const AbstractDataState&) = delete;
    AbstractDataState& operator=(const AbstractDataState&) = delete;
    ~AbstractDataState();

    // A new data state holding a clone of the expression.
    AbstractDataState* clone() const;

    brannoc::Expression* expression() const { return expression_; }

private:
    brannoc::Expression* expression_;
};

// The state of one thread: a control node (null in the top and bottom states of a domain) and
// an owned data state.
class AbstractState {
public:
    // Process-wide; a new state takes the incremented value, so the first id is 1.
    static std::int64_t fresh_id;

    // Takes the data state over (it may be null) and takes a fresh id.
    AbstractState(const CFANode* node, AbstractDataState* data_state);
    // Keeps the source's id and clones its data state.
    AbstractState(const AbstractState& other);
    AbstractState& operator=(const AbstractState&) = delete;

    virtual AbstractState* clone() const;
    virtual ~AbstractState();

    const CFANode* node() const { return node_; }
    AbstractDataState* data_state() const { return data_state_; }
    std::int64_t id() const { return id_; }

    static std::int64_t next_id() { return ++fresh_id; }

protected:
    // For subclasses that give their copies their own ids.
    void set_id(std::int64_t id) { id_ = id; }

private:
    const CFANode* node_;
    AbstractDataState* data_state_;
    std::int64_t id_;
};

} // namespace tarnwick

#endif
