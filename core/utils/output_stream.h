#ifndef CORE_UTILS_OUTPUT_STREAM_H
#define CORE_UTILS_OUTPUT_STREAM_H

// OStream: an output stream over a FILE that indents every line it starts (two blanks per level)
// and understands "%N" in its n-variants (see utils_io.h). A stream without a file discards
// everything. In split mode (the default) only newlines of the format itself start indented
// lines; in whole mode the format goes to the file at once after one indentation.

#include "core/utils/handles.h"

#include <cstdarg>
#include <cstdio>

#define OSTREAM_PRINTF_FORMAT(fmt_index, first_arg)                                                \
    __attribute__((format(printf, fmt_index, first_arg)))

OStream_ptr OStream_create(FILE* file);
// Opens the path for appending or writing; a path that cannot be opened ends the process.
OStream_ptr OStream_create_file(const char* path, bool append);
// A new stream sharing the file, with the same indentation and flags.
OStream_ptr OStream_copy(const OStream_ptr self);
// Flushes, closes the file unless it is the standard output or error, releases the stream.
void OStream_destroy(OStream_ptr self);
// Flushes and releases the stream; never closes the file.
void OStream_destroy_safe(OStream_ptr self);

FILE* OStream_get_stream(const OStream_ptr self);
// Flushes and closes (unless standard) the current file before taking the new one.
void OStream_set_stream(OStream_ptr self, FILE* file);
// Detaches and returns the file, neither flushing nor closing it.
FILE* OStream_reset_stream(OStream_ptr self);
void OStream_flush(const OStream_ptr self);

void OStream_inc_indent_size(OStream_ptr self);
void OStream_dec_indent_size(OStream_ptr self);
int OStream_get_indent_size(const OStream_ptr self);
void OStream_set_indent_size(OStream_ptr self, int indent);
void OStream_reset_indent_size(OStream_ptr self);
void OStream_set_split_newline(OStream_ptr self, bool split);

void OStream_printf(OStream_ptr self, const char* fmt, ...) OSTREAM_PRINTF_FORMAT(2, 3);
void OStream_nprintf(OStream_ptr self, MasterPrinter_ptr printer, const char* fmt, ...);
void OStream_vprintf(OStream_ptr self, const char* fmt, va_list args);
void OStream_nvprintf(OStream_ptr self, MasterPrinter_ptr printer, const char* fmt, va_list args);

#endif
