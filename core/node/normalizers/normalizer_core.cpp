/*
 * Normalises core expressions by type: leaves and word constants are looked up directly, while
 * other nodes are rebuilt from their normalised children. Children may belong to another walker,
 * in which case the base passes them to the master.
 */
#include "core/node/normalizers/normalizer_base_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/word_number.h"
#include "quarl/mm.h"

// Rebuilds the expression from shared nodes, bottom-up. Leaves are replaced by their shared
// twins without looking at their children; word constants by the environment's own number.
static node_ptr normalizer_core_normalize_node(NormalizerBase_ptr self, node_ptr node) {
    // Absent children arrive here as null and end the recursion.
    if (node == nullptr) {
        return nullptr;
    }
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    auto nodemgr = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    int type = node_get_type(node);
    switch (type) {
    case FAILURE:
    case BOOLEAN:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case BIT:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return NodeMgr_find_atom(nodemgr, node);
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD: {
        auto words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
        WordNumber_ptr number =
            WordNumberMgr_normalize_word_number(words, (WordNumber_ptr)car(node));
        // The node is looked up around the normalised number, not the one in the input node.
        return NodeMgr_find_node(nodemgr, type, (node_ptr)number, nullptr);
    }
    default: {
        // Both children have to be finished first, because they are part of what the shared node
        // is looked up by.
        node_ptr right = normalizer_base_throw_normalize_node(self, cdr(node));
        node_ptr left = normalizer_base_throw_normalize_node(self, car(node));
        return NodeMgr_find_node(nodemgr, type, left, right);
    }
    }
}

NormalizerBase_ptr NormalizerCore_create(BrannocEnv_ptr env, const char* name) {
    auto self = (NormalizerBase_ptr)MMalloc(sizeof(NormalizerBase));
    normalizer_base_init(self, env, name, NODE_TYPE_CORE_FIRST, NODE_TYPE_CORE_COUNT, true);
    // Must follow the base init, which sets the method that only reports an error.
    self->normalize_node = normalizer_core_normalize_node;
    return self;
}
