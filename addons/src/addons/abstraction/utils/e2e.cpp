/*
 * Moves data between two library environments by building equal objects with the target's own
 * managers, because nodes and strings are interned per environment. The node port carries the
 * rest: BDDs travel through it as expressions, types and signatures call each other and use it for
 * enum values, and declarations use it for names, contexts and bodies. The declaring functions
 * narrow from a table or layer class to a layer and then to one symbol, whose kind decides what is
 * declared. No state is kept between calls, and a symbol the target already has is passed over.
 */
#include "addons/src/addons/abstraction/utils/e2e.h"

#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/utils/array.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"

#include <vector>

namespace {

NodeMgr_ptr node_mgr(BrannocEnv_ptr env) {
    return (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
}

BrannocEnv_ptr table_env(SymbTable_ptr st) {
    return EnvObject_get_environment(ENV_OBJECT(st));
}

// The string record of the same text in the target; none for none.
node_ptr port_text(BrannocEnv_ptr dst, node_ptr text) {
    // An atom may carry no text, like the nameless one that e2e_port_type makes for memory-shared
    // enums, so null has to pass through.
    if (text == nullptr) {
        return nullptr;
    }
    UStringMgr_ptr strings = (UStringMgr_ptr)BrannocEnv_get_value(dst, ENV_STRING_MGR);
    return (node_ptr)UStringMgr_find_string(strings, UStringMgr_get_string_text((string_ptr)text));
}

// The node of the target for a node without node children; null for the others.
node_ptr port_leaf(BrannocEnv_ptr dst, node_ptr node) {
    NodeMgr_ptr nodes = node_mgr(dst);
    switch (node_get_type(node)) {
    case BOOLEAN:
    case FALSE:
    case TRUE:
    case NUMBER:
        // These kinds hold no text record, so the source node itself can serve as the pattern for
        // the lookup in the target's manager.
        return NodeMgr_find_atom(nodes, node);
    // Texts are interned in the target too, so that nothing of the target refers to the
    // source's managers, which may go first.
    case FAILURE: {
        // The text sits one level down, in the left child of the message node. Only that text is
        // interned anew; the message's kind and right part and the failure's own right part are
        // carried over as they are.
        node_ptr message = car(node);
        node_ptr ported = NodeMgr_find_node(nodes, node_get_type(message),
                                            port_text(dst, car(message)), cdr(message));
        return NodeMgr_find_node(nodes, FAILURE, ported, cdr(node));
    }
    case ATOM:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return NodeMgr_find_node(nodes, node_get_type(node), port_text(dst, car(node)), cdr(node));
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD: {
        WordNumberMgr_ptr words = (WordNumberMgr_ptr)BrannocEnv_get_value(dst, ENV_WORD_NUMBER_MGR);
        // The left child points to a word number owned by the source's manager, so the equal
        // number of the target's manager is looked up and put in its place.
        WordNumber_ptr number =
            WordNumberMgr_normalize_word_number(words, (WordNumber_ptr)car(node));
        return NodeMgr_find_node(nodes, node_get_type(node), (node_ptr)number, nullptr);
    }
    default:
        // Null means "not a leaf" and sends e2e_port_node on to the children. BIT arrives here too
        // and gets its own treatment there.
        return nullptr;
    }
}

} // namespace

// With an explicit stack, so that long chains (disjunctions of many cubes) port without deep
// recursion; the right child is ported before the left one.
node_ptr e2e_port_node(BrannocEnv_ptr src, BrannocEnv_ptr dst, node_ptr node) {
    (void)src;
    if (node == nullptr) {
        return nullptr;
    }
    NodeMgr_ptr nodes = node_mgr(dst);
    // A node with children goes on the stack twice: first to be opened, then, with children_ported
    // set, to be built from the results its children left behind.
    struct Frame {
        node_ptr node;
        bool children_ported;
    };
    std::vector<Frame> todo{{node, false}};
    // The finished nodes, used as a second stack. Each visited subtree leaves exactly one entry,
    // which is what lets a parent find its children on top.
    std::vector<node_ptr> ported;
    while (!todo.empty()) {
        Frame frame = todo.back();
        todo.pop_back();
        node_ptr n = frame.node;
        if (n == nullptr) {
            // An absent child still leaves an entry; without it the parent would pop a result that
            // belongs to another node.
            ported.push_back(nullptr);
            continue;
        }
        int type = node_get_type(n);
        if (frame.children_ported) {
            node_ptr left = ported.back();
            ported.pop_back();
            // The right part of a BIT node is the bit's index and not a node, so it is copied as
            // it is and only one result is popped.
            if (type == BIT) {
                ported.push_back(NodeMgr_find_node(nodes, BIT, left, cdr(n)));
                continue;
            }
            node_ptr right = ported.back();
            ported.pop_back();
            ported.push_back(NodeMgr_find_node(nodes, type, left, right));
            continue;
        }
        node_ptr leaf = port_leaf(dst, n);
        if (leaf != nullptr) {
            ported.push_back(leaf);
            continue;
        }
        // The stack reverses the order of pushing. For CONS(a, b) the frames are CONS, a, b: b is
        // ported first, then a, so the results read [b, a] and the rebuilt CONS pops a as its left
        // child and b as its right one. Changing the order here would swap the children.
        todo.push_back({n, true});
        todo.push_back({car(n), false});
        if (type != BIT) {
            todo.push_back({cdr(n), false});
        }
    }
    // The root's result is the one entry left.
    return ported.back();
}

bdd_ptr e2e_port_bdd(BrannocEnv_ptr src, BrannocEnv_ptr dst, bdd_ptr bdd) {
    BddEnc_ptr src_enc = (BddEnc_ptr)BrannocEnv_get_value(src, ENV_BDD_ENCODER);
    BddEnc_ptr dst_enc = (BddEnc_ptr)BrannocEnv_get_value(dst, ENV_BDD_ENCODER);
    // The two environments have separate BDD managers, so the function travels as an expression
    // over variable names. The target's encoding must already know those names, or the expression
    // cannot be encoded there.
    node_ptr expr = BddEnc_bdd_to_expr(src_enc, bdd);
    return BddEnc_expr_to_bdd(dst_enc, e2e_port_node(src, dst, expr), nullptr);
}

SymbType_ptr e2e_port_type(BrannocEnv_ptr src, BrannocEnv_ptr dst, SymbType_ptr type) {
    NodeMgr_ptr nodes = node_mgr(dst);
    SymbTypeKind kind = SymbType_get_tag(type);
    switch (kind) {
    case SYMB_TYPE_ARRAY:
        // Recurses into the element type, so nested arrays are rebuilt from the inside out. The
        // new element type is handed to the array type and is not destroyed here, unlike the
        // argument types in e2e_port_nfunction.
        return SymbType_create_array(e2e_port_type(src, dst, SymbType_get_array_subtype(type)),
                                     SymbType_get_array_lower_bound(type),
                                     SymbType_get_array_upper_bound(type));
    case SYMB_TYPE_NFUNCTION:
        return SymbType_create_nfunction(
            dst, e2e_port_nfunction(src, dst, SymbType_get_nfunction_type(type)));
    case SYMB_TYPE_BOOLEAN:
    case SYMB_TYPE_INTEGER:
    case SYMB_TYPE_REAL:
        return SymbType_create(dst, kind, nullptr);
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD: {
        // The width is passed as a NUMBER node, which has to come from the target's manager.
        node_ptr width =
            NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(SymbType_get_word_width(type)), nullptr);
        return SymbType_create(dst, kind, width);
    }
    case SYMB_TYPE_ENUM: {
        if (SymbType_is_memory_shared(type)) {
            // The values of a memory-shared enum are not ported: a list with a single atom without
            // text stands in their place.
            node_ptr nameless = NodeMgr_find_node(nodes, ATOM, nullptr, nullptr);
            return SymbType_create(dst, kind, NodeMgr_find_node(nodes, CONS, nameless, nullptr));
        }
        MasterNormalizer_ptr normalizer =
            (MasterNormalizer_ptr)BrannocEnv_get_value(src, ENV_NODE_NORMALIZER);
        // The value list is normalised with the source's normaliser first, since its nodes still
        // belong to the source; only then is it rebuilt in the target.
        node_ptr values =
            MasterNormalizer_normalize_node(normalizer, SymbType_get_enum_type_values(type));
        return SymbType_create(dst, kind, e2e_port_node(src, dst, values));
    }
    default:
        abstraction_invalid_code(dst, __FILE__, __LINE__, __func__);
    }
}

NFunction_ptr e2e_port_nfunction(BrannocEnv_ptr src, BrannocEnv_ptr dst, NFunction_ptr fun) {
    std::vector<SymbType_ptr> args;
    NodeList_ptr list = NFunction_get_args(fun);
    for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        // Argument order is kept. An argument that is itself a function type leads back here
        // through e2e_port_type.
        args.push_back(e2e_port_type(src, dst, (SymbType_ptr)NodeList_get_elem_at(list, it)));
    }
    SymbType_ptr ret = e2e_port_type(src, dst, NFunction_get_return_type(fun));
    NFunction_ptr result = NFunction_create_uninterpreted((int)args.size(), args.data(), ret);
    // The signature keeps copies.
    for (SymbType_ptr arg : args) {
        SymbType_destroy(arg);
    }
    SymbType_destroy(ret);
    return result;
}

Set_t e2e_port_node_set(BrannocEnv_ptr src, BrannocEnv_ptr dst, Set_t set) {
    Set_t result = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        node_ptr ported = e2e_port_node(src, dst, (node_ptr)Set_GetMember(set, it));
        // Set_AddMember returns the set to go on with, so its result has to replace the old
        // handle.
        result = Set_AddMember(result, (Set_Element_t)ported);
    }
    return result;
}

void e2e_declare_from_symbol(SymbTable_ptr src_st, node_ptr symbol, SymbTable_ptr dst_st,
                             SymbLayer_ptr dst_layer) {
    BrannocEnv_ptr src = table_env(src_st);
    BrannocEnv_ptr dst = table_env(dst_st);
    // The table lookup below compares nodes of the target, so the name has to be ported before it
    // can be asked for.
    node_ptr name = e2e_port_node(src, dst, symbol);
    if (SymbTable_is_symbol_declared(dst_st, name)) {
        return;
    }
    if (SymbTable_is_symbol_define(src_st, symbol)) {
        SymbLayer_declare_define(
            dst_layer, name, e2e_port_node(src, dst, SymbTable_get_define_context(src_st, symbol)),
            e2e_port_node(src, dst, SymbTable_get_define_body(src_st, symbol)));
    } else if (SymbTable_is_symbol_constant(src_st, symbol)) {
        // A constant is its name alone, so nothing else is ported. Variables add a type, and
        // defines, parameters and array defines add a context and a body.
        SymbLayer_declare_constant(dst_layer, name);
    } else if (SymbTable_is_symbol_frozen_var(src_st, symbol)) {
        SymbLayer_declare_frozen_var(
            dst_layer, name, e2e_port_type(src, dst, SymbTable_get_var_type(src_st, symbol)));
    } else if (SymbTable_is_symbol_state_var(src_st, symbol)) {
        SymbLayer_declare_state_var(
            dst_layer, name, e2e_port_type(src, dst, SymbTable_get_var_type(src_st, symbol)));
    } else if (SymbTable_is_symbol_input_var(src_st, symbol)) {
        SymbLayer_declare_input_var(
            dst_layer, name, e2e_port_type(src, dst, SymbTable_get_var_type(src_st, symbol)));
    } else if (SymbTable_is_symbol_function(src_st, symbol)) {
        SymbLayer_declare_function(
            dst_layer, name,
            e2e_port_node(src, dst, SymbTable_get_function_context(src_st, symbol)),
            e2e_port_type(src, dst, SymbTable_get_function_type(src_st, symbol)));
    } else if (SymbTable_is_symbol_parameter(src_st, symbol)) {
        SymbLayer_declare_parameter(
            dst_layer, name,
            e2e_port_node(src, dst, SymbTable_get_actual_parameter_context(src_st, symbol)),
            e2e_port_node(src, dst, SymbTable_get_actual_parameter(src_st, symbol)));
    } else if (SymbTable_is_symbol_array_define(src_st, symbol)) {
        SymbLayer_declare_array_define(
            dst_layer, name,
            e2e_port_node(src, dst, SymbTable_get_array_define_context(src_st, symbol)),
            e2e_port_node(src, dst, SymbTable_get_array_define_body(src_st, symbol)));
    } else if (SymbTable_is_symbol_variable_array(src_st, symbol)) {
        SymbLayer_declare_variable_array(
            dst_layer, name,
            e2e_port_type(src, dst, SymbTable_get_variable_array_type(src_st, symbol)));
    } else {
        // A symbol of none of the kinds above stops the copy with an internal error in the target
        // environment instead of being dropped silently.
        abstraction_invalid_code(dst, __FILE__, __LINE__, __func__);
    }
}

void e2e_declare_from_table(SymbTable_ptr src_st, SymbTable_ptr dst_st, SymbLayer_ptr dst_layer) {
    SymbTableIter iter;
    // Symbols from all layers of the source end up in the one target layer, so the division into
    // layers is lost here; e2e_copy_table keeps it.
    for (SymbTable_gen_iter(src_st, &iter, STT_ALL); !SymbTable_iter_is_end(src_st, &iter);
         SymbTable_iter_next(src_st, &iter)) {
        e2e_declare_from_symbol(src_st, SymbTable_iter_get_symbol(src_st, &iter), dst_st,
                                dst_layer);
    }
}

void e2e_declare_from_layer_filtering(SymbTable_ptr src_st, SymbLayer_ptr src_layer,
                                      SymbTable_ptr dst_st, SymbLayer_ptr dst_layer,
                                      Set_t skip_symbols) {
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(src_layer, &iter, STT_ALL); !SymbLayer_iter_is_end(src_layer, &iter);
         SymbLayer_iter_next(src_layer, &iter)) {
        node_ptr symbol = SymbLayer_iter_get_symbol(src_layer, &iter);
        // Membership is tested on the source node, before porting. The set must therefore hold
        // nodes of the source environment, as a ported one would not match.
        if (!Set_IsMember(skip_symbols, (Set_Element_t)symbol)) {
            e2e_declare_from_symbol(src_st, symbol, dst_st, dst_layer);
        }
    }
}

void e2e_declare_from_layer(SymbTable_ptr src_st, SymbLayer_ptr src_layer, SymbTable_ptr dst_st,
                            SymbLayer_ptr dst_layer) {
    Set_t none = Set_MakeEmpty();
    e2e_declare_from_layer_filtering(src_st, src_layer, dst_st, dst_layer, none);
    Set_ReleaseSet(none);
}

void e2e_declare_from_layer_class(SymbTable_ptr src_st, const char* class_name,
                                  SymbTable_ptr dst_st, SymbLayer_ptr dst_layer) {
    // The layers are looked up by name one after another, in class order. For a missing class the
    // name list is empty and nothing is declared.
    for (const std::string& name : abstraction_class_layer_names(src_st, class_name)) {
        e2e_declare_from_layer(src_st, SymbTable_get_layer(src_st, name.c_str()), dst_st,
                               dst_layer);
    }
}

void e2e_copy_table(SymbTable_ptr src_st, SymbTable_ptr dst_st, Set_t skip_layers,
                    Set_t skip_symbols, bool always_create) {
    UStringMgr_ptr strings =
        (UStringMgr_ptr)BrannocEnv_get_value(table_env(src_st), ENV_STRING_MGR);
    // The loop below runs over a copy of the layer list, so creating layers cannot disturb the
    // iteration.
    std::vector<SymbLayer_ptr> layers;
    NodeList_ptr list = SymbTable_get_layers(src_st);
    for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        layers.push_back((SymbLayer_ptr)NodeList_get_elem_at(list, it));
    }
    for (SymbLayer_ptr layer : layers) {
        const char* name = SymbLayer_get_name(layer);
        // The skip set is searched by string record and not by characters, hence the lookup in the
        // source's string manager, where equal names share one record.
        string_ptr key = UStringMgr_find_string(strings, name);
        if (Set_IsMember(skip_layers, (Set_Element_t)key)) {
            continue;
        }
        SymbLayer_ptr target = SymbTable_get_layer(dst_st, name);
        if (always_create || target == nullptr) {
            // A new layer takes over the insertion policy and, if it has one, the class of its
            // source layer. A layer found in the target is filled as it stands, and its class is
            // not touched.
            target = SymbTable_create_layer(dst_st, name, SymbLayer_get_insert_policy(layer));
            const char* class_name = SymbTable_get_class_of_layer(src_st, name);
            if (class_name != nullptr) {
                SymbTable_layer_add_to_class(dst_st, name, class_name);
            }
        }
        e2e_declare_from_layer_filtering(src_st, layer, dst_st, target, skip_symbols);
    }
}
