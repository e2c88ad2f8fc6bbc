#ifndef CORE_UTILS_FATAL_REPORTS_H
#define CORE_UTILS_FATAL_REPORTS_H

// The library's fixed-form reports of programming faults. Each writes one line to the process's
// standard error and ends the process at once, whatever error handlers are active.

// "FILE:LINE:FUNCTION: reached invalid code\n", exit status 4.
[[noreturn]] void Utils_report_unreachable_code(const char* file, int line, const char* function);

// "FILE:LINE:FUNCTION: Error in buffer writing" (no newline), exit status 5.
[[noreturn]] void Utils_report_buffer_write_error(const char* file, int line, const char* function);

// "FILE:LINE:FUNCTION: String buffer overflow" (no newline), exit status 5.
[[noreturn]] void Utils_report_buffer_overflow(const char* file, int line, const char* function);

#define error_unreachable_code() Utils_report_unreachable_code(__FILE__, __LINE__, __func__)

// Checks the result of formatting into a fixed buffer of the given size.
#define SNPRINTF_CHECK(written, size)                                                              \
    do {                                                                                           \
        if ((written) < 0)                                                                         \
            Utils_report_buffer_write_error(__FILE__, __LINE__, __func__);                         \
        if ((long long)(written) >= (long long)(size))                                             \
            Utils_report_buffer_overflow(__FILE__, __LINE__, __func__);                            \
    } while (0)

#endif
