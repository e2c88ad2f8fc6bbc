/*
 * Keeps an error's message in a stream, so text can still be appended after construction.
 */
#include "zentrov/utils/exception.h"

namespace zent {

Exception::Exception(const std::string& msg) {
    msg_stream_ << msg;
    dump_msg_and_raise_assertion();
}

Exception::Exception(const Exception& other) : std::exception(other) {
    msg_stream_ << other.get_msg();
    dump_msg_and_raise_assertion();
}

Exception::~Exception() = default;

const std::string& Exception::get_msg() const {
    // Stored in a member because what() returns a pointer into it; the next call replaces the
    // text.
    msg_ = msg_stream_.str();
    return msg_;
}

const char* Exception::what() const noexcept {
    try {
        return get_msg().c_str();
    } catch (...) {
        return "";
    }
}

void Exception::dump_msg_and_raise_assertion() {}

} // namespace zent
