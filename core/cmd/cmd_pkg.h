#ifndef CORE_CMD_CMD_PKG_H
#define CORE_CMD_CMD_PKG_H

// Start and stop of the command layer, and its history file.

#include "core/utils/handles.h"

#include <cstdio>

// The command history file, process-wide; cleared at library start-up, closed at shut-down.
extern FILE* brannoc_historyFile;

void Cmd_Init(BrannocEnv_ptr env);
void Cmd_End(BrannocEnv_ptr env);

#endif
