#ifndef CORE_UTILS_LOGGER_H
#define CORE_UTILS_LOGGER_H

// The verbosity-gated message stream of an environment, under "+!_logger". It writes through a
// stream of its own over the file that the error stream had when the logger was made, so a
// later redirection of the error stream does not move it.

#include "core/utils/handles.h"
#include "core/utils/output_stream.h"

#include <cstdio>

Logger_ptr Logger_create(FILE* file);
// Flushes and closes (unless standard) the file of a logger made by Logger_create; the logger of
// Logger_init leaves its file to the stream manager, which owns it.
void Logger_destroy(Logger_ptr self);

void Logger_init(BrannocEnv_ptr env);
void Logger_quit(BrannocEnv_ptr env);

// Always writes.
void Logger_log(Logger_ptr self, const char* fmt, ...) OSTREAM_PRINTF_FORMAT(2, 3);
// Writes only when the option verbose_level is at least the level.
void Logger_vlog(Logger_ptr self, OptsHandler_ptr opts, int level, const char* fmt, ...)
    OSTREAM_PRINTF_FORMAT(4, 5);
void Logger_nlog(Logger_ptr self, MasterPrinter_ptr printer, const char* fmt, ...);
void Logger_vnlog(Logger_ptr self, MasterPrinter_ptr printer, OptsHandler_ptr opts, int level,
                  const char* fmt, ...);

FILE* Logger_get_stream(const Logger_ptr self);
OStream_ptr Logger_get_ostream(const Logger_ptr self);

void Logger_inc_indent_size(Logger_ptr self);
void Logger_dec_indent_size(Logger_ptr self);
int Logger_get_indent_size(const Logger_ptr self);
void Logger_reset_indent_size(Logger_ptr self);
void Logger_set_indent_size(Logger_ptr self, int indent);

#endif
