#ifndef CORE_COMPILE_COMPILE_PKG_H
#define CORE_COMPILE_COMPILE_PKG_H

// Start and stop of the compiler package (FSM builder, symbol table, flattener, formula
// dependency), and the identifier interning it offers to the runtime.

#include "core/utils/handles.h"

void Compile_init(BrannocEnv_ptr env);
void Compile_quit(BrannocEnv_ptr env);

// The shared ATOM of the text interned in the environment's string manager; the caller keeps
// the text.
node_ptr sym_intern(BrannocEnv_ptr env, const char* text);

#endif
