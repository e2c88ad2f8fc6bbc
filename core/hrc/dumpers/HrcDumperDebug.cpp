/*
 * Writes a plain trace of the snippets as they arrive. The constructor allocates the object, sets
 * up the base dumper and then installs this dumper's finalize and dump_snippet functions. Each
 * snippet passes through hrc_dumper_dump_parts with write_begin and write_end, which share one
 * output line when an element comes whole.
 */
#include "core/hrc/dumpers/HrcDumperDebug.h"

#include "core/hrc/dumpers/HrcDumper_private.h"
#include "quarl/mm.h"

typedef struct HrcDumperDebug_TAG {
    HrcDumper __parent__;
} HrcDumperDebug;

namespace {

// Indexed directly by the snippet code, so the names must stay in the order of HrcDumperSnippet:
// code 2 is HDS_MOD and picks the third entry. A new code needs its name at the same position.
const char* const snippet_names[] = {
    "HDS_HRC_TOP",
    "HDS_LIST_MODS",
    "HDS_MOD",
    "HDS_MOD_NAME",
    "HDS_LIST_MOD_FORMAL_PARAMS",
    "HDS_MOD_FORMAL_PARAM",
    "HDS_LIST_MOD_INSTANCES",
    "HDS_MOD_INSTANCE",
    "HDS_MOD_INSTANCE_VARNAME",
    "HDS_MOD_INSTANCE_MODNAME",
    "HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS",
    "HDS_MOD_INSTANCE_ACTUAL_PARAM",
    "HDS_LIST_SYMBOLS",
    "HDS_SYMBOL",
    "HDS_LIST_ASSIGNS",
    "HDS_ASSIGN_INIT",
    "HDS_ASSIGN_INVAR",
    "HDS_ASSIGN_NEXT",
    "HDS_LIST_CONSTRAINTS",
    "HDS_CONSTRAINT_INIT",
    "HDS_CONSTRAINT_INVAR",
    "HDS_CONSTRAINT_TRANS",
    "HDS_LIST_FAIRNESS",
    "HDS_JUSTICE",
    "HDS_COMPASSION",
    "HDS_LIST_SPECS",
    "HDS_SPEC",
    "HDS_COMPILER_INFO",
    "HDS_LIST_SYNTAX_ERRORS",
    "HDS_ERROR",
};

void hrc_dumper_debug_deinit(HrcDumperDebug_ptr self) {
    hrc_dumper_deinit(HRC_DUMPER(self));
}

void hrc_dumper_debug_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = HRC_DUMPER_DEBUG(object);
    hrc_dumper_debug_deinit(self);
    MMfree(self);
}

// One line per call: "Begin ", "End " or both, then the snippet's name.
void write_begin(HrcDumper_ptr self, HrcDumperSnippet snippet, const HrcDumperInfo* info) {
    hrc_dumper_write(self, "Begin ");
    // A whole element has stage 3, and 3 & 2 is not zero, so the name and the line break are left
    // to write_end: the line reads Begin End HDS_SYMBOL. With stage 1 the line ends here.
    if ((info->stage & HRC_STAGE_END) == 0) {
        hrc_dumper_write(self, snippet_names[snippet]);
        hrc_dumper_nl(self);
    }
}

void write_end(HrcDumper_ptr self, HrcDumperSnippet snippet, const HrcDumperInfo* info) {
    (void)info;
    hrc_dumper_write(self, "End ");
    hrc_dumper_write(self, snippet_names[snippet]);
    hrc_dumper_nl(self);
}

void hrc_dumper_debug_dump_snippet(HrcDumper_ptr self, HrcDumperSnippet snippet,
                                   const HrcDumperInfo* info) {
    hrc_dumper_dump_parts(self, snippet, info, write_begin, write_end);
}

void hrc_dumper_debug_init(HrcDumperDebug_ptr self, BrannocEnv_ptr env, FILE* output) {
    // The base is set up first, so that the two functions installed below are the ones that stay.
    hrc_dumper_init(HRC_DUMPER(self), env, output);
    OBJECT(self)->finalize = hrc_dumper_debug_finalize;
    HRC_DUMPER(self)->dump_snippet = hrc_dumper_debug_dump_snippet;
}

} // namespace

HrcDumperDebug_ptr HrcDumperDebug_create(BrannocEnv_ptr env, FILE* output) {
    auto self = (HrcDumperDebug_ptr)MMalloc(sizeof(HrcDumperDebug));
    hrc_dumper_debug_init(self, env, output);
    return self;
}
