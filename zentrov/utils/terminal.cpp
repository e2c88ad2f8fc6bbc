/*
 * Both overloads hand their stream's buffer to one helper, which needs a descriptor to ask isatty.
 */
#include "zentrov/utils/terminal.h"

#include <ext/stdio_filebuf.h>
#include <istream>
#include <ostream>
#include <unistd.h>

namespace zent {

namespace {

bool is_terminal_buffer(std::streambuf* buffer) {
    // The cast also yields null for a null buffer, so such a stream gives false.
    auto* file = dynamic_cast<__gnu_cxx::stdio_filebuf<char>*>(buffer);
    if (!file) {
        return false;
    }
    int fd = file->fd();
    return fd >= 0 && isatty(fd);
}

} // namespace

bool is_terminal(const std::ostream& out) {
    return is_terminal_buffer(out.rdbuf());
}

bool is_terminal(const std::istream& in) {
    return is_terminal_buffer(in.rdbuf());
}

} // namespace zent
