// The static BDD variable order built from the flat model.

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/OrdGroups.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/enc/enc_private.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/set/set.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"

namespace {

// Moves the first candidate, or the members of its predicate cluster, from the candidates into
// a new list in candidate order.
NodeList_ptr take_cluster(NodeList_ptr candidates, Set_t cluster) {
    // Each call removes at least one candidate as long as the list is not empty, which is what
    // lets the caller's loop end. The returned list belongs to the caller.
    NodeList_ptr taken = NodeList_create();
    if (cluster == nullptr) {
        // A variable without a cluster is taken alone, so nothing but its position in the
        // candidate list places it in the order.
        ListIter_ptr first = NodeList_get_first_iter(candidates);
        NodeList_append(taken, NodeList_remove_elem_at(candidates, first));
        return taken;
    }
    // The count lets the scan stop as soon as all members are taken. A member that is no longer,
    // or never was, a candidate keeps the count out of reach, and the scan then runs to the end of
    // the list.
    int wanted = Set_GiveCardinality(cluster);
    ListIter_ptr iter = NodeList_get_first_iter(candidates);
    while (!ListIter_is_end(iter) && NodeList_get_length(taken) < wanted) {
        // The successor is read before the removal, since a removed element leaves no valid
        // position to step from.
        ListIter_ptr next = ListIter_get_next(iter);
        node_ptr var = NodeList_get_elem_at(candidates, iter);
        if (Set_IsMember(cluster, var)) {
            NodeList_append(taken, NodeList_remove_elem_at(candidates, iter));
        }
        iter = next;
    }
    if (NodeList_is_empty(taken)) {
        // A cluster that holds no candidate must not stall the construction.
        NodeList_append(taken,
                        NodeList_remove_elem_at(candidates, NodeList_get_first_iter(candidates)));
    }
    return taken;
}

// The decision variables of the variables, in order: a Boolean variable itself, a variable that
// can be booleanised its bits, others nothing.
NodeList_ptr decision_variables(SymbTable_ptr table, BoolEnc_ptr bool_enc, NodeList_ptr vars,
                                bool interleaved, hash_ptr memo) {
    const CompileEntryPoints& compile = EntryPoints_compile();
    NodeList_ptr result = NodeList_create();
    // The chain starts empty on each call, so bits are interleaved within one cluster and not
    // across clusters.
    node_ptr sorting_index = nullptr;
    auto add = [&](node_ptr var) {
        // For two variables x and y with bits 1 and 0, interleaving gives x.1, y.1, x.0, y.0.
        // Without it all bits of x come before those of y. A Boolean variable in the same cluster
        // goes ahead of the bits when interleaving, whatever its place in vars.
        if (interleaved) {
            Enc_append_bit_to_sorted_list(table, result, var, &sorting_index);
        } else {
            NodeList_append(result, var);
        }
    };
    for (ListIter_ptr iter = NodeList_get_first_iter(vars); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr var = NodeList_get_elem_at(vars, iter);
        if (SymbTable_is_symbol_bool_var(table, var)) {
            add(var);
        } else if (ENTRY_POINT(compile, Compile_is_expr_booleanizable)(table, var, false, memo)) {
            NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, var);
            for (ListIter_ptr bit = NodeList_get_first_iter(bits); !ListIter_is_end(bit);
                 bit = ListIter_get_next(bit)) {
                add(NodeList_get_elem_at(bits, bit));
            }
            NodeList_destroy(bits);
        }
    }
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(table)),
                                                   ENV_NODE_MGR);
    // The chain records list positions that matter only while elements are being inserted, so it
    // can go once the last variable is in.
    free_list(nodes, sorting_index);
    return result;
}

} // namespace

// Works greedily: the first remaining candidate selects its cluster, the cluster leaves the list
// as a whole, and its decision variables get new groups before the next candidate is looked at.
// The symbol table walk therefore decides when a cluster is placed, and the clusters decide who
// moves forward with it.
void enc_construct_bdd_order_statically(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy,
                                        BoolEnc_ptr bool_enc, OrdGroups_ptr groups) {
    const CompileEntryPoints& compile = EntryPoints_compile();
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    int order = get_vars_order_type(opts);
    // An order outside the six known types stops here, before the extractor, the memo and the
    // candidate list exist.
    if (order < VARS_ORD_INPUTS_BEFORE || order > VARS_ORD_TOPOLOGICAL_BI) {
        error_unreachable_code();
    }
    SymbTable_ptr table = ENTRY_POINT(compile, FlatHierarchy_get_symb_table)(hierarchy);
    PredicateExtractor_ptr extractor = ENTRY_POINT(compile, PredicateExtractor_create)(table, true);
    hash_ptr memo = new_assoc();
    NodeList_ptr candidates = NodeList_create();
    try {
        unsigned int masks[2];
        int mask_count = Enc_vars_ord_kind_masks(order, masks);
        // The masks are walked one after the other, so candidates of the first mask precede those
        // of the second.
        for (int m = 0; m < mask_count; ++m) {
            SymbTableIter iter;
            for (SymbTable_gen_iter(table, &iter, masks[m]); !SymbTable_iter_is_end(table, &iter);
                 SymbTable_iter_next(table, &iter)) {
                node_ptr symbol = SymbTable_iter_get_symbol(table, &iter);
                // Bit symbols are left out because decision_variables reaches them through the
                // variable they encode; listing them here as well would offer the same bit twice.
                if (node_get_type(symbol) != BIT) {
                    NodeList_append(candidates, symbol);
                }
            }
        }
        // The extractor needs the predicates of the whole model before it is asked for the first
        // cluster.
        ENTRY_POINT(compile, PredicateExtractor_compute_preds_from_hierarchy)(extractor, hierarchy);
        bool interleaved = Enc_is_bit_interleaving(order);
        while (!NodeList_is_empty(candidates)) {
            node_ptr first = NodeList_get_elem_at(candidates, NodeList_get_first_iter(candidates));
            Set_t cluster =
                ENTRY_POINT(compile, PredicateExtractor_get_var_cluster)(extractor, first);
            NodeList_ptr taken = take_cluster(candidates, cluster);
            NodeList_ptr decision = decision_variables(table, bool_enc, taken, interleaved, memo);
            for (ListIter_ptr iter = NodeList_get_first_iter(decision); !ListIter_is_end(iter);
                 iter = ListIter_get_next(iter)) {
                OrdGroups_add_variable(groups, NodeList_get_elem_at(decision, iter),
                                       OrdGroups_create_group(groups));
            }
            NodeList_destroy(decision);
            NodeList_destroy(taken);
        }
    } catch (const BrannocError&) {
        // These objects were created before the try block, so both ways out have to release them.
        // The error then goes on to the caller, and groups keeps the variables added so far.
        NodeList_destroy(candidates);
        ENTRY_POINT(compile, PredicateExtractor_destroy)(extractor);
        free_assoc(memo);
        throw;
    }
    NodeList_destroy(candidates);
    ENTRY_POINT(compile, PredicateExtractor_destroy)(extractor);
    free_assoc(memo);
}
