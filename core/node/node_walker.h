#ifndef CORE_NODE_NODE_WALKER_H
#define CORE_NODE_NODE_WALKER_H

// Node walkers: an operation over expressions (printing, normalising, type checking, ...) has
// one master walker holding walkers, each of which handles a contiguous range of node-type
// codes. The master hands a node to the first registered walker whose range contains its type;
// a walker hands the sub-nodes it cannot handle back to its master, so new node families plug
// in by registering one more walker.

#include "core/utils/handles.h"

#include <cstddef>
#include <cstdint>

typedef struct NodeWalker_TAG* NodeWalker_ptr;
typedef struct MasterNodeWalker_TAG* MasterNodeWalker_ptr;

#define NODE_WALKER(x) ((NodeWalker_ptr)(x))
#define MASTER_NODE_WALKER(x) ((MasterNodeWalker_ptr)(x))

// A node transformation that printers apply before printing: returns the node to print.
typedef node_ptr (*NodeWalkerTransformation)(NodeWalker_ptr walker, node_ptr node, void* arg);

// Handles the codes low to low + num - 1, and the null node when can_handle_null is set.
NodeWalker_ptr NodeWalker_create(BrannocEnv_ptr env, const char* name, int low, size_t num,
                                 bool can_handle_null);
// Unregisters the walker from its master and frees it.
void NodeWalker_destroy(NodeWalker_ptr self);
const char* NodeWalker_get_name(const NodeWalker_ptr self);
bool NodeWalker_can_handle(const NodeWalker_ptr self, node_ptr node);
// True when the code ranges of the two walkers overlap.
bool NodeWalker_collides(const NodeWalker_ptr self, const NodeWalker_ptr other);
// Appends to the transformation chain; returns the pair's index.
int NodeWalker_add_node_transformation(NodeWalker_ptr self, NodeWalkerTransformation fn, void* arg);
void NodeWalker_remove_node_transformation(NodeWalker_ptr self, int index);

MasterNodeWalker_ptr MasterNodeWalker_create(BrannocEnv_ptr env);
// Destroys every registered walker, then the master.
void MasterNodeWalker_destroy(MasterNodeWalker_ptr self);
// 1 when registered, 0 when the walker was registered already. A walker whose range collides
// with a registered one is an error (through the error manager).
int MasterNodeWalker_register_walker(MasterNodeWalker_ptr self, NodeWalker_ptr walker);
// Removes the first walker with that name and returns it, or null.
NodeWalker_ptr MasterNodeWalker_unregister_walker(MasterNodeWalker_ptr self, const char* name);
NodeWalker_ptr MasterNodeWalker_get_walker(MasterNodeWalker_ptr self, const char* name);

#endif
