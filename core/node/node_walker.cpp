/*
 * Keeps a list of walkers in a master and picks the first one, in registration order, that accepts
 * a node's type code. The master owns the walkers on its list, and each walker points back to it,
 * so registering, unregistering and destroying have to change both sides together. Init and deinit
 * steps are separate from create and destroy so that derived records can run them on their
 * embedded base and then install a finalizer of their own. A walker can also carry a chain of node
 * transformations, run in the order they were added.
 */
#include "core/node/node_walker_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_log.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/object_private.h"
#include "core/utils/stack_guard.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cstring>

namespace {

const int WALKER_CREATION_LOG_LEVEL = 8;
const int REGISTRATION_LOG_LEVEL = 3;

// Two null names count as equal and a null name differs from any text; strcmp itself must not be
// given a null pointer.
bool same_name(const char* name1, const char* name2) {
    if (name1 == nullptr || name2 == nullptr) {
        return name1 == name2;
    }
    return std::strcmp(name1, name2) == 0;
}

// A %s conversion needs a real string, so a walker without a name is shown by a placeholder.
const char* printable_name(const char* name) {
    return name != nullptr ? name : "(null)";
}

// The last code of the range, in 32-bit arithmetic.
int32_t range_high(const NodeWalker_ptr walker) {
    // The sum is unsigned because it may wrap, which signed arithmetic must not do. For low 100
    // and num 156 it gives 255.
    return (int32_t)((uint32_t)walker->low + (uint32_t)walker->num - 1u);
}

// Runs through Object_destroy. The record itself is freed last, since the deinit step still reads
// its fields.
void node_walker_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (NodeWalker_ptr)object;
    node_walker_deinit(self);
    MMfree(self);
}

void master_node_walker_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (MasterNodeWalker_ptr)object;
    master_node_walker_deinit(self);
    MMfree(self);
}

} // namespace

// NodeWalker.

void node_walker_init(NodeWalker_ptr self, BrannocEnv_ptr env, const char* name, int low,
                      size_t num, bool can_handle_null) {
    env_object_init(ENV_OBJECT(self), env);
    // Derived init steps run after this one and overwrite the finalizer, so that destroying
    // through a base pointer still releases the derived record.
    OBJECT(self)->finalize = node_walker_finalize;
    self->name = name != nullptr ? util_strsav(name) : nullptr;
    self->low = low;
    self->num = num;
    self->can_handle_null = can_handle_null;
    self->master = nullptr;
    self->transformation_chain = nullptr;

    Logger_ptr logger = node_logger_above(env, WALKER_CREATION_LOG_LEVEL);
    if (logger != nullptr) {
        // The line is logged in two parts; the second call adds the note on null nodes and the
        // line feed.
        Logger_log(logger, "Created walker '%s' to handle nodes from %d to %lu",
                   printable_name(name), low, (unsigned long)((long)low + (long)num - 1));
        Logger_log(logger, can_handle_null ? " (and NULL nodes)\n" : "\n");
    }
}

void node_walker_deinit(NodeWalker_ptr self) {
    if (self->master != nullptr) {
        // The master finds the walker by its name, so this has to come before the name is freed.
        MasterNodeWalker_unregister_walker(self->master, self->name);
    }
    array_free(self->transformation_chain);
    self->transformation_chain = nullptr;
    MMfree(self->name);
    self->name = nullptr;
    env_object_deinit(ENV_OBJECT(self));
}

NodeWalker_ptr NodeWalker_create(BrannocEnv_ptr env, const char* name, int low, size_t num,
                                 bool can_handle_null) {
    auto self = (NodeWalker_ptr)MMalloc(sizeof(NodeWalker));
    node_walker_init(self, env, name, low, num, can_handle_null);
    return self;
}

void NodeWalker_destroy(NodeWalker_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

const char* NodeWalker_get_name(const NodeWalker_ptr self) {
    return self->name;
}

// Compares the type code with the half-open range from low to low + num. With low 1000 and num 62,
// code 1061 is accepted and 1062 is not. The sum is taken in 64 bits so that it cannot wrap for a
// range near the top of int.
bool NodeWalker_can_handle(const NodeWalker_ptr self, node_ptr node) {
    // Every walker asks before it takes a sub-node, itself or through its master.
    StackGuard_check(EnvObject_get_environment(ENV_OBJECT(self)));
    // The no-value pointer is no node either: it goes where the null node goes.
    if (node == nullptr || node == NODE_NO_VALUE) {
        return self->can_handle_null;
    }
    int64_t type = (short)node_get_type(node);
    return type >= self->low && type < (int64_t)self->low + (int64_t)self->num;
}

// Two closed ranges overlap exactly when each starts no later than the other ends. For 100 to 255
// against 1000 to 1061, 100 <= 1061 holds but 1000 <= 255 fails, so they do not collide. Handling
// of the null node plays no part here.
bool NodeWalker_collides(const NodeWalker_ptr self, const NodeWalker_ptr other) {
    return self->low <= range_high(other) && other->low <= range_high(self);
}

int NodeWalker_add_node_transformation(NodeWalker_ptr self, NodeWalkerTransformation fn,
                                       void* arg) {
    // The chain is created with its first pair, so a null chain means that there is nothing to
    // run.
    if (self->transformation_chain == nullptr) {
        self->transformation_chain = array_alloc(NodeWalkerTransformationPair, 1);
    }
    NodeWalkerTransformationPair pair = {fn, arg};
    int index = array_n(self->transformation_chain);
    array_insert_last(NodeWalkerTransformationPair, self->transformation_chain, pair);
    return index;
}

// Closes the gap by moving the later pairs down one place, so their indices drop by one: after
// removing 0 from three pairs, the former 1 and 2 are 0 and 1. The chain must exist, and index
// must be one of its positions.
void NodeWalker_remove_node_transformation(NodeWalker_ptr self, int index) {
    array_t* chain = self->transformation_chain;
    // Removing the last remaining pair drops the whole array, which restores the null chain of a
    // new walker.
    if (array_n(chain) == 1) {
        array_free(chain);
        self->transformation_chain = nullptr;
        return;
    }
    int count = array_n(chain);
    for (int i = index; i + 1 < count; ++i) {
        *array_fetch_p(NodeWalkerTransformationPair, chain, i) =
            array_fetch(NodeWalkerTransformationPair, chain, i + 1);
    }
    // The array keeps its slots beyond the elements zeroed.
    *array_fetch_p(NodeWalkerTransformationPair, chain, count - 1) = NodeWalkerTransformationPair{};
    chain->num = count - 1;
}

// A null master only clears the link and leaves the old master's list alone. Moving between two
// masters takes the walker off the old list first, so that it has one owner.
void node_walker_set_master(NodeWalker_ptr self, MasterNodeWalker_ptr master) {
    if (self->master == master) {
        return;
    }
    if (self->master != nullptr && master != nullptr) {
        MasterNodeWalker_unregister_walker(self->master, self->name);
    }
    self->master = master;
}

node_ptr node_walker_run_transformation_chain(const NodeWalker_ptr self, node_ptr node) {
    if (self->transformation_chain == nullptr) {
        return node;
    }
    for (int i = 0; i < array_n(self->transformation_chain); ++i) {
        NodeWalkerTransformationPair pair =
            array_fetch(NodeWalkerTransformationPair, self->transformation_chain, i);
        // Each transformation receives the result of the one before it, so their order matters.
        node = pair.fn(self, node, pair.arg);
    }
    return node;
}

// MasterNodeWalker.

void master_node_walker_init(MasterNodeWalker_ptr self, BrannocEnv_ptr env) {
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = master_node_walker_finalize;
    self->walkers = NodeList_create();
}

void master_node_walker_deinit(MasterNodeWalker_ptr self) {
    // Each walker is taken off the list before it is destroyed, so that its own unregistering
    // finds nothing to do.
    while (!NodeList_is_empty(self->walkers)) {
        ListIter_ptr first = NodeList_get_first_iter(self->walkers);
        // Removal hands back the walker, which the list no longer refers to when it is freed.
        auto walker = (NodeWalker_ptr)NodeList_remove_elem_at(self->walkers, first);
        walker->master = nullptr;
        NodeWalker_destroy(walker);
    }
    NodeList_destroy(self->walkers);
    env_object_deinit(ENV_OBJECT(self));
}

MasterNodeWalker_ptr MasterNodeWalker_create(BrannocEnv_ptr env) {
    auto self = (MasterNodeWalker_ptr)MMalloc(sizeof(MasterNodeWalker));
    master_node_walker_init(self, env);
    return self;
}

void MasterNodeWalker_destroy(MasterNodeWalker_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Compares the walker with the registered ones before appending it. Null-node handling is not part
// of the collision test, so several walkers may accept null, and the one registered first gets it.
int MasterNodeWalker_register_walker(MasterNodeWalker_ptr self, NodeWalker_ptr walker) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    Logger_ptr logger = node_logger_above(env, REGISTRATION_LOG_LEVEL);
    if (logger != nullptr) {
        Logger_log(logger, "MasterNodeWalker: registering walker '%s'...",
                   printable_name(walker->name));
    }
    for (ListIter_ptr iter = NodeList_get_first_iter(self->walkers); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        auto registered = (NodeWalker_ptr)NodeList_get_elem_at(self->walkers, iter);
        if (registered == walker) {
            return 0;
        }
        if (NodeWalker_collides(walker, registered)) {
            auto errmgr = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
            ErrorMgr_rpterr(errmgr,
                            "The walker '%s' partition collides with the registered walker "
                            "'%s'\n",
                            printable_name(walker->name), printable_name(registered->name));
        }
    }
    NodeList_append(self->walkers, (node_ptr)walker);
    node_walker_set_master(walker, self);
    if (logger != nullptr) {
        Logger_log(logger, " ok\n");
    }
    return 1;
}

// The walker is not destroyed; with its master link cleared it belongs to the caller. Returning
// right after the removal also means the iterator is not advanced from a removed element.
NodeWalker_ptr MasterNodeWalker_unregister_walker(MasterNodeWalker_ptr self, const char* name) {
    for (ListIter_ptr iter = NodeList_get_first_iter(self->walkers); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        auto walker = (NodeWalker_ptr)NodeList_get_elem_at(self->walkers, iter);
        if (same_name(walker->name, name)) {
            NodeList_remove_elem_at(self->walkers, iter);
            walker->master = nullptr;
            return walker;
        }
    }
    return nullptr;
}

// Same search as unregistering, but the walker stays on the list and in the master's ownership.
NodeWalker_ptr MasterNodeWalker_get_walker(MasterNodeWalker_ptr self, const char* name) {
    for (ListIter_ptr iter = NodeList_get_first_iter(self->walkers); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        auto walker = (NodeWalker_ptr)NodeList_get_elem_at(self->walkers, iter);
        if (same_name(walker->name, name)) {
            return walker;
        }
    }
    return nullptr;
}

// Scans the list for each node, so a walker registered earlier is found sooner. Null tells the
// caller that no range covers the type.
NodeWalker_ptr master_node_walker_find_handler(const MasterNodeWalker_ptr self, node_ptr node) {
    for (ListIter_ptr iter = NodeList_get_first_iter(self->walkers); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        auto walker = (NodeWalker_ptr)NodeList_get_elem_at(self->walkers, iter);
        if (NodeWalker_can_handle(walker, node)) {
            return walker;
        }
    }
    return nullptr;
}
