#ifndef TARNWICK_BIP_CONC_ANALYSIS_SHARED_SYMBOL_MAP_H
#define TARNWICK_BIP_CONC_ANALYSIS_SHARED_SYMBOL_MAP_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "src/bip_type_system/symbol.h"

namespace tarnwick {

struct NoChunkMemo {};

// A map from symbols to values, ordered by symbol id and cut into chunks of consecutive ids.
// Copies share the chunks: a change copies the chunk it touches (and the short lists that lead
// to it) only while another map still holds them, so a copy that then changes k entries costs k
// chunks, whatever the size of the map. Each chunk carries a Memo for what its owner computes from
// the entries (kept with the chunk, cleared whenever the chunk changes).
template <class Value, class Memo = NoChunkMemo> class SharedSymbolMap {
public:
    using value_type = std::pair<const Symbol*, Value>;
    static constexpr std::size_t chunk_size = 4;

    struct Chunk {
        std::uint32_t present = 0;
        value_type entries[chunk_size];
        mutable Memo memo;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = typename SharedSymbolMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        reference operator*() const { return chunk()->entries[slot_]; }
        pointer operator->() const { return &chunk()->entries[slot_]; }
        const_iterator& operator++() {
            ++slot_;
            settle();
            return *this;
        }
        bool operator==(const const_iterator& other) const {
            return chunk_index_ == other.chunk_index_ && slot_ == other.slot_;
        }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        friend class SharedSymbolMap;
        const_iterator(const SharedSymbolMap* map, std::size_t chunk_index, std::size_t slot)
            : map_(map), chunk_index_(chunk_index), slot_(slot) {}
        const Chunk* chunk() const { return map_->chunk(chunk_index_); }
        // Moves to the first present entry at or after the position, or to the end.
        void settle() {
            if (map_ == nullptr) {
                return;
            }
            const std::size_t chunks = map_->chunk_count();
            while (chunk_index_ < chunks) {
                const Chunk* c = chunk();
                if (c != nullptr && slot_ < chunk_size) {
                    const std::uint32_t rest = c->present >> slot_;
                    if (rest != 0) {
                        slot_ += static_cast<std::size_t>(__builtin_ctz(rest));
                        return;
                    }
                }
                ++chunk_index_;
                slot_ = 0;
            }
            slot_ = 0;
        }

        const SharedSymbolMap* map_ = nullptr;
        std::size_t chunk_index_ = 0;
        std::size_t slot_ = 0;
    };
    using iterator = const_iterator;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const_iterator begin() const {
        if (table_ == nullptr) {
            return end();
        }
        const_iterator it(this, 0, 0);
        it.settle();
        return it;
    }
    const_iterator end() const {
        return table_ == nullptr ? const_iterator() : const_iterator(this, chunk_count(), 0);
    }

    const_iterator find(const Symbol* key) const {
        const value_type* entry = key != nullptr ? lookup(*key) : nullptr;
        if (entry == nullptr) {
            return end();
        }
        return const_iterator(this, chunk_of(*key), slot_of(*key));
    }
    // Null when the key is absent.
    const value_type* lookup(const Symbol& key) const {
        const Chunk* c = chunk(chunk_of(key));
        if (c == nullptr || (c->present >> slot_of(key) & 1u) == 0) {
            return nullptr;
        }
        return &c->entries[slot_of(key)];
    }

    // Inserts the entry or replaces the key's value.
    void set(const Symbol& key, Value value) {
        Chunk& c = writable_chunk(chunk_of(key));
        const std::uint32_t bit = 1u << slot_of(key);
        if ((c.present & bit) == 0) {
            c.present |= bit;
            ++size_;
        }
        c.entries[slot_of(key)] = value_type(&key, std::move(value));
    }

    // Whether both maps hold the very same chunks (then they are equal).
    bool shares_all_with(const SharedSymbolMap& other) const {
        return table_ == other.table_ || (size_ == 0 && other.size_ == 0);
    }
    std::size_t chunk_count() const {
        return table_ == nullptr ? 0 : table_->blocks.size() * chunk_size;
    }
    // Null for a chunk without entries.
    const Chunk* chunk(std::size_t index) const {
        if (table_ == nullptr || index / chunk_size >= table_->blocks.size()) {
            return nullptr;
        }
        const Block* block = table_->blocks[index / chunk_size].get();
        const Chunk* c = block != nullptr ? block->chunks[index % chunk_size].get() : nullptr;
        return c != nullptr && c->present != 0 ? c : nullptr;
    }

private:
    // Chunks in blocks of chunk_size, so that a change copies a block of chunk pointers and a
    // list of block pointers, both short.
    struct Block {
        std::shared_ptr<Chunk> chunks[chunk_size];
    };
    struct Table {
        std::vector<std::shared_ptr<Block>> blocks;
    };

    static std::size_t chunk_of(const Symbol& key) {
        return static_cast<std::size_t>(key.id() / chunk_size);
    }
    static std::size_t slot_of(const Symbol& key) {
        return static_cast<std::size_t>(key.id() % chunk_size);
    }

    Chunk& writable_chunk(std::size_t index) {
        if (table_ == nullptr) {
            table_ = std::make_shared<Table>();
        } else if (table_.use_count() > 1) {
            table_ = std::make_shared<Table>(*table_);
        }
        std::vector<std::shared_ptr<Block>>& blocks = table_->blocks;
        if (index / chunk_size >= blocks.size()) {
            blocks.resize(index / chunk_size + 1);
        }
        std::shared_ptr<Block>& block = blocks[index / chunk_size];
        if (block == nullptr) {
            block = std::make_shared<Block>();
        } else if (block.use_count() > 1) {
            block = std::make_shared<Block>(*block);
        }
        std::shared_ptr<Chunk>& c = block->chunks[index % chunk_size];
        if (c == nullptr) {
            c = std::make_shared<Chunk>();
        } else if (c.use_count() > 1) {
            c = std::make_shared<Chunk>(*c);
        }
        c->memo = Memo();
        return *c;
    }

    std::shared_ptr<Table> table_;
    std::size_t size_ = 0;
};

} // namespace tarnwick

#endif
