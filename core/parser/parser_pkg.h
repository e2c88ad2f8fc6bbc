#ifndef CORE_PARSER_PARSER_PKG_H
#define CORE_PARSER_PARSER_PKG_H

// Start and stop of the model parser package.

#include "core/utils/handles.h"

void Parser_Init(BrannocEnv_ptr env);
void Parser_Quit(BrannocEnv_ptr env);

#endif
