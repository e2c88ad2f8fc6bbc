#ifndef CORE_NODE_PRINTERS_PRINTER_WFF_CORE_PRIVATE_H
#define CORE_NODE_PRINTERS_PRINTER_WFF_CORE_PRIVATE_H

#include "core/node/printers/printer_base_private.h"

// Case chains: arms while the rest is a CASE or IFTHENELSE; a FAILURE rest (or none) means the
// conditions have no default.
bool printer_wff_core_is_case_arm(node_ptr rest);
bool printer_wff_core_has_default(node_ptr rest);

void printer_wff_core_init(PrinterBase_ptr self, BrannocEnv_ptr env, const char* name);
// The expression-syntax print_node, which derived printers call for the nodes they leave alone.
int printer_wff_core_print_node(PrinterBase_ptr self, node_ptr node, int priority);

#endif
