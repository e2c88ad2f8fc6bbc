/*
 * Bundles the error, output and input streams of the program into one object stored in the
 * environment. Printing and indentation are passed on to two OStreams, while input is a bare FILE.
 * Stream_init must run before anyone looks the manager up, and Stream_quit ends its life. Levels
 * are changed on both OStreams together, so that their texts line up.
 */
#include "core/utils/stream_mgr.h"

#include "core/cinit/brannoc_env.h"
#include "quarl/mm.h"

struct StreamMgr_TAG {
    OStream_ptr error_stream;
    OStream_ptr output_stream;
    FILE* input_stream;
};

StreamMgr_ptr StreamMgr_create(void) {
    StreamMgr_ptr self = (StreamMgr_ptr)MMalloc(sizeof(StreamMgr_TAG));
    self->error_stream = OStream_create(stderr);
    self->output_stream = OStream_create(stdout);
    self->input_stream = stdin;
    return self;
}

// Files other than the standard ones are closed here, so the same such file must not be set for
// both output and errors, or it would be closed twice.
void StreamMgr_destroy(StreamMgr_ptr self) {
    OStream_destroy(self->error_stream);
    OStream_destroy(self->output_stream);
    // The input may have been set to null, and stdin is left open for the rest of the process.
    if (self->input_stream != nullptr && self->input_stream != stdin) {
        std::fclose(self->input_stream);
    }
    MMfree(self);
}

void Stream_init(BrannocEnv_ptr env) {
    BrannocEnv_set_value(env, ENV_STREAM_MANAGER, StreamMgr_create());
}

void Stream_quit(BrannocEnv_ptr env) {
    // The manager leaves the environment before it is destroyed, so no lookup can find it half
    // released.
    StreamMgr_destroy((StreamMgr_ptr)BrannocEnv_remove_value(env, ENV_STREAM_MANAGER));
}

void StreamMgr_set_error_stream(StreamMgr_ptr self, FILE* file) {
    OStream_set_stream(self->error_stream, file);
}

// Closes the former file unless it is standard. To keep that file open, take it out with
// StreamMgr_reset_output_stream first; this call then finds nothing to close.
void StreamMgr_set_output_stream(StreamMgr_ptr self, FILE* file) {
    OStream_set_stream(self->output_stream, file);
}

void StreamMgr_set_input_stream(StreamMgr_ptr self, FILE* file) {
    // Unlike the two setters above, this leaves the former file open; only the one set last is
    // closed by StreamMgr_destroy.
    self->input_stream = file;
}

// Hands the file to the caller; output printed from now on is dropped until a new file is set.
FILE* StreamMgr_reset_output_stream(StreamMgr_ptr self) {
    return OStream_reset_stream(self->output_stream);
}

FILE* StreamMgr_reset_error_stream(StreamMgr_ptr self) {
    return OStream_reset_stream(self->error_stream);
}

FILE* StreamMgr_get_error_stream(const StreamMgr_ptr self) {
    return OStream_get_stream(self->error_stream);
}

FILE* StreamMgr_get_output_stream(const StreamMgr_ptr self) {
    return OStream_get_stream(self->output_stream);
}

FILE* StreamMgr_get_input_stream(const StreamMgr_ptr self) {
    return self->input_stream;
}

OStream_ptr StreamMgr_get_error_ostream(const StreamMgr_ptr self) {
    // Still owned by the manager: callers may print to it but must not destroy it.
    return self->error_stream;
}

OStream_ptr StreamMgr_get_output_ostream(const StreamMgr_ptr self) {
    return self->output_stream;
}

void StreamMgr_print_output(StreamMgr_ptr self, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // No printer goes along, so formats with "%N" belong to the n-variants below.
    OStream_vprintf(self->output_stream, fmt, args);
    va_end(args);
}

void StreamMgr_print_error(StreamMgr_ptr self, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    OStream_vprintf(self->error_stream, fmt, args);
    va_end(args);
}

void StreamMgr_nprint_output(StreamMgr_ptr self, MasterPrinter_ptr printer, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    OStream_nvprintf(self->output_stream, printer, fmt, args);
    va_end(args);
}

void StreamMgr_nprint_error(StreamMgr_ptr self, MasterPrinter_ptr printer, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    OStream_nvprintf(self->error_stream, printer, fmt, args);
    va_end(args);
}

void StreamMgr_flush_streams(StreamMgr_ptr self) {
    OStream_flush(self->error_stream);
    OStream_flush(self->output_stream);
}

void StreamMgr_inc_indent_size(StreamMgr_ptr self) {
    OStream_inc_indent_size(self->output_stream);
    OStream_inc_indent_size(self->error_stream);
}

void StreamMgr_dec_indent_size(StreamMgr_ptr self) {
    OStream_dec_indent_size(self->output_stream);
    OStream_dec_indent_size(self->error_stream);
}

void StreamMgr_reset_indent_size(StreamMgr_ptr self) {
    OStream_reset_indent_size(self->output_stream);
    OStream_reset_indent_size(self->error_stream);
}

void StreamMgr_set_indent_size(StreamMgr_ptr self, int indent) {
    OStream_set_indent_size(self->output_stream, indent);
    OStream_set_indent_size(self->error_stream, indent);
}

int StreamMgr_get_indent_size(const StreamMgr_ptr self) {
    // The output level stands for both. That holds as long as levels are changed through the
    // manager and not on a single OStream.
    return OStream_get_indent_size(self->output_stream);
}
