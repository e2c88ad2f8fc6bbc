#ifndef CORE_NODE_PRINTERS_PRINTERS_H
#define CORE_NODE_PRINTERS_PRINTERS_H

// The library's expression printers, registered by the node package in the environment's three
// master printers:
//   "+(_wff_printer"  PrinterWffCore "Core Wff Printer" and PrinterPsl "PSL Printer"
//   "+)_iwff_printer" PrinterIWffCore "Core IWff Printer" and PrinterPsl "PSL Printer"
//   "+*_sexp_printer" PrinterSexpCore "Core Sexp Printer"

#include "core/node/printers/printer_base.h"

// Core codes 100 to 255 (and the null node) in the expression syntax.
PrinterBase_ptr PrinterWffCore_create(BrannocEnv_ptr env, const char* name);
// As PrinterWffCore, with case expressions laid out on indented lines.
PrinterBase_ptr PrinterIWffCore_create(BrannocEnv_ptr env, const char* name);
// Core codes 100 to 255 (and the null node) as an s-expression dump.
PrinterBase_ptr PrinterSexpCore_create(BrannocEnv_ptr env, const char* name);
// PSL codes 1000 to 1061 in PSL syntax.
PrinterBase_ptr PrinterPsl_create(BrannocEnv_ptr env, const char* name);

#endif
