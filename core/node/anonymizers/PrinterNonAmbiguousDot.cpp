// The printer of map-file identifiers: a name's text (with "_" and its index when it has one), a
// number in decimal, and DOT(l, r) as ".", l, "," (unless r is itself a DOT) and r, so that the
// text reads back as the same tree.

#include "core/cinit/brannoc_env.h"
#include "core/node/anonymizers/NodeAnonymizerBase.h"
#include "core/node/node.h"
#include "core/node/printers/master_printer.h"
#include "core/node/printers/print_out.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"

namespace {

int print_entry(PrinterBase_ptr self, node_ptr node, int priority) {
    (void)priority;
    if (node == nullptr) {
        return 1;
    }
    PrintOut out(self);
    switch (node_get_type(node)) {
    case NUMBER:
        return out.number("%d", node_get_int(node));
    case ATOM:
        if (!out.str(UStringMgr_get_string_text((string_ptr)car(node)))) {
            return 0;
        }
        return cdr(node) == nullptr || out.number("_%d", NODE_TO_INT(cdr(node)));
    case DOT: {
        node_ptr right = cdr(node);
        bool right_is_dot = right != nullptr && node_get_type(right) == DOT;
        return out.str(".") && out.node(car(node)) && (right_is_dot || out.str(",")) &&
               out.node(right);
    }
    default: {
        auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(
            EnvObject_get_environment(ENV_OBJECT(self)), ENV_ERROR_MANAGER);
        ErrorMgr_internal_error(errors, "%s: not supported type = %d",
                                "printer_anon_map_entry_print_node", node_get_type(node));
    }
    }
}

} // namespace

NodeWalker_ptr PrinterNonAmbiguousDot_create(BrannocEnv_ptr env) {
    auto self = (PrinterBase_ptr)MMalloc(sizeof(PrinterBase));
    printer_base_init(self, env, "", ATOM, DOT - ATOM + 1, true);
    self->print_node = print_entry;
    return NODE_WALKER(self);
}

MasterPrinter_ptr NodeAnonymizer_create_map_printer(BrannocEnv_ptr env) {
    MasterPrinter_ptr printer = MasterPrinter_create(env);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(printer),
                                     PrinterNonAmbiguousDot_create(env));
    return printer;
}
