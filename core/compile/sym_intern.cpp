/*
 * Turns text into ATOM nodes and compares names made of ATOM and DOT nodes. Interning takes two
 * steps: the string manager gives the string, then the node manager gives the node whose left
 * child is that string. The comparison relies on this layout when it reads the text back with car.
 */
#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_pkg.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/error_mgr.h"
#include "core/utils/ustring.h"

#include <cstring>

node_ptr sym_intern(BrannocEnv_ptr env, const char* text) {
    UStringMgr_ptr strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    return sym_intern_from_ustring(env, UStringMgr_find_string(strings, text));
}

node_ptr sym_intern_from_ustring(BrannocEnv_ptr env, string_ptr text) {
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    return NodeMgr_find_node(nodes, ATOM, (node_ptr)text, nullptr);
}

bool sym_names_are_equal(BrannocEnv_ptr env, node_ptr name1, node_ptr name2) {
    if (name1 == name2) {
        return true;
    }
    // Past this test both names are non-null and of one type, so the switch needs to look at the
    // first name only.
    if (name1 == nullptr || name2 == nullptr || node_get_type(name1) != node_get_type(name2)) {
        return false;
    }
    switch (node_get_type(name1)) {
    case ATOM: {
        auto text1 = (string_ptr)car(name1);
        auto text2 = (string_ptr)car(name2);
        if (text1 == text2) {
            return true;
        }
        return text1 != nullptr && text2 != nullptr &&
               std::strcmp(UStringMgr_get_string_text(text1), UStringMgr_get_string_text(text2)) ==
                   0;
    }
    case DOT:
        return sym_names_are_equal(env, car(name1), car(name2)) &&
               sym_names_are_equal(env, cdr(name1), cdr(name2));
    default:
        // Two distinct nodes of one other type, such as two NUMBER nodes, end here; the very same
        // node has already compared equal above.
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "Invalid case %d in sym_names_are_equal", node_get_type(name1));
    }
}
