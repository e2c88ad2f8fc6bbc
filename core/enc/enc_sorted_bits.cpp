// Interleaving of bits by index.

#include "core/enc/enc_pkg.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"

namespace {

// Elements that are not bits sort as this index, before every bit.
const int NON_BIT_INDEX = 32767;

// A chain node: the index in the type field, the list position of the last element of that
// index on the left, the next (lower) index on the right.
int chain_index(node_ptr link) {
    return node_get_type(link);
}

ListIter_ptr chain_position(node_ptr link) {
    return (ListIter_ptr)car(link);
}

} // namespace

void Enc_append_bit_to_sorted_list(SymbTable_ptr symb_table, NodeList_ptr list, node_ptr element,
                                   node_ptr* sorting_index) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    int key = node_get_type(element) == BIT ? NODE_TO_INT(cdr(element)) : NON_BIT_INDEX;
    node_ptr chain = *sorting_index;
    if (chain == nullptr || chain_index(chain) < key) {
        NodeList_prepend(list, element);
        *sorting_index =
            NodeMgr_new_node(nodes, key, (node_ptr)NodeList_get_first_iter(list), chain);
        return;
    }
    node_ptr link = chain;
    while (cdr(link) != nullptr && chain_index(cdr(link)) >= key) {
        link = cdr(link);
    }
    ListIter_ptr position = chain_position(link);
    NodeList_insert_after(list, position, element);
    ListIter_ptr inserted = ListIter_get_next(position);
    if (chain_index(link) == key) {
        setcar(link, (node_ptr)inserted);
    } else {
        setcdr(link, NodeMgr_new_node(nodes, key, (node_ptr)inserted, cdr(link)));
    }
}
