#include "src/bip_conc_analysis/conc_abstract_state.h"

#include <cassert>
#include <ostream>
#include <sstream>

#include "src/analysis/abstract_state.h"
#include "src/cfa/cfa.h"

namespace tarnwick {

ConcAbstractState::ConcAbstractState(const ConcAbstractState& other)
    : location_valid_(other.location_valid_) {
    for (const auto& entry : other.thread_states_) {
        if (entry.first != nullptr && entry.second != nullptr) {
            thread_states_[entry.first] = entry.second->clone();
        }
    }
    if (location_valid_) {
        location_ = new ConcLoc(*other.location_);
    }
}

ConcAbstractState& ConcAbstractState::add_thread_state(const Symbol& component,
                                                       AbstractState* state) {
    AbstractState*& slot = thread_states_[&component];
    if (slot != state) {
        delete slot;
        slot = state;
    }
    location_valid_ = false;
    return *this;
}

ConcAbstractState* ConcAbstractState::clone() const {
    return new ConcAbstractState(*this);
}

ConcAbstractState::~ConcAbstractState() {
    for (const auto& entry : thread_states_) {
        delete entry.second;
    }
    delete location_;
}

const ConcLoc& ConcAbstractState::conc_location() const {
    if (!location_valid_) {
        delete location_;
        location_ = new ConcLoc(*this);
        location_valid_ = true;
    }
    return *location_;
}

AbstractState* ConcAbstractState::thread_state(const Symbol& component) const {
    const auto it = thread_states_.find(&component);
    return it != thread_states_.end() ? it->second : nullptr;
}

ConcLoc::ConcLoc(const ConcAbstractState& state) {
    for (const auto& entry : state.thread_states()) {
        assert(entry.second != nullptr && "thread state != 0");
        locations_[entry.first] = entry.second->node();
    }
}

std::size_t ConcLoc::hash_code() const {
    std::size_t h = 1;
    for (const auto& entry : locations_) {
        assert(entry.first != nullptr && "(*it).first != 0");
        assert(entry.second != nullptr && "(*it).second != 0");
        h = 31 * h + static_cast<std::size_t>(entry.second->id());
    }
    return h;
}

bool ConcLoc::equals(const ConcLoc& other) const {
    if (locations_.size() != other.locations_.size()) {
        return false;
    }
    for (const auto& entry : locations_) {
        const auto it = other.locations_.find(entry.first);
        if (it == other.locations_.end() || it->second != entry.second) {
            return false;
        }
    }
    return true;
}

const CFANode* ConcLoc::location(const Symbol& component) const {
    const auto it = locations_.find(&component);
    return it != locations_.end() ? it->second : nullptr;
}

namespace {

// Writes the entries between "<" and ">" with ", " between two of them.
template <class WriteEntry>
void write_entries(std::ostream& out, const ConcLoc& location, WriteEntry write_entry) {
    out << "<";
    bool first = true;
    for (const auto& entry : location) {
        if (!first) {
            out << ", ";
        }
        first = false;
        assert(entry.first != nullptr && "(*it).first != 0");
        assert(entry.second != nullptr && "(*it).second != 0");
        write_entry(*entry.first, *entry.second);
    }
    out << ">";
}

} // namespace

std::string ConcLoc::to_string() const {
    std::ostringstream out;
    write_entries(out, *this, [&out](const Symbol& component, const CFANode& node) {
        out << "[" << component.name() << "; " << node.name() << "]";
    });
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const ConcLoc& location) {
    write_entries(out, location, [&out](const Symbol& component, const CFANode& node) {
        out << " [atom: " << component.name() << "; loc: " << node.name() << "]";
    });
    out << std::endl;
    return out;
}

} // namespace tarnwick
