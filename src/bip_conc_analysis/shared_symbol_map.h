#ifndef TARNWICK_BIP_CONC_ANALYSIS_SHARED_SYMBOL_MAP_H
#define TARNWICK_BIP_CONC_ANALYSIS_SHARED_SYMBOL_MAP_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "src/bip_type_system/symbol.h"

namespace tarnwick {

struct NoChunkMemo {};

// An owning pointer to a part with an intrusive count `refs` (the part's copies start at 0);
// the last holder destroys the part with `T::destroy`.
template <class T> class SharedPart {
public:
    SharedPart() = default;
    explicit SharedPart(T* part) : part_(part) { acquire(); }
    SharedPart(const SharedPart& other) : part_(other.part_) { acquire(); }
    SharedPart(SharedPart&& other) noexcept : part_(other.part_) { other.part_ = nullptr; }
    SharedPart& operator=(SharedPart other) noexcept {
        std::swap(part_, other.part_);
        return *this;
    }
    ~SharedPart() {
        if (part_ != nullptr && --part_->refs == 0) {
            T::destroy(part_);
        }
    }

    T* get() const { return part_; }
    T* operator->() const { return part_; }
    T& operator*() const { return *part_; }
    bool operator==(std::nullptr_t) const { return part_ == nullptr; }
    bool operator!=(std::nullptr_t) const { return part_ != nullptr; }
    bool operator==(const SharedPart& other) const { return part_ == other.part_; }
    // Only this pointer holds the part.
    bool unique() const { return part_->refs == 1; }

private:
    void acquire() {
        if (part_ != nullptr) {
            ++part_->refs;
        }
    }

    T* part_ = nullptr;
};

// A map from symbols to values, ordered by symbol id and cut into chunks of consecutive ids.
// Copies share the chunks: a change copies the chunk it touches (and the short lists that lead
// to it) only while another map still holds them, so a copy that then changes k entries costs k
// chunks, whatever the size of the map. Each chunk carries a Memo for what its owner computes from
// the entries (kept with the chunk, cleared whenever the chunk changes), and each block of chunks
// a BlockMemo for what the owner computes from the block's chunks.
template <class Value, class Memo = NoChunkMemo, class BlockMemo = NoChunkMemo>
class SharedSymbolMap {
public:
    using value_type = std::pair<const Symbol*, Value>;
    static constexpr std::size_t chunk_size = 4;

    struct Chunk {
        std::uint32_t refs = 0;
        std::uint32_t present = 0;
        value_type entries[chunk_size];
        mutable Memo memo;

        static void destroy(Chunk* chunk) { delete chunk; }
    };

    // Chunks in blocks of chunk_size, so that a change copies a block of chunk pointers and a
    // list of block pointers, both short.
    struct Block {
        std::uint32_t refs = 0;
        SharedPart<Chunk> chunks[chunk_size];
        mutable BlockMemo memo;

        static void destroy(Block* block) { delete block; }

        // Null for a chunk without entries.
        const Chunk* chunk(std::size_t slot) const {
            const Chunk* c = chunks[slot].get();
            return c != nullptr && c->present != 0 ? c : nullptr;
        }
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
    std::size_t chunk_count() const { return block_count() * chunk_size; }
    // Null for a chunk without entries.
    const Chunk* chunk(std::size_t index) const {
        const Block* b = block(index / chunk_size);
        return b != nullptr ? b->chunk(index % chunk_size) : nullptr;
    }

    std::size_t block_count() const { return table_ == nullptr ? 0 : table_->size; }
    // Null for a block without chunks.
    const Block* block(std::size_t index) const {
        if (table_ == nullptr || index >= table_->size) {
            return nullptr;
        }
        return table_->blocks()[index].get();
    }

private:
    // The block pointers, in one allocation after this header.
    struct Table {
        std::uint32_t refs = 0;
        std::uint32_t size = 0;

        SharedPart<Block>* blocks() { return reinterpret_cast<SharedPart<Block>*>(this + 1); }
        // A table of `size` blocks that shares those of `from` (may be null).
        static Table* create(std::size_t size, Table* from) {
            static_assert(sizeof(Table) % alignof(SharedPart<Block>) == 0, "aligned blocks");
            void* memory = ::operator new(sizeof(Table) + size * sizeof(SharedPart<Block>));
            Table* table = new (memory) Table();
            table->size = static_cast<std::uint32_t>(size);
            const std::size_t shared = from != nullptr ? std::min<std::size_t>(from->size, size) : 0;
            for (std::size_t i = 0; i < size; ++i) {
                if (i < shared) {
                    new (&table->blocks()[i]) SharedPart<Block>(from->blocks()[i]);
                } else {
                    new (&table->blocks()[i]) SharedPart<Block>();
                }
            }
            return table;
        }
        static void destroy(Table* table) {
            for (std::size_t i = 0; i < table->size; ++i) {
                table->blocks()[i].~SharedPart<Block>();
            }
            table->~Table();
            ::operator delete(table);
        }
    };

    static std::size_t chunk_of(const Symbol& key) {
        return static_cast<std::size_t>(key.id() / chunk_size);
    }
    static std::size_t slot_of(const Symbol& key) {
        return static_cast<std::size_t>(key.id() % chunk_size);
    }

    // A copy of the part that nothing holds yet.
    template <class Part> static Part* unshared_copy(const Part& part) {
        Part* copy = new Part(part);
        copy->refs = 0;
        return copy;
    }

    Chunk& writable_chunk(std::size_t index) {
        const std::size_t at = index / chunk_size;
        if (table_ == nullptr || !table_.unique() || at >= table_->size) {
            const std::size_t size = std::max<std::size_t>(at + 1, block_count());
            table_ = SharedPart<Table>(Table::create(size, table_.get()));
        }
        SharedPart<Block>& block = table_->blocks()[at];
        if (block == nullptr) {
            block = SharedPart<Block>(new Block());
        } else if (!block.unique()) {
            block = SharedPart<Block>(unshared_copy(*block));
        }
        block->memo = BlockMemo();
        SharedPart<Chunk>& c = block->chunks[index % chunk_size];
        if (c == nullptr) {
            c = SharedPart<Chunk>(new Chunk());
        } else if (!c.unique()) {
            c = SharedPart<Chunk>(unshared_copy(*c));
        }
        c->memo = Memo();
        return *c;
    }

    SharedPart<Table> table_;
    std::size_t size_ = 0;
};

} // namespace tarnwick

#endif
