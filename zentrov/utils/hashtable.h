// Chained hash table over a prime number of buckets, with pooled nodes.
#ifndef ZENTROV_UTILS_HASHTABLE_H
#define ZENTROV_UTILS_HASHTABLE_H

#include "zentrov/utils/memorypool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

namespace zent {
namespace hsh {

// Bucket counts, each about twice the one before.
inline constexpr std::uint64_t primes[28] = {
    31ULL,        73ULL,         151ULL,        313ULL,       643ULL,       1291ULL,
    2593ULL,      5233ULL,       10501ULL,      21013ULL,     42073ULL,     84181ULL,
    168451ULL,    337219ULL,     674701ULL,     1349473ULL,   2699299ULL,   5398891ULL,
    10798093ULL,  21596719ULL,   43193641ULL,   86387383ULL,  172775299ULL, 345550609ULL,
    691101253ULL, 1382202559ULL, 2764405229ULL, 4294867387ULL};

// The first prime of the table not smaller than n, or the last one.
inline std::uint64_t prime_at_least(std::uint64_t n) {
    const std::uint64_t* end = primes + 28;
    const std::uint64_t* p = std::lower_bound(primes, end, n);
    return p == end ? primes[27] : *p;
}

// Whether a table of count elements in the given number of buckets grows
// before its next insertion. The quotient is formed in single precision, so
// for the largest bucket counts the limit is not exactly 0.7.
inline bool load_exceeded(std::size_t count, std::size_t buckets) {
    float load = static_cast<float>(count) / static_cast<float>(buckets);
    return static_cast<double>(load) > 0.7;
}

struct GetKey_identity {
    template <class T> const T& operator()(const T& value) const { return value; }
};

struct GetKey_pair {
    template <class P> const typename P::first_type& operator()(const P& value) const {
        return value.first;
    }
};

// Elements never move while they are in the table: growth relinks nodes.
// Iteration runs over buckets by ascending index, each chain from its head,
// so the order follows from the hash values and the history of the table.
template <class Value, class GetKey, class Key, class Hash, class Eq> class Hashtable {
public:
    struct Bucket {
        Bucket* next;
        Value value;
    };

    template <bool Const> class IterBase {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const Value*, Value*>;
        using reference = std::conditional_t<Const, const Value&, Value&>;

        IterBase() : table_(nullptr), nbuckets_(0), index_(0), node_(nullptr) {}
        IterBase(Bucket* const* table, std::size_t nbuckets, std::size_t index, Bucket* node)
            : table_(table), nbuckets_(nbuckets), index_(index), node_(node) {}
        // A mutable iterator converts to a const one.
        template <bool C = Const, class = std::enable_if_t<C>>
        IterBase(const IterBase<false>& other)
            : table_(other.table_), nbuckets_(other.nbuckets_), index_(other.index_),
              node_(other.node_) {}

        reference operator*() const { return node_->value; }
        pointer operator->() const { return &node_->value; }
        IterBase& operator++() {
            node_ = node_->next;
            adjust();
            return *this;
        }
        IterBase operator++(int) {
            IterBase old(*this);
            ++*this;
            return old;
        }
        bool operator==(const IterBase& other) const { return node_ == other.node_; }
        bool operator!=(const IterBase& other) const { return node_ != other.node_; }

        // Off a node, moves to the head of the next non-empty bucket or to
        // the end.
        void adjust() {
            if (node_) {
                return;
            }
            while (++index_ < nbuckets_) {
                if (table_[index_]) {
                    node_ = table_[index_];
                    return;
                }
            }
            index_ = nbuckets_;
        }

    private:
        template <bool> friend class IterBase;
        Bucket* const* table_;
        std::size_t nbuckets_;
        std::size_t index_;
        Bucket* node_;
    };
    using Iter = IterBase<false>;
    using ConstIter = IterBase<true>;
    using iterator = Iter;
    using const_iterator = ConstIter;
    using value_type = Value;
    using key_type = Key;

    explicit Hashtable(const Hash& hash = Hash(), const Eq& eq = Eq())
        : pool_(16, 2.0f, 8192), hash_(hash), eq_(eq), buckets_(primes[0], nullptr), size_(0) {}

    // The copy iterates in exactly the order of its source.
    Hashtable(const Hashtable& other)
        : pool_(16, 2.0f, 8192), hash_(other.hash_), eq_(other.eq_),
          buckets_(other.buckets_.size(), nullptr), size_(0) {
        copy_chains(other);
    }

    Hashtable& operator=(const Hashtable& other) {
        if (this != &other) {
            clear(false);
            buckets_.resize(other.buckets_.size(), nullptr);
            copy_chains(other);
        }
        return *this;
    }

    ~Hashtable() { destroy_nodes(); }

    std::pair<Iter, bool> insert(const Value& value) {
        std::size_t index;
        Bucket* node;
        bool added = do_insert(value, &index, &node);
        return {Iter(buckets_.data(), buckets_.size(), index, node), added};
    }

    bool do_insert(const Value& value, std::size_t* index, Bucket** node) {
        grow_if_loaded();
        const Key& key = get_key_(value);
        std::size_t b = bucket_of(key);
        *index = b;
        for (Bucket* n = buckets_[b]; n; n = n->next) {
            if (eq_(get_key_(n->value), key)) {
                *node = n;
                return false;
            }
        }
        Bucket* n = new_Bucket(value);
        link_new(b, n);
        *node = n;
        return true;
    }

    Iter find(const Key& key) {
        std::size_t index;
        Bucket* node = lookup(key, &index);
        return node ? Iter(buckets_.data(), buckets_.size(), index, node) : end();
    }

    ConstIter find(const Key& key) const {
        std::size_t index;
        Bucket* node = lookup(key, &index);
        return node ? ConstIter(buckets_.data(), buckets_.size(), index, node) : end();
    }

    bool erase(const Key& key) {
        std::size_t b = bucket_of(key);
        Bucket** link = &buckets_[b];
        for (Bucket* n = *link; n; link = &n->next, n = n->next) {
            if (eq_(get_key_(n->value), key)) {
                *link = n->next;
                --size_;
                release(n);
                return true;
            }
        }
        return false;
    }

    // Removes every element; the bucket count stays. With reset set the
    // bucket array is also renewed.
    void clear(bool reset = false) {
        if (size_ != 0) {
            for (Bucket*& head : buckets_) {
                Bucket* n = head;
                while (n) {
                    Bucket* next = n->next;
                    release(n);
                    n = next;
                }
                head = nullptr;
            }
        }
        if (reset) {
            std::vector<Bucket*> fresh(buckets_.size(), nullptr);
            buckets_.swap(fresh);
        }
        size_ = 0;
    }

    // Makes the bucket count at least n. Nodes that meet in one new bucket
    // end up in the reverse of the order in which the old buckets held them.
    void rehash(std::size_t n) {
        std::size_t old_count = buckets_.size();
        if (old_count >= n) {
            return;
        }
        std::size_t count = prime_at_least(n);
        if (count == old_count) {
            return;
        }
        std::vector<Bucket*> fresh(count, nullptr);
        for (Bucket* head : buckets_) {
            Bucket* node = head;
            while (node) {
                Bucket* next = node->next;
                std::size_t b = hash_(get_key_(node->value)) % count;
                node->next = fresh[b];
                fresh[b] = node;
                node = next;
            }
        }
        buckets_.swap(fresh);
    }

    // A node from the pool holding a copy of value, not yet linked.
    Bucket* new_Bucket(const Value& value) {
        void* storage = pool_.allocate();
        try {
            return new (storage) Bucket{nullptr, value};
        } catch (...) {
            pool_.deallocate(storage);
            throw;
        }
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t bucket_count() const { return buckets_.size(); }

    // Where iteration meets the key: its bucket and its place in the
    // bucket's chain. (bucket_count(), 0) for a key that is absent.
    std::pair<std::size_t, std::size_t> iteration_position(const Key& key) const {
        if (size_ != 0) {
            const std::size_t b = bucket_of(key);
            std::size_t place = 0;
            for (const Bucket* n = buckets_[b]; n; n = n->next, ++place) {
                if (eq_(get_key_(n->value), key)) {
                    return {b, place};
                }
            }
        }
        return {buckets_.size(), 0};
    }

    Iter begin() {
        Iter it(buckets_.data(), buckets_.size(), 0, buckets_[0]);
        it.adjust();
        return it;
    }
    Iter end() { return Iter(buckets_.data(), buckets_.size(), buckets_.size(), nullptr); }
    ConstIter begin() const {
        ConstIter it(buckets_.data(), buckets_.size(), 0, buckets_[0]);
        it.adjust();
        return it;
    }
    ConstIter end() const {
        return ConstIter(buckets_.data(), buckets_.size(), buckets_.size(), nullptr);
    }

protected:
    // Runs before every insertion, also when the key turns out to be present:
    // the load is computed in single precision as the table always has.
    void grow_if_loaded() {
        float load = static_cast<float>(size_) / static_cast<float>(buckets_.size());
        if (static_cast<double>(load) > 0.7) {
            rehash(buckets_.size() + 1);
        }
    }

    std::size_t bucket_of(const Key& key) const {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(hash_(key)) % buckets_.size());
    }

    Bucket* lookup(const Key& key, std::size_t* index) const {
        if (size_ == 0) {
            return nullptr;
        }
        std::size_t b = bucket_of(key);
        *index = b;
        for (Bucket* n = buckets_[b]; n; n = n->next) {
            if (eq_(get_key_(n->value), key)) {
                return n;
            }
        }
        return nullptr;
    }

    void link_new(std::size_t b, Bucket* node) {
        node->next = buckets_[b];
        buckets_[b] = node;
        ++size_;
    }

    ObjectPool<Bucket> pool_;
    Hash hash_;
    Eq eq_;
    GetKey get_key_;
    std::vector<Bucket*> buckets_;
    std::size_t size_;

private:
    void release(Bucket* node) {
        node->~Bucket();
        pool_.deallocate(node);
    }

    void destroy_nodes() {
        for (Bucket* head : buckets_) {
            Bucket* n = head;
            while (n) {
                Bucket* next = n->next;
                release(n);
                n = next;
            }
        }
    }

    // Fills the (empty) buckets with copies of other's chains, in chain order.
    void copy_chains(const Hashtable& other) {
        try {
            for (std::size_t b = 0; b < other.buckets_.size(); ++b) {
                Bucket** tail = &buckets_[b];
                for (Bucket* n = other.buckets_[b]; n; n = n->next) {
                    Bucket* copy = new_Bucket(n->value);
                    *tail = copy;
                    tail = &copy->next;
                    ++size_;
                }
            }
        } catch (...) {
            clear(false);
            throw;
        }
    }
};

} // namespace hsh
} // namespace zent

#endif
