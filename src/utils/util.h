#ifndef TARNWICK_UTILS_UTIL_H
#define TARNWICK_UTILS_UTIL_H

#include <cstdint>
#include <string>

namespace vostrel {

// User plus system CPU time of the process, in seconds.
double get_cpu_time();

// The local time in the 24-character form of ctime, followed by a line break.
std::string get_local_time();

// Peak resident set size of the process, in megabytes.
std::int64_t get_max_mem();

// The variable's value, or empty text when it is not set.
std::string get_environment_variable(const std::string& name);

// An empty value removes the variable; returns the operating system's result.
int set_environment_variable(const std::string& name, const std::string& value);

// Process-wide counter of fresh identifiers, starting at 0.
class UId {
public:
    static std::uint64_t fresh_id() { return id++; }

    static std::uint64_t id;
};

template <typename T> std::string to_string(const T& value);

extern template std::string to_string<int>(const int& value);

} // namespace vostrel

#endif
