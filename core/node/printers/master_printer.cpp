/*
 * Prints nodes by handing each to the printer walker for its type and sending the resulting text
 * to one current stream: a file, a string buffer or an output function. Printer text passes
 * through MasterPrinter_print_string, which tracks the column and indents after line feeds by the
 * top of a stack of remembered columns. The print functions at the end select the stream, reset
 * the column state, print and then flush, in that order. The printer stays on the stream it was
 * last given.
 */
#include "core/node/printers/master_printer_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/printers/printer_base.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cstring>
#include <string>

namespace {

ErrorMgr_ptr master_printer_errmgr(const MasterPrinter_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                              ENV_ERROR_MANAGER);
}

// Keeps the allocated capacity for the next text. The terminator makes the buffer a valid empty
// string.
void master_printer_empty_buffer(MasterPrinter_ptr self) {
    self->sstream_len = 0;
    self->sstream[0] = '\0';
}

// Appends a piece of length bytes to the string buffer; the buffer grows by the running mean of
// the lengths requested at each growth.
void master_printer_append(MasterPrinter_ptr self, const char* piece, uint64_t length) {
    uint64_t start = self->sstream_len;
    self->sstream_len += length;
    // Equality also grows the buffer, since one byte is needed for the terminator. From capacity
    // 1, appending 5 bytes gives a total of 5 over 1 growth and a capacity of 5 + 5 + 1 = 11; 7
    // more bytes make the length 12, the total 17 over 2 growths and the capacity 12 + 8 + 1 = 21.
    if (self->sstream_len >= self->sstream_cap) {
        self->sstream_total += self->sstream_len;
        self->sstream_grow_num += 1;
        self->sstream_cap =
            self->sstream_len + self->sstream_total / (uint64_t)self->sstream_grow_num + 1;
        self->sstream = (char*)MMrealloc(self->sstream, self->sstream_cap);
    }
    std::memcpy(self->sstream + start, piece, length);
    self->sstream[self->sstream_len] = '\0';
}

// Writes one piece (no line feed inside) to the current stream; 0 on a failed write.
int master_printer_write(MasterPrinter_ptr self, const char* piece, size_t length) {
    switch (self->stream_type) {
    case STREAM_TYPE_STRING:
        if (length > 0) {
            master_printer_append(self, piece, length);
        }
        return 1;
    case STREAM_TYPE_FUNCTION:
        // The function gets no length, so the piece has to be null-terminated. Unlike the other
        // streams, it is also called for an empty piece.
        return self->stream.function(piece, self->arg) != 0 ? 1 : 0;
    case STREAM_TYPE_DEFAULT:
    case STREAM_TYPE_STDOUT:
    case STREAM_TYPE_STDERR:
    case STREAM_TYPE_FILE:
        // A detached stream (no file) discards its output.
        if (length > 0 && self->stream.file != nullptr &&
            std::fwrite(piece, 1, length, self->stream.file) != length) {
            return 0;
        }
        return 1;
    default:
        ErrorMgr_internal_error(master_printer_errmgr(self),
                                "MasterPrinter::print_string: Invalid stream type\n");
    }
}

// Frees what the printer added before the base step destroys the registered walkers. The current
// stream is not closed here.
void master_printer_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (MasterPrinter_ptr)object;
    NodeList_destroy(self->indent_stack);
    MMfree(self->sstream);
    master_node_walker_deinit(MASTER_NODE_WALKER(self));
    MMfree(self);
}

} // namespace

MasterPrinter_ptr MasterPrinter_create(BrannocEnv_ptr env) {
    auto self = (MasterPrinter_ptr)MMalloc(sizeof(MasterPrinter));
    master_node_walker_init(MASTER_NODE_WALKER(self), env);
    OBJECT(self)->finalize = master_printer_finalize;
    self->streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    self->stream_type = STREAM_TYPE_DEFAULT;
    // Without a stream manager in the environment, output starts on stdout.
    self->stream.file =
        self->streams != nullptr ? StreamMgr_get_output_stream(self->streams) : stdout;
    self->arg = nullptr;
    self->indent_stack = NodeList_create();
    self->current_offset = 0;
    // One byte holds the terminator, so the streamed string can be read before anything is
    // printed.
    self->sstream_cap = 1;
    self->sstream = (char*)MMalloc(self->sstream_cap);
    self->sstream[0] = '\0';
    self->sstream_len = 0;
    self->sstream_total = 0;
    self->sstream_grow_num = 0;
    return self;
}

void MasterPrinter_destroy(MasterPrinter_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Only the member of target that belongs to the type is read, and the standard types ignore it.
// The stream used before is neither flushed nor closed, so a caller who wants that must do it
// before switching.
void MasterPrinter_set_stream_type(MasterPrinter_ptr self, StreamType type, StreamTarget target,
                                   void* arg) {
    switch (type) {
    case STREAM_TYPE_DEFAULT:
    case STREAM_TYPE_STDOUT:
        self->stream.file = StreamMgr_get_output_stream(self->streams);
        break;
    case STREAM_TYPE_STDERR:
        self->stream.file = StreamMgr_get_error_stream(self->streams);
        break;
    case STREAM_TYPE_STRING:
        // Setting the string stream twice keeps the text already streamed.
        if (self->stream_type != STREAM_TYPE_STRING) {
            master_printer_empty_buffer(self);
        }
        break;
    case STREAM_TYPE_FILE:
        self->stream.file = target.file;
        break;
    case STREAM_TYPE_FUNCTION:
        self->stream.function = target.function;
        self->arg = arg;
        break;
    default:
        ErrorMgr_internal_error(master_printer_errmgr(self),
                                "MasterPrinter::set_stream_type: Invalid stream type\n");
    }
    // Stored last, because the string case above compares against the previous type.
    self->stream_type = type;
}

StreamType MasterPrinter_get_stream_type(const MasterPrinter_ptr self) {
    return self->stream_type;
}

// Sets the column at which printing is taken to start, with negative values counted as 0. No
// blanks are written: the offset matters only once a printer remembers it for later lines.
void MasterPrinter_reset_stream(MasterPrinter_ptr self, int initial_offset) {
    self->current_offset = initial_offset >= 0 ? initial_offset : 0;
    // Columns left by a print that stopped early would otherwise indent the next one.
    while (!NodeList_is_empty(self->indent_stack)) {
        NodeList_remove_elem_at(self->indent_stack, NodeList_get_first_iter(self->indent_stack));
    }
    switch (self->stream_type) {
    case STREAM_TYPE_STRING:
        master_printer_empty_buffer(self);
        break;
    case STREAM_TYPE_DEFAULT:
    case STREAM_TYPE_STDOUT:
    case STREAM_TYPE_STDERR:
    case STREAM_TYPE_FILE:
    case STREAM_TYPE_FUNCTION:
        break;
    default:
        error_unreachable_code();
    }
}

// Ends on the default stream. Text in the string buffer is dropped, so it has to be copied out
// before this call.
void MasterPrinter_close_stream(MasterPrinter_ptr self) {
    switch (self->stream_type) {
    case STREAM_TYPE_STRING:
        master_printer_empty_buffer(self);
        break;
    case STREAM_TYPE_FILE:
        // The manager's own streams may be set as a plain file too, and they must stay open for
        // their other users.
        if (self->stream.file != StreamMgr_get_output_stream(self->streams) &&
            self->stream.file != StreamMgr_get_error_stream(self->streams)) {
            std::fclose(self->stream.file);
        }
        break;
    case STREAM_TYPE_DEFAULT:
    case STREAM_TYPE_STDOUT:
    case STREAM_TYPE_STDERR:
    case STREAM_TYPE_FUNCTION:
        break;
    default:
        error_unreachable_code();
    }
    MasterPrinter_set_stream_type(self, STREAM_TYPE_DEFAULT, StreamTarget{}, nullptr);
}

int MasterPrinter_flush_stream(MasterPrinter_ptr self) {
    switch (self->stream_type) {
    case STREAM_TYPE_STDOUT:
    case STREAM_TYPE_STDERR:
    case STREAM_TYPE_FILE:
        // A detached stream has nothing to flush and counts as success.
        return self->stream.file == nullptr || std::fflush(self->stream.file) == 0 ? 1 : 0;
    case STREAM_TYPE_DEFAULT:
    case STREAM_TYPE_STRING:
    case STREAM_TYPE_FUNCTION:
        return 1;
    default:
        error_unreachable_code();
    }
}

// Writes the text line by line. With column 4 on top of the stack, "ab\ncd" is written as "ab", a
// line feed, four blanks and "cd", and the offset ends at 4 + 2 = 6. The first failed write stops
// the printing and returns 0, with the earlier pieces already written.
int MasterPrinter_print_string(MasterPrinter_ptr self, const char* text) {
    // The pieces between line feeds are cut out of a private copy, so that each one is a text
    // of its own for an output function.
    std::string copy(text);
    size_t start = 0;
    while (true) {
        size_t line_feed = copy.find('\n', start);
        size_t end = line_feed != std::string::npos ? line_feed : copy.size();
        // Overwrites the line feed, whose position is already saved; for the last piece it
        // rewrites the string's own terminator.
        copy[end] = '\0';
        size_t length = end - start;
        if (master_printer_write(self, &copy[start], length) == 0) {
            return 0;
        }
        // Counts bytes, so a character of several bytes moves the column by more than one.
        self->current_offset += (int)length;
        if (line_feed == std::string::npos) {
            return 1;
        }
        // A line break is followed by blanks up to the last remembered column.
        int column = 0;
        if (!NodeList_is_empty(self->indent_stack)) {
            column = NODE_TO_INT(NodeList_get_elem_at(self->indent_stack,
                                                      NodeList_get_first_iter(self->indent_stack)));
        }
        if (master_printer_write(self, "\n", 1) == 0) {
            return 0;
        }
        for (int i = 0; i < column; ++i) {
            if (master_printer_write(self, " ", 1) == 0) {
                return 0;
            }
        }
        self->current_offset = column;
        // Skips the line feed. If it was the last character, one empty piece follows and the loop
        // ends.
        start = end + 1;
    }
}

// The buffer stays the printer's: a later append may move it and a reset empties it, so callers
// who keep the text need a copy.
const char* MasterPrinter_get_streamed_string(const MasterPrinter_ptr self) {
    return self->sstream;
}

int MasterPrinter_print_node(MasterPrinter_ptr self, node_ptr node) {
    return master_printer_print_node(self, node, 0);
}

// A node that no walker handles prints nothing and still counts as success. The registered walkers
// must be printers, as the cast assumes.
int master_printer_print_node(MasterPrinter_ptr self, node_ptr node, int priority) {
    NodeWalker_ptr walker = master_node_walker_find_handler(MASTER_NODE_WALKER(self), node);
    if (walker == nullptr) {
        return 1;
    }
    return PrinterBase_print_node(PRINTER_BASE(walker), node, priority);
}

// Remembers the current column for the lines that follow. The newest entry sits at the front,
// where the line-break code reads it.
int master_printer_indent(MasterPrinter_ptr self) {
    NodeList_prepend(self->indent_stack, NODE_FROM_INT(self->current_offset));
    return 1;
}

// Undoes the latest indent, so the two calls have to be paired; an extra one is reported as an
// internal error.
int master_printer_deindent(MasterPrinter_ptr self) {
    if (NodeList_is_empty(self->indent_stack)) {
        ErrorMgr_internal_error(master_printer_errmgr(self),
                                "printout failure: empty indentation stack!");
    }
    NodeList_remove_elem_at(self->indent_stack, NodeList_get_first_iter(self->indent_stack));
    return 1;
}

// Print functions.

int print_node_indent_at(MasterPrinter_ptr printer, FILE* file, node_ptr node, int column) {
    StreamTarget target;
    target.file = file;
    MasterPrinter_set_stream_type(printer, STREAM_TYPE_FILE, target, nullptr);
    // Must follow the stream selection, because resetting acts on the current stream type.
    MasterPrinter_reset_stream(printer, column);
    int printed = MasterPrinter_print_node(printer, node);
    // The flush also runs after a failed print, and either failure makes the result 0. The file
    // stays open and remains the printer's stream.
    int flushed = MasterPrinter_flush_stream(printer);
    return printed != 0 && flushed != 0 ? 1 : 0;
}

int print_node_indent(MasterPrinter_ptr printer, FILE* file, node_ptr node) {
    return print_node_indent_at(printer, file, node, 0);
}

int print_node(MasterPrinter_ptr printer, FILE* file, node_ptr node) {
    return print_node_indent_at(printer, file, node, 0);
}

// Returns a copy that the caller owns, or null if printing failed.
char* sprint_node_indent_at(MasterPrinter_ptr printer, node_ptr node, int column) {
    MasterPrinter_set_stream_type(printer, STREAM_TYPE_STRING, StreamTarget{}, nullptr);
    // Selecting the string stream again keeps its old text, so this reset is what makes the result
    // start empty.
    MasterPrinter_reset_stream(printer, column);
    int printed = MasterPrinter_print_node(printer, node);
    int flushed = MasterPrinter_flush_stream(printer);
    if (printed == 0 || flushed == 0) {
        return nullptr;
    }
    return util_strsav(MasterPrinter_get_streamed_string(printer));
}

char* sprint_node_indent(MasterPrinter_ptr printer, node_ptr node) {
    return sprint_node_indent_at(printer, node, 0);
}

char* sprint_node(MasterPrinter_ptr printer, node_ptr node) {
    return sprint_node_indent_at(printer, node, 0);
}

// Looks up the printer under the given key and prints to the manager's output stream. The printer
// is left on that stream as a plain file.
static int debug_print_with(BrannocEnv_ptr env, const char* printer_key, node_ptr node) {
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, printer_key);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    return print_node(printer, StreamMgr_get_output_stream(streams), node);
}

int debug_print_node(BrannocEnv_ptr env, node_ptr node) {
    return debug_print_with(env, ENV_WFF_PRINTER, node);
}

int debug_print_sexp(BrannocEnv_ptr env, node_ptr node) {
    return debug_print_with(env, ENV_SEXP_PRINTER, node);
}
