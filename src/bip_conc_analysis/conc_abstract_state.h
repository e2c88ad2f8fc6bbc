#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_ABSTRACT_STATE_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_ABSTRACT_STATE_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "src/bip_conc_analysis/shared_symbol_map.h"
#include "src/bip_type_system/symbol.h"

namespace tarnwick {

class AbstractState;
class CFANode;
class ConcAbstractState;

// What a location computes once per chunk of its entries, and once per block of chunks.
struct LocationChunkMemo {
    std::size_t hash = 0; // the entries' part of the hash, see ConcLoc::hash_code
    bool (*counted_test)(const CFANode&) = nullptr;
    std::uint32_t count = 0;
    std::uint32_t entries = 0; // set with the hash
    bool hashed = false;
};

// The control part of a concurrent state: each component's node, in the order of the
// components' symbol ids. Neither components nor nodes are owned. Copies share their entries,
// so copying a location costs nothing, and comparing two costs what they do not share.
class ConcLoc {
public:
    using locations_t = SharedSymbolMap<const CFANode*, LocationChunkMemo, LocationChunkMemo>;

    ConcLoc() = default;
    // Every thread state of the state must be present.
    explicit ConcLoc(const ConcAbstractState& state);

    // 31 * h + node id over the entries from h = 1, wrapping around.
    std::size_t hash_code() const;
    // Same components, each on the same node object.
    bool equals(const ConcLoc& other) const;
    // <[c1; l0], [c2; idle]>
    std::string to_string() const;

    // Null when the component has no entry.
    const CFANode* location(const Symbol& component) const;
    const locations_t& locations() const { return locations_; }
    locations_t::const_iterator begin() const { return locations_.begin(); }
    locations_t::const_iterator end() const { return locations_.end(); }

    // The number of components whose node passes the test (absent nodes do not count). Parts
    // shared with locations asked before are not tested again.
    std::size_t count_nodes(bool (*test)(const CFANode&)) const;

private:
    friend class ConcAbstractState;

    // Gives the component its node.
    void set_location(const Symbol& component, const CFANode* node) {
        locations_.set(component, node);
        hash_ = 0;
    }

    locations_t locations_;
    // 0 until asked (a hash of 0 is computed again at every request).
    mutable std::size_t hash_ = 0;
};

// < [atom: c1; loc: l0],  [atom: c2; loc: idle]> and a newline, then a flush.
std::ostream& operator<<(std::ostream& out, const ConcLoc& location);
// The same form with the entries of `location` whose node differs from the one `before` gives
// the component (or that `before` does not hold): <> when there are none. Entries the two share
// cost nothing.
void print_changes(std::ostream& out, const ConcLoc& location, const ConcLoc& before);

struct HashConcLoc {
    std::size_t operator()(const ConcLoc* location) const { return location->hash_code(); }
};

struct EqConcLoc {
    bool operator()(const ConcLoc* a, const ConcLoc* b) const { return a->equals(*b); }
};

// What a state's thread table remembers per chunk of shared thread states.
struct ThreadChunkMemo {
    const void* context = nullptr;
    bool covers_itself = false;
};

// One thread state per component instance, keyed by the component's symbol and visited in the
// order of the symbols' ids, with the concurrent location cached lazily. States made with
// share_thread_states hold the same thread state objects until one of them replaces its own;
// the thread states are never changed in place.
class ConcAbstractState {
    using shared_threads_t = SharedSymbolMap<std::shared_ptr<AbstractState>, ThreadChunkMemo>;

public:
    // The thread states as (component, state) pairs.
    class ThreadStates {
    public:
        using value_type = std::pair<const Symbol*, AbstractState*>;

        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = ThreadStates::value_type;
            using difference_type = std::ptrdiff_t;
            using pointer = const value_type*;
            using reference = value_type;

            const_iterator() = default;
            value_type operator*() const { return value_type(it_->first, it_->second.get()); }
            const_iterator& operator++() {
                ++it_;
                return *this;
            }
            bool operator==(const const_iterator& other) const { return it_ == other.it_; }
            bool operator!=(const const_iterator& other) const { return it_ != other.it_; }

        private:
            friend class ThreadStates;
            explicit const_iterator(shared_threads_t::const_iterator it) : it_(it) {}
            shared_threads_t::const_iterator it_;
        };
        using iterator = const_iterator;

        std::size_t size() const { return threads_.size(); }
        bool empty() const { return threads_.empty(); }
        const_iterator begin() const { return const_iterator(threads_.begin()); }
        const_iterator end() const { return const_iterator(threads_.end()); }

    private:
        friend class ConcAbstractState;
        explicit ThreadStates(const shared_threads_t& threads) : threads_(threads) {}
        const shared_threads_t& threads_;
    };
    using thread_states_t = ThreadStates;

    ConcAbstractState() = default;
    // Clones every thread state.
    ConcAbstractState(const ConcAbstractState& other);
    ConcAbstractState& operator=(const ConcAbstractState&) = delete;

    // Takes the state over, deleting the component's former one; returns this state.
    virtual ConcAbstractState& add_thread_state(const Symbol& component, AbstractState* state);
    virtual ConcAbstractState* clone() const;
    virtual ~ConcAbstractState();

    // Owned by this state and kept in step with its thread states.
    const ConcLoc& conc_location() const { return location_; }

    // Null when the component has no thread state.
    AbstractState* thread_state(const Symbol& component) const;
    ThreadStates thread_states() const { return ThreadStates(threads_); }

    // Makes this state's thread states those of `other`, shared with it: a successor that
    // changes a few components then costs those components only.
    void share_thread_states(const ConcAbstractState& other);
    // Whether there is a thread state and each has a control node.
    bool located() const { return !threads_.empty() && without_node_ == 0; }

    // Pairs each thread state of this state with `other`'s of the same component (null when it
    // has none), in component order, and hands the pairs to `visit(component, mine, theirs)`,
    // which returns false to end the walk (the walk then returns false). A run of thread states
    // that both states share goes to `skip_run(length)` instead when `covers_itself` accepts
    // each of them; its answer is remembered with the run under `context`.
    template <class CoversItself, class SkipRun, class Visit>
    bool walk_with(const ConcAbstractState& other, const void* context, CoversItself covers_itself,
                   SkipRun skip_run, Visit visit) const {
        using Chunk = shared_threads_t::Chunk;
        for (std::size_t i = 0; i < threads_.chunk_count(); ++i) {
            const Chunk* mine = threads_.chunk(i);
            if (mine == nullptr) {
                continue;
            }
            const Chunk* theirs = other.threads_.chunk(i);
            if (mine == theirs) {
                ThreadChunkMemo& memo = mine->memo;
                if (memo.context != context) {
                    memo.covers_itself = true;
                    for (std::uint32_t rest = mine->present; rest != 0; rest &= rest - 1) {
                        const auto& entry = mine->entries[__builtin_ctz(rest)];
                        if (entry.second == nullptr || !covers_itself(*entry.second)) {
                            memo.covers_itself = false;
                            break;
                        }
                    }
                    memo.context = context;
                }
                if (memo.covers_itself) {
                    skip_run(static_cast<std::size_t>(__builtin_popcount(mine->present)));
                    continue;
                }
            }
            for (std::uint32_t rest = mine->present; rest != 0; rest &= rest - 1) {
                const int slot = __builtin_ctz(rest);
                const auto& entry = mine->entries[slot];
                AbstractState* their_state =
                    theirs != nullptr && (theirs->present >> slot & 1u) != 0
                        ? theirs->entries[slot].second.get()
                        : nullptr;
                if (!visit(*entry.first, entry.second.get(), their_state)) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    friend class ConcLoc;

    shared_threads_t threads_;
    // The thread states' nodes, kept in step with them.
    ConcLoc location_;
    // Thread states without a node (or absent ones).
    std::size_t without_node_ = 0;
};

} // namespace tarnwick

#endif
