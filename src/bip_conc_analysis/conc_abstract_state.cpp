/*
 * Keeps the thread states of a concurrent state and the control node of each component in step,
 * and hashes, compares, counts and prints the resulting location. add_thread_state changes one
 * component in both tables, while the copy constructor and share_thread_states take over another
 * state's tables. Hashes and counts are remembered in the map's chunks and blocks, so locations
 * that share those parts share the results as well. equals and print_changes skip shared parts by
 * comparing addresses, which limits their work to what may differ.
 */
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

// Entries without a component or a thread state are dropped, so the copy can be smaller than its
// source. The members start out empty, and add_thread_state fills in the nodes and the count of
// missing ones as it goes.
ConcAbstractState::ConcAbstractState(const ConcAbstractState& other) {
    for (const auto& entry : other.threads_) {
        if (entry.first != nullptr && entry.second != nullptr) {
            add_thread_state(*entry.first, entry.second->clone());
        }
    }
    // After a dropped entry the sizes differ, and the location built by the loop has to stay: the
    // other one would name components that the copy lacks.
    if (threads_.size() == other.threads_.size()) {
        // Same nodes: the copy shares them.
        location_ = other.location_;
    }
}

ConcAbstractState& ConcAbstractState::add_thread_state(const Symbol& component,
                                                       AbstractState* state) {
    const auto* present = threads_.lookup(component);
    // Handing in the pointer that is already stored changes nothing; a second shared_ptr made from
    // it would delete the object twice. For the same reason the state must not be owned elsewhere.
    if (present == nullptr || present->second.get() != state) {
        const CFANode* node = node_of(state);
        if (present == nullptr) {
            location_.set_location(component, node);
        } else {
            // The former entry leaves the count and the new one joins it below, so replacing one
            // state without a node by another gives -1 + 1 = 0. This has to happen before
            // threads_.set overwrites the entry.
            if (present->second == nullptr || present->second->node() == nullptr) {
                --without_node_;
            }
            // An unchanged node is not set again, because set_location would throw away the cached
            // hash.
            if (node != location_.location(component)) {
                location_.set_location(component, node);
            }
        }
        if (node == nullptr) {
            ++without_node_;
        }
        threads_.set(component, std::shared_ptr<AbstractState>(state));
    }
    return *this;
}

ConcAbstractState* ConcAbstractState::clone() const {
    return new ConcAbstractState(*this);
}

ConcAbstractState::~ConcAbstractState() = default;

AbstractState* ConcAbstractState::thread_state(const Symbol& component) const {
    const auto* entry = threads_.lookup(component);
    return entry != nullptr ? entry->second.get() : nullptr;
}

void ConcAbstractState::share_thread_states(const ConcAbstractState& other) {
    threads_ = other.threads_;
    location_ = other.location_;
    without_node_ = other.without_node_;
}

ConcLoc::ConcLoc(const ConcAbstractState& state) : locations_(state.location_.locations_) {
#ifndef NDEBUG
    for (const auto& entry : state.threads_) {
        assert(entry.second != nullptr && "thread state != 0");
    }
#endif
}

namespace {

using Chunk = ConcLoc::locations_t::Chunk;
using Block = ConcLoc::locations_t::Block;
constexpr std::size_t chunks_per_block = ConcLoc::locations_t::chunk_size;

// 31 to the power, wrapping around.
std::size_t power_of_31(std::uint32_t exponent) {
    std::size_t power = 1;
    for (std::uint32_t i = 0; i < exponent; ++i) {
        power *= 31;
    }
    return power;
}

// The chunk's part of the hash: its entries e1..ek give 31^(k-1) id1 + ... + idk.
const LocationChunkMemo& hashed(const Chunk& chunk) {
    LocationChunkMemo& memo = chunk.memo;
    if (!memo.hashed) {
        std::size_t hash = 0;
        // Clearing the lowest set bit each time visits the filled slots in ascending order: a mask
        // of 10110 in binary gives slots 1, 2 and 4. Node ids 5 and 7 then hash to 31 * 5 + 7 =
        // 162.
        for (std::uint32_t rest = chunk.present; rest != 0; rest &= rest - 1) {
            const auto& entry = chunk.entries[__builtin_ctz(rest)];
            assert(entry.first != nullptr && "(*it).first != 0");
            assert(entry.second != nullptr && "(*it).second != 0");
            hash = 31 * hash + static_cast<std::size_t>(entry.second->id());
        }
        memo.hash = hash;
        memo.entries = static_cast<std::uint32_t>(__builtin_popcount(chunk.present));
        memo.hashed = true;
    }
    return memo;
}

// The same over the block's chunks in order.
const LocationChunkMemo& hashed(const Block& block) {
    LocationChunkMemo& memo = block.memo;
    if (!memo.hashed) {
        std::size_t hash = 0;
        std::uint32_t entries = 0;
        for (std::size_t slot = 0; slot < chunks_per_block; ++slot) {
            if (const Chunk* chunk = block.chunk(slot)) {
                const LocationChunkMemo& part = hashed(*chunk);
                // The factor moves the earlier entries up by as many places as this chunk has
                // entries. After a part of 162, a chunk with the single id 3 gives 162 * 31 + 3 =
                // 5025, the same as hashing 5, 7 and 3 in one run.
                hash = hash * power_of_31(part.entries) + part.hash;
                entries += part.entries;
            }
        }
        memo.hash = hash;
        memo.entries = entries;
        memo.hashed = true;
    }
    return memo;
}

std::size_t counted(const Chunk& chunk, bool (*test)(const CFANode&)) {
    LocationChunkMemo& memo = chunk.memo;
    // One test is remembered at a time, by its address: another test counts anew and replaces it.
    // The test must therefore give the same answer for a node at each call.
    if (memo.counted_test != test) {
        memo.count = 0;
        for (std::uint32_t rest = chunk.present; rest != 0; rest &= rest - 1) {
            const CFANode* node = chunk.entries[__builtin_ctz(rest)].second;
            if (node != nullptr && test(*node)) {
                ++memo.count;
            }
        }
        memo.counted_test = test;
    }
    return memo.count;
}

std::size_t counted(const Block& block, bool (*test)(const CFANode&)) {
    LocationChunkMemo& memo = block.memo;
    if (memo.counted_test != test) {
        memo.count = 0;
        for (std::size_t slot = 0; slot < chunks_per_block; ++slot) {
            if (const Chunk* chunk = block.chunk(slot)) {
                memo.count += static_cast<std::uint32_t>(counted(*chunk, test));
            }
        }
        memo.counted_test = test;
    }
    return memo.count;
}

} // namespace

std::size_t ConcLoc::hash_code() const {
    if (hash_ == 0) {
        // h = 31^n + 31^(n-1) id1 + ... + idn, put together block by block.
        std::size_t hash = 0;
        // The leading 31^n is carried apart because the blocks' memos leave it out. For the ids 5
        // and 7 the result is 961 + 162 = 1123, and an empty location gives 1.
        std::size_t power = 1;
        for (std::size_t i = 0; i < locations_.block_count(); ++i) {
            if (const Block* block = locations_.block(i)) {
                const LocationChunkMemo& memo = hashed(*block);
                const std::size_t block_power = power_of_31(memo.entries);
                hash = hash * block_power + memo.hash;
                power *= block_power;
            }
        }
        hash_ = power + hash;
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
    // Different hashes prove a difference, but equal ones prove nothing: components do not enter
    // the hash, so the walk below still has to compare the entries.
    if (hash_code() != other.hash_code()) {
        return false;
    }
    const std::size_t blocks = std::max(locations_.block_count(), other.locations_.block_count());
    for (std::size_t i = 0; i < blocks; ++i) {
        const Block* my_block = locations_.block(i);
        const Block* their_block = other.locations_.block(i);
        if (my_block == their_block) {
            continue;
        }
        for (std::size_t slot = 0; slot < chunks_per_block; ++slot) {
            const Chunk* mine = my_block != nullptr ? my_block->chunk(slot) : nullptr;
            const Chunk* theirs = their_block != nullptr ? their_block->chunk(slot) : nullptr;
            if (mine == theirs) {
                continue;
            }
            // The masks tell which components are there; when they agree, equal slots stand for
            // equal components and the nodes alone are left to compare.
            if (mine == nullptr || theirs == nullptr || mine->present != theirs->present) {
                return false;
            }
            for (std::uint32_t rest = mine->present; rest != 0; rest &= rest - 1) {
                const int entry = __builtin_ctz(rest);
                if (mine->entries[entry].second != theirs->entries[entry].second) {
                    return false;
                }
            }
        }
    }
    return true;
}

// An entry whose node is missing also gives null, so the answer does not tell it from a component
// without an entry.
const CFANode* ConcLoc::location(const Symbol& component) const {
    const auto* entry = locations_.lookup(component);
    return entry != nullptr ? entry->second : nullptr;
}

std::size_t ConcLoc::count_nodes(bool (*test)(const CFANode&)) const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < locations_.block_count(); ++i) {
        if (const Block* block = locations_.block(i)) {
            count += counted(*block, test);
        }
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
    // Only the blocks of `location` are walked, so a component that `before` alone holds is not
    // written.
    for (std::size_t i = 0; i < now.block_count(); ++i) {
        const auto* my_block = now.block(i);
        const auto* their_block = then.block(i);
        if (my_block == nullptr || my_block == their_block) {
            continue;
        }
        for (std::size_t slot = 0; slot < ConcLoc::locations_t::chunk_size; ++slot) {
            const auto* mine = my_block->chunk(slot);
            const auto* theirs = their_block != nullptr ? their_block->chunk(slot) : nullptr;
            if (mine == nullptr || mine == theirs) {
                continue;
            }
            for (std::uint32_t rest = mine->present; rest != 0; rest &= rest - 1) {
                const int entry_slot = __builtin_ctz(rest);
                const auto& entry = mine->entries[entry_slot];
                // The shift binds tighter than &, so this reads the one bit that says whether
                // `before` has the component: with slot 3, a mask of 1000 in binary gives 1.
                if (theirs != nullptr && (theirs->present >> entry_slot & 1u) != 0 &&
                    theirs->entries[entry_slot].second == entry.second) {
                    continue;
                }
                assert(entry.first != nullptr && "(*it).first != 0");
                assert(entry.second != nullptr && "(*it).second != 0");
                out << (first ? "" : ", ") << " [atom: " << entry.first->name()
                    << "; loc: " << entry.second->name() << "]";
                first = false;
            }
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
