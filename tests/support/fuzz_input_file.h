#ifndef TESTS_SUPPORT_FUZZ_INPUT_FILE_H
#define TESTS_SUPPORT_FUZZ_INPUT_FILE_H

// The file through which a fuzz target hands an input to a reader that takes a file name. The
// file is removed from its directory as soon as it is made, so a run leaves nothing behind, and
// the readers reach it as /proc/self/fd/N: the same name in every run. A name made anew each run
// would change what the readers keep and hash, and so the paths a run takes.

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <string>

namespace test_support {

class FuzzInputFile {
public:
    explicit FuzzInputFile(const char* prefix) : prefix_(prefix) {}
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;
    ~FuzzInputFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    // The file's name; the file is made on the first call (a run that cannot make it aborts).
    const char* path() {
        if (fd_ < 0) {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern =
                std::string(tmp != nullptr ? tmp : "/tmp") + "/" + prefix_ + "_XXXXXX";
            fd_ = mkstemp(pattern.data());
            if (fd_ < 0) {
                std::abort();
            }
            unlink(pattern.c_str());
            path_ = "/proc/self/fd/" + std::to_string(fd_);
        }
        return path_.c_str();
    }

    // Replaces the file's contents; false when they could not all be written.
    bool write(const void* data, std::size_t size) {
        path();
        if (ftruncate(fd_, 0) != 0) {
            return false;
        }
        const char* bytes = static_cast<const char*>(data);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t written = pwrite(fd_, bytes + done, size - done, (off_t)done);
            if (written <= 0) {
                return false;
            }
            done += (std::size_t)written;
        }
        return true;
    }
    bool write(const std::string& text) { return write(text.data(), text.size()); }

private:
    std::string prefix_;
    std::string path_;
    int fd_ = -1;
};

} // namespace test_support

#endif
