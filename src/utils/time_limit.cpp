#include "src/utils/time_limit.h"

#include "src/utils/util.h"

namespace vostrel {

namespace {

double current_deadline = -1.0;
unsigned polls = 0;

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
    return current_deadline >= 0.0 && get_cpu_time() > current_deadline;
}

void check_deadline() {
    if (deadline_passed()) {
        throw TimeLimitReached();
    }
}

void poll_deadline() {
    if (current_deadline >= 0.0 && (++polls & 255) == 0) {
        check_deadline();
    }
}

} // namespace vostrel
