#ifndef CORE_HRC_DUMPERS_HRCDUMPERSMV_H
#define CORE_HRC_DUMPERS_HRCDUMPERSMV_H

// The dumper that writes the hierarchy back as model text: one MODULE per module between
// comment banners, then the syntax errors of the last parse as comment lines.

#include "core/hrc/dumpers/HrcDumper.h"

typedef struct HrcDumperSmv_TAG* HrcDumperSmv_ptr;

#define HRC_DUMPER_SMV(x) ((HrcDumperSmv_ptr)(x))

HrcDumperSmv_ptr HrcDumperSmv_create(BrannocEnv_ptr env, FILE* output);

#endif
