// Whether a stream reads from or writes to a terminal.
#ifndef ZENTROV_UTILS_TERMINAL_H
#define ZENTROV_UTILS_TERMINAL_H

#include <iosfwd>

namespace zent {

// True only for a stdio file buffer on a descriptor that isatty accepts; the
// synchronised buffers behind the standard streams do not count.
bool is_terminal(const std::ostream& out);
bool is_terminal(const std::istream& in);

} // namespace zent

#endif
