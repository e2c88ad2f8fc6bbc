#ifndef CORE_HRC_DUMPERS_HRCDUMPER_H
#define CORE_HRC_DUMPERS_HRCDUMPER_H

// A writer of the module hierarchy. The hierarchy printer (Hrc_DumpModel) walks the tree and
// hands the dumper one snippet at a time, a code and the shared info record; the dumper turns
// it into text on its stream. The base class writes nothing.

#include "core/utils/handles.h"

#include <cstdio>

typedef struct HrcDumper_TAG* HrcDumper_ptr;

#define HRC_DUMPER(x) ((HrcDumper_ptr)(x))

// Snippet codes, in the order of their numbers.
typedef enum HrcDumperSnippet_TAG : int {
    HDS_HRC_TOP = 0,
    HDS_LIST_MODS,
    HDS_MOD,
    HDS_MOD_NAME,
    HDS_LIST_MOD_FORMAL_PARAMS,
    HDS_MOD_FORMAL_PARAM,
    HDS_LIST_MOD_INSTANCES,
    HDS_MOD_INSTANCE,
    HDS_MOD_INSTANCE_VARNAME,
    HDS_MOD_INSTANCE_MODNAME,
    HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS,
    HDS_MOD_INSTANCE_ACTUAL_PARAM,
    HDS_LIST_SYMBOLS,
    HDS_SYMBOL,
    HDS_LIST_ASSIGNS,
    HDS_ASSIGN_INIT,
    HDS_ASSIGN_INVAR,
    HDS_ASSIGN_NEXT,
    HDS_LIST_CONSTRAINTS,
    HDS_CONSTRAINT_INIT,
    HDS_CONSTRAINT_INVAR,
    HDS_CONSTRAINT_TRANS,
    HDS_LIST_FAIRNESS,
    HDS_JUSTICE,
    HDS_COMPASSION,
    HDS_LIST_SPECS,
    HDS_SPEC,
    HDS_COMPILER_INFO,
    HDS_LIST_SYNTAX_ERRORS,
    HDS_ERROR,
} HrcDumperSnippet;

// Stage bits of a snippet; an element sent whole carries both.
enum {
    HRC_STAGE_BEGIN = 1,
    HRC_STAGE_END = 2,
    HRC_STAGE_BEGIN_END = 3,
};

// Kinds of symbol lists and symbols.
enum {
    HRC_SYMBOL_CONSTANT = 1,
    HRC_SYMBOL_FROZEN_VAR = 2,
    HRC_SYMBOL_STATE_VAR = 3,
    HRC_SYMBOL_INPUT_VAR = 4,
    HRC_SYMBOL_DEFINE = 12,
    HRC_SYMBOL_FUNCTION = 13,
};

// The record sent with every snippet. The printer fills in only the fields a snippet uses; the
// others keep their last values.
typedef struct HrcDumperInfo_TAG {
    int stage;
    node_ptr first_node;
    union {
        node_ptr second_node;
        int lineno; // HDS_MOD: the module's line
    };
    int error_lineno;
    const char* error_filename; // null: standard input
    const char* error_message;
    const char* error_token;
    int symbol_kind;
    int spec_type; // the property type: 102 CTL ... 106 COMPUTE
    bool last_in_list;
    bool list_is_empty;
    HrcNode_ptr hrc_node;
} HrcDumperInfo;

HrcDumper_ptr HrcDumper_create(BrannocEnv_ptr env, FILE* output);
// Closes the stream unless it is the stream manager's output or error stream.
void HrcDumper_destroy(HrcDumper_ptr self);

void HrcDumper_dump_snippet(HrcDumper_ptr self, HrcDumperSnippet snippet,
                            const HrcDumperInfo* info);
void HrcDumper_enable_indentation(HrcDumper_ptr self, bool flag);
void HrcDumper_enable_mod_suffix(HrcDumper_ptr self, bool flag);
void HrcDumper_inc_indent(HrcDumper_ptr self);
void HrcDumper_dec_indent(HrcDumper_ptr self);

// Flushes the stream, closes it unless the stream manager owns it, and leaves the dumper
// without one. False when a write, the flush or the close failed.
bool HrcDumper_finish_output(HrcDumper_ptr self);

#endif
