#ifndef ADDONS_SRC_ADDONS_ADDONS_H
#define ADDONS_SRC_ADDONS_ADDONS_H

// Start and stop of every add-on package of the library, as one unit: the pair the core
// start-up is given as its add-on functions.

#include "core/utils/handles.h"

void Addons_Init(BrannocEnv_ptr env);
void Addons_Quit(BrannocEnv_ptr env);
void Addons_Reset(BrannocEnv_ptr env);
void TestCmd_init(void);
void TestCmd_quit(void);

#endif
