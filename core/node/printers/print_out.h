#ifndef CORE_NODE_PRINTERS_PRINT_OUT_H
#define CORE_NODE_PRINTERS_PRINT_OUT_H

// The writes of one printer walker, chained with && so that printing stops at the first failed
// write: each step answers true on success.

#include "core/node/printers/printer_base_private.h"
#include "core/utils/fatal_reports.h"

#include <cstdio>

class PrintOut {
public:
    // Sub-nodes printed without an explicit priority get child_priority.
    explicit PrintOut(PrinterBase_ptr printer, int child_priority = 0)
        : printer_(printer), child_priority_(child_priority) {}

    // A missing text writes nothing.
    bool str(const char* text) const {
        return text == nullptr || printer_base_print_string(printer_, text) != 0;
    }
    bool node(node_ptr n, int priority) const {
        return printer_base_throw_print_node(printer_, n, priority) != 0;
    }
    bool node(node_ptr n) const { return node(n, child_priority_); }
    // One integer, formatted through a fixed buffer of 20 characters.
    bool number(const char* format, int value) const {
        char buffer[20];
        int written = std::snprintf(buffer, sizeof(buffer), format, value);
        SNPRINTF_CHECK(written, sizeof(buffer));
        return str(buffer);
    }

private:
    PrinterBase_ptr printer_;
    int child_priority_;
};

#endif
