/*
 * Opens the target through POSIX calls, then writes the text in a loop.
 */
#include "zentrov/utils/textfile.h"

#include <fcntl.h>
#include <unistd.h>

namespace zent {

bool write_text_file(const std::string& name, const std::string& text, mode_t mode) {
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            break;
        }
        // write may take fewer bytes than offered, so the next call resumes after those already
        // taken.
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

} // namespace zent
