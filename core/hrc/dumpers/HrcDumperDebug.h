#ifndef CORE_HRC_DUMPERS_HRCDUMPERDEBUG_H
#define CORE_HRC_DUMPERS_HRCDUMPERDEBUG_H

// The dumper that names each snippet it is given, one line per call: "Begin ", "End " and the
// snippet's name.

#include "core/hrc/dumpers/HrcDumper.h"

typedef struct HrcDumperDebug_TAG* HrcDumperDebug_ptr;

#define HRC_DUMPER_DEBUG(x) ((HrcDumperDebug_ptr)(x))

HrcDumperDebug_ptr HrcDumperDebug_create(BrannocEnv_ptr env, FILE* output);

#endif
