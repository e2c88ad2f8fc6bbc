// Process resource readings: CPU time, memory and local time.
#ifndef ZENTROV_UTILS_RUSAGE_H
#define ZENTROV_UTILS_RUSAGE_H

#include <cstdint>
#include <ctime>

namespace zent {

// User plus system CPU time of the process.
double get_cpu_time_sec();
// Resident set size.
long get_mem_used_bytes();
// Program size minus shared and text pages.
long get_mem_allocated_bytes();
// MemTotal of /proc/meminfo; 0 when it cannot be read.
std::uint64_t get_total_system_memory_bytes();
// The broken-down local time of *t.
std::tm get_local_time(const std::time_t* t);

namespace rusage_detail {
// Field n of a statm text (after the n-th blank, or field 0 when there are
// fewer blanks), as a signed 32-bit number.
long statm_field(const char* text, int n);
// MemTotal in bytes from a meminfo file, 0 when the file cannot be opened
// or its first line does not match.
std::uint64_t mem_total_from(const char* path);
} // namespace rusage_detail

} // namespace zent

#endif
