#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_ABSTRACT_STATE_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_ABSTRACT_STATE_H

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <unordered_map>

#include "src/bip_type_system/symbol.h"

namespace tarnwick {

class AbstractState;
class CFANode;
class ConcLoc;

// One thread state per component instance, keyed by the component's symbol, with the
// concurrent location cached lazily.
class ConcAbstractState {
public:
    using thread_states_t = std::unordered_map<const Symbol*, AbstractState*, HashSymbol, EqSymbol>;

    ConcAbstractState() = default;
    // Clones every thread state; a valid cached location is copied, a stale one is not.
    ConcAbstractState(const ConcAbstractState& other);
    ConcAbstractState& operator=(const ConcAbstractState&) = delete;

    // Takes the state over, deleting the component's former one; returns this state.
    virtual ConcAbstractState& add_thread_state(const Symbol& component, AbstractState* state);
    virtual ConcAbstractState* clone() const;
    virtual ~ConcAbstractState();

    // Owned by this state; valid until the thread states change and a location is asked again.
    const ConcLoc& conc_location() const;

    // Null when the component has no thread state.
    AbstractState* thread_state(const Symbol& component) const;
    const thread_states_t& thread_states() const { return thread_states_; }

private:
    thread_states_t thread_states_;
    mutable ConcLoc* location_ = nullptr;
    mutable bool location_valid_ = false;
};

// The control part of a concurrent state: each component's node, in the order of the
// components' symbol ids. Neither components nor nodes are owned.
class ConcLoc {
public:
    using locations_t = std::map<const Symbol*, const CFANode*, LtSymbol>;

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

private:
    locations_t locations_;
};

// < [atom: c1; loc: l0],  [atom: c2; loc: idle]> and a newline, then a flush.
std::ostream& operator<<(std::ostream& out, const ConcLoc& location);

struct HashConcLoc {
    std::size_t operator()(const ConcLoc* location) const { return location->hash_code(); }
};

struct EqConcLoc {
    bool operator()(const ConcLoc* a, const ConcLoc* b) const { return a->equals(*b); }
};

} // namespace tarnwick

#endif
