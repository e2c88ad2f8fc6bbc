/*
 * Inspects and builds names made of nodes whose left child holds the rest of the name and whose
 * right child holds the last component. The queries walk down the left children and compare nodes
 * by address, so two names match just when they are the same node. The functions that rewrite a
 * name do not change the given nodes but ask the node manager for the new levels. Null stands for
 * the empty name or context.
 */
#include "core/hrc/hrc_prefix_utils.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/hrc/HrcNode.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/object.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"

#include <string>
#include <vector>

namespace {

// DOT, ARRAY and CONTEXT nodes: their left child is the rest of the name.
bool is_name_level(node_ptr n) {
    if (n == nullptr) {
        return false;
    }
    const int type = node_get_type(n);
    return type == DOT || type == ARRAY || type == CONTEXT;
}

} // namespace

bool hrc_prefix_utils_is_subprefix(node_ptr prefix, node_ptr name) {
    if (prefix == nullptr) {
        return true;
    }
    for (node_ptr n = name; n != nullptr; n = is_name_level(n) ? car(n) : nullptr) {
        if (n == prefix) {
            return true;
        }
    }
    return false;
}

Set_t hrc_prefix_utils_get_prefix_symbols(Set_t symbols, node_ptr prefix) {
    Set_t result = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(symbols); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr symbol = (node_ptr)Set_GetMember(symbols, it);
        // The prefix is sought from the left child on, so with prefix a.b the symbol a.b.c is
        // taken but a.b itself is not. A null prefix takes every symbol.
        if (prefix == nullptr ||
            (is_name_level(symbol) && hrc_prefix_utils_is_subprefix(prefix, car(symbol)))) {
            result = Set_AddMember(result, (Set_Element_t)symbol);
        }
    }
    return result;
}

node_ptr hrc_prefix_utils_concat_context(BrannocEnv_ptr env, node_ptr context, node_ptr name) {
    return CompileFlatten_concat_contexts(env, context, name);
}

node_ptr hrc_prefix_utils_contextualize_expr(BrannocEnv_ptr env, node_ptr expr, node_ptr context) {
    if (expr == nullptr) {
        return nullptr;
    }
    // Joins the contexts so that one wrapper remains: CONTEXT(c, e) under p becomes a CONTEXT of p
    // joined with c, around e. Just the outermost wrapper is opened.
    if (node_get_type(expr) == CONTEXT) {
        context = CompileFlatten_concat_contexts(env, context, car(expr));
        expr = cdr(expr);
    }
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    return NodeMgr_find_node(nodes, CONTEXT, context, expr);
}

node_ptr hrc_prefix_utils_flatten_instance_name(HrcNode_ptr hrc) {
    std::vector<node_ptr> names;
    for (HrcNode_ptr node = hrc; node != nullptr; node = HrcNode_get_parent(node)) {
        names.push_back(HrcNode_get_instance_name(node));
    }
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(hrc)),
                                                   ENV_NODE_MGR);
    node_ptr result = nullptr;
    // Names were gathered from the instance up to the root, so they are read backwards: n, m, null
    // becomes DOT(DOT(null, m), n). A node without an instance name adds no level.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (*it != nullptr) {
            result = NodeMgr_find_node(nodes, DOT, result, NodeMgr_find_atom(nodes, *it));
        }
    }
    return result;
}

node_ptr hrc_prefix_utils_assign_module_name(HrcNode_ptr instance, node_ptr suffix) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(instance));
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    char* module = sprint_node(printer, HrcNode_get_name(instance));
    std::string text = module;
    MMfree(module);
    if (suffix != nullptr) {
        char* printed = sprint_node(printer, suffix);
        text += "_";
        text += printed;
        MMfree(printed);
    }
    // Noted before the loop replaces the quotes. The name "x.y" with suffix s gives "x.y"_s, then
    // _x_y__s, and at last "_x_y__s".
    const bool quoted = !text.empty() && text[0] == '"';
    for (char& c : text) {
        if (c == '.' || c == '"') {
            c = '_';
        }
    }
    if (quoted) {
        text = "\"" + text + "\"";
    }
    auto strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    return NodeMgr_find_node(nodes, ATOM, NODE_PTR(UStringMgr_find_string(strings, text.c_str())),
                             nullptr);
}

node_ptr hrc_prefix_utils_add_context(NodeMgr_ptr nodemgr, node_ptr context, node_ptr name) {
    // Re-rooting an empty context gives the context itself.
    if (name == nullptr) {
        return context;
    }
    node_ptr new_context = context;
    node_ptr component = name;
    // DOT and CONTEXT levels are opened and rebuilt as DOT; an ARRAY name is taken whole as one
    // component. Adding c to a.b gives c.a, then c.a.b.
    if (name != nullptr && (node_get_type(name) == DOT || node_get_type(name) == CONTEXT)) {
        new_context = hrc_prefix_utils_add_context(nodemgr, context, car(name));
        component = cdr(name);
    }
    return NodeMgr_find_node(nodemgr, DOT, new_context, NodeMgr_find_atom(nodemgr, component));
}

node_ptr hrc_prefix_utils_remove_context(NodeMgr_ptr nodemgr, node_ptr name, node_ptr context) {
    if (name == nullptr || !is_name_level(name)) {
        return name;
    }
    // Removing a from a.b.c: at the outer level the left child is a.b, one level down it is a,
    // which leaves b, and the result is DOT(b, c).
    if (car(name) == context) {
        return cdr(name);
    }
    return NodeMgr_find_node(nodemgr, DOT, hrc_prefix_utils_remove_context(nodemgr, car(name), context),
                             cdr(name));
}

node_ptr hrc_prefix_utils_get_first_subcontext(node_ptr symbol) {
    // Passes through other nodes such as ARRAY, so for c.x[1] it returns c. An ATOM ends the walk
    // because its left child is a string, not a node.
    for (node_ptr n = symbol; n != nullptr && !node_is_leaf(n) && node_get_type(n) != ATOM;
         n = car(n)) {
        const int type = node_get_type(n);
        if (type == DOT || type == CONTEXT) {
            return car(n);
        }
    }
    return nullptr;
}
