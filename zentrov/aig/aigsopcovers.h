// The stored covers of the four-variable functions, written at build time.
#ifndef ZENTROV_AIG_AIGSOPCOVERS_H
#define ZENTROV_AIG_AIGSOPCOVERS_H

#include <cstddef>

namespace zent {
namespace aigsop {

// The letters of the cube values 0 to 80, in order.
extern const char alphabet[];
// The covers of the tables 1 to 65535 in order, one letter per cube, each
// cover ended by a blank, spread over text_count strings.
extern const char* const text[];
extern const std::size_t text_count;

} // namespace aigsop
} // namespace zent

#endif
