#ifndef CORE_HRC_HRC_PKG_H
#define CORE_HRC_HRC_PKG_H

// The package that keeps the module hierarchy of an environment, under "+0_hrc_hierarchy", and
// prints it through a dumper.

#include "core/hrc/dumpers/HrcDumper.h"
#include "core/utils/handles.h"

#include <cstdio>

typedef enum HrcDumpFormat_TAG : int {
    HRC_DUMP_FORMAT_INVALID = 0,
    HRC_DUMP_FORMAT_DEBUG = 1,
    HRC_DUMP_FORMAT_SMV = 2,
    HRC_DUMP_FORMAT_XML = 3,
} HrcDumpFormat;

// Stores an empty root.
void Hrc_init(BrannocEnv_ptr env);
// Removes and destroys the hierarchy, when there is one.
void Hrc_quit(BrannocEnv_ptr env);

// "debug", "smv" or "xml", exactly; HRC_DUMP_FORMAT_INVALID for anything else.
HrcDumpFormat Hrc_dump_format_str_to_enum(const char* text);
// The name of a format; null for any other code.
const char* Hrc_dump_format_enum_to_str(HrcDumpFormat format);
// "debug, smv, xml".
const char* Hrc_dump_format_get_available(void);

// Dumps the environment's hierarchy in the format onto the file, which is closed afterwards
// unless it is the stream manager's output or error stream. 0 on success; 1 when the format is
// unknown, an error report ended the dump or writing the file failed, each reported through the
// error manager.
int Hrc_dump_model(BrannocEnv_ptr env, HrcDumpFormat format, FILE* ofile, bool use_mod_suffix,
                   bool use_indentation);
// Sends the whole dump of the hierarchy (null: none) to the dumper: each module once, in the
// depth-first order of its first instance, then the syntax errors of the last parse.
void Hrc_DumpModel(HrcNode_ptr hrcNode, HrcDumper_ptr dumper);

#endif
