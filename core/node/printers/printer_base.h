#ifndef CORE_NODE_PRINTERS_PRINTER_BASE_H
#define CORE_NODE_PRINTERS_PRINTER_BASE_H

// The base of every printer walker: print_node(self, node, priority) writes through the master
// printer and returns 1 on success, 0 on a failed write.

#include "core/node/node_walker.h"

#include <cstddef>

typedef struct PrinterBase_TAG* PrinterBase_ptr;

#define PRINTER_BASE(x) ((PrinterBase_ptr)(x))

// A printer walker that does not handle the null node.
PrinterBase_ptr PrinterBase_create(BrannocEnv_ptr env, const char* name, int low, size_t num);
// Runs the walker's transformation chain on the node, then prints the result.
int PrinterBase_print_node(PrinterBase_ptr self, node_ptr node, int priority);

#endif
