#ifndef TARNWICK_UTILS_STAT_H
#define TARNWICK_UTILS_STAT_H

#include <iosfwd>

namespace vostrel {

// Base of every statistics record of the checker.
class Stat {
public:
    virtual void reset() = 0;
    virtual void accumulate(const Stat& other);
    virtual void print(std::ostream& out) const = 0;
    virtual ~Stat();
};

std::ostream& operator<<(std::ostream& out, const Stat& stat);

} // namespace vostrel

#endif
