/*
 * Process queries for CPU time, local time, peak memory and environment variables, together with
 * the storage for the identifier counter. Each call asks the system anew; apart from that counter
 * no state is kept here.
 */
#include "src/utils/util.h"

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <sys/resource.h>

namespace vostrel {

std::uint64_t UId::id = 0;

double get_cpu_time() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Whole seconds and microseconds are summed apart and the latter scaled: 1 s + 600000 us user
    // and 0 s + 700000 us system give 1 + 1.3 = 2.3.
    const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
    const double microseconds =
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return seconds + microseconds * 1e-6;
}

std::string get_local_time() {
    const std::time_t now = std::time(nullptr);
    char text[32]; // ctime_r needs at least 26 bytes
    if (ctime_r(&now, text) == nullptr) {
        return "\n";
    }
    return text;
}

std::int64_t get_max_mem() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes; the integer division rounds down, so 2047 becomes 1.
    return static_cast<std::int64_t>(usage.ru_maxrss) / 1024;
}

std::string get_environment_variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? std::string() : std::string(value);
}

int set_environment_variable(const std::string& name, const std::string& value) {
    if (!value.empty()) {
        return setenv(name.c_str(), value.c_str(), 1);
    }
    if (!get_environment_variable(name).empty()) {
        return unsetenv(name.c_str());
    }
    return 0;
}

template <typename T> std::string to_string(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The template body is visible only here, so another T needs its own instantiation line.
template std::string to_string<int>(const int& value);

} // namespace vostrel
