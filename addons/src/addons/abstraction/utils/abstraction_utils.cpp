/*
 * Gives the abstraction code its shared tools: expression rewriting and variable collection, bulk
 * handling of layer classes, and the building of a BDD FSM from two BDDs. The expression functions
 * recurse over nodes, leave names and leaves whole, and rebuild the rest through the node manager,
 * so equal results are the same node. The class functions funnel into one loop over copied layer
 * names, which lets the symbol table change while the loop runs. Managers are looked up in the
 * environment on demand, and the file keeps no state of its own.
 */
#include "addons/src/addons/abstraction/utils/abstraction_utils.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/opt/opt.h"
#include "core/trans/bdd/BddTrans.h"
#include "core/trans/bdd/Cluster.h"
#include "core/trans/bdd/ClusterList.h"
#include "core/trans/bdd/ClusterOptions.h"
#include "core/utils/array.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/utils/ustring.h"
#include "core/wff/expr_mgr.h"

#include <string>

namespace {

NodeMgr_ptr node_mgr(BrannocEnv_ptr env) {
    return (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
}

SymbTable_ptr symb_table(BrannocEnv_ptr env) {
    return (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
}

// Each name of the class through the action, over a copy of the class's names.
template <typename Action> void for_class(SymbTable_ptr st, const char* class_name, Action action) {
    // The action may change class membership in the same table, so it must not run over the array
    // that the table itself holds.
    for (const std::string& name : abstraction_class_layer_names(st, class_name)) {
        action(name.c_str());
    }
}

const char* bool_layer_name(SymbTable_ptr st, const char* layer_name) {
    // The Boolean encoder is taken from the environment of the symbol table, so it must be
    // registered there before the Boolean variants are used.
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
    BoolEnc_ptr bool_enc = (BoolEnc_ptr)BrannocEnv_get_value(env, ENV_BOOL_ENCODER);
    return BoolEnc_scalar_layer_to_bool_layer(bool_enc, layer_name);
}

// Each layer of the source class, or its Boolean counterpart, added to or removed from the
// target class.
void update_class(SymbTable_ptr st, const char* src_class, const char* dst_class, bool bool_layers,
                  bool add) {
    for_class(st, src_class, [&](const char* name) {
        // The encoder is consulted only for Boolean counterparts; the plain variants do without
        // it.
        const char* layer = bool_layers ? bool_layer_name(st, name) : name;
        if (add) {
            SymbTable_layer_add_to_class(st, layer, dst_class);
        } else {
            SymbTable_layer_remove_from_class(st, layer, dst_class);
        }
    });
}

} // namespace

// Only builds the node for the name and declares nothing; that is left to the caller. The name is
// resolved with a null context and normalised, so that the result can be compared by address with
// other normalised names.
node_ptr abstraction_make_fresh_symbol(SymbTable_ptr st, const char* name) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
    UStringMgr_ptr strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    node_ptr atom = NodeMgr_find_node(node_mgr(env), ATOM,
                                      (node_ptr)UStringMgr_find_string(strings, name), nullptr);
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st, atom, nullptr);
    MasterNormalizer_ptr normalizer =
        (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
    return MasterNormalizer_normalize_node(normalizer, ResolveSymbol_get_resolved_name(resolved));
}

node_ptr abstraction_make_fresh_indexed_symbol(SymbTable_ptr st, const char* prefix,
                                               unsigned int index) {
    // The index is appended in decimal: prefix "p" with index 7 gives "p7".
    std::string name = std::string(prefix) + std::to_string(index);
    return abstraction_make_fresh_symbol(st, name.c_str());
}

// Pushes next down to the variables instead of wrapping the whole expression: x < 3 & y becomes
// next(x) < 3 & next(y). The input must range over current variables, since a NEXT already in it
// would be entered by the default case like any other operator.
node_ptr abstraction_make_next(BrannocEnv_ptr env, node_ptr expr) {
    if (expr == nullptr) {
        return nullptr;
    }
    int type = node_get_type(expr);
    switch (type) {
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT: {
        SymbTable_ptr st = symb_table(env);
        // Names can also be constants, such as the values of an enumeration. In colour = red only
        // colour gets a next and red stays as it is.
        if (SymbTable_is_symbol_var(st, expr)) {
            ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
            return ExprMgr_next(exprs, expr, st);
        }
        return expr;
    }
    default:
        // Constants and FAILURE, whose children are no expressions.
        if (node_is_leaf(expr)) {
            return expr;
        }
        return NodeMgr_find_node(node_mgr(env), type, abstraction_make_next(env, car(expr)),
                                 abstraction_make_next(env, cdr(expr)));
    }
}

node_ptr abstraction_remove_smallinit(BrannocEnv_ptr env, node_ptr expr) {
    if (expr == nullptr) {
        return nullptr;
    }
    int type = node_get_type(expr);
    switch (type) {
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
        return expr;
    case SMALLINIT:
        // The marker is dropped and its operand takes its place, so SMALLINIT(e) & q becomes e &
        // q.
        return car(expr);
    default:
        if (node_is_leaf(expr)) {
            return expr;
        }
        return NodeMgr_find_node(node_mgr(env), type, abstraction_remove_smallinit(env, car(expr)),
                                 abstraction_remove_smallinit(env, cdr(expr)));
    }
}

// The set is passed by address because adding a member can yield a different set, which must
// replace the caller's. For next(x) = red & y < 2 it collects next(x) and y.
void extract_vars_of_expr(BrannocEnv_ptr env, node_ptr expr, Set_t* vars) {
    if (expr == nullptr) {
        return;
    }
    int type = node_get_type(expr);
    switch (type) {
    // Taken whole, without asking the symbol table. In particular next(x) is entered as next(x),
    // and the x inside it is not added.
    case ARRAY:
    case NEXT:
    case DOT:
    case BIT:
        *vars = Set_AddMember(*vars, (Set_Element_t)expr);
        return;
    case ATOM:
        // Atoms need the test because constants are atoms too.
        if (SymbTable_is_symbol_var(symb_table(env), expr)) {
            *vars = Set_AddMember(*vars, (Set_Element_t)expr);
        }
        return;
    case CASE:
        extract_vars_of_expr(env, car(expr), vars);
        // A FAILURE that ends a CASE chain carries a message rather than an expression, so it is
        // not searched.
        if (cdr(expr) != nullptr && node_get_type(cdr(expr)) != FAILURE) {
            extract_vars_of_expr(env, cdr(expr), vars);
        }
        return;
    default:
        if (node_is_leaf(expr)) {
            return;
        }
        extract_vars_of_expr(env, car(expr), vars);
        if (cdr(expr) != nullptr) {
            extract_vars_of_expr(env, cdr(expr), vars);
        }
    }
}

// The caller owns the returned set and has to release it. A null expression gives the empty set.
Set_t abstraction_get_vars_of_expr(BrannocEnv_ptr env, node_ptr expr) {
    Set_t vars = Set_MakeEmpty();
    extract_vars_of_expr(env, expr, &vars);
    return vars;
}

NodeList_ptr abstraction_get_vars_of_bddenc(BddEnc_ptr enc) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    NodeList_ptr names = NodeList_create();
    // The names come out as inputs, then state variables, then frozen ones. Each cube is a
    // reference owned here and freed after its walk.
    bdd_ptr cubes[3] = {BddEnc_get_input_vars_cube(enc), BddEnc_get_state_vars_cube(enc),
                        BddEnc_get_frozen_vars_cube(enc)};
    for (bdd_ptr cube : cubes) {
        // A cube is a conjunction of variables, so following the then branch meets each of them
        // once before the leaf: a & b & c takes three steps. An empty cube is a leaf at once and
        // adds nothing. The walk borrows its nodes from the cube, which must therefore stay
        // referenced until the loop ends.
        for (bdd_ptr walk = cube; !bdd_isleaf(walk); walk = bdd_then(dd, walk)) {
            NodeList_append(names, BddEnc_get_var_name_from_index(enc, bdd_index(dd, walk)));
        }
        bdd_free(dd, cube);
    }
    return names;
}

BddFsm_ptr abstraction_bddfsm_from_bdd(BrannocEnv_ptr env, bdd_ptr init, bdd_ptr trans,
                                       JusticeList_ptr justice, CompassionList_ptr compassion) {
    DDMgr_ptr dd = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
    BddEnc_ptr enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    OptsHandler_ptr opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    // Passed below for both invariant arguments, so the FSM has no separate invariants. Any that
    // matter must already be part of init and trans, as the structural engine arranges by
    // conjoining them into its contexts.
    bdd_ptr one = bdd_true(dd);
    bdd_ptr state_cube = BddEnc_get_state_vars_cube(enc);
    bdd_ptr input_cube = BddEnc_get_input_vars_cube(enc);
    bdd_ptr next_cube = BddEnc_get_next_state_vars_cube(enc);

    // The whole transition relation goes in as a single cluster. The cluster is handed to the list
    // and is not destroyed separately.
    ClusterList_ptr clusters = ClusterList_create(dd);
    Cluster_ptr cluster = Cluster_create(dd);
    Cluster_set_trans(cluster, dd, trans);
    ClusterList_append_cluster(clusters, cluster);
    ClusterOptions_ptr cluster_options = ClusterOptions_create(opts);
    BddTrans_ptr relation = BddTrans_create(dd, clusters, state_cube, input_cube, next_cube,
                                            (TransType)get_partition_method(opts), cluster_options);
    // Options and list serve only to create the relation and are released right after it.
    ClusterOptions_destroy(cluster_options);
    ClusterList_destroy(clusters);

    BddFsm_ptr fsm = BddFsm_create(enc, init, one, one, relation, justice, compassion);
    // Gives back just the references taken in this function. The ones to init and trans stay with
    // the caller, which frees them itself.
    bdd_free(dd, state_cube);
    bdd_free(dd, input_cube);
    bdd_free(dd, next_cube);
    bdd_free(dd, one);
    return fsm;
}

// The layers are committed one after another, so if one of them fails, those before it stay in the
// encoder.
void abstraction_commit_layer_class(SymbTable_ptr st, const char* class_name, BaseEnc_ptr enc) {
    for_class(st, class_name, [&](const char* name) { BaseEnc_commit_layer(enc, name); });
}

void abstraction_remove_layer_class(SymbTable_ptr st, const char* class_name, BaseEnc_ptr enc) {
    for_class(st, class_name, [&](const char* name) { BaseEnc_remove_layer(enc, name); });
}

void abstraction_add_layers_of_class_to_class(SymbTable_ptr st, const char* src_class,
                                              const char* dst_class) {
    update_class(st, src_class, dst_class, false, true);
}

// Adds only the Boolean counterparts. A target class that needs the scalar layers as well takes a
// second call, as the structural engine makes.
void abstraction_add_bool_layers_of_class_to_class(SymbTable_ptr st, const char* src_class,
                                                   const char* dst_class) {
    update_class(st, src_class, dst_class, true, true);
}

void abstraction_remove_layers_of_class_from_class(SymbTable_ptr st, const char* src_class,
                                                   const char* dst_class) {
    update_class(st, src_class, dst_class, false, false);
}

void abstraction_remove_bool_layers_of_class_from_class(SymbTable_ptr st, const char* src_class,
                                                        const char* dst_class) {
    update_class(st, src_class, dst_class, true, false);
}

std::vector<std::string> abstraction_class_layer_names(SymbTable_ptr st, const char* class_name) {
    std::vector<std::string> names;
    // An unknown class gives an empty list, so the loops over it do nothing. A null name skips
    // this test and is passed to the symbol table as it is.
    if (class_name != nullptr && !SymbTable_layer_class_exists(st, class_name)) {
        return names;
    }
    array_t* layers = SymbTable_get_class_layer_names(st, class_name);
    if (layers == nullptr) {
        return names;
    }
    for (int i = 0; i < array_n(layers); ++i) {
        // Each name is copied into a string of its own and stays valid when the table's array
        // changes afterwards. The array is only read here and not freed.
        names.emplace_back(array_fetch(char*, layers, i));
    }
    return names;
}

void abstraction_invalid_code(BrannocEnv_ptr env, const char* file, int line,
                              const char* function) {
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    ErrorMgr_internal_error(errors, "%s:%d:%s: reached invalid code\n", file, line, function);
}

SymbLayer_ptr abstraction_create_temporary_layer(SymbTable_ptr st, const char* name,
                                                 SymbLayerPolicy policy) {
    // Checked before creating, so that a leftover layer of the same name is reported by name
    // instead of being mixed with the new one.
    if (SymbTable_has_layer(st, name)) {
        BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "the layer \"%s\" exists already\n", name);
    }
    return SymbTable_create_layer(st, name, policy);
}
