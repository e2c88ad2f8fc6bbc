/*
 * Embeds the base checker as the first member, so a core checker pointer also serves as a base
 * pointer, and separates init and deinit from allocation, with the node-type range passed in.
 */
#ifndef CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERCORE_PRIVATE_H
#define CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKERCORE_PRIVATE_H

#include "core/compile/type_checking/checkers/CheckerBase_private.h"
#include "core/compile/type_checking/checkers/CheckerCore.h"

typedef struct CheckerCore_TAG {
    CheckerBase __parent__;
} CheckerCore;

void checker_core_init(CheckerCore_ptr self, BrannocEnv_ptr env, const char* name, int low,
                       size_t num);
void checker_core_deinit(CheckerCore_ptr self);

// Writes the operator's text for diagnostics.
void checker_core_print_operator(CheckerBase_ptr self, FILE* output_stream, node_ptr expr);

#endif
