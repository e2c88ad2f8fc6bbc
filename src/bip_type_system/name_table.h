#ifndef TARNWICK_BIP_TYPE_SYSTEM_NAME_TABLE_H
#define TARNWICK_BIP_TYPE_SYSTEM_NAME_TABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick {

// Chained hash table from names to values. Its iteration order is part of the
// behaviour (scopes are printed and handed to later stages in this order), so
// hash function, bucket counts, growth and chaining are fixed:
//  - hash h = 5 * h + c over the characters as signed bytes, up to the first NUL;
//  - bucket counts are taken from a fixed prime list;
//  - before an insertion that would make the element count exceed the bucket
//    count, the table is rebuilt with the first prime not below count + 1 by
//    pushing every node, old buckets in index order and chains from the head,
//    onto the head of its new bucket;
//  - a new entry goes to the head of its chain;
//  - iteration visits buckets in index order, each chain from its head.
// Entries are never removed. Nodes live in one array and chains link them by
// index, so a lookup touches no allocator.
std::uint64_t name_hash(const std::string& name);
std::size_t next_bucket_count(std::size_t wanted);

template <class Value> class NameTable {
public:
    struct Entry {
        std::string key;
        Value value;
    };

    explicit NameTable(std::size_t wanted_buckets = 100)
        : heads_(next_bucket_count(wanted_buckets), no_node) {}

    std::size_t size() const { return nodes_.size(); }
    std::size_t bucket_count() const { return heads_.size(); }

    // The value stored under key, or null.
    Value* find(const std::string& key) {
        std::int32_t index = heads_[bucket_of(key)];
        while (index != no_node) {
            Node& node = nodes_[index];
            if (node.entry.key == key) {
                return &node.entry.value;
            }
            index = node.next;
        }
        return nullptr;
    }
    const Value* find(const std::string& key) const {
        return const_cast<NameTable*>(this)->find(key);
    }

    // Stores a new entry; the key must not be present yet.
    Value& insert(std::string key, Value value) {
        if (nodes_.size() + 1 > heads_.size()) {
            rebuild(next_bucket_count(nodes_.size() + 1));
        }
        std::size_t bucket = bucket_of(key);
        nodes_.push_back(Node{Entry{std::move(key), std::move(value)}, heads_[bucket]});
        heads_[bucket] = static_cast<std::int32_t>(nodes_.size() - 1);
        return nodes_.back().entry.value;
    }

    template <class EntryType, class TableType> class Iterator {
    public:
        Iterator(TableType* table, std::size_t bucket) : table_(table), bucket_(bucket) {
            skip_empty_buckets();
        }
        EntryType& operator*() const { return table_->nodes_[node_].entry; }
        EntryType* operator->() const { return &table_->nodes_[node_].entry; }
        Iterator& operator++() {
            node_ = table_->nodes_[node_].next;
            if (node_ == no_node) {
                ++bucket_;
                skip_empty_buckets();
            }
            return *this;
        }
        bool operator==(const Iterator& other) const {
            return bucket_ == other.bucket_ && node_ == other.node_;
        }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        void skip_empty_buckets() {
            node_ = no_node;
            while (bucket_ < table_->heads_.size()) {
                node_ = table_->heads_[bucket_];
                if (node_ != no_node) {
                    return;
                }
                ++bucket_;
            }
        }

        TableType* table_;
        std::size_t bucket_;
        std::int32_t node_ = no_node;
    };
    using iterator = Iterator<Entry, NameTable>;
    using const_iterator = Iterator<const Entry, const NameTable>;

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, heads_.size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, heads_.size()); }

private:
    static constexpr std::int32_t no_node = -1;

    struct Node {
        Entry entry;
        std::int32_t next;
    };

    std::size_t bucket_of(const std::string& key) const { return name_hash(key) % heads_.size(); }

    void rebuild(std::size_t buckets) {
        std::vector<std::int32_t> old_heads(buckets, no_node);
        old_heads.swap(heads_);
        for (std::int32_t head : old_heads) {
            std::int32_t index = head;
            while (index != no_node) {
                Node& node = nodes_[index];
                std::int32_t next = node.next;
                std::size_t bucket = bucket_of(node.entry.key);
                node.next = heads_[bucket];
                heads_[bucket] = index;
                index = next;
            }
        }
    }

    std::vector<std::int32_t> heads_;
    std::vector<Node> nodes_;
};

} // namespace tarnwick

#endif
