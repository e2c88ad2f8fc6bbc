// Standard streams over an open C FILE, with a buffer of their own. The
// FILE is neither closed nor repositioned when the stream goes. A read error
// of the FILE is not the end of its text: reading throws a zent::Exception.
#ifndef ZENTROV_UTILS_FILESTREAMS_H
#define ZENTROV_UTILS_FILESTREAMS_H

#include <cstdio>
#include <istream>
#include <ostream>
#include <streambuf>
#include <vector>

namespace zent {

class file_streambuf : public std::streambuf {
public:
    // output selects writing, else reading.
    file_streambuf(std::FILE* file, bool output, std::size_t size = 8192);
    ~file_streambuf() override;
    file_streambuf(const file_streambuf&) = delete;
    file_streambuf& operator=(const file_streambuf&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;
    int_type underflow() override;

private:
    bool flush_buffer();

    std::FILE* file_;
    bool output_;
    // The FILE's error indicator was set before: a read error can't be told
    // from the end of the file.
    bool failed_before_;
    std::vector<char> buffer_;
};

class file_ostream : public std::ostream {
public:
    explicit file_ostream(std::FILE* file) : std::ostream(nullptr), buf_(file, true) {
        rdbuf(&buf_);
    }
    ~file_ostream() override { flush(); }

private:
    file_streambuf buf_;
};

class file_istream : public std::istream {
public:
    explicit file_istream(std::FILE* file) : std::istream(nullptr), buf_(file, false) {
        rdbuf(&buf_);
        // The buffer's exception passes through the stream's operations.
        exceptions(std::ios::badbit);
    }

private:
    file_streambuf buf_;
};

} // namespace zent

#endif
