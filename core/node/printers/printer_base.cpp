/*
 * Gives printer walkers a shared life cycle and routes their sub-nodes and text. A print function
 * calls back here for its sub-nodes: the walker's own print_node takes those it handles, and the
 * master finds a walker for the others. Text goes to the master's stream, so the walker's master
 * must be set before printing starts.
 */
#include "core/node/printers/printer_base_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

static int printer_base_print_node(PrinterBase_ptr self, node_ptr node, int priority) {
    (void)node;
    (void)priority;
    auto errmgr = (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                     ENV_ERROR_MANAGER);
    ErrorMgr_internal_error(errmgr,
                            "PrinterBase: Pure virtual method print_node not implemented\n");
}

static void printer_base_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (PrinterBase_ptr)object;
    printer_base_deinit(self);
    MMfree(self);
}

void printer_base_init(PrinterBase_ptr self, BrannocEnv_ptr env, const char* name, int low,
                       size_t num, bool can_handle_null) {
    node_walker_init(NODE_WALKER(self), env, name, low, num, can_handle_null);
    // Frees the struct itself, so a printer initialised here must be allocated with MMalloc.
    OBJECT(self)->finalize = printer_base_finalize;
    // A placeholder that reports an internal error. A concrete printer installs its own function
    // after init, since init would overwrite an earlier one.
    self->print_node = printer_base_print_node;
}

void printer_base_deinit(PrinterBase_ptr self) {
    node_walker_deinit(NODE_WALKER(self));
}

PrinterBase_ptr PrinterBase_create(BrannocEnv_ptr env, const char* name, int low, size_t num) {
    auto self = (PrinterBase_ptr)MMalloc(sizeof(PrinterBase));
    printer_base_init(self, env, name, low, num, false);
    return self;
}

int PrinterBase_print_node(PrinterBase_ptr self, node_ptr node, int priority) {
    node_ptr transformed = node_walker_run_transformation_chain(NODE_WALKER(self), node);
    return self->print_node(self, transformed, priority);
}

int printer_base_throw_print_node(PrinterBase_ptr self, node_ptr node, int priority) {
    // Goes through PrinterBase_print_node, so a sub-node gets the transformation chain too.
    if (NodeWalker_can_handle(NODE_WALKER(self), node)) {
        return PrinterBase_print_node(self, node, priority);
    }
    return master_printer_print_node(MASTER_PRINTER(NODE_WALKER(self)->master), node, priority);
}

int printer_base_print_string(PrinterBase_ptr self, const char* text) {
    return MasterPrinter_print_string(MASTER_PRINTER(NODE_WALKER(self)->master), text);
}
