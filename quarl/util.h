// The util library of the decision-diagram package: strings, CPU time and the
// resource report, a command-line option scanner, tilde expansion, file
// search and the data-segment limit. Texts it returns come from MMalloc.
#ifndef QUARL_UTIL_H
#define QUARL_UTIL_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "quarl/mm.h"

char* util_strsav(const char* text);

// User CPU time of the process in milliseconds.
int64_t util_cpu_time(void);
void util_print_cpu_stats(FILE* stream);

extern int util_optind;
extern char* util_optarg;
int util_getopt(int argc, char* argv[], const char* optstring);
void util_getopt_reset(void);

char* util_tilde_expand(const char* name);
// The first candidate along the ':'-separated path that passes the access
// check of mode ("r", "w", "x", anything else: existence), or null.
char* util_file_search(const char* file, const char* path, const char* mode);
char* util_path_search(const char* program);

// Soft limit of the data segment in bytes; 67108864 when unknown or unlimited.
size_t getSoftDataLimit(void);

#endif
