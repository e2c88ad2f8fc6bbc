#include "src/bip_conc_analysis/conc_abstract_state.h"

#include <cassert>
#include <ostream>
#include <sstream>

#include "src/analysis/abstract_state.h"
#include "src/cfa/cfa.h"

namespace tarnwick {

namespace {

const CFANode* node_of(const AbstractState* state) {
    return state != nullptr ? state->node() : nullptr;
}

} // namespace

ConcAbstractState::ConcAbstractState(const ConcAbstractState& other)
    : location_valid_(other.location_valid_) {
    for (const auto& entry : other.threads_) {
        if (entry.first != nullptr && entry.second != nullptr) {
            add_thread_state(*entry.first, entry.second->clone());
        }
    }
    if (threads_.size() == other.threads_.size()) {
        // Same nodes: the copy shares them.
        nodes_ = other.nodes_;
    }
    location_valid_ = other.location_valid_;
    if (location_valid_) {
        location_ = new ConcLoc(*other.location_);
    }
}

ConcAbstractState& ConcAbstractState::add_thread_state(const Symbol& component,
                                                       AbstractState* state) {
    const auto* present = threads_.lookup(component);
    if (present == nullptr || present->second.get() != state) {
        const CFANode* node = node_of(state);
        if (present == nullptr) {
            nodes_.set(component, node);
        } else {
            if (present->second == nullptr || present->second->node() == nullptr) {
                --without_node_;
            }
            if (node != nodes_.lookup(component)->second) {
                nodes_.set(component, node);
            }
        }
        if (node == nullptr) {
            ++without_node_;
        }
        threads_.set(component, std::shared_ptr<AbstractState>(state));
    }
    location_valid_ = false;
    return *this;
}

ConcAbstractState* ConcAbstractState::clone() const {
    return new ConcAbstractState(*this);
}

ConcAbstractState::~ConcAbstractState() {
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
    const auto* entry = threads_.lookup(component);
    return entry != nullptr ? entry->second.get() : nullptr;
}

void ConcAbstractState::share_thread_states(const ConcAbstractState& other) {
    threads_ = other.threads_;
    nodes_ = other.nodes_;
    without_node_ = other.without_node_;
    location_valid_ = false;
}

ConcLoc::ConcLoc(const ConcAbstractState& state) : locations_(state.nodes_) {
#ifndef NDEBUG
    for (const auto& entry : state.threads_) {
        assert(entry.second != nullptr && "thread state != 0");
    }
#endif
}

namespace {

using Chunk = ConcLoc::locations_t::Chunk;

const Chunk* chunk_at(const ConcLoc::locations_t& locations, std::size_t index) {
    return locations.chunk(index);
}

// The chunk's part of the hash: its entries e1..ek give 31^(k-1) id1 + ... + idk.
const LocationChunkMemo& hashed(const Chunk& chunk) {
    LocationChunkMemo& memo = chunk.memo;
    if (!memo.hashed) {
        std::size_t hash = 0;
        std::size_t power = 1;
        for (std::uint32_t rest = chunk.present; rest != 0; rest &= rest - 1) {
            const auto& entry = chunk.entries[__builtin_ctz(rest)];
            assert(entry.first != nullptr && "(*it).first != 0");
            assert(entry.second != nullptr && "(*it).second != 0");
            hash = 31 * hash + static_cast<std::size_t>(entry.second->id());
            power *= 31;
        }
        memo.hash = hash;
        memo.power = power;
        memo.hashed = true;
    }
    return memo;
}

} // namespace

std::size_t ConcLoc::hash_code() const {
    if (!hashed_) {
        // h = 31^n + 31^(n-1) id1 + ... + idn, put together chunk by chunk.
        std::size_t hash = 0;
        std::size_t power = 1;
        for (std::size_t i = 0; i < locations_.chunk_count(); ++i) {
            if (const Chunk* chunk = chunk_at(locations_, i)) {
                const LocationChunkMemo& memo = hashed(*chunk);
                hash = hash * memo.power + memo.hash;
                power *= memo.power;
            }
        }
        hash_ = power + hash;
        hashed_ = true;
    }
    return hash_;
}

bool ConcLoc::equals(const ConcLoc& other) const {
    if (locations_.size() != other.locations_.size()) {
        return false;
    }
    if (locations_.shares_all_with(other.locations_)) {
        return true;
    }
    if (hash_code() != other.hash_code()) {
        return false;
    }
    const std::size_t chunks = std::max(locations_.chunk_count(), other.locations_.chunk_count());
    for (std::size_t i = 0; i < chunks; ++i) {
        const Chunk* mine = chunk_at(locations_, i);
        const Chunk* theirs = chunk_at(other.locations_, i);
        if (mine == theirs) {
            continue;
        }
        if (mine == nullptr || theirs == nullptr || mine->present != theirs->present) {
            return false;
        }
        for (std::uint32_t rest = mine->present; rest != 0; rest &= rest - 1) {
            const int slot = __builtin_ctz(rest);
            if (mine->entries[slot].second != theirs->entries[slot].second) {
                return false;
            }
        }
    }
    return true;
}

const CFANode* ConcLoc::location(const Symbol& component) const {
    const auto* entry = locations_.lookup(component);
    return entry != nullptr ? entry->second : nullptr;
}

std::size_t ConcLoc::count_nodes(bool (*test)(const CFANode&)) const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < locations_.chunk_count(); ++i) {
        const Chunk* chunk = chunk_at(locations_, i);
        if (chunk == nullptr) {
            continue;
        }
        LocationChunkMemo& memo = chunk->memo;
        if (memo.counted_test != test) {
            memo.count = 0;
            for (std::uint32_t rest = chunk->present; rest != 0; rest &= rest - 1) {
                const CFANode* node = chunk->entries[__builtin_ctz(rest)].second;
                if (node != nullptr && test(*node)) {
                    ++memo.count;
                }
            }
            memo.counted_test = test;
        }
        count += memo.count;
    }
    return count;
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

void print_changes(std::ostream& out, const ConcLoc& location, const ConcLoc& before) {
    out << "<";
    bool first = true;
    const ConcLoc::locations_t& now = location.locations();
    const ConcLoc::locations_t& then = before.locations();
    for (std::size_t i = 0; i < now.chunk_count(); ++i) {
        const auto* mine = now.chunk(i);
        const auto* theirs = then.chunk(i);
        if (mine == nullptr || mine == theirs) {
            continue;
        }
        for (std::uint32_t rest = mine->present; rest != 0; rest &= rest - 1) {
            const int slot = __builtin_ctz(rest);
            const auto& entry = mine->entries[slot];
            if (theirs != nullptr && (theirs->present >> slot & 1u) != 0 &&
                theirs->entries[slot].second == entry.second) {
                continue;
            }
            assert(entry.first != nullptr && "(*it).first != 0");
            assert(entry.second != nullptr && "(*it).second != 0");
            out << (first ? "" : ", ") << " [atom: " << entry.first->name()
                << "; loc: " << entry.second->name() << "]";
            first = false;
        }
    }
    out << ">" << std::endl;
}

std::ostream& operator<<(std::ostream& out, const ConcLoc& location) {
    write_entries(out, location, [&out](const Symbol& component, const CFANode& node) {
        out << " [atom: " << component.name() << "; loc: " << node.name() << "]";
    });
    out << std::endl;
    return out;
}

} // namespace tarnwick
