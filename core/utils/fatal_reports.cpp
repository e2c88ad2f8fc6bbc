/*
 * Formats the position and a fixed message to standard error and ends the process, with the exit
 * status telling buffer faults (5) from unreachable code (4).
 */
#include "core/utils/fatal_reports.h"

#include <cstdio>
#include <cstdlib>

namespace {

enum { EXIT_UNREACHABLE = 4, EXIT_BUFFER_WRITING = 5 };

// The format must take a string, an int and a string, in that order.
[[noreturn]] void report_and_exit(const char* format, const char* file, int line,
                                  const char* function, int status) {
    // Pending standard output goes out first, so the report follows it when both streams share a
    // destination.
    std::fflush(stdout);
    std::fprintf(stderr, format, file, line, function);
    std::fflush(stderr);
    std::exit(status);
}

} // namespace

void Utils_report_unreachable_code(const char* file, int line, const char* function) {
    report_and_exit("%s:%d:%s: reached invalid code\n", file, line, function, EXIT_UNREACHABLE);
}

void Utils_report_buffer_write_error(const char* file, int line, const char* function) {
    report_and_exit("%s:%d:%s: Error in buffer writing", file, line, function, EXIT_BUFFER_WRITING);
}

void Utils_report_buffer_overflow(const char* file, int line, const char* function) {
    report_and_exit("%s:%d:%s: String buffer overflow", file, line, function, EXIT_BUFFER_WRITING);
}
