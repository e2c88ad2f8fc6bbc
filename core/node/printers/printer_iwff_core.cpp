/*
 * Prints case expressions over several indented lines and leaves other nodes to the wff core
 * printer. Conditions and values of the arms go back through the walker, so a case nested in an
 * arm is laid out the same way. The indentation lives in the master's stack of columns.
 */
#include "core/node/printers/master_printer.h"
#include "core/node/printers/printer_wff_core_private.h"
#include "core/node/printers/printers.h"

#include "core/node/node.h"
#include "quarl/mm.h"

namespace {

int print_string(PrinterBase_ptr self, const char* text) {
    return printer_base_print_string(self, text);
}

int print_sub(PrinterBase_ptr self, node_ptr n) {
    return printer_base_throw_print_node(self, n, 0);
}

// case, the arms on lines indented to the column after "case", then esac under the enclosing
// text.
int print_indented_case(PrinterBase_ptr self, node_ptr n) {
    auto master = MASTER_PRINTER(NODE_WALKER(self)->master);
    if (!print_string(self, "case")) {
        return 0;
    }
    // Taken right after "case" is written, so a case that starts at column 0 has its arms at
    // column 4.
    master_printer_indent(master);
    if (!print_string(self, "\n")) {
        return 0;
    }
    node_ptr rest = n;
    for (; printer_wff_core_is_case_arm(rest); rest = cdr(rest)) {
        node_ptr arm = car(rest);
        if (!(print_sub(self, car(arm)) && print_string(self, " : ") && print_sub(self, cdr(arm)) &&
              print_string(self, ";\n"))) {
            return 0;
        }
    }
    if (printer_wff_core_has_default(rest) &&
        !(print_string(self, "TRUE : ") && print_sub(self, rest) && print_string(self, ";"))) {
        return 0;
    }
    // Must come before the line break: the break is followed by the blanks of the remembered
    // column, and esac would otherwise stand under the arms.
    master_printer_deindent(master);
    return print_string(self, "\n") && print_string(self, "esac");
}

int printer_iwff_core_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
    if (n != nullptr && n != NODE_NO_VALUE &&
        (node_get_type(n) == CASE || node_get_type(n) == IFTHENELSE)) {
        return print_indented_case(self, n);
    }
    return printer_wff_core_print_node(self, n, priority);
}

} // namespace

PrinterBase_ptr PrinterIWffCore_create(BrannocEnv_ptr env, const char* name) {
    auto self = (PrinterBase_ptr)MMalloc(sizeof(PrinterBase));
    printer_wff_core_init(self, env, name);
    self->print_node = printer_iwff_core_print_node;
    return self;
}
