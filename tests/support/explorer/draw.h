// Seeded numbers for the random models and option covers.
#ifndef TARNWICK_TESTS_SUPPORT_EXPLORER_DRAW_H
#define TARNWICK_TESTS_SUPPORT_EXPLORER_DRAW_H

#include <cstddef>
#include <cstdint>

namespace tarnwick::explorer {

// Numbers from the seed alone (splitmix64), the same on every platform.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // A number in [0, n); 0 when n is 0.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(below(static_cast<std::size_t>(high - low + 1)));
    }

private:
    std::uint64_t state_;
};

} // namespace tarnwick::explorer

#endif
