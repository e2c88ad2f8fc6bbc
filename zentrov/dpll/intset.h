// A set of small non-negative integers cleared in constant time: an element
// is present when its mark equals the current stamp.
#ifndef ZENTROV_DPLL_INTSET_H
#define ZENTROV_DPLL_INTSET_H

#include "zentrov/utils/reallocvector.h"

#include <cstdint>

namespace zent {
namespace dpll {

class IntSet {
public:
    IntSet() : stamp_(1), count_(0) {}
    IntSet(const IntSet&) = delete;
    IntSet& operator=(const IntSet&) = delete;
    ~IntSet() { marks_.do_clear(true); }

    // False when x was present already.
    bool insert(std::uint32_t x) {
        if (x >= marks_.size()) {
            std::uint64_t n = 2 * marks_.size();
            marks_.grow_to(n > x + 1 ? n : std::uint64_t(x) + 1, 0);
        }
        if (marks_[x] == stamp_) {
            return false;
        }
        marks_[x] = stamp_;
        ++count_;
        return true;
    }

    void clear() {
        if (++stamp_ == 0) {
            // Wrapped around: old marks could equal a new stamp.
            for (std::uint32_t& m : marks_) {
                m = 0;
            }
            stamp_ = 1;
        }
        count_ = 0;
    }

    std::uint64_t size() const { return count_; }
    std::uint32_t stamp() const { return stamp_; }

private:
    std::uint32_t stamp_;
    std::uint64_t count_;
    ReallocVector<std::uint32_t> marks_;
};

} // namespace dpll
} // namespace zent

#endif
