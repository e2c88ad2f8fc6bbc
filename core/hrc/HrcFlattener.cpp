/*
 * Walks a tree of module instances from the root down and turns it into one flat model. Each
 * instance first has its symbols declared in the layer under its context. If a flat hierarchy is
 * wanted, its constraints, assignments, fairness conditions and properties are then moved into
 * that context and put in front of what earlier instances left. After the walk the variables found
 * in the layer are added and the result goes to Compile_ProcessHierarchy. The two functions at the
 * end tie creation, flattening and release together.
 */
#include "core/hrc/HrcFlattener.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbCache.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/hrc/HrcNode.h"
#include "core/hrc/hrc_prefix_utils.h"
#include "core/hrc/hrc_symb_table_utils.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "quarl/mm.h"

#include <string>

typedef struct HrcFlattener_TAG {
    BrannocEnv_ptr env;
    // Null until HrcFlattener_flatten_hierarchy makes it. Destroying the record leaves it alone,
    // so whoever fetches it has to free it.
    FlatHierarchy_ptr flat_hierarchy;
    SymbTable_ptr symb_table;
    SymbLayer_ptr layer;
    HrcNode_ptr root;
    // Tells walk whether to build the flat hierarchy besides declaring symbols; both functions
    // that start a walk set it first.
    bool build_hierarchy;
} HrcFlattener;

namespace {

NodeMgr_ptr node_manager(HrcFlattener_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(self->env, ENV_NODE_MGR);
}

node_ptr contextualise(HrcFlattener_ptr self, node_ptr expr, node_ptr context) {
    return hrc_prefix_utils_contextualize_expr(self->env, expr, context);
}

// AND(ek, AND(..., AND(e1, none))) of a list of expressions.
node_ptr fold(HrcFlattener_ptr self, Oiter it) {
    // Stays null for an empty list, and the same null is the innermost right operand of a longer
    // chain, so readers of the chain must accept a null operand.
    node_ptr result = nullptr;
    for (; !Oiter_is_end(it); it = Oiter_next(it)) {
        result = NodeMgr_find_node(node_manager(self), AND, (node_ptr)Oiter_element(it), result);
    }
    return result;
}

// Contextualises all expressions of one node in one go and chains them before the conjunction
// gathered so far. The AND node is added even when the node has no expression of this kind; its
// left side is then the contextualised null.
node_ptr conjoin(HrcFlattener_ptr self, node_ptr context, Oiter it, node_ptr previous) {
    return NodeMgr_find_node(node_manager(self), AND, contextualise(self, fold(self, it), context),
                             previous);
}

// The contextualised pairs or conditions put in front of the list.
node_ptr prepend_fairness(HrcFlattener_ptr self, node_ptr context, Oiter it, node_ptr list,
                          bool pairs) {
    NodeMgr_ptr nodes = node_manager(self);
    for (; !Oiter_is_end(it); it = Oiter_next(it)) {
        node_ptr element = (node_ptr)Oiter_element(it);
        // A compassion element is a pair whose two conditions are contextualised separately and
        // joined in a new cell, so the node's own cell stays unchanged.
        node_ptr item = pairs ? NodeMgr_cons(nodes, contextualise(self, car(element), context),
                                             contextualise(self, cdr(element), context))
                              : contextualise(self, element, context);
        // Pushing in front reverses the order: elements p and q before a list L give q, p, L.
        list = NodeMgr_cons(nodes, item, list);
    }
    return list;
}

// Joins the three assignment lists into one conjunction, reading the variable from car and the
// assigned expression from cdr. A variable x with initial value 0 and next value y gives
// AND(EQDEF(NEXT(x), y), AND(EQDEF(SMALLINIT(x), 0), null)). Nothing is contextualised yet; walk
// does that for the whole result. Null means that the node has no assignments.
node_ptr assignments(HrcFlattener_ptr self, HrcNode_ptr node) {
    NodeMgr_ptr nodes = node_manager(self);
    node_ptr t = nullptr;
    auto add = [&](Oiter it, int wrapper) {
        for (; !Oiter_is_end(it); it = Oiter_next(it)) {
            node_ptr assign = (node_ptr)Oiter_element(it);
            // Wrapper 0 stands for an invariant assignment, whose left side is the bare variable.
            node_ptr lhs = wrapper != 0 ? NodeMgr_find_node(nodes, wrapper, car(assign), nullptr)
                                        : car(assign);
            t = NodeMgr_find_node(nodes, AND, NodeMgr_find_node(nodes, EQDEF, lhs, cdr(assign)), t);
        }
    };
    add(HrcNode_get_init_assign_exprs_iter(node), SMALLINIT);
    add(HrcNode_get_next_assign_exprs_iter(node), NEXT);
    add(HrcNode_get_invar_assign_exprs_iter(node), 0);
    return t;
}

// The properties of one kind: new property nodes in front of a new list, joined in front of the
// flat hierarchy's list.
node_ptr collect_properties(HrcFlattener_ptr self, node_ptr context, Oiter it, int kind,
                            node_ptr existing) {
    NodeMgr_ptr nodes = node_manager(self);
    node_ptr list = nullptr;
    for (; !Oiter_is_end(it); it = Oiter_next(it)) {
        node_ptr property = (node_ptr)Oiter_element(it);
        node_ptr name = cdr(property);
        if (name != nullptr) {
            // The name is resolved in the instance's context, because a module instantiated twice
            // brings the same property name twice.
            name = ResolveSymbol_get_resolved_name(
                SymbTable_resolve_symbol(self->symb_table, name, context));
            // The names of all five property kinds go through this one check, so a name must be
            // unique over the whole flat hierarchy and not just within its kind.
            if (!FlatHierarchy_add_property_name(self->flat_hierarchy, name)) {
                auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(self->env, ENV_WFF_PRINTER);
                char* text = sprint_node(printer, name);
                // The text is copied into a string so that the printer's buffer can be freed
                // before the error is raised, as control does not come back from that call.
                std::string printed = text != nullptr ? text : "";
                MMfree(text);
                ErrorMgr_internal_error(
                    (ErrorMgr_ptr)BrannocEnv_get_value(self->env, ENV_ERROR_MANAGER),
                    "Property named %s already declared", printed.c_str());
            }
        }
        list = NodeMgr_cons(
            nodes, NodeMgr_find_node(nodes, kind, contextualise(self, car(property), context), name),
            list);
    }
    return append_ns(nodes, list, existing);
}

// A node is handled before its children, so the constraints of deeper instances end up in front of
// those of their ancestors.
void walk(HrcFlattener_ptr self, HrcNode_ptr node, node_ptr context) {
    // Needed in both modes, and done first because collect_properties resolves names through the
    // symbol table.
    hrc_symb_table_utils_populate_symb_table(self->symb_table, self->layer, node, context);
    if (self->build_hierarchy) {
        FlatHierarchy_ptr h = self->flat_hierarchy;
        FlatHierarchy_set_init(h, conjoin(self, context, HrcNode_get_init_exprs_iter(node),
                                          FlatHierarchy_get_init(h)));
        FlatHierarchy_set_invar(h, conjoin(self, context, HrcNode_get_invar_exprs_iter(node),
                                           FlatHierarchy_get_invar(h)));
        FlatHierarchy_set_trans(h, conjoin(self, context, HrcNode_get_trans_exprs_iter(node),
                                           FlatHierarchy_get_trans(h)));
        FlatHierarchy_set_compassion(
            h, prepend_fairness(self, context, HrcNode_get_compassion_exprs_iter(node),
                                FlatHierarchy_get_compassion(h), true));
        FlatHierarchy_set_justice(h, prepend_fairness(self, context,
                                                      HrcNode_get_justice_exprs_iter(node),
                                                      FlatHierarchy_get_justice(h), false));
        node_ptr t = assignments(self, node);
        if (t != nullptr) {
            // The assign list has a single entry, whose cdr gathers the assignments of the whole
            // tree. That cell is changed in place, so the list need not be set again.
            node_ptr entry = car(FlatHierarchy_get_assign(h));
            setcdr(entry, NodeMgr_find_node(node_manager(self), AND, contextualise(self, t, context),
                                            cdr(entry)));
        }
        FlatHierarchy_set_ltlspec(h, collect_properties(self, context,
                                                        HrcNode_get_ltl_properties_iter(node),
                                                        LTLSPEC, FlatHierarchy_get_ltlspec(h)));
        FlatHierarchy_set_spec(h, collect_properties(self, context,
                                                     HrcNode_get_ctl_properties_iter(node), SPEC,
                                                     FlatHierarchy_get_spec(h)));
        FlatHierarchy_set_pslspec(h, collect_properties(self, context,
                                                        HrcNode_get_psl_properties_iter(node),
                                                        PSLSPEC, FlatHierarchy_get_pslspec(h)));
        FlatHierarchy_set_compute(h, collect_properties(self, context,
                                                        HrcNode_get_compute_properties_iter(node),
                                                        COMPUTE, FlatHierarchy_get_compute(h)));
        // Invariant properties are carried like the other kinds.
        FlatHierarchy_set_invarspec(
            h, collect_properties(self, context, HrcNode_get_invar_properties_iter(node),
                                  INVARSPEC, FlatHierarchy_get_invarspec(h)));
    }
    Slist_ptr children = HrcNode_get_child_hrc_nodes(node);
    for (Siter it = Slist_first(children); !Siter_is_end(it); it = Siter_next(it)) {
        auto child = (HrcNode_ptr)Siter_element(it);
        // The child's context is the parent's extended by the child's instance name: from a null
        // root context, instance a containing b gives a and then a.b. The root's own instance name
        // plays no part.
        walk(self, child,
             CompileFlatten_concat_contexts(self->env, context, HrcNode_get_instance_name(child)));
    }
}

} // namespace

HrcFlattener_ptr HrcFlattener_create(BrannocEnv_ptr env, HrcNode_ptr node, SymbTable_ptr symb_table,
                                     SymbLayer_ptr layer) {
    auto self = (HrcFlattener_ptr)MMalloc(sizeof(HrcFlattener));
    // All these pointers are borrowed, so the environment, tree and symbol table must outlive the
    // flattener.
    self->env = env;
    self->flat_hierarchy = nullptr;
    self->symb_table = symb_table;
    self->root = node;
    self->build_hierarchy = false;
    if (layer == nullptr) {
        layer = SymbTable_create_layer(symb_table, "model", SYMB_LAYER_POS_DEFAULT);
        SymbTable_layer_add_to_class(symb_table, "model", "Model Class");
        SymbTable_set_default_layers_class_name(symb_table, "Model Class");
    }
    self->layer = layer;
    return self;
}

void HrcFlattener_destroy(HrcFlattener_ptr self) {
    if (self != nullptr) {
        MMfree(self);
    }
}

void HrcFlattener_flatten_hierarchy(HrcFlattener_ptr self) {
    self->build_hierarchy = true;
    self->flat_hierarchy = FlatHierarchy_create(self->symb_table);
    NodeMgr_ptr nodes = node_manager(self);
    // The entry (null . null) must be in place before the walk, which takes car of this list and
    // writes to that cell.
    FlatHierarchy_set_assign(self->flat_hierarchy,
                             NodeMgr_cons(nodes, NodeMgr_cons(nodes, nullptr, nullptr), nullptr));
    walk(self, self->root, nullptr);
    SymbLayerIter iter;
    // Variables are read off the layer and not off the tree, so they come under their declared
    // full names. Variables that a layer supplied by the caller already held are included too.
    for (SymbLayer_gen_iter(self->layer, &iter, STT_STATE_VAR | STT_INPUT_VAR | STT_FROZEN_VAR);
         !SymbLayer_iter_is_end(self->layer, &iter); SymbLayer_iter_next(self->layer, &iter)) {
        FlatHierarchy_add_var(self->flat_hierarchy, SymbLayer_iter_get_symbol(self->layer, &iter));
    }
    // Comes last, as it is handed the hierarchy with all constraints and variables gathered.
    Compile_ProcessHierarchy(self->env, self->symb_table, self->layer, self->flat_hierarchy,
                             nullptr, true, true);
}

void HrcFlattener_populate_symbol_table(HrcFlattener_ptr self) {
    // With the flag off, walk only declares symbols and descends; a flat hierarchy built earlier
    // is left as it is.
    self->build_hierarchy = false;
    walk(self, self->root, nullptr);
}

FlatHierarchy_ptr HrcFlattener_get_flat_hierarchy(HrcFlattener_ptr self) {
    return self->flat_hierarchy;
}

SymbTable_ptr HrcFlattener_get_symbol_table(HrcFlattener_ptr self) {
    return self->symb_table;
}

SymbLayer_ptr HrcFlattener_get_symbol_layer(HrcFlattener_ptr self) {
    return self->layer;
}

void HrcFlattener_write_flatten_model(HrcFlattener_ptr self, FILE* out) {
    array_t* layers = SymbTable_get_class_layer_names(self->symb_table, nullptr);
    ENTRY_POINT(EntryPoints_compile(), Compile_WriteFlattenModel)(
        self->env, out, self->symb_table, layers, "MODULE main", self->flat_hierarchy, true);
}

FlatHierarchy_ptr HrcToFlatHierarchy(BrannocEnv_ptr env, HrcNode_ptr node, SymbTable_ptr symb_table,
                                     SymbLayer_ptr layer) {
    HrcFlattener_ptr flattener = HrcFlattener_create(env, node, symb_table, layer);
    // The record goes on every way out, a library error included.
    struct Release {
        HrcFlattener_ptr flattener;
        ~Release() { HrcFlattener_destroy(flattener); }
    } release{flattener};
    try {
        HrcFlattener_flatten_hierarchy(flattener);
    } catch (...) {
        // Destroying the flattener does not free the flat hierarchy, so a partly built one goes
        // here; it is null if the error came before its creation. The record can still be read,
        // because release belongs to the enclosing scope and runs after this handler.
        if (flattener->flat_hierarchy != nullptr) {
            FlatHierarchy_destroy(flattener->flat_hierarchy);
        }
        throw;
    }
    // The pointer is read out before release frees the record.
    return HrcFlattener_get_flat_hierarchy(flattener);
}

SexpFsm_ptr HrcToSexpFsm(BrannocEnv_ptr env, HrcNode_ptr node, SymbTable_ptr symb_table,
                         SymbLayer_ptr layer) {
    FlatHierarchy_ptr hierarchy = HrcToFlatHierarchy(env, node, symb_table, layer);
    // The machine works on its own copies of the hierarchy and the variable set, so the hierarchy
    // can be destroyed right after this call, but not before it.
    SexpFsm_ptr fsm = SexpFsm_create(hierarchy, FlatHierarchy_get_vars(hierarchy));
    FlatHierarchy_destroy(hierarchy);
    return fsm;
}
