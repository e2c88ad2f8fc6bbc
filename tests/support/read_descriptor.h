#ifndef TESTS_SUPPORT_READ_DESCRIPTOR_H
#define TESTS_SUPPORT_READ_DESCRIPTOR_H

// Reads back what a child process wrote into a file given to it as a descriptor.

#include <cstddef>
#include <string>
#include <unistd.h>

namespace test_support {

// Reads a whole file from its start and closes the descriptor.
inline std::string read_descriptor(int fd) {
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t size;
    while ((size = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(size));
    }
    close(fd);
    return text;
}

} // namespace test_support

#endif
