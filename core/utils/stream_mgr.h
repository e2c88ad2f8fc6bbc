#ifndef CORE_UTILS_STREAM_MGR_H
#define CORE_UTILS_STREAM_MGR_H

// The library's output, error and input streams of one environment, under "+\"_stream_mgr".

#include "core/utils/handles.h"
#include "core/utils/output_stream.h"

#include <cstdio>

// Error stream over the standard error, output stream over the standard output, input the
// standard input.
StreamMgr_ptr StreamMgr_create(void);
// Destroys both streams (closing non-standard files) and closes a non-standard input.
void StreamMgr_destroy(StreamMgr_ptr self);

void Stream_init(BrannocEnv_ptr env);
void Stream_quit(BrannocEnv_ptr env);

// The old file is flushed and closed unless it is a standard one.
void StreamMgr_set_error_stream(StreamMgr_ptr self, FILE* file);
void StreamMgr_set_output_stream(StreamMgr_ptr self, FILE* file);
// The old input file is neither flushed nor closed.
void StreamMgr_set_input_stream(StreamMgr_ptr self, FILE* file);
// Detach and return the file; the stream discards output until a file is set again.
FILE* StreamMgr_reset_output_stream(StreamMgr_ptr self);
FILE* StreamMgr_reset_error_stream(StreamMgr_ptr self);

FILE* StreamMgr_get_error_stream(const StreamMgr_ptr self);
FILE* StreamMgr_get_output_stream(const StreamMgr_ptr self);
FILE* StreamMgr_get_input_stream(const StreamMgr_ptr self);
OStream_ptr StreamMgr_get_error_ostream(const StreamMgr_ptr self);
OStream_ptr StreamMgr_get_output_ostream(const StreamMgr_ptr self);

void StreamMgr_print_output(StreamMgr_ptr self, const char* fmt, ...) OSTREAM_PRINTF_FORMAT(2, 3);
void StreamMgr_print_error(StreamMgr_ptr self, const char* fmt, ...) OSTREAM_PRINTF_FORMAT(2, 3);
void StreamMgr_nprint_output(StreamMgr_ptr self, MasterPrinter_ptr printer, const char* fmt, ...);
void StreamMgr_nprint_error(StreamMgr_ptr self, MasterPrinter_ptr printer, const char* fmt, ...);

// Flushes the error stream, then the output stream.
void StreamMgr_flush_streams(StreamMgr_ptr self);

// Applied to the output stream and then to the error stream.
void StreamMgr_inc_indent_size(StreamMgr_ptr self);
void StreamMgr_dec_indent_size(StreamMgr_ptr self);
void StreamMgr_reset_indent_size(StreamMgr_ptr self);
void StreamMgr_set_indent_size(StreamMgr_ptr self, int indent);
// The output stream's indentation.
int StreamMgr_get_indent_size(const StreamMgr_ptr self);

#endif
