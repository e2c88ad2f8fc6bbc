#ifndef CORE_UTILS_ERROR_MGR_PRIVATE_H
#define CORE_UTILS_ERROR_MGR_PRIVATE_H

// The error manager's record and the helpers its message functions share.

#include "core/utils/error_mgr.h"
#include "core/utils/object.h"

#include "core/utils/stack.h"

typedef struct ErrorMgr_TAG {
    EnvObject __parent__;

    int depth; // active handlers; no fixed limit
    Stack_ptr io_atoms;
    OptsHandler_ptr options;
    StreamMgr_ptr streams;
    UStringMgr_ptr strings;
    node_ptr the_node;
    double deadline; // process CPU seconds; negative: none
} ErrorMgr;

// Number of active handlers.
int ErrorMgr_get_long_jmp_depth(const ErrorMgr_ptr self);

// Prints the node with the environment's wff printer directly on the error file.
void error_mgr_print_node(ErrorMgr_ptr self, node_ptr node);
// The environment's wff printer, for "%N" in messages.
MasterPrinter_ptr error_mgr_wff_printer(ErrorMgr_ptr self);

#endif
