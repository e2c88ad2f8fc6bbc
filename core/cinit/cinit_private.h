#ifndef CORE_CINIT_CINIT_PRIVATE_H
#define CORE_CINIT_CINIT_PRIVATE_H

#include "core/utils/handles.h"

// The preprocessors list's start and stop.
void cinit_preprocessors_init(BrannocEnv_ptr env);
void cinit_preprocessors_quit(BrannocEnv_ptr env);

#endif
