#ifndef CORE_NODE_PRINTERS_PRINTER_BASE_PRIVATE_H
#define CORE_NODE_PRINTERS_PRINTER_BASE_PRIVATE_H

#include "core/node/node_walker_private.h"
#include "core/node/printers/printer_base.h"

typedef struct PrinterBase_TAG {
    NodeWalker __parent__;

    int (*print_node)(PrinterBase_ptr self, node_ptr node, int priority);
} PrinterBase;

void printer_base_init(PrinterBase_ptr self, BrannocEnv_ptr env, const char* name, int low,
                       size_t num, bool can_handle_null);
void printer_base_deinit(PrinterBase_ptr self);
// For sub-nodes: printed by this walker when it handles them, else by its master.
int printer_base_throw_print_node(PrinterBase_ptr self, node_ptr node, int priority);
int printer_base_print_string(PrinterBase_ptr self, const char* text);

#endif
