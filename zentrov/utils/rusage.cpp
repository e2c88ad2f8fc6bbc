/*
 * Reads the process's CPU time from getrusage and its memory figures from text files under /proc,
 * which are opened again on each call. The two statm getters pick page counts by position in the
 * text and multiply them by a page size cached after the first call. When a /proc text cannot be
 * read the result is 0.
 */
#include "zentrov/utils/rusage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zent {

namespace rusage_detail {

// strtol stops at the blank after the number, so the text needs no cutting: "100 25 7" with n = 1
// moves past the first blank and gives 25.
long statm_field(const char* text, int n) {
    const char* p = text;
    for (int i = 0; i < n; ++i) {
        const char* blank = std::strchr(p, ' ');
        if (!blank) {
            p = text;
            break;
        }
        p = blank + 1;
    }
    return static_cast<int>(std::strtol(p, nullptr, 10));
}

std::uint64_t mem_total_from(const char* path) {
    FILE* f = std::fopen(path, "r");
    if (!f) {
        return 0;
    }
    int kilobytes = 0;
    int matched = std::fscanf(f, "MemTotal: %d kB", &kilobytes);
    std::fclose(f);
    if (matched != 1) {
        return 0;
    }
    return static_cast<std::uint64_t>(kilobytes) * 1024;
}

} // namespace rusage_detail

namespace {

// The process's statm text, or an empty text when it cannot be read.
bool read_statm(char (&buffer)[1025]) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(getpid()));
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    ssize_t got = read(fd, buffer, 1024);
    close(fd);
    if (got <= 0) {
        return false;
    }
    // At most 1024 bytes are read into 1025, which leaves room for the terminator that strchr and
    // strtol depend on.
    buffer[got] = '\0';
    return true;
}

long page_size() {
    static const long size = getpagesize();
    return size;
}

} // namespace

double get_cpu_time_sec() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    double user = static_cast<double>(usage.ru_utime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec) / 1000000;
    double system = static_cast<double>(usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_stime.tv_usec) / 1000000;
    return user + system;
}

long get_mem_used_bytes() {
    char statm[1025];
    if (!read_statm(statm)) {
        return 0;
    }
    return rusage_detail::statm_field(statm, 1) * page_size();
}

long get_mem_allocated_bytes() {
    char statm[1025];
    if (!read_statm(statm)) {
        return 0;
    }
    // All three fields come from one read, so they describe the same moment: 1000, 200 and 50
    // pages give 750.
    long pages = rusage_detail::statm_field(statm, 0) - rusage_detail::statm_field(statm, 2) -
                 rusage_detail::statm_field(statm, 3);
    return pages * page_size();
}

std::uint64_t get_total_system_memory_bytes() {
    return rusage_detail::mem_total_from("/proc/meminfo");
}

std::tm get_local_time(const std::time_t* t) {
    std::tm result;
    std::memset(&result, 0, sizeof result);
    localtime_r(t, &result);
    return result;
}

} // namespace zent
