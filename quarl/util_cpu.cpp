/*
 * Asks the system for the process's CPU time, resource use and data-segment limit, and prints them
 * as a text report. Data sizes in the report are measured between linker symbols and the current
 * program break, then shown in KiB. A failed limit query is handled in two ways: getSoftDataLimit
 * returns a finite number that callers can calculate with, while the report shows the limit as
 * unlimited.
 */
#include <sys/resource.h>
#include <unistd.h>

#include "quarl/util.h"

// Segment ends provided by the linker.
extern "C" char etext, edata, end;

int64_t util_cpu_time(void) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Widened before the multiplication so that a narrow time_t cannot overflow. 2 s and 345678 us
    // give 2000 + 345 = 2345; the rest of the last millisecond is dropped.
    return static_cast<int64_t>(usage.ru_utime.tv_sec) * 1000 +
           static_cast<int64_t>(usage.ru_utime.tv_usec) / 1000;
}

size_t getSoftDataLimit(void) {
    const size_t fallback = 67108864;
    struct rlimit limit;
    if (getrlimit(RLIMIT_DATA, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return fallback;
    }
    return static_cast<size_t>(limit.rlim_cur);
}

static int util_round_kib(double value) {
    // Adding one half before the truncating cast rounds to nearest for values of zero or more: 2.4
    // gives 2, 2.5 gives 3.
    return static_cast<int>(value + 0.5);
}

static long util_address_kib(const void* address) {
    return static_cast<long>(reinterpret_cast<uintptr_t>(address) / 1024);
}

static long util_span_kib(const void* from, const void* to) {
    // The subtraction is signed, so an end below its start gives a negative size and not a huge
    // one.
    return static_cast<long>((reinterpret_cast<intptr_t>(to) - reinterpret_cast<intptr_t>(from)) /
                             1024);
}

// A data-segment limit in KiB; an unlimited one is written as such (its
// count would not fit the report's integers).
static void util_print_limit(FILE* stream, int width, rlim_t value) {
    if (value == RLIM_INFINITY) {
        std::fprintf(stream, "%*s", width, "unlimited");
    } else {
        std::fprintf(stream, "%*lu", width, static_cast<unsigned long>(value / 1024));
    }
}

void util_print_cpu_stats(FILE* stream) {
    char hostname[257];
    if (gethostname(hostname, 256) != 0) {
        hostname[0] = '\0';
    }
    // gethostname may leave a truncated name unterminated. It is told of 256 bytes only, so this
    // last byte stays free for the terminator.
    hostname[256] = '\0';

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    double user = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1.0e6;
    double system = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1.0e6;
    // CPU time in ticks of 1/100 second: 1.5 s user and 0.5 s system give 200. The ru_ixrss,
    // ru_idrss and ru_isrss fields are sums over time, so dividing by ticks turns them into
    // averages.
    double scale = (user + system) * 100.0;
    // Keeps those divisions finite when no CPU time has been recorded yet.
    if (scale == 0.0) {
        scale = 0.001;
    }

    // An increment of 0 leaves the break where it is and returns its address. Memory obtained
    // through mmap lies outside this measure.
    void* brk_now = sbrk(0);
    long data_initialized = util_span_kib(&etext, &edata);
    long data_uninitialized = util_span_kib(&edata, &end);
    long data_sbrk = util_span_kib(&end, brk_now);

    struct rlimit limit;
    if (getrlimit(RLIMIT_DATA, &limit) != 0) {
        limit.rlim_cur = RLIM_INFINITY;
        limit.rlim_max = RLIM_INFINITY;
    }

    std::fprintf(stream, "Runtime Statistics\n");
    std::fprintf(stream, "------------------\n");
    std::fprintf(stream, "Machine name: %s\n", hostname);
    std::fprintf(stream, "User time   %6.3f seconds\n", user);
    std::fprintf(stream, "System time %6.3f seconds\n\n", system);
    std::fprintf(stream, "Average resident text size       = %5dK\n",
                 util_round_kib(static_cast<double>(usage.ru_ixrss) / scale));
    std::fprintf(stream, "Average resident data+stack size = %5dK\n",
                 util_round_kib(static_cast<double>(usage.ru_idrss + usage.ru_isrss) / scale));
    std::fprintf(stream, "Maximum resident size            = %5ldK\n\n", usage.ru_maxrss / 2);
    std::fprintf(stream, "Virtual text size                = %5ldK\n", util_address_kib(&etext));
    std::fprintf(stream, "Virtual data size                = %5ldK\n",
                 data_initialized + data_uninitialized + data_sbrk);
    std::fprintf(stream, "    data size initialized        = %5ldK\n", data_initialized);
    std::fprintf(stream, "    data size uninitialized      = %5ldK\n", data_uninitialized);
    std::fprintf(stream, "    data size sbrk               = %5ldK\n", data_sbrk);
    std::fprintf(stream, "Virtual memory limit             = ");
    util_print_limit(stream, 5, limit.rlim_cur);
    std::fprintf(stream, "K (");
    util_print_limit(stream, 0, limit.rlim_max);
    std::fprintf(stream, "K)\n\n");
    std::fprintf(stream, "Major page faults = %ld\n", usage.ru_majflt);
    std::fprintf(stream, "Minor page faults = %ld\n", usage.ru_minflt);
    std::fprintf(stream, "Swaps = %ld\n", usage.ru_nswap);
    std::fprintf(stream, "Input blocks = %ld\n", usage.ru_inblock);
    std::fprintf(stream, "Output blocks = %ld\n", usage.ru_oublock);
    std::fprintf(stream, "Context switch (voluntary) = %ld\n", usage.ru_nvcsw);
    std::fprintf(stream, "Context switch (involuntary) = %ld\n", usage.ru_nivcsw);
}
