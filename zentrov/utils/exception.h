// Base of every error the SMT solver raises.
#ifndef ZENTROV_UTILS_EXCEPTION_H
#define ZENTROV_UTILS_EXCEPTION_H

#include <exception>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace zent {

// The message is accumulated in a stream: the thrower may append context
// (`err << "clause: " << c`) before throwing; copies carry everything written.
class Exception : public std::exception {
public:
    explicit Exception(const std::string& msg);
    Exception(const Exception& other);
    Exception& operator=(const Exception&) = delete;
    ~Exception() override;

    // Everything written to the message stream so far.
    const std::string& get_msg() const;
    const char* what() const noexcept override;

    std::ostream& message_stream() { return msg_stream_; }

private:
    // Every error the library builds passes through here.
    void dump_msg_and_raise_assertion();

    std::ostringstream msg_stream_;
    mutable std::string msg_;
};

// Appends a value to an error's message; returns the error with its own type,
// so that `throw error("x: ") << x;` throws the derived class.
template <class E, class T,
          class = std::enable_if_t<std::is_base_of<Exception, std::decay_t<E>>::value>>
std::decay_t<E>& operator<<(E&& e, const T& value) {
    e.message_stream() << value;
    return e;
}

} // namespace zent

#endif
