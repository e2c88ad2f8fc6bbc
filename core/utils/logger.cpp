/*
 * Formats messages onto an output stream that each logger wraps around a given FILE; some variants
 * test the verbose level first, and some pass a printer along. Logger_init builds the
 * environment's logger from the stream manager's error stream, so that manager must already be in
 * the environment. Logger_quit takes the logger out of the environment and destroys it. The
 * indentation calls act on the wrapped stream itself, so code writing through Logger_get_ostream
 * shares the same indent.
 */
#include "core/utils/logger.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

struct Logger_TAG {
    OStream_ptr stream;
    // False when the file belongs to the stream manager, which closes it itself.
    bool owns_file;
};

Logger_ptr Logger_create(FILE* file) {
    Logger_ptr self = (Logger_ptr)MMalloc(sizeof(Logger_TAG));
    self->stream = OStream_create(file);
    self->owns_file = true;
    return self;
}

void Logger_destroy(Logger_ptr self) {
    if (self->owns_file) {
        OStream_destroy(self->stream);
    } else {
        OStream_destroy_safe(self->stream);
    }
    MMfree(self);
}

void Logger_init(BrannocEnv_ptr env) {
    StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    Logger_ptr logger = Logger_create(StreamMgr_get_error_stream(streams));
    // Logger_create marks the file as owned, so the flag is cleared here, before Logger_destroy
    // can act on it.
    logger->owns_file = false;
    BrannocEnv_set_value(env, ENV_LOGGER, logger);
}

void Logger_quit(BrannocEnv_ptr env) {
    Logger_destroy((Logger_ptr)BrannocEnv_remove_value(env, ENV_LOGGER));
}

void Logger_log(Logger_ptr self, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    OStream_vprintf(self->stream, fmt, args);
    va_end(args);
}

void Logger_vlog(Logger_ptr self, OptsHandler_ptr opts, int level, const char* fmt, ...) {
    // The level is tested before va_start, so a suppressed message is not formatted and the early
    // return owes no va_end.
    if (!opt_verbose_level_ge(opts, level)) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    OStream_vprintf(self->stream, fmt, args);
    va_end(args);
}

void Logger_nlog(Logger_ptr self, MasterPrinter_ptr printer, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    OStream_nvprintf(self->stream, printer, fmt, args);
    va_end(args);
}

void Logger_vnlog(Logger_ptr self, MasterPrinter_ptr printer, OptsHandler_ptr opts, int level,
                  const char* fmt, ...) {
    if (!opt_verbose_level_ge(opts, level)) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    OStream_nvprintf(self->stream, printer, fmt, args);
    va_end(args);
}

FILE* Logger_get_stream(const Logger_ptr self) {
    return OStream_get_stream(self->stream);
}

OStream_ptr Logger_get_ostream(const Logger_ptr self) {
    return self->stream;
}

void Logger_inc_indent_size(Logger_ptr self) {
    OStream_inc_indent_size(self->stream);
}

void Logger_dec_indent_size(Logger_ptr self) {
    OStream_dec_indent_size(self->stream);
}

int Logger_get_indent_size(const Logger_ptr self) {
    return OStream_get_indent_size(self->stream);
}

void Logger_reset_indent_size(Logger_ptr self) {
    OStream_reset_indent_size(self->stream);
}

void Logger_set_indent_size(Logger_ptr self, int indent) {
    OStream_set_indent_size(self->stream, indent);
}
