#ifndef CORE_NODE_PRINTERS_MASTER_PRINTER_H
#define CORE_NODE_PRINTERS_MASTER_PRINTER_H

// The master printer: a master walker whose walkers print nodes, and the stream they print to
// (a file, the environment's output or error stream, an internal string buffer or an output
// function), with the column and the stack of remembered columns that indents line breaks.
// Print operations return 1 on success and 0 on a failed write.

#include "core/node/node_walker.h"

#include <cstdio>

#define MASTER_PRINTER(x) ((MasterPrinter_ptr)(x))

// The numbers are the interface.
typedef enum StreamType : int {
    STREAM_TYPE_DEFAULT = 0, // the output stream; flushing does nothing
    STREAM_TYPE_STDOUT = 1,  // the output stream
    STREAM_TYPE_STDERR = 2,  // the error stream
    STREAM_TYPE_STRING = 3,  // the internal string buffer
    STREAM_TYPE_FILE = 4,    // a file given by the caller
    STREAM_TYPE_FUNCTION = 5 // an output function given by the caller
} StreamType;

// Called with each piece of text and the argument given with it; non-zero on success.
typedef int (*MasterPrinter_output_fun)(const char* text, void* arg);

typedef union StreamTarget {
    FILE* file;                        // STREAM_TYPE_FILE
    MasterPrinter_output_fun function; // STREAM_TYPE_FUNCTION
} StreamTarget;

MasterPrinter_ptr MasterPrinter_create(BrannocEnv_ptr env);
void MasterPrinter_destroy(MasterPrinter_ptr self);

// The target is read for the file and function types; the argument for the function type.
void MasterPrinter_set_stream_type(MasterPrinter_ptr self, StreamType type, StreamTarget target,
                                   void* arg);
StreamType MasterPrinter_get_stream_type(const MasterPrinter_ptr self);
// Column = the given one (0 when negative), no remembered columns; the string stream is emptied.
void MasterPrinter_reset_stream(MasterPrinter_ptr self, int initial_offset);
// Empties the string buffer or closes a caller's file, then returns to the default stream.
void MasterPrinter_close_stream(MasterPrinter_ptr self);
int MasterPrinter_flush_stream(MasterPrinter_ptr self);
int MasterPrinter_print_string(MasterPrinter_ptr self, const char* text);
// The string buffer, owned by the printer.
const char* MasterPrinter_get_streamed_string(const MasterPrinter_ptr self);
int MasterPrinter_print_node(MasterPrinter_ptr self, node_ptr node);

// The first walker that can handle the node prints it; 1 with nothing printed when none can.
int master_printer_print_node(MasterPrinter_ptr self, node_ptr node, int priority);
// Remembers the current column: later line breaks are followed by that many blanks.
int master_printer_indent(MasterPrinter_ptr self);
// Forgets the last remembered column.
int master_printer_deindent(MasterPrinter_ptr self);

// Print functions: each sets the stream, resets it at the column, prints and flushes.
int print_node(MasterPrinter_ptr printer, FILE* file, node_ptr node);
int print_node_indent_at(MasterPrinter_ptr printer, FILE* file, node_ptr node, int column);
int print_node_indent(MasterPrinter_ptr printer, FILE* file, node_ptr node);
// A new text the caller frees (MMfree), or null when printing failed.
char* sprint_node(MasterPrinter_ptr printer, node_ptr node);
char* sprint_node_indent_at(MasterPrinter_ptr printer, node_ptr node, int column);
char* sprint_node_indent(MasterPrinter_ptr printer, node_ptr node);
// On the environment's output stream with its expression or s-expression printer.
int debug_print_node(BrannocEnv_ptr env, node_ptr node);
int debug_print_sexp(BrannocEnv_ptr env, node_ptr node);

#endif
