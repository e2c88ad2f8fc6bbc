/*
 * Lets any statistics record be streamed through its virtual print; accumulating does nothing
 * unless overridden.
 */
#include "src/utils/stat.h"

#include <ostream>

namespace vostrel {

void Stat::accumulate(const Stat&) {}

Stat::~Stat() = default;

std::ostream& operator<<(std::ostream& out, const Stat& stat) {
    stat.print(out);
    return out;
}

} // namespace vostrel
