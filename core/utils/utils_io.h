#ifndef CORE_UTILS_UTILS_IO_H
#define CORE_UTILS_UTILS_IO_H

// Formatted output that understands, besides the platform's conversions, "%N": the next argument
// is an expression node printed with the node printer given to the call. Each conversion is
// formatted alone with its one argument, chosen by its class and length modifier; a conversion
// outside that table ("%n", "%j...", "%ls", "%Ld", "%5N", a "*" width ...) ends the process as
// unreachable code, and so does "%N" when the call has no printer.

#include "core/utils/handles.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

// Classes and length modifiers stored by UtilsIO_get_param_len.
enum {
    UTILS_IO_CLASS_NONE = 0,
    UTILS_IO_CLASS_INTEGER = 1,
    UTILS_IO_CLASS_CHARACTER = 2,
    UTILS_IO_CLASS_STRING = 4,
    UTILS_IO_CLASS_POINTER = 8,
    UTILS_IO_CLASS_FLOATING = 16,
};
enum {
    UTILS_IO_MOD_NONE = 64,
    UTILS_IO_MOD_Z = 128,
    UTILS_IO_MOD_H = 256,
    UTILS_IO_MOD_HH = 512,
    UTILS_IO_MOD_L = 1024,
    UTILS_IO_MOD_LL = 2048,
    UTILS_IO_MOD_LONG_DOUBLE = 4096,
};

// Length of the conversion directive at fmt (which is at a "%"), from the "%" to the
// conversion character, both included.
int UtilsIO_get_param_len(const char* fmt, int* param_class, int* modifier);

// Number of characters written.
int UtilsIO_node_vfprintf(MasterPrinter_ptr printer, FILE* file, const char* fmt, va_list args);
int UtilsIO_node_fprintf(MasterPrinter_ptr printer, FILE* file, const char* fmt, ...);

// Writes at most size - 1 characters and a terminating NUL; returns the length of the whole
// text (size or more means the text was cut).
int UtilsIO_node_vsnprintf(MasterPrinter_ptr printer, char* buffer, size_t size, const char* fmt,
                           va_list args);
int UtilsIO_node_snprintf(MasterPrinter_ptr printer, char* buffer, size_t size, const char* fmt,
                          ...);

#endif
