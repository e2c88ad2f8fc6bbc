// Containers keyed by variable id (ids are positive).
#ifndef ZENTROV_THEORY_LA_VARCONTAINERS_H
#define ZENTROV_THEORY_LA_VARCONTAINERS_H

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace zent {
namespace la {

// A sorted set of ids with lazy deletion: an entry is id << 1, bit 0 marking
// it deleted. It compacts when fewer than a quarter of the entries live.
class VarSet {
public:
    using VarFlag = int;

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = const int*;
        using reference = int;

        iterator() : pos_(nullptr), end_(nullptr) {}
        iterator(const VarFlag* pos, const VarFlag* end) : pos_(pos), end_(end) { skip(); }
        int operator*() const { return *pos_ >> 1; }
        iterator& operator++() {
            ++pos_;
            skip();
            return *this;
        }
        bool operator==(const iterator& other) const { return pos_ == other.pos_; }
        bool operator!=(const iterator& other) const { return pos_ != other.pos_; }

    private:
        void skip() {
            while (pos_ != end_ && (*pos_ & 1)) {
                ++pos_;
            }
        }
        const VarFlag* pos_;
        const VarFlag* end_;
    };

    VarSet() : head_(0), live_(0) {}

    std::pair<iterator, bool> insert(int id) {
        auto it = lower(id);
        if (it != entries_.end() && (*it >> 1) == id) {
            if ((*it & 1) == 0) {
                return {at(it), false};
            }
            *it &= ~1;
            ++live_;
            return {at(it), true};
        }
        it = place(it, id << 1);
        ++live_;
        return {at(it), true};
    }
    template <class It> void insert(It first, It last) {
        for (; first != last; ++first) {
            insert(*first);
        }
    }
    bool erase(int id) {
        auto it = lower(id);
        if (it == entries_.end() || (*it >> 1) != id || (*it & 1)) {
            return false;
        }
        *it |= 1;
        --live_;
        if (live_ * 4 < capacity_entries()) {
            std::vector<VarFlag> kept;
            kept.reserve(live_);
            for (auto e = first(); e != entries_.end(); ++e) {
                if ((*e & 1) == 0) {
                    kept.push_back(*e);
                }
            }
            entries_.swap(kept);
            head_ = 0;
        }
        return true;
    }
    bool contains(int id) const {
        auto it = std::lower_bound(first(), entries_.end(), id << 1);
        return it != entries_.end() && *it == (id << 1);
    }
    void clear() {
        entries_.clear();
        head_ = 0;
        live_ = 0;
    }
    // Asks for the last entry to be brought into the cache, where inserting
    // an id that follows the others and erasing the newest look.
    void prefetch_last() const {
        if (capacity_entries() != 0) {
            __builtin_prefetch(&entries_.back());
        }
    }
    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    // Entries held, the deleted ones included.
    std::size_t capacity_entries() const { return entries_.size() - head_; }
    iterator begin() const {
        return iterator(entries_.data() + head_, entries_.data() + entries_.size());
    }
    iterator end() const {
        const VarFlag* e = entries_.data() + entries_.size();
        return iterator(e, e);
    }

private:
    std::vector<VarFlag>::iterator first() {
        return entries_.begin() + static_cast<std::ptrdiff_t>(head_);
    }
    std::vector<VarFlag>::const_iterator first() const {
        return entries_.begin() + static_cast<std::ptrdiff_t>(head_);
    }
    // Ids mostly come in ascending order, so the place of id is first
    // looked for among the last few entries.
    std::vector<VarFlag>::iterator lower(int id) {
        const VarFlag key = id << 1;
        const auto start = first();
        auto it = entries_.end();
        for (int steps = 0; steps < 4; ++steps) {
            if (it == start || *(it - 1) < key) {
                return it;
            }
            --it;
        }
        return std::lower_bound(start, it, key);
    }
    // Puts key before it: the entries on the shorter side move, those before
    // it into room kept in front of the first entry.
    std::vector<VarFlag>::iterator place(std::vector<VarFlag>::iterator it, VarFlag key) {
        std::size_t pos = static_cast<std::size_t>(it - first());
        const std::size_t n = capacity_entries();
        if (pos * 2 >= n) {
            return entries_.insert(it, key);
        }
        if (head_ == 0) {
            // Room in front for as many entries as there are, at least 8.
            const std::size_t room = std::max<std::size_t>(8, n);
            std::vector<VarFlag> grown;
            grown.reserve(room + n + n / 2);
            grown.resize(room);
            grown.insert(grown.end(), entries_.begin(), entries_.end());
            entries_.swap(grown);
            head_ = room;
        }
        const auto start = first();
        it = start + static_cast<std::ptrdiff_t>(pos);
        std::move(start, it, start - 1);
        --head_;
        *(it - 1) = key;
        return it - 1;
    }
    iterator at(std::vector<VarFlag>::iterator it) {
        const VarFlag* p = entries_.data() + (it - entries_.begin());
        return iterator(p, entries_.data() + entries_.size());
    }

    // Entries from head_ on; those before are room for ids that come first.
    std::vector<VarFlag> entries_;
    std::size_t head_;
    std::size_t live_;
};

// A sorted vector of distinct ids.
class VarSparseSet {
public:
    using const_iterator = std::vector<int>::const_iterator;

    std::pair<std::size_t, bool> insert(int id) {
        auto it = std::lower_bound(elems_.begin(), elems_.end(), id);
        std::size_t pos = static_cast<std::size_t>(it - elems_.begin());
        if (it != elems_.end() && *it == id) {
            return {pos, false};
        }
        elems_.insert(it, id);
        return {pos, true};
    }
    bool erase(int id) {
        auto it = std::lower_bound(elems_.begin(), elems_.end(), id);
        if (it == elems_.end() || *it != id) {
            return false;
        }
        elems_.erase(it);
        return true;
    }
    bool contains(int id) const { return std::binary_search(elems_.begin(), elems_.end(), id); }
    // Removes the members of a sorted list in one merge.
    void erase_sorted(const std::vector<int>& gone) {
        if (gone.empty()) {
            return;
        }
        auto out = elems_.begin();
        auto g = gone.begin();
        for (auto it = elems_.begin(); it != elems_.end(); ++it) {
            while (g != gone.end() && *g < *it) {
                ++g;
            }
            if (g != gone.end() && *g == *it) {
                continue;
            }
            *out++ = *it;
        }
        elems_.erase(out, elems_.end());
    }
    void clear() { elems_.clear(); }
    std::size_t size() const { return elems_.size(); }
    bool empty() const { return elems_.empty(); }
    const_iterator begin() const { return elems_.begin(); }
    const_iterator end() const { return elems_.end(); }
    int operator[](std::size_t i) const { return elems_[i]; }

private:
    std::vector<int> elems_;
};

// A dense map from id to T that grows on access. With Track set it records
// which ids were accessed (its keys). Dense is true in every instance.
template <class T, bool Dense = true, bool Track = false> class VarMap {
    static_assert(Dense, "only the dense map exists");

public:
    // Ascending ids whose flag is set.
    class KeyIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = const int*;
        using reference = int;

        KeyIterator(const std::vector<unsigned char>* present, std::size_t pos)
            : present_(present), pos_(pos) {}
        int operator*() const { return static_cast<int>(pos_); }
        KeyIterator& operator++() {
            ++pos_;
            adjust();
            return *this;
        }
        bool operator==(const KeyIterator& other) const { return pos_ == other.pos_; }
        bool operator!=(const KeyIterator& other) const { return pos_ != other.pos_; }
        void adjust() {
            while (pos_ < present_->size() && !(*present_)[pos_]) {
                ++pos_;
            }
        }

    private:
        const std::vector<unsigned char>* present_;
        std::size_t pos_;
    };

    // Every slot in id order; dereferencing refreshes a pair (id, copy of
    // the value) kept inside the iterator.
    class VarMapIterator {
    public:
        VarMapIterator(const std::vector<T>* data, std::size_t pos) : data_(data), pos_(pos) {}
        const std::pair<int, T>& operator*() {
            current_ = std::pair<int, T>(static_cast<int>(pos_), (*data_)[pos_]);
            return current_;
        }
        const std::pair<int, T>* operator->() { return &**this; }
        VarMapIterator& operator++() {
            ++pos_;
            return *this;
        }
        bool operator==(const VarMapIterator& other) const { return pos_ == other.pos_; }
        bool operator!=(const VarMapIterator& other) const { return pos_ != other.pos_; }

    private:
        const std::vector<T>* data_;
        std::size_t pos_;
        std::pair<int, T> current_;
    };

    VarMap() : count_(0) {}

    T& operator[](int id) {
        std::size_t i = static_cast<std::size_t>(id);
        if (i >= data_.size()) {
            grow(std::max(2 * data_.size(), i + 1));
        }
        if (Track && !present_[i]) {
            present_[i] = 1;
            ++count_;
        }
        return data_[i];
    }
    // Reads a slot below size() without marking it.
    const T& get(int id) const { return data_[static_cast<std::size_t>(id)]; }
    T& slot(int id) { return data_[static_cast<std::size_t>(id)]; }

    bool contains(int id) const {
        std::size_t i = static_cast<std::size_t>(id);
        if (Track) {
            return id >= 0 && i < present_.size() && present_[i];
        }
        return id >= 0 && i < data_.size();
    }
    // Clears the flag of id and gives its slot the default value.
    void erase(int id) {
        std::size_t i = static_cast<std::size_t>(id);
        if (id < 0 || i >= data_.size()) {
            return;
        }
        data_[i] = T();
        if (Track && present_[i]) {
            present_[i] = 0;
            --count_;
        }
    }
    // Capacity for n slots; no slot is created.
    void reserve(std::size_t n) {
        data_.reserve(n);
        if (Track) {
            present_.reserve(n);
        }
    }
    // Grows (never shrinks) to n slots.
    void resize(std::size_t n) {
        if (n > data_.size()) {
            grow(n);
        }
    }

    std::size_t size() const { return data_.size(); }
    std::size_t count() const { return count_; }

    KeyIterator key_begin() const {
        if (count_ == 0) {
            return key_end();
        }
        KeyIterator it(&present_, 0);
        it.adjust();
        return it;
    }
    KeyIterator key_end() const { return KeyIterator(&present_, present_.size()); }
    VarMapIterator begin() const { return VarMapIterator(&data_, 0); }
    VarMapIterator end() const { return VarMapIterator(&data_, data_.size()); }

private:
    void grow(std::size_t n) {
        data_.resize(n);
        if (Track) {
            present_.resize(n, 0);
        }
    }

    std::vector<T> data_;
    std::vector<unsigned char> present_;
    std::size_t count_;
};

} // namespace la
} // namespace zent

#endif
