#ifndef CORE_COMPILE_COMPILE_FLATTEN_H
#define CORE_COMPILE_COMPILE_FLATTEN_H

// Flattening entry points over names and contexts.

#include "core/utils/handles.h"

// The qualified name of `name` inside `context` (either may be null), as a shared node: a
// top-level name DOT(null, x), an atom or a number is placed under the context, a bit keeps its
// number, and any other name is rebuilt over its context-qualified left child.
node_ptr CompileFlatten_concat_contexts(BrannocEnv_ptr env, node_ptr context, node_ptr name);

#endif
