#include "src/utils/time_limit.h"

#include "src/utils/util.h"

#include <chrono>

namespace vostrel {

namespace {

double current_deadline = -1.0;
// The CPU seconds the system takes to take back a gigabyte of the process's memory when the
// process ends (measured at about 0.13), and what the process holds comes to, as of the last
// reading of its peak memory.
constexpr double release_seconds_per_gigabyte = 0.2;
double release_reserve = 0.0;
unsigned checks = 0;
unsigned polls = 0;
// When poll_deadline last read the CPU time.
std::chrono::steady_clock::time_point last_read;

} // namespace

double set_deadline(double cpu_seconds) {
    const double before = current_deadline;
    current_deadline = cpu_seconds < 0.0 ? -1.0 : cpu_seconds;
    return before;
}

double deadline() {
    return current_deadline;
}

bool deadline_passed() {
    if (current_deadline < 0.0) {
        return false;
    }
    // The peak memory only grows: it is read now and then.
    if ((checks++ & 63) == 0) {
        release_reserve =
            release_seconds_per_gigabyte * static_cast<double>(get_max_mem()) / 1024.0;
    }
    return get_cpu_time() > current_deadline - release_reserve;
}

void check_deadline() {
    if (deadline_passed()) {
        throw TimeLimitReached();
    }
}

void poll_deadline() {
    // A cheap clock, read every 8th call, decides when to read the CPU time: every millisecond
    // at most, however long the steps between two polls take.
    if (current_deadline < 0.0 || (++polls & 7) != 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - last_read >= std::chrono::milliseconds(1)) {
        last_read = now;
        check_deadline();
    }
}

} // namespace vostrel
