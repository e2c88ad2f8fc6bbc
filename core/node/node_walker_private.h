#ifndef CORE_NODE_NODE_WALKER_PRIVATE_H
#define CORE_NODE_NODE_WALKER_PRIVATE_H

// Records and init steps of the walker classes, for derived walkers and masters.

#include "core/node/node_walker.h"
#include "core/utils/array.h"
#include "core/utils/object.h"

typedef struct NodeWalker_TAG {
    EnvObject __parent__;

    char* name; // private copy, or null
    int low;
    size_t num;
    bool can_handle_null;
    MasterNodeWalker_ptr master;
    array_t* transformation_chain; // of NodeWalkerTransformationPair, or null
} NodeWalker;

typedef struct NodeWalkerTransformationPair {
    NodeWalkerTransformation fn;
    void* arg;
} NodeWalkerTransformationPair;

typedef struct MasterNodeWalker_TAG {
    EnvObject __parent__;

    NodeList_ptr walkers; // in registration order
} MasterNodeWalker;

void node_walker_init(NodeWalker_ptr self, BrannocEnv_ptr env, const char* name, int low,
                      size_t num, bool can_handle_null);
void node_walker_deinit(NodeWalker_ptr self);
// Moves the walker to the master, first unregistering it from a different current master.
void node_walker_set_master(NodeWalker_ptr self, MasterNodeWalker_ptr master);
// Applies the chain's transformations in index order; the node itself without a chain.
node_ptr node_walker_run_transformation_chain(const NodeWalker_ptr self, node_ptr node);

void master_node_walker_init(MasterNodeWalker_ptr self, BrannocEnv_ptr env);
void master_node_walker_deinit(MasterNodeWalker_ptr self);
// The first registered walker that can handle the node, or null.
NodeWalker_ptr master_node_walker_find_handler(const MasterNodeWalker_ptr self, node_ptr node);

#endif
