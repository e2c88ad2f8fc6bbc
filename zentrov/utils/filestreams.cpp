/*
 * Moves characters between a C FILE and the standard stream buffer interface, in one direction
 * fixed at construction. buffer_ serves both directions: as the put area when writing, emptied by
 * flush_buffer, and as the get area when reading, refilled by underflow. An output buffer still
 * writes in its destructor, so the FILE must stay open until then.
 */
#include "zentrov/utils/filestreams.h"

#include "zentrov/utils/exception.h"

namespace zent {

file_streambuf::file_streambuf(std::FILE* file, bool output, std::size_t size)
    : file_(file), output_(output), failed_before_(!output && std::ferror(file) != 0),
      buffer_(size) {
    if (output_) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    } else {
        setg(buffer_.data(), buffer_.data(), buffer_.data());
    }
}

file_streambuf::~file_streambuf() {
    if (output_) {
        flush_buffer();
        std::fflush(file_);
    }
}

bool file_streambuf::flush_buffer() {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    const bool ok = n == 0 || std::fwrite(pbase(), 1, n, file_) == n;
    // Reset even after a short write, so the same bytes are not sent twice.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return ok;
}

file_streambuf::int_type file_streambuf::overflow(int_type c) {
    if (!output_ || !flush_buffer()) {
        return traits_type::eof();
    }
    // The flush has just emptied the put area, so c finds room; an eof argument asks for the flush
    // alone.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int file_streambuf::sync() {
    if (!output_) {
        return 0;
    }
    const bool ok = flush_buffer();
    return ok && std::fflush(file_) == 0 ? 0 : -1;
}

file_streambuf::int_type file_streambuf::underflow() {
    if (output_) {
        return traits_type::eof();
    }
    const std::size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (n == 0) {
        if (!failed_before_ && std::ferror(file_)) {
            throw Exception("can't read the input file");
        }
        return traits_type::eof();
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    return traits_type::to_int_type(buffer_[0]);
}

} // namespace zent
