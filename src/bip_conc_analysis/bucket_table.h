#ifndef TARNWICK_BIP_CONC_ANALYSIS_BUCKET_TABLE_H
#define TARNWICK_BIP_CONC_ANALYSIS_BUCKET_TABLE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/bip_type_system/name_table.h"

namespace tarnwick {

// Chained hash table whose iteration order is part of the analyses' output (tree printouts,
// work-list and coverage order), so its layout is fixed:
//  - 193 buckets at first (the first prime of the list not below 100);
//  - before an insertion would make it hold more elements than buckets, it grows to the first
//    prime not below the new element count;
//  - iteration visits buckets in ascending index (hash modulo bucket count) and, within a
//    bucket, the most recently inserted element first; growth keeps that order.
// Elements are nodes of their own, so references stay valid until the element is erased.
// A small table (at most `small_limit` elements, never grown) keeps no bucket array: its
// elements are chained in iteration order, as the first buckets would hold them.
template <class Entry, class KeyOf, class Hash, class Eq> class BucketTable {
    // Declared before the iterators name it.
    struct Node;

public:
    using key_type = typename KeyOf::key_type;

    BucketTable() = default;
    BucketTable(const BucketTable&) = delete;
    BucketTable& operator=(const BucketTable&) = delete;
    ~BucketTable() {
        clear();
        while (last_block_ != nullptr) {
            void* previous = *static_cast<void**>(last_block_);
            ::operator delete(last_block_);
            last_block_ = previous;
        }
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // A small table chains its elements in iteration order instead of buckets.
    static constexpr std::size_t small_limit = 16;

    std::size_t bucket_count() const {
        return bucket_total_ == 0 ? first_bucket_count() : bucket_total_;
    }

    template <class Value, class Table> class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Value& operator*() const { return node_->entry(); }
        Value* operator->() const { return &node_->entry(); }
        Iterator& operator++() {
            node_ = node_->next;
            if (node_ == nullptr) {
                ++bucket_;
                skip_empty_buckets();
            }
            return *this;
        }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }
        bool operator!=(const Iterator& other) const { return node_ != other.node_; }

    private:
        friend class BucketTable;
        Iterator(Table* table, std::size_t bucket, typename BucketTable::Node* node)
            : table_(table), bucket_(bucket), node_(node) {
            if (node_ == nullptr) {
                skip_empty_buckets();
            }
        }
        void skip_empty_buckets() {
            while (table_ != nullptr && bucket_ < table_->bucket_total_) {
                node_ = table_->heads_[bucket_];
                if (node_ != nullptr) {
                    return;
                }
                ++bucket_;
            }
            node_ = nullptr;
        }

        Table* table_ = nullptr;
        std::size_t bucket_ = 0;
        typename BucketTable::Node* node_ = nullptr;
    };
    using iterator = Iterator<Entry, BucketTable>;
    using const_iterator = Iterator<const Entry, const BucketTable>;

    iterator begin() { return iterator(this, 0, small_head()); }
    iterator end() { return iterator(this, bucket_total_, nullptr); }
    const_iterator begin() const { return const_iterator(this, 0, small_head()); }
    const_iterator end() const { return const_iterator(this, bucket_total_, nullptr); }

    iterator find(const key_type& key) {
        if (size_ == 0) {
            return end();
        }
        const std::size_t bucket = bucket_of(key);
        Node* node = find_in(bucket, key);
        return node != nullptr ? iterator(this, bucket, node) : end();
    }
    const_iterator find(const key_type& key) const {
        if (size_ == 0) {
            return end();
        }
        const std::size_t bucket = bucket_of(key);
        Node* node = find_in(bucket, key);
        return node != nullptr ? const_iterator(this, bucket, node) : end();
    }
    bool contains(const key_type& key) const {
        return size_ != 0 && find_in(bucket_of(key), key) != nullptr;
    }

    // The bucket of a key; the table must hold an entry.
    std::size_t bucket_index(const key_type& key) const { return bucket_of(key); }
    // Hands the entries of a bucket to visit(entry), newest first, until it returns false.
    template <class Visit> void visit_bucket(std::size_t bucket, Visit visit) const {
        if (bucket_total_ == 0) {
            for (Node* node = small_; node != nullptr; node = node->next) {
                const std::size_t at = bucket_of(KeyOf()(node->entry()));
                if (at > bucket) {
                    return;
                }
                if (at == bucket && !visit(static_cast<const Entry&>(node->entry()))) {
                    return;
                }
            }
            return;
        }
        for (Node* node = bucket < bucket_total_ ? heads_[bucket] : nullptr; node != nullptr;
             node = node->next) {
            if (!visit(static_cast<const Entry&>(node->entry()))) {
                return;
            }
        }
    }

    // Inserts the entry unless an equal key is present; the flag tells whether it was inserted.
    std::pair<iterator, bool> insert(Entry entry) {
        const key_type& key = KeyOf()(entry);
        std::size_t bucket = bucket_of(key);
        if (Node* present = find_in(bucket, key)) {
            return {iterator(this, bucket, present), false};
        }
        if (bucket_total_ == 0 && size_ + 1 > small_limit) {
            rehash(first_bucket_count());
            small_ = nullptr;
        }
        if (bucket_total_ != 0 && size_ + 1 > bucket_total_) {
            rehash(next_bucket_count(size_ + 1));
            bucket = bucket_of(KeyOf()(entry));
        }
        Node* node = allocate();
        new (&node->storage) Entry(std::move(entry));
        Node** link = &small_;
        if (bucket_total_ != 0) {
            link = &heads_[bucket];
        } else {
            // Before the elements of later buckets and the older ones of its own.
            while (*link != nullptr && bucket_of(KeyOf()((*link)->entry())) < bucket) {
                link = &(*link)->next;
            }
        }
        node->next = *link;
        *link = node;
        node->seq = next_seq_++;
        ++size_;
        return {iterator(this, bucket, node), true};
    }

    // Number of entries erased: 0 or 1.
    std::size_t erase(const key_type& key) {
        if (size_ == 0) {
            return 0;
        }
        Node** link = bucket_total_ == 0 ? &small_ : &heads_[bucket_of(key)];
        while (*link != nullptr) {
            if (Eq()(KeyOf()((*link)->entry()), key)) {
                Node* node = *link;
                *link = node->next;
                release(node);
                --size_;
                return 1;
            }
            link = &(*link)->next;
        }
        return 0;
    }

    // Keeps the bucket count.
    void clear() {
        while (small_ != nullptr) {
            Node* next = small_->next;
            release(small_);
            small_ = next;
        }
        for (std::size_t bucket = 0; bucket < bucket_total_; ++bucket) {
            Node*& head = heads_[bucket];
            while (head != nullptr) {
                Node* next = head->next;
                release(head);
                head = next;
            }
        }
        size_ = 0;
    }

private:
    // Nodes come from blocks owned by the table; erased ones are reused.
    struct Node {
        typename std::aligned_storage<sizeof(Entry), alignof(Entry)>::type storage;
        Node* next;
        // Insertion order, for growing.
        std::uint64_t seq;

        Entry& entry() { return *std::launder(reinterpret_cast<Entry*>(&storage)); }
    };

    // A block is a pointer to the block made before it, then its nodes.
    static constexpr std::size_t block_header =
        (sizeof(void*) + alignof(Node) - 1) / alignof(Node) * alignof(Node);

    Node* allocate() {
        static_assert(alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks hold nodes");
        if (free_ != nullptr) {
            Node* node = free_;
            free_ = node->next;
            return node;
        }
        if (block_used_ == block_size_) {
            block_size_ = block_size_ == 0 ? 1 : std::min<std::uint32_t>(block_size_ * 2, 1024);
            void* block = ::operator new(block_header + block_size_ * sizeof(Node));
            *static_cast<void**>(block) = last_block_;
            last_block_ = block;
            block_used_ = 0;
        }
        Node* nodes = reinterpret_cast<Node*>(static_cast<char*>(last_block_) + block_header);
        return new (nodes + block_used_++) Node;
    }
    void release(Node* node) {
        node->entry().~Entry();
        node->next = free_;
        free_ = node;
    }

    static std::size_t first_bucket_count() {
        static const std::size_t count = next_bucket_count(100);
        return count;
    }

    std::size_t bucket_of(const key_type& key) const {
        return static_cast<std::size_t>(Hash()(key)) % bucket_count();
    }

    Node* small_head() const { return bucket_total_ == 0 ? small_ : nullptr; }

    Node* find_in(std::size_t bucket, const key_type& key) const {
        for (Node* node = bucket_total_ == 0 ? small_ : heads_[bucket]; node != nullptr;
             node = node->next) {
            if (Eq()(KeyOf()(node->entry()), key)) {
                return node;
            }
        }
        return nullptr;
    }

    // Re-links the nodes oldest first, each at the head of its new bucket.
    void rehash(std::size_t buckets) {
        std::vector<Node*> nodes;
        nodes.reserve(size_);
        for (Node* node = small_head(); node != nullptr; node = node->next) {
            nodes.push_back(node);
        }
        for (std::size_t bucket = 0; bucket < bucket_total_; ++bucket) {
            for (Node* node = heads_[bucket]; node != nullptr; node = node->next) {
                nodes.push_back(node);
            }
        }
        std::sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
            return a->seq < b->seq;
        });
        heads_.reset(new Node*[buckets]());
        bucket_total_ = static_cast<std::uint32_t>(buckets);
        for (Node* node : nodes) {
            const std::size_t bucket = bucket_of(KeyOf()(node->entry()));
            node->next = heads_[bucket];
            heads_[bucket] = node;
        }
    }

    // No buckets (`bucket_total_` 0) while the table is small; `small_` then chains the elements
    // in iteration order.
    std::unique_ptr<Node*[]> heads_;
    Node* small_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t next_seq_ = 0;
    void* last_block_ = nullptr;
    std::uint32_t bucket_total_ = 0;
    std::uint32_t block_size_ = 0;
    std::uint32_t block_used_ = 0;
    Node* free_ = nullptr;
};

template <class Key> struct KeyOfSetEntry {
    using key_type = Key;
    const Key& operator()(const Key& key) const { return key; }
};

template <class Key, class Value> struct KeyOfMapEntry {
    using key_type = Key;
    const Key& operator()(const std::pair<Key, Value>& entry) const { return entry.first; }
};

template <class Key, class Hash, class Eq>
using BucketSet = BucketTable<Key, KeyOfSetEntry<Key>, Hash, Eq>;

// Entries are (key, value) pairs; the key must not be changed through an iterator.
template <class Key, class Value, class Hash, class Eq>
using BucketMap = BucketTable<std::pair<Key, Value>, KeyOfMapEntry<Key, Value>, Hash, Eq>;

} // namespace tarnwick

#endif
