/*
 * Runs a loaded model on flat rows of words: a tree-walking interpreter evaluates guards and
 * applies actions, and the successor enumeration built on it hands the resulting states to a
 * visitor. Arithmetic is exact, on rationals. Numbers that do not fit a word go into a pool, so a
 * row can be read only together with the pool of the Semantics that made it. StateSet then tells
 * states apart by their raw words, which works because equal numbers are given equal words.
 */
#include "tests/support/explorer/semantics.h"

#include <algorithm>
#include <cstring>

namespace tarnwick::explorer {

namespace {

// Ends the evaluation with an ExplorerError such as "m.bip:12: c1: division by zero", where the
// owner is the component or connector whose code was running.
[[noreturn]] void fail(const ASTNode& node, const std::string& owner, const std::string& message) {
    throw ExplorerError(node.file_name() + ":" + std::to_string(node.first_line()) + ": " + owner +
                        ": " + message);
}

const char* kind_name(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::Bool:
        return "bool";
    case Value::Kind::Float:
        return "float";
    default:
        return "int";
    }
}

bool is_number(Value::Kind kind) {
    return kind != Value::Kind::Bool;
}

// Guards and actions of one component or one connector over a row of state words.
class Interpreter {
public:
    // Derives where the sections of a row begin, which must agree with the width Semantics
    // computes. With 2 components and 3 variables the values start at word 2, the assigned bits at
    // 5 and the pooled bits at 6, for a width of 7. Bit rows are rounded up to whole words: 64
    // variables need one word, 65 need two.
    Interpreter(const Definition& definition, const Resolution& resolution,
                const std::string& owner, NumberPool& pool)
        : definition_(definition), resolution_(resolution), owner_(owner), pool_(pool),
          values_(definition.components.size()), assigned_(values_ + definition.variables.size()),
          pooled_(assigned_ + (definition.variables.size() + 63) / 64) {}

    // A null guard holds. Any other must evaluate to a bool, and a number is an error rather than
    // being read as true or false.
    bool holds(const ASTExpression* guard, const State& state) const {
        return guard == nullptr || truth(*guard, evaluate(*guard, state));
    }

    // Executes in place, so a later statement of a sequence sees what the earlier ones assigned. A
    // null statement does nothing, which also covers an if whose chosen clause is null.
    void run(const ASTStatement* statement, State& state) const {
        if (statement == nullptr) {
            return;
        }
        if (const auto* sequence = dynamic_cast<const ASTCompoundStatement*>(statement)) {
            for (const auto& entry : sequence->statements()) {
                run(entry.get(), state);
            }
        } else if (const auto* conditional = dynamic_cast<const ASTIfStatement*>(statement)) {
            const ASTExpression& condition = *conditional->condition();
            run(truth(condition, evaluate(condition, state)) ? conditional->then_clause()
                                                             : conditional->else_clause(),
                state);
        } else {
            // Whatever is neither a sequence nor an if is taken to be an assignment; the casts are
            // unchecked and rely on the model having been loaded that way.
            const auto& assignment = static_cast<const ASTExpressionStatement&>(*statement);
            const auto& binary = static_cast<const ASTBinaryExpression&>(*assignment.expression());
            assign(*binary.left(), evaluate(*binary.right(), state), state);
        }
    }

    // The value is already evaluated when it arrives here, so in x = x + 1 the right side reads
    // the old x. The target must resolve to a variable slot, as the slot indexes the variables
    // directly.
    void assign(const ASTExpression& target, const Value& value, State& state) const {
        const std::size_t slot = resolution_.at(&target).slot;
        const Variable& variable = definition_.variables[slot];
        // An int widens to a float; nothing else changes kind.
        const bool widens = variable.kind == Value::Kind::Float && value.kind == Value::Kind::Int;
        if (value.kind != variable.kind && !widens) {
            fail(target, owner_,
                 std::string("assigning a ") + kind_name(value.kind) + " value to " +
                     variable.component + "." + variable.name + " of type " +
                     kind_name(variable.kind));
        }
        // The kind of the value is not stored: a float variable given the int 2 holds the word 2
        // and reads back as a float because its declaration says so.
        store(slot, value, state);
    }

    // An integer value within 64 bits is kept in its word, any other number in the pool.
    void store(std::size_t slot, const Value& value, State& state) const {
        // Fractions such as 1/2 and integers such as 2^63 fail this test and go to the pool.
        const bool word = value.number.get_den() == 1 && value.number.get_num().fits_slong_p();
        state[values_ + slot] = word ? value.number.get_num().get_si()
                                     : static_cast<std::int64_t>(pool_.index(value.number));
        set_bit(state, assigned_, slot, true);
        // The bit has to be cleared as well as set: when a variable goes from 1/2 to 3, a stale
        // bit would make the word 3 be read as a pool index.
        set_bit(state, pooled_, slot, !word);
    }

private:
    Value read(const ASTExpression& node, const State& state) const {
        const Leaf& leaf = resolution_.at(&node);
        // A leaf is either a constant, which carries its own value, or the slot of a variable.
        if (leaf.slot == Leaf::constant) {
            return leaf.value;
        }
        const Variable& variable = definition_.variables[leaf.slot];
        // A variable that was never assigned has the word 0, so without this test it would pass
        // for a real zero.
        if (!bit(state, assigned_, leaf.slot)) {
            fail(node, owner_,
                 variable.component + "." + variable.name + " is read before it is assigned");
        }
        const std::int64_t word = state[values_ + leaf.slot];
        if (bit(state, pooled_, leaf.slot)) {
            return Value{variable.kind, pool_.at(static_cast<std::size_t>(word))};
        }
        return Value{variable.kind, mpq_class(mpz_class(static_cast<long>(word)))};
    }

    // Slot 70 is bit 6 of the second word of its row. The cast to unsigned makes the shift bring
    // in zeros even when bit 63 is set.
    static bool bit(const State& state, std::size_t row, std::size_t slot) {
        return (static_cast<std::uint64_t>(state[row + slot / 64]) >> (slot % 64) & 1) != 0;
    }

    static void set_bit(State& state, std::size_t row, std::size_t slot, bool on) {
        std::uint64_t word = static_cast<std::uint64_t>(state[row + slot / 64]);
        const std::uint64_t mask = std::uint64_t{1} << slot % 64;
        word = on ? word | mask : word & ~mask;
        state[row + slot / 64] = static_cast<std::int64_t>(word);
    }

    bool truth(const ASTExpression& node, const Value& value) const {
        if (value.kind != Value::Kind::Bool) {
            fail(node, owner_, std::string("a condition of type ") + kind_name(value.kind));
        }
        return value.number != 0;
    }

    // The result refers into the value passed in, so that value must outlive it; binary_value
    // keeps both operands in locals for this reason.
    const mpq_class& number(const ASTExpression& node, const Value& value) const {
        if (!is_number(value.kind)) {
            fail(node, owner_, "an operand of type bool where a number is needed");
        }
        return value.number;
    }

    // Recurses over the expression without changing the state. Nodes that are neither binary nor
    // unary are leaves, and a unary operator other than OP_NOT is negation, which keeps the kind
    // of its operand.
    Value evaluate(const ASTExpression& node, const State& state) const {
        if (const auto* binary = dynamic_cast<const ASTBinaryExpression*>(&node)) {
            return binary_value(*binary, state);
        }
        if (const auto* unary = dynamic_cast<const ASTUnaryExpression*>(&node)) {
            const Value operand = evaluate(*unary->operand(), state);
            if (unary->un_operator() == ASTUnaryExpression::OP_NOT) {
                return Value::boolean(!truth(node, operand));
            }
            return Value{operand.kind, -number(node, operand)};
        }
        return read(node, state);
    }

    // The left operand is evaluated first, and the right one not until the operator is known to
    // need it.
    Value binary_value(const ASTBinaryExpression& node, const State& state) const {
        const Value left = evaluate(*node.left(), state);
        switch (node.bin_operator()) {
        case ASTBinaryExpression::OP_AND:
            // The right side is skipped when the left decides, so x != 0 && 6 / x > 1 is false for
            // x = 0 instead of failing with a division by zero. A skipped side is not checked for
            // its kind either.
            return Value::boolean(truth(node, left) && truth(node, evaluate(*node.right(), state)));
        case ASTBinaryExpression::OP_OR:
            return Value::boolean(truth(node, left) || truth(node, evaluate(*node.right(), state)));
        default:
            break;
        }
        const Value right = evaluate(*node.right(), state);
        switch (node.bin_operator()) {
        case ASTBinaryExpression::OP_EQ:
        case ASTBinaryExpression::OP_NE:
            // Two bools may be compared, and so may an int and a float, which are equal when their
            // exact values are: 2 equals 2.0.
            if (is_number(left.kind) != is_number(right.kind)) {
                fail(node, owner_, "comparing a number with a bool");
            }
            // One comparison serves both operators: for 3 != 4 the numbers differ (false) and the
            // operator is not OP_EQ (false), and false == false gives true.
            return Value::boolean((left.number == right.number) ==
                                  (node.bin_operator() == ASTBinaryExpression::OP_EQ));
        default:
            break;
        }
        // From here on both operands must be numbers, so ordering or adding bools is an error.
        const mpq_class& a = number(node, left);
        const mpq_class& b = number(node, right);
        // Numbers of two kinds meet as floats.
        const Value::Kind kind = left.kind == Value::Kind::Float || right.kind == Value::Kind::Float
                                     ? Value::Kind::Float
                                     : Value::Kind::Int;
        switch (node.bin_operator()) {
        case ASTBinaryExpression::OP_LT:
            return Value::boolean(a < b);
        case ASTBinaryExpression::OP_LE:
            return Value::boolean(a <= b);
        case ASTBinaryExpression::OP_GT:
            return Value::boolean(a > b);
        case ASTBinaryExpression::OP_GE:
            return Value::boolean(a >= b);
        case ASTBinaryExpression::OP_PLUS:
            return Value{kind, a + b};
        case ASTBinaryExpression::OP_MINUS:
            return Value{kind, a - b};
        case ASTBinaryExpression::OP_MULT:
            return Value{kind, a * b};
        case ASTBinaryExpression::OP_DIV: {
            // Tested for both kinds, since GMP does not return a result for a zero divisor.
            if (b == 0) {
                fail(node, owner_, "division by zero");
            }
            if (kind == Value::Kind::Float) {
                return Value{kind, a / b};
            }
            // The integer quotient truncated toward zero.
            mpz_class quotient;
            // Ints have denominator 1, so the numerators are the whole operands: -7 / 2 gives -3,
            // while the same operands as floats give the exact -7/2.
            mpz_tdiv_q(quotient.get_mpz_t(), a.get_num_mpz_t(), b.get_num_mpz_t());
            return Value::integer(quotient);
        }
        default:
            fail(node, owner_, "unexpected operator");
        }
    }

    const Definition& definition_;
    const Resolution& resolution_;
    const std::string& owner_;
    // A reference to non-const, so that const methods can still add numbers to the pool.
    NumberPool& pool_;
    // The offsets must stay declared in this order, because members are initialised in declaration
    // order and each offset after the first is computed from the one before.
    std::size_t values_;
    std::size_t assigned_;
    std::size_t pooled_;
};

} // namespace

// The text of a number is its key, which relies on fractions being in lowest terms. With 1/2 and
// 1/4 pooled at 0 and 1, asking for 1/2 again gives 0 and a new 3/4 gets 2. Indices stay valid as
// the pool grows, but a reference obtained from at may not, since the vector can move its
// elements.
std::size_t NumberPool::index(const mpq_class& number) {
    const auto [found, inserted] = indices_.emplace(number.get_str(16), numbers_.size());
    if (inserted) {
        numbers_.push_back(number);
    }
    return found->second;
}

// Keeps a reference to the definition, which must therefore outlive this object.
Semantics::Semantics(const Definition& definition)
    : definition_(definition), width_(definition.components.size() + definition.variables.size() +
                                      2 * ((definition.variables.size() + 63) / 64)) {}

State Semantics::initial() const {
    // Starting from zeros gives variables that are not yet assigned the same word in every state,
    // so they cannot make equal states differ.
    State state(width_, 0);
    for (std::size_t c = 0; c < definition_.components.size(); ++c) {
        const Component& component = definition_.components[c];
        state[c] = static_cast<std::int64_t>(component.initial_place);
        const Interpreter interpreter(definition_, component.resolution, component.name, pool_);
        // Arguments are stored before the initial action runs, so that the action can read them.
        // They bypass the kind check of assign.
        for (const auto& [slot, value] : component.arguments) {
            interpreter.store(slot, value, state);
        }
        interpreter.run(component.initial_action, state);
    }
    return state;
}

// Every component that has a target must be in one of its target places. An empty target sets no
// condition, so a model without targets counts each state as one.
bool Semantics::is_target(const State& state) const {
    for (std::size_t c = 0; c < definition_.components.size(); ++c) {
        const std::vector<bool>& target = definition_.components[c].target;
        if (!target.empty() && !target[static_cast<std::size_t>(state[c])]) {
            return false;
        }
    }
    return true;
}

// Both the guards and the places are taken from the state being left, while actions work on a
// copy. An evaluation error in a guard or action leaves through here as an exception, possibly
// after some successors were visited.
void Semantics::successors(const State& state, const Visit& visit) const {
    State next;
    std::vector<std::vector<std::size_t>> enabled;
    std::vector<std::size_t> choice;
    for (const Connector& connector : definition_.connectors) {
        // The transitions each participant may take; guards read the state before the step.
        enabled.assign(connector.participants.size(), {});
        bool possible = true;
        for (std::size_t i = 0; i < connector.participants.size() && possible; ++i) {
            const Participant& participant = connector.participants[i];
            const Component& component = definition_.components[participant.component];
            const Interpreter interpreter(definition_, component.resolution, component.name, pool_);
            const auto place = static_cast<std::size_t>(state[participant.component]);
            for (const std::size_t t : participant.transitions_at[place]) {
                if (interpreter.holds(component.transitions[t].syntax->guard(), state)) {
                    enabled[i].push_back(t);
                }
            }
            // One participant with nothing to offer blocks the whole interaction, so the remaining
            // ones are not examined and their guards are not evaluated.
            possible = !enabled[i].empty();
        }
        const Interpreter glue(definition_, connector.resolution, connector.name, pool_);
        // The connector's guard is evaluated after the participants are known to be ready. Going
        // on also requires nonempty lists, because the loop below starts by taking the first entry
        // of each.
        if (!possible || !glue.holds(connector.guard, state)) {
            continue;
        }
        // Every combination of choices, the last participant's varying fastest.
        std::vector<std::size_t> position(enabled.size(), 0);
        choice.resize(enabled.size());
        while (true) {
            for (std::size_t i = 0; i < enabled.size(); ++i) {
                choice[i] = enabled[i][position[i]];
            }
            next = state;
            // The data transfer comes before the participants' actions, which run in connector
            // order on the same copy and so see the transferred values and the assignments made
            // before them.
            glue.run(connector.down_action, next);
            for (std::size_t i = 0; i < enabled.size(); ++i) {
                const std::size_t c = connector.participants[i].component;
                const Component& component = definition_.components[c];
                Interpreter(definition_, component.resolution, component.name, pool_)
                    .run(component.transitions[choice[i]].syntax->action(), next);
            }
            for (std::size_t i = 0; i < enabled.size(); ++i) {
                const std::size_t c = connector.participants[i].component;
                next[c] =
                    static_cast<std::int64_t>(definition_.components[c].transitions[choice[i]].to);
            }
            // Both the choice and the state are buffers reused for the next successor, so a
            // visitor that keeps either must copy it.
            visit(StepChoice{&connector, 0, &choice}, next);

            // Counts up like an odometer. With 2 and 3 choices the positions run (0,0), (0,1),
            // (0,2), (1,0) and so on for six successors. A wheel that wraps returns to 0 and
            // carries to the one on its left; i reaches 0 when the first wheel wraps too, and all
            // combinations are done.
            std::size_t i = enabled.size();
            while (i > 0 && ++position[i - 1] == enabled[i - 1].size()) {
                position[i - 1] = 0;
                --i;
            }
            if (i == 0) {
                break;
            }
        }
    }

    for (std::size_t c = 0; c < definition_.components.size(); ++c) {
        const Component& component = definition_.components[c];
        const Interpreter interpreter(definition_, component.resolution, component.name, pool_);
        for (const std::size_t t : component.internal_at[static_cast<std::size_t>(state[c])]) {
            const Transition& transition = component.transitions[t];
            if (!interpreter.holds(transition.syntax->guard(), state)) {
                continue;
            }
            next = state;
            interpreter.run(transition.syntax->action(), next);
            next[c] = static_cast<std::int64_t>(transition.to);
            // An internal step is recorded as a choice of one transition, with the component index
            // taking the place of the connector.
            choice.assign(1, t);
            visit(StepChoice{nullptr, c, &choice}, next);
        }
    }
}

Step Semantics::step(const StepChoice& choice, const State& from) const {
    // The starting place comes from the state and the end place from the transition, so the state
    // after the step is not needed.
    const auto move = [&](std::size_t c, std::size_t t) {
        const Component& component = definition_.components[c];
        const Transition& transition = component.transitions[t];
        return Move{component.name, transition.port,
                    component.places[static_cast<std::size_t>(from[c])],
                    component.places[transition.to]};
    };
    if (choice.connector == nullptr) {
        const Move only = move(choice.component, choice.transitions->front());
        return Step::internal(only.component, only.from, only.to);
    }
    std::vector<Move> moves;
    // Transitions are matched to participants by position, the order in which successors filled
    // the choice.
    for (std::size_t i = 0; i < choice.connector->participants.size(); ++i) {
        moves.push_back(
            move(choice.connector->participants[i].component, (*choice.transitions)[i]));
    }
    return Step::interaction(choice.connector->name, std::move(moves));
}

// The hash and equality objects point back to this set to reach its rows, so a copied set would go
// on reading the rows of the original; hence the deleted copies.
StateSet::StateSet(std::size_t width) : width_(width), index_(64, Hash{this}, Equal{this}) {}

// The state must have exactly width_ words, as rows are found by multiplication.
std::pair<std::uint32_t, bool> StateSet::insert(const State& state) {
    const auto index = static_cast<std::uint32_t>(index_.size());
    // The row is appended before the lookup because the index holds bare numbers and hashes them
    // through words_. With 5 states of width 7, a candidate takes words 35 to 41 as number 5; if
    // it equals state 2, the words are cut back to 35 and the result is 2 and false.
    words_.insert(words_.end(), state.begin(), state.end());
    const auto [found, inserted] = index_.insert(index);
    if (!inserted) {
        words_.resize(words_.size() - width_);
    }
    return {*found, inserted};
}

// Returns a copy, which stays valid when a later insert moves the words.
State StateSet::at(std::uint32_t index) const {
    return State(row(index), row(index) + width_);
}

// Mixes the words in order, so the same values in other positions generally hash differently. It
// must cover no word that Equal ignores, or equal states could land in different buckets.
std::size_t StateSet::Hash::operator()(std::uint32_t index) const {
    const std::int64_t* words = set->row(index);
    std::uint64_t hash = 0x9e3779b97f4a7c15ULL;
    for (std::size_t i = 0; i < set->width_; ++i) {
        hash ^= static_cast<std::uint64_t>(words[i]) + 0x9e3779b97f4a7c15ULL + (hash << 6) +
                (hash >> 2);
    }
    return static_cast<std::size_t>(hash);
}

bool StateSet::Equal::operator()(std::uint32_t a, std::uint32_t b) const {
    // Comparing bytes is exact here, since 64-bit integers have no padding and one representation
    // per value.
    return std::memcmp(set->row(a), set->row(b), set->width_ * sizeof(std::int64_t)) == 0;
}

} // namespace tarnwick::explorer
