#ifndef CORE_COMPILE_COMPILE_PKG_H
#define CORE_COMPILE_COMPILE_PKG_H

// Start and stop of the compiler package (FSM builder, symbol table, flattener, formula
// dependency), and the identifier interning it offers to the runtime.

#include "core/utils/handles.h"
#include "core/utils/ustring.h"

// Installs a fresh build-flags record, then makes the FSM builder and starts the symbol-table,
// flattening and dependency packages.
void Compile_init(BrannocEnv_ptr env);
// Destroys the model's FSMs, flat hierarchy and FSM builder, stops the packages and frees the
// build flags.
void Compile_quit(BrannocEnv_ptr env);

// The shared ATOM of the text interned in the environment's string manager; the caller keeps
// the text.
node_ptr sym_intern(BrannocEnv_ptr env, const char* text);
node_ptr sym_intern_from_ustring(BrannocEnv_ptr env, string_ptr text);
// Names built of ATOM and DOT nodes, compared by text.
bool sym_names_are_equal(BrannocEnv_ptr env, node_ptr name1, node_ptr name2);

#endif
