#ifndef TARNWICK_UTILS_TIME_LIMIT_H
#define TARNWICK_UTILS_TIME_LIMIT_H

#include <exception>

namespace vostrel {

// The CPU-time deadline of the running step of a run: the model building before the search, then
// the search. Long loops poll it; once it has passed the step ends by TimeLimitReached and the
// run reports the time limit, never a verdict.
class TimeLimitReached : public std::exception {
public:
    const char* what() const noexcept override { return "time limit reached"; }
};

// Process CPU seconds (user plus system); negative for none (the initial state). Returns the
// deadline it replaces.
double set_deadline(double cpu_seconds);
double deadline();
// Reads the clock only when a deadline is set. The deadline counts as passed early by what
// ending the process will cost for the memory it holds (the system takes back its pages), so
// that the run as a whole keeps to the limit.
bool deadline_passed();
// Throws TimeLimitReached once the deadline has passed.
void check_deadline();
// The same for loops whose steps may be short: the CPU time is read every millisecond at most.
void poll_deadline();

// Sets a deadline for the length of a scope and then restores the one before.
class DeadlineScope {
public:
    explicit DeadlineScope(double cpu_seconds) : before_(set_deadline(cpu_seconds)) {}
    ~DeadlineScope() { set_deadline(before_); }
    DeadlineScope(const DeadlineScope&) = delete;
    DeadlineScope& operator=(const DeadlineScope&) = delete;

private:
    double before_;
};

} // namespace vostrel

#endif
