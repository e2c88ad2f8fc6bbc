/*
 * Writes pieces of a module hierarchy as model text to a C stream and supplies the default
 * behaviour of a dumper object. Initialisation installs the defaults as function pointers, and
 * snippets and nodes are dispatched through those pointers, so a replacement installed later takes
 * effect. Text passes through small write helpers that put the indentation in front of the first
 * output after a newline. The dumper takes over its stream and closes it at the end, unless the
 * environment's stream manager holds it.
 */
#include "core/hrc/dumpers/HrcDumper_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <cstdio>

namespace {

BrannocEnv_ptr environment(HrcDumper_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

ErrorMgr_ptr error_manager(HrcDumper_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(environment(self), ENV_ERROR_MANAGER);
}

// Reached from HrcDumper_destroy through the finalize pointer set in hrc_dumper_init. The memory
// goes last because the deinit step still reads the object.
void hrc_dumper_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = HRC_DUMPER(object);
    hrc_dumper_deinit(self);
    MMfree(self);
}

// Whether the stream belongs to the environment's stream manager, which closes it itself.
bool is_managed_stream(HrcDumper_ptr self, FILE* stream) {
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(environment(self), ENV_STREAM_MANAGER);
    return stream == StreamMgr_get_output_stream(streams) ||
           stream == StreamMgr_get_error_stream(streams);
}

// The types of a function's arguments with " * " between them, in the order they were
// written: the parse tree keeps them last one first.
void dump_argument_types(HrcDumper_ptr self, node_ptr arguments) {
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(environment(self), ENV_NODE_MGR);
    // With the stored order real, integer this prints "integer * real". The reversed list is
    // temporary and its cells are given back after the loop; a single argument gets no separator.
    node_ptr written = reverse_ns(nodes, arguments);
    for (node_ptr cell = written; cell != nullptr; cell = cdr(cell)) {
        hrc_dumper_dump_var_type(self, car(cell));
        if (cdr(cell) != nullptr) {
            hrc_dumper_write(self, " * ");
        }
    }
    free_list(nodes, written);
}

} // namespace

HrcDumper_ptr HrcDumper_create(BrannocEnv_ptr env, FILE* output) {
    auto self = (HrcDumper_ptr)MMalloc(sizeof(HrcDumper));
    hrc_dumper_init(self, env, output);
    return self;
}

void HrcDumper_destroy(HrcDumper_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

void HrcDumper_dump_snippet(HrcDumper_ptr self, HrcDumperSnippet snippet,
                            const HrcDumperInfo* info) {
    self->dump_snippet(self, snippet, info);
}

void HrcDumper_enable_indentation(HrcDumper_ptr self, bool flag) {
    self->use_indentation = flag;
}

void HrcDumper_enable_mod_suffix(HrcDumper_ptr self, bool flag) {
    self->use_mod_suffix = flag;
}

void HrcDumper_inc_indent(HrcDumper_ptr self) {
    self->indent_level += 1;
}

// No lower bound is enforced, so each call has to match an earlier HrcDumper_inc_indent.
void HrcDumper_dec_indent(HrcDumper_ptr self) {
    self->indent_level -= 1;
}

// Ends the output and tells whether it was all written; the write helpers check nothing, so this
// is where a failure shows. A second call finds no stream and returns true. Nothing may be written
// afterwards, since the helpers use the stream without testing it.
bool HrcDumper_finish_output(HrcDumper_ptr self) {
    FILE* output = self->output;
    if (output == nullptr) {
        return true;
    }
    // Cleared before closing so that hrc_dumper_deinit does not close the same stream again.
    self->output = nullptr;
    // The flush brings out errors still hidden in the buffer, while ferror reports those left by
    // earlier writes.
    bool ok = std::fflush(output) == 0 && std::ferror(output) == 0;
    if (!is_managed_stream(self, output)) {
        // fclose stands first in the condition so that the stream is closed even when ok is
        // already false.
        ok = std::fclose(output) == 0 && ok;
    }
    return ok;
}

// Must run before any other use of the object, as MMalloc's memory is filled in here. The printer
// is borrowed from the environment and is not released by hrc_dumper_deinit.
void hrc_dumper_init(HrcDumper_ptr self, BrannocEnv_ptr env, FILE* output) {
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = hrc_dumper_finalize;

    self->printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    self->output = output;
    self->use_indentation = true;
    self->indent_level = 0;
    self->indent_size = 4;
    // Text written before the first hrc_dumper_nl is therefore not indented, whatever the level.
    self->at_line_start = false;
    self->columns = 79;
    self->use_mod_suffix = false;

    self->dump_snippet = hrc_dumper_dump_snippet;
    self->dump_comment = hrc_dumper_dump_comment;
    self->dump_header = hrc_dumper_dump_header;
    self->dump_node = hrc_dumper_dump_node;
}

// Closes a stream that HrcDumper_finish_output has not already handled, dropping the result of
// fclose. The environment must still be attached for the managed-stream test, so env_object_deinit
// comes last.
void hrc_dumper_deinit(HrcDumper_ptr self) {
    if (self->output != nullptr && !is_managed_stream(self, self->output)) {
        std::fclose(self->output);
    }
    self->output = nullptr;
    env_object_deinit(ENV_OBJECT(self));
}

void hrc_dumper_dump_snippet(HrcDumper_ptr self, HrcDumperSnippet snippet,
                             const HrcDumperInfo* info) {
    (void)info;
    // The unsigned cast turns a negative value into a very large one, so one comparison rejects
    // both ends of the range. A known kind prints nothing here.
    if ((unsigned)snippet > (unsigned)HDS_ERROR) {
        ErrorMgr_internal_error(error_manager(self), "Unexpected node %d", (int)snippet);
    }
}

// Runs the opening part, the closing part or both, as the stage bits ask: with both bits set,
// begin runs before end in the same call, and with neither nothing is written. For a valid kind
// info must not be null.
void hrc_dumper_dump_parts(HrcDumper_ptr self, HrcDumperSnippet snippet, const HrcDumperInfo* info,
                           HrcDumperPart begin, HrcDumperPart end) {
    if ((unsigned)snippet > (unsigned)HDS_ERROR) {
        // Calls the default directly for its error report; going through self->dump_snippet could
        // re-enter a replacement that itself uses this function.
        hrc_dumper_dump_snippet(self, snippet, info);
        return;
    }
    if ((info->stage & HRC_STAGE_BEGIN) != 0) {
        begin(self, snippet, info);
    }
    if ((info->stage & HRC_STAGE_END) != 0) {
        end(self, snippet, info);
    }
}

void hrc_dumper_dump_comment(HrcDumper_ptr self, const char* text) {
    (void)self;
    (void)text;
    std::printf("TBI");
    std::fflush(stdout);
    error_unreachable_code();
}

void hrc_dumper_dump_header(HrcDumper_ptr self, const char* text) {
    (void)self;
    (void)text;
    std::printf("TBI");
    std::fflush(stdout);
    error_unreachable_code();
}

void hrc_dumper_dump_node(HrcDumper_ptr self, node_ptr node) {
    print_node(self->printer, self->output, node);
}

// Indents at most once per line, as the flag is cleared after the spaces. Level 2 with size 4
// gives 8 spaces.
void hrc_dumper_dump_indent(HrcDumper_ptr self) {
    if (self->at_line_start && self->use_indentation) {
        for (int i = 0; i < self->indent_level * (int)self->indent_size; ++i) {
            std::fputc(' ', self->output);
        }
        self->at_line_start = false;
    }
}

// Only marks the new line; the spaces wait for the next write. Blank lines thus carry no trailing
// spaces, and a level changed in between already applies to the next line.
void hrc_dumper_nl(HrcDumper_ptr self) {
    std::fputc('\n', self->output);
    self->at_line_start = true;
}

// A newline inside the text would not set at_line_start, so line breaks should go through
// hrc_dumper_nl.
void hrc_dumper_write(HrcDumper_ptr self, const char* text) {
    hrc_dumper_dump_indent(self);
    std::fputs(text, self->output);
}

void hrc_dumper_write_node(HrcDumper_ptr self, node_ptr node) {
    hrc_dumper_dump_indent(self);
    self->dump_node(self, node);
}

void hrc_dumper_dump_var_type(HrcDumper_ptr self, node_ptr type) {
    switch (node_get_type(type)) {
    case BOOLEAN:
    case TWODOTS:
        hrc_dumper_write_node(self, type);
        break;
    case SCALAR: {
        auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(environment(self), ENV_NODE_MGR);
        // Enumeration values are reversed before printing, like function arguments, and the
        // temporary list is freed below. An empty list would give "{}".
        node_ptr values = reverse_ns(nodes, car(type));
        hrc_dumper_write(self, "{");
        for (node_ptr cell = values; cell != nullptr; cell = cdr(cell)) {
            hrc_dumper_write_node(self, car(cell));
            if (cdr(cell) != nullptr) {
                hrc_dumper_write(self, ", ");
            }
        }
        hrc_dumper_write(self, "}");
        free_list(nodes, values);
        break;
    }
    case UNSIGNED_WORD:
        hrc_dumper_write(self, "unsigned word[");
        hrc_dumper_write_node(self, car(type));
        hrc_dumper_write(self, "]");
        break;
    case SIGNED_WORD:
        hrc_dumper_write(self, "signed word[");
        hrc_dumper_write_node(self, car(type));
        hrc_dumper_write(self, "]");
        break;
    case INT:
        hrc_dumper_write(self, "integer");
        break;
    case REAL:
        hrc_dumper_write(self, "real");
        break;
    case ARRAY_TYPE:
        hrc_dumper_write(self, "array ");
        hrc_dumper_write_node(self, car(type));
        hrc_dumper_write(self, " of ");
        hrc_dumper_dump_var_type(self, cdr(type));
        break;
    case NFUNCTION_TYPE:
        dump_argument_types(self, car(type));
        hrc_dumper_write(self, " -> ");
        hrc_dumper_dump_var_type(self, cdr(type));
        break;
    case WORDARRAY_TYPE:
        hrc_dumper_write(self, "array word[");
        hrc_dumper_write_node(self, car(type));
        hrc_dumper_write(self, "]");
        hrc_dumper_write(self, " of ");
        hrc_dumper_dump_var_type(self, cdr(type));
        break;
    case INTARRAY_TYPE:
        hrc_dumper_write(self, "array integer of ");
        // The element type is the left child here, since there is no range or width to store; the
        // other two array kinds keep it on the right.
        hrc_dumper_dump_var_type(self, car(type));
        break;
    default:
        ErrorMgr_internal_error(error_manager(self), "Type %d not supported by hrc emitter.\n",
                                node_get_type(type));
    }
}
