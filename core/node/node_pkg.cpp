/*
 * Sets up and tears down the node package of an environment. The node manager is created first,
 * then three master printers and a normalizer, each stored in the environment and given its
 * walkers. Errors raised while these are added lead to a full teardown and an exit through the
 * error manager. Teardown takes the objects out of the environment again and destroys the node
 * manager last.
 */
#include "core/node/node.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/normalizers/normalizer_base.h"
#include "core/node/printers/master_printer.h"
#include "core/node/printers/printers.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"

#include <initializer_list>

namespace {

// The runtime below the node package reaches nodes and printers through its entry points.
void node_register_entry_points(void) {
    // The table is obtained without an environment, so initializing another environment writes the
    // same function pointers again.
    NodePkgEntryPoints& entry_points = EntryPoints_node_pkg();
    entry_points.NodeMgr_find_node = NodeMgr_find_node;
    entry_points.NodeMgr_cons = NodeMgr_cons;
    entry_points.node_get_type = node_get_type;
    entry_points.node_get_lineno = node_get_lineno;
    entry_points.car = car;
    entry_points.cdr = cdr;
    entry_points.print_node = print_node;
    entry_points.sprint_node = sprint_node;
}

// A walker that cannot be registered is destroyed before the error goes on.
void register_walker(MasterNodeWalker_ptr master, void* walker) {
    // The walker is created by the caller before this call, so only a failed registration is
    // handled here; on success the walker is left to its master.
    try {
        MasterNodeWalker_register_walker(master, NODE_WALKER(walker));
    } catch (const BrannocError&) {
        NodeWalker_destroy(NODE_WALKER(walker));
        throw;
    }
}

} // namespace

void node_init(BrannocEnv_ptr env) {
    node_register_entry_points();
    BrannocEnv_set_value(env, ENV_NODE_MGR, NodeMgr_create(env));
}

void node_quit(BrannocEnv_ptr env) {
    NodeMgr_destroy((NodeMgr_ptr)BrannocEnv_remove_value(env, ENV_NODE_MGR));
}

void node_pkg_init(BrannocEnv_ptr env) {
    node_init(env);
    auto errmgr = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);

    // A master is stored before its walkers are registered, so that a failed registration
    // leaves it for node_pkg_quit to destroy.
    auto add_printer = [env](const char* key, auto register_walkers) {
        // An existing printer is kept as it is, and no walkers are added to it.
        if (BrannocEnv_has_value(env, key)) {
            return;
        }
        MasterPrinter_ptr printer = MasterPrinter_create(env);
        BrannocEnv_set_value(env, key, printer);
        register_walkers(MASTER_NODE_WALKER(printer));
    };

    // Paired with the cancel at the end of the try block, which is reached only when every step
    // succeeded.
    ErrorMgr_new_long_jmp(errmgr);
    try {
        add_printer(ENV_WFF_PRINTER, [env](MasterNodeWalker_ptr master) {
            register_walker(master, PrinterWffCore_create(env, "Core Wff Printer"));
            register_walker(master, PrinterPsl_create(env, "PSL Printer"));
        });
        add_printer(ENV_WFFPRINT_PRINTER, [env](MasterNodeWalker_ptr master) {
            register_walker(master, PrinterIWffCore_create(env, "Core IWff Printer"));
            register_walker(master, PrinterPsl_create(env, "PSL Printer"));
        });
        add_printer(ENV_SEXP_PRINTER, [env](MasterNodeWalker_ptr master) {
            register_walker(master, PrinterSexpCore_create(env, "Core Sexp Printer"));
        });
        if (!BrannocEnv_has_value(env, ENV_NODE_NORMALIZER)) {
            MasterNormalizer_ptr normalizer = MasterNormalizer_create(env);
            BrannocEnv_set_value(env, ENV_NODE_NORMALIZER, normalizer);
            register_walker(MASTER_NODE_WALKER(normalizer),
                            NormalizerCore_create(env, "Core Normalizer"));
            register_walker(MASTER_NODE_WALKER(normalizer),
                            NormalizerPsl_create(env, "Psl Normalizer"));
        }
        ErrorMgr_cancel_long_jmp(errmgr);
    } catch (const BrannocError&) {
        // Cleans up before the exit call, which still needs errmgr; that pointer was fetched
        // earlier and the teardown does not touch the error manager.
        node_pkg_quit(env);
        ErrorMgr_brannoc_exit(errmgr, 1);
    }
}

void node_pkg_quit(BrannocEnv_ptr env) {
    auto wff = (MasterPrinter_ptr)BrannocEnv_remove_value(env, ENV_WFF_PRINTER);
    auto iwff = (MasterPrinter_ptr)BrannocEnv_remove_value(env, ENV_WFFPRINT_PRINTER);
    auto sexp = (MasterPrinter_ptr)BrannocEnv_remove_value(env, ENV_SEXP_PRINTER);
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_remove_value(env, ENV_NODE_NORMALIZER);
    for (MasterPrinter_ptr printer : {wff, iwff, sexp}) {
        // Null stands for a master that was never stored, as when node_pkg_init fails part way, so
        // a partial setup can be torn down too.
        if (printer != nullptr) {
            MasterPrinter_destroy(printer);
        }
    }
    if (normalizer != nullptr) {
        MasterNormalizer_destroy(normalizer);
    }
    // Last, because destroying the manager frees every node, including those the printers or the
    // normalizer might still refer to.
    node_quit(env);
}
