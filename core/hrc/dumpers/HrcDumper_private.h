#ifndef CORE_HRC_DUMPERS_HRCDUMPER_PRIVATE_H
#define CORE_HRC_DUMPERS_HRCDUMPER_PRIVATE_H

#include "core/hrc/dumpers/HrcDumper.h"
#include "core/utils/object_private.h"

typedef struct HrcDumper_TAG {
    EnvObject __parent__;

    MasterPrinter_ptr printer;
    FILE* output;
    bool use_indentation;
    int indent_level;
    unsigned indent_size;
    bool at_line_start;
    unsigned columns; // width of the banner rules
    bool use_mod_suffix;

    void (*dump_snippet)(HrcDumper_ptr self, HrcDumperSnippet snippet, const HrcDumperInfo* info);
    void (*dump_comment)(HrcDumper_ptr self, const char* text);
    void (*dump_header)(HrcDumper_ptr self, const char* text);
    void (*dump_node)(HrcDumper_ptr self, node_ptr node);
} HrcDumper;

void hrc_dumper_init(HrcDumper_ptr self, BrannocEnv_ptr env, FILE* output);
void hrc_dumper_deinit(HrcDumper_ptr self);

void hrc_dumper_dump_snippet(HrcDumper_ptr self, HrcDumperSnippet snippet,
                             const HrcDumperInfo* info);
// The writer of a snippet's begin or end part.
typedef void (*HrcDumperPart)(HrcDumper_ptr self, HrcDumperSnippet snippet,
                              const HrcDumperInfo* info);
// A code above the table goes to the base slot; otherwise the begin part when the stage has its
// bit, then the end part when it has its bit.
void hrc_dumper_dump_parts(HrcDumper_ptr self, HrcDumperSnippet snippet, const HrcDumperInfo* info,
                           HrcDumperPart begin, HrcDumperPart end);
[[noreturn]] void hrc_dumper_dump_comment(HrcDumper_ptr self, const char* text);
[[noreturn]] void hrc_dumper_dump_header(HrcDumper_ptr self, const char* text);
void hrc_dumper_dump_node(HrcDumper_ptr self, node_ptr node);

// The indentation of a line, written before its first text.
void hrc_dumper_dump_indent(HrcDumper_ptr self);
void hrc_dumper_nl(HrcDumper_ptr self);
// A literal text, after the indentation rule.
void hrc_dumper_write(HrcDumper_ptr self, const char* text);
// A node through the dump_node slot, after the indentation rule.
void hrc_dumper_write_node(HrcDumper_ptr self, node_ptr node);
// A variable or function type as the model language writes it.
void hrc_dumper_dump_var_type(HrcDumper_ptr self, node_ptr type);

#endif
