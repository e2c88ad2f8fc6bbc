// States and steps of a loaded model.
#ifndef TARNWICK_TESTS_SUPPORT_EXPLORER_SEMANTICS_H
#define TARNWICK_TESTS_SUPPORT_EXPLORER_SEMANTICS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tests/support/explorer/bip_explorer.h"
#include "tests/support/explorer/definition.h"

namespace tarnwick::explorer {

// A state is a row of words: each component's place, each variable's value, then one bit per
// variable that tells whether it was ever assigned and one that tells whether its word is the
// index of its number in the pool (an integer within 64 bits is kept in the word itself, so that
// equal states have equal words).
using State = std::vector<std::int64_t>;

// The numbers of the states that do not fit a word, each stored once.
class NumberPool {
public:
    std::size_t index(const mpq_class& number);
    const mpq_class& at(std::size_t index) const { return numbers_[index]; }

private:
    std::vector<mpq_class> numbers_;
    std::unordered_map<std::string, std::size_t> indices_;
};

// A step as the successor enumeration finds it: the connector (null for an internal step) and
// the transition taken by each participant, or by the one component.
struct StepChoice {
    const Connector* connector = nullptr;
    std::size_t component = 0;
    const std::vector<std::size_t>* transitions = nullptr;
};

class Semantics {
public:
    using Visit = std::function<void(const StepChoice&, const State&)>;

    explicit Semantics(const Definition& definition);

    std::size_t width() const { return width_; }
    State initial() const;
    bool is_target(const State& state) const;
    // Calls `visit` once per successor: interactions in connector order, each with its choices
    // in order, then the internal transitions of each component in order.
    void successors(const State& state, const Visit& visit) const;
    // The step as a path names it; `from` is the state it leaves.
    Step step(const StepChoice& choice, const State& from) const;

private:
    const Definition& definition_;
    std::size_t width_;
    // Successors are computed on a const model; the numbers they store join the pool.
    mutable NumberPool pool_;
};

// States stored once each, numbered in insertion order.
class StateSet {
public:
    explicit StateSet(std::size_t width);
    StateSet(const StateSet&) = delete;
    StateSet& operator=(const StateSet&) = delete;

    // The number of the state, and whether it was new.
    std::pair<std::uint32_t, bool> insert(const State& state);
    State at(std::uint32_t index) const;
    std::size_t size() const { return index_.size(); }

private:
    struct Hash {
        const StateSet* set;
        std::size_t operator()(std::uint32_t index) const;
    };
    struct Equal {
        const StateSet* set;
        bool operator()(std::uint32_t a, std::uint32_t b) const;
    };

    const std::int64_t* row(std::uint32_t index) const { return words_.data() + index * width_; }

    std::size_t width_;
    std::vector<std::int64_t> words_;
    std::unordered_set<std::uint32_t, Hash, Equal> index_;
};

} // namespace tarnwick::explorer

#endif
