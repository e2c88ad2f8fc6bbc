/*
 * Reports errors and decides how the program goes on after them: by throwing to an active handler
 * or by ending the process. The handler stack is just a depth counter, and most fatal paths end in
 * ErrorMgr_brannoc_exit, which throws BrannocError while the counter is above zero and exits
 * otherwise. Parse errors run in a fixed order: start prints the file and line, the caller adds
 * its text, and finish prints the enclosing definitions and leaves. The same manager holds the CPU
 * deadline and the stack of definitions being read, and it packs failures into nodes that can be
 * reported later.
 */
#include "core/utils/error_mgr.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr_private.h"
#include "core/utils/object_private.h"
#include "core/utils/stack.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// Node types of failure nodes.
enum { NODE_TYPE_FAILURE = 130, NODE_TYPE_COLON = 153 };

// Status 1 ends the process after an error; 2 is the value carried by the exceptions thrown to a
// handler.
enum { ERROR_EXIT_STATUS = 1, LONG_JMP_VALUE = 2 };

// Stores the integer in the pointer itself, so the result must never be dereferenced. Going
// through intptr_t matches the pointer width, and node_to_int gives the same value back, negative
// ones included.
node_ptr node_from_int(int value) {
    return (node_ptr)(intptr_t)value;
}

int node_to_int(node_ptr node) {
    return (int)(intptr_t)node;
}

// The result may be null, so callers test it before they write.
FILE* error_file(ErrorMgr_ptr self) {
    return StreamMgr_get_error_stream(self->streams);
}

// User plus system time of the whole process, so time spent sleeping or waiting does not count.
// For example, 2 s 300000 us of user time and 1 s 200000 us of system time give 3.5.
double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

} // namespace

static void error_mgr_finalize(Object_ptr object, void* arg);

// Options, streams and strings are read from the environment once and kept, so they must be
// registered before the manager is created; a later replacement in the environment is not noticed
// here.
static void error_mgr_init(ErrorMgr_ptr self, BrannocEnv_ptr env) {
    env_object_init(ENV_OBJECT(self), env);
    self->depth = 0;
    self->io_atoms = Stack_create();
    self->options = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    self->streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    self->strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    self->the_node = nullptr;
    // A negative deadline means that none is set.
    self->deadline = -1.0;
    OBJECT(self)->finalize = error_mgr_finalize;
}

// Releases only what the manager created itself. The options, stream and string managers are
// borrowed from the environment and stay untouched.
static void error_mgr_deinit(ErrorMgr_ptr self) {
    Stack_destroy(self->io_atoms);
    env_object_deinit(ENV_OBJECT(self));
}

static void error_mgr_finalize(Object_ptr object, void* arg) {
    (void)arg;
    error_mgr_deinit((ErrorMgr_ptr)object);
    MMfree(object);
}

ErrorMgr_ptr ErrorMgr_create(BrannocEnv_ptr env) {
    ErrorMgr_ptr self = (ErrorMgr_ptr)MMalloc(sizeof(ErrorMgr));
    error_mgr_init(self, env);
    return self;
}

void ErrorMgr_destroy(ErrorMgr_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

void Error_init(BrannocEnv_ptr env) {
    BrannocEnv_set_value(env, ENV_ERROR_MANAGER, ErrorMgr_create(env));
}

// The manager is taken out of the environment before it is destroyed, so the environment does not
// keep a pointer to freed memory.
void Error_quit(BrannocEnv_ptr env) {
    ErrorMgr_destroy((ErrorMgr_ptr)BrannocEnv_remove_value(env, ENV_ERROR_MANAGER));
}

StreamMgr_ptr ErrorMgr_get_stream_manager(const ErrorMgr_ptr self) {
    return self->streams;
}

UStringMgr_ptr ErrorMgr_get_string_manager(const ErrorMgr_ptr self) {
    return self->strings;
}

OptsHandler_ptr ErrorMgr_get_options_handler(const ErrorMgr_ptr self) {
    return self->options;
}

node_ptr ErrorMgr_get_the_node(const ErrorMgr_ptr self) {
    return self->the_node;
}

void ErrorMgr_set_the_node(ErrorMgr_ptr self, node_ptr node) {
    self->the_node = node;
}

// Replaces only an unset hook or the default one. A handler installed earlier by someone else is
// kept, and calling this again changes nothing.
void init_memory(void) {
    if (MMoutOfMemory == nullptr || MMoutOfMemory == MMout_of_memory) {
        MMoutOfMemory = error_out_of_memory;
    }
}

// Writes straight to stderr and exits without looking at the handler depth, since it receives only
// a size and has no manager to consult. An active handler therefore does not catch this error.
void error_out_of_memory(size_t size) {
    std::fprintf(stderr, "\n##################################################\n");
    std::fprintf(stderr, "### Out of memory allocating %lu bytes\n", (unsigned long)size);
    std::fprintf(stderr, "##################################################\n");
    std::exit(ERROR_EXIT_STATUS);
}

// Handler stack.

int ErrorMgr_get_long_jmp_depth(const ErrorMgr_ptr self) {
    return self->depth;
}

void ErrorMgr_new_long_jmp(ErrorMgr_ptr self) {
    ++self->depth;
}

// Undoes one ErrorMgr_new_long_jmp when the guarded code ended normally. After a throw it must not
// be called for the same handler, because the throw has already lowered the depth.
void ErrorMgr_cancel_long_jmp(ErrorMgr_ptr self) {
    if (self->depth <= 0) {
        ErrorMgr_internal_error(self, "ErrorMgr_cancel_long_jmp: no active error handler");
    }
    --self->depth;
}

void ErrorMgr_reset_long_jmp(ErrorMgr_ptr self) {
    self->depth = 0;
}

// Returns normally when no handler is active, and ErrorMgr_brannoc_exit relies on this to go on to
// the real exit. The depth drops before the throw, so an error raised while handling this one goes
// to the next outer handler.
void ErrorMgr_long_jmp(ErrorMgr_ptr self) {
    if (self->depth > 0) {
        --self->depth;
        throw BrannocError(LONG_JMP_VALUE);
    }
}

// Never returns to its caller. With a handler active the status is dropped and the exception
// leaves from the first call; the message, the flush and the exit happen only at depth zero.
void ErrorMgr_brannoc_exit(ErrorMgr_ptr self, int status) {
    ErrorMgr_long_jmp(self);
    if (opt_verbose_level_gt(self->options, 0)) {
        StreamMgr_print_error(self->streams, "%s: exit(%d)\n", get_pgm_name(self->options), status);
    }
    StreamMgr_flush_streams(self->streams);
    std::exit(status);
}

// Deadline of long operations.

void ErrorMgr_set_deadline(ErrorMgr_ptr self, double cpu_seconds) {
    self->deadline = cpu_seconds < 0.0 ? -1.0 : cpu_seconds;
}

double ErrorMgr_get_deadline(const ErrorMgr_ptr self) {
    return self->deadline;
}

// The sign is tested first, so without a deadline no system call is made.
bool ErrorMgr_deadline_passed(const ErrorMgr_ptr self) {
    return self->deadline >= 0.0 && process_cpu_seconds() > self->deadline;
}

void ErrorMgr_check_deadline(ErrorMgr_ptr self) {
    if (ErrorMgr_deadline_passed(self)) {
        ErrorMgr_interrupt(self);
    }
}

// Works like ErrorMgr_long_jmp but passes true to the exception, which sets an interruption apart
// from an ordinary error. Without a handler the process exits with status 1.
void ErrorMgr_interrupt(ErrorMgr_ptr self) {
    if (self->depth > 0) {
        --self->depth;
        throw BrannocError(LONG_JMP_VALUE, true);
    }
    ErrorMgr_brannoc_exit(self, ERROR_EXIT_STATUS);
}

// General reporting.

static void error_mgr_vprint_file(ErrorMgr_ptr self, const char* fmt, va_list args) {
    FILE* file = error_file(self);
    if (file != nullptr) {
        std::vfprintf(file, fmt, args);
    }
}

// Declared apart from its definition to carry the format attribute: 2 is the position of fmt and 3
// that of the first variable argument.
static void error_mgr_print_file(ErrorMgr_ptr self, const char* fmt, ...)
    ERROR_MGR_PRINTF_FORMAT(2, 3);

static void error_mgr_print_file(ErrorMgr_ptr self, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    error_mgr_vprint_file(self, fmt, args);
    va_end(args);
}

void ErrorMgr_error_msg(ErrorMgr_ptr self, const char* fmt, ...) {
    if (fmt == nullptr || fmt[0] == '\0') {
        return;
    }
    va_list args;
    va_start(args, fmt);
    error_mgr_vprint_file(self, fmt, args);
    va_end(args);
}

void ErrorMgr_warning_msg(ErrorMgr_ptr self, const char* fmt, ...) {
    error_mgr_print_file(self, "\n\n*** Warning *** \n");
    va_list args;
    va_start(args, fmt);
    error_mgr_vprint_file(self, fmt, args);
    va_end(args);
    error_mgr_print_file(self, "\n*** Warning *** \n\n");
}

// Does not return: it throws or exits through ErrorMgr_brannoc_exit. Callers depend on that, as
// they go straight on to code that needs the condition they have just found broken.
void ErrorMgr_internal_error(ErrorMgr_ptr self, const char* fmt, ...) {
    StreamMgr_flush_streams(self->streams);
    error_mgr_print_file(self, "\n\n*** internal error *** \n");
    va_list args;
    va_start(args, fmt);
    error_mgr_vprint_file(self, fmt, args);
    // The argument list is closed here because the final call leaves by exception or exit and
    // would skip it.
    va_end(args);
    const char* bug_report = ENTRY_POINT(EntryPoints_cinit(), BrannocCore_get_bug_report_message)();
    // A null message is replaced by an empty string, as %s must not be given a null pointer.
    error_mgr_print_file(self, "\n%s\n", bug_report != nullptr ? bug_report : "");
    error_mgr_print_file(self, "Send a copy of this output and your input.\n");
    ErrorMgr_brannoc_exit(self, ERROR_EXIT_STATUS);
}

void ErrorMgr_start_parsing_err(ErrorMgr_ptr self) {
    StreamMgr_flush_streams(self->streams);
    StreamMgr_print_error(self->streams, "\n");
    const char* input_file = get_input_file(self->options);
    if (input_file != nullptr) {
        StreamMgr_print_error(self->streams, "file %s: ", input_file);
    } else {
        StreamMgr_print_error(self->streams, "file stdin: ");
    }
    int line = EntryPoints_get_yylineno();
    if (line != 0) {
        StreamMgr_print_error(self->streams, "line %d: ", line);
    }
}

void ErrorMgr_finish_parsing_err(ErrorMgr_ptr self) {
    StreamMgr_print_error(self->streams, "\n");
    ErrorMgr_print_io_atom_stack(self);
    ErrorMgr_brannoc_exit(self, ERROR_EXIT_STATUS);
}

// Prefix, the formatted text and the node (when given); nothing for a null or empty format.
static void error_mgr_vrpterr_text(ErrorMgr_ptr self, node_ptr node, const char* fmt,
                                   va_list args) {
    if (fmt == nullptr || fmt[0] == '\0') {
        return;
    }
    ErrorMgr_start_parsing_err(self);
    error_mgr_vprint_file(self, fmt, args);
    if (node != nullptr) {
        error_mgr_print_node(self, node);
    }
}

// A null or empty format suppresses only the prefix and the text; the definitions are still
// printed and control still leaves through ErrorMgr_finish_parsing_err.
void ErrorMgr_rpterr(ErrorMgr_ptr self, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    error_mgr_vrpterr_text(self, nullptr, fmt, args);
    va_end(args);
    ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_rpterr_node(ErrorMgr_ptr self, node_ptr node, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    error_mgr_vrpterr_text(self, node, fmt, args);
    va_end(args);
    ErrorMgr_finish_parsing_err(self);
}

// Looked up at each call instead of being kept like the streams, so the printer may be registered
// after the manager is created.
MasterPrinter_ptr error_mgr_wff_printer(ErrorMgr_ptr self) {
    return (MasterPrinter_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                   ENV_WFF_PRINTER);
}

void error_mgr_print_node(ErrorMgr_ptr self, node_ptr node) {
    FILE* file = error_file(self);
    if (file == nullptr) {
        return;
    }
    ENTRY_POINT(EntryPoints_node_pkg(), print_node)(error_mgr_wff_printer(self), file, node);
}

// Io-atoms.

void ErrorMgr_io_atom_push(ErrorMgr_ptr self, node_ptr atom) {
    Stack_push(self->io_atoms, atom);
}

// On an empty stack the internal error throws or exits, so Stack_pop is reached only when there is
// something to pop.
node_ptr ErrorMgr_io_atom_pop(ErrorMgr_ptr self) {
    if (Stack_is_empty(self->io_atoms)) {
        ErrorMgr_internal_error(self, "io_atom_pop: stack empty");
    }
    return (node_ptr)Stack_pop(self->io_atoms);
}

node_ptr ErrorMgr_io_atom_head(ErrorMgr_ptr self) {
    if (Stack_is_empty(self->io_atoms)) {
        ErrorMgr_internal_error(self, "io_atom_pop: stack empty");
    }
    return (node_ptr)Stack_top(self->io_atoms);
}

bool ErrorMgr_io_atom_is_empty(ErrorMgr_ptr self) {
    return Stack_is_empty(self->io_atoms);
}

// The definitions being read when an error struck, innermost first. A chain of definitions as
// deep as the walks allow would print without end: past the first few, only their count is told.
void ErrorMgr_print_io_atom_stack(ErrorMgr_ptr self) {
    enum { SHOWN_DEFINITIONS = 5 };
    int shown = 0;
    int more = 0;
    // Printing consumes the stack. It is empty afterwards, so a later error caught by a handler
    // does not list these definitions again. With 8 entries, the top 5 are printed and the last
    // line tells of 3 more.
    while (!Stack_is_empty(self->io_atoms)) {
        node_ptr atom = (node_ptr)Stack_pop(self->io_atoms);
        if (shown == SHOWN_DEFINITIONS) {
            ++more;
            // Entries past the limit are still popped, so the loop ends with an empty stack.
            continue;
        }
        ++shown;
        StreamMgr_print_error(self->streams, "in definition of ");
        error_mgr_print_node(self, atom);
        int line = ENTRY_POINT(EntryPoints_node_pkg(), node_get_lineno)(atom);
        if (line != 0) {
            StreamMgr_print_error(self->streams, " at line %d", line);
        }
        StreamMgr_print_error(self->streams, "\n");
    }
    if (more > 0) {
        StreamMgr_print_error(self->streams, "in %d definitions around them\n", more);
    }
}

// Failure nodes.

node_ptr ErrorMgr_failure_make(ErrorMgr_ptr self, const char* msg, int kind, int lineno) {
    NodeMgr_ptr nodemgr = (NodeMgr_ptr)BrannocEnv_get_value(
        EnvObject_get_environment(ENV_OBJECT(self)), ENV_NODE_MGR);
    auto find_node = ENTRY_POINT(EntryPoints_node_pkg(), NodeMgr_find_node);
    node_ptr text = (node_ptr)UStringMgr_find_string(self->strings, msg);
    node_ptr colon = find_node(nodemgr, NODE_TYPE_COLON, text, node_from_int(kind));
    return find_node(nodemgr, NODE_TYPE_FAILURE, colon, node_from_int(lineno));
}

// The COLON(message, kind) of a well-formed failure node, or null.
static node_ptr error_mgr_failure_body(node_ptr failure) {
    const NodePkgEntryPoints& nodes = EntryPoints_node_pkg();
    auto get_type = ENTRY_POINT(nodes, node_get_type);
    if (failure == nullptr || get_type(failure) != NODE_TYPE_FAILURE) {
        return nullptr;
    }
    // The car is tested as well, since a node of the failure type may lack the COLON part that
    // holds message and kind.
    node_ptr body = ENTRY_POINT(nodes, car)(failure);
    if (body == nullptr || get_type(body) != NODE_TYPE_COLON) {
        return nullptr;
    }
    return body;
}

const char* ErrorMgr_failure_get_msg(ErrorMgr_ptr self, node_ptr failure) {
    (void)self;
    node_ptr body = error_mgr_failure_body(failure);
    if (body == nullptr) {
        return "Unknown";
    }
    return UStringMgr_get_string_text((string_ptr)ENTRY_POINT(EntryPoints_node_pkg(), car)(body));
}

// Gives FAILURE_UNSPECIFIED when the node is not a well-formed failure, just as the message getter
// falls back to "Unknown".
int ErrorMgr_failure_get_kind(ErrorMgr_ptr self, node_ptr failure) {
    (void)self;
    node_ptr body = error_mgr_failure_body(failure);
    if (body == nullptr) {
        return FAILURE_UNSPECIFIED;
    }
    return node_to_int(ENTRY_POINT(EntryPoints_node_pkg(), cdr)(body));
}

int ErrorMgr_failure_get_lineno(ErrorMgr_ptr self, node_ptr failure) {
    (void)self;
    return node_to_int(ENTRY_POINT(EntryPoints_node_pkg(), cdr)(failure));
}

void ErrorMgr_report_failure_node(ErrorMgr_ptr self, node_ptr failure) {
    // ErrorMgr_start_parsing_err takes its line from yylineno, so the line of the failure must be
    // put there first; otherwise the report would show where the reader currently stands.
    EntryPoints_set_yylineno(ErrorMgr_failure_get_lineno(self, failure));
    ErrorMgr_start_parsing_err(self);
    StreamMgr_print_error(self->streams, "%s\n", ErrorMgr_failure_get_msg(self, failure));
    ErrorMgr_finish_parsing_err(self);
}

// Only prints and returns: unlike the report above, it leaves yylineno and the definition stack
// alone and neither throws nor exits.
void ErrorMgr_warning_failure_node(ErrorMgr_ptr self, node_ptr failure) {
    StreamMgr_print_error(self->streams, "WARNING: line: %d: %s\n",
                          ErrorMgr_failure_get_lineno(self, failure),
                          ErrorMgr_failure_get_msg(self, failure));
}
