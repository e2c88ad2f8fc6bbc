/*
 * Prints quantifiers, marked expressions and BDD leaves as text. The node handler writes the fixed
 * parts itself and passes operands back through the base, because they can be of types it does not
 * handle. Results are chained as integers, where 0 means that printing failed and stops the rest.
 */
#include "addons/src/addons/qe/aprob/aprob_walkers.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/node/node.h"
#include "core/node/node_types.h"
#include "core/node/printers/printer_base_private.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "quarl/mm.h"

#include <cstdio>
#include <string>

typedef struct PrinterAprob_TAG {
    PrinterBase __parent__;
    // Borrowed: the finalizer does not release it, so the manager must outlive the printer.
    DDMgr_ptr dd;
} PrinterAprob;

namespace {

// Walks a CONS tree and prints its leaves separated by commas. The flag is shared by the whole
// recursion, so a separator depends on whether a leaf was printed before, not on the tree's shape:
// CONS(a, CONS(b, null)) prints a, then ", " and b, and the null tail adds nothing and counts as
// success.
int print_var_list(PrinterBase_ptr self, node_ptr list, bool* first) {
    if (list == nullptr) {
        return 1;
    }
    if (node_get_type(list) == CONS) {
        return print_var_list(self, car(list), first) && print_var_list(self, cdr(list), first);
    }
    if (!*first && printer_base_print_string(self, ", ") == 0) {
        return 0;
    }
    *first = false;
    return printer_base_throw_print_node(self, list, 0);
}

// The BDD leaf's text, in a buffer as long as it needs.
std::string bdd_leaf_text(DDMgr_ptr dd, bdd_ptr b) {
    const char* format = bdd_is_false(dd, b)  ? "_BDDZERO(%p,%d)"
                         : bdd_is_true(dd, b) ? "_BDDONE(%p,%d)"
                                              : "_BDD(%p,%d)";
    int size = bdd_size(dd, b);
    // The first call only measures. For a length of 20 the buffer gets 21 characters, since
    // snprintf also writes a terminator, and the resize then drops that one again.
    int length = snprintf(nullptr, 0, format, (void*)b, size);
    std::string text((size_t)length + 1, '\0');
    snprintf(&text[0], text.size(), format, (void*)b, size);
    text.resize((size_t)length);
    return text;
}

int printer_aprob_print_node(PrinterBase_ptr self, node_ptr node, int priority) {
    (void)priority;
    switch (node_get_type(node)) {
    case SUBST_MARK:
        // Only the left child is shown; the type checker takes the type of a marked expression
        // from the right child.
        return printer_base_throw_print_node(self, car(node), priority);
    case EXISTS: {
        bool first = true;
        return printer_base_print_string(self, "exists ") &&
               print_var_list(self, car(node), &first) && printer_base_print_string(self, " : ") &&
               printer_base_throw_print_node(self, cdr(node), 0);
    }
    case BDD_LEAF: {
        auto dd = ((PrinterAprob*)self)->dd;
        // The temporary string lives until the end of the full expression, so the pointer stays
        // valid throughout the print call.
        return printer_base_print_string(self, bdd_leaf_text(dd, (bdd_ptr)car(node)).c_str());
    }
    default: {
        BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "printer_Aprob_print_node: not supported type = %d",
                                node_get_type(node));
    }
    }
}

void printer_aprob_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (PrinterAprob*)object;
    printer_base_deinit(PRINTER_BASE(self));
    MMfree(self);
}

} // namespace

PrinterAprob_ptr PrinterAprob_create(DDMgr_ptr dd, const char* name) {
    auto self = (PrinterAprob_ptr)MMalloc(sizeof(PrinterAprob));
    printer_base_init(PRINTER_BASE(self), EnvObject_get_environment(ENV_OBJECT(dd)), name,
                      QE_APROB_FIRST, QE_APROB_COUNT, false);
    self->dd = dd;
    OBJECT(self)->finalize = printer_aprob_finalize;
    PRINTER_BASE(self)->print_node = printer_aprob_print_node;
    return self;
}
