#ifndef CORE_NODE_NODE_MGR_H
#define CORE_NODE_NODE_MGR_H

// The node manager: allocates every node of an environment from chunks, hash-conses the shared
// ones and recycles freed unshared ones. Nodes live until the manager is destroyed.

#include "core/utils/handles.h"

NodeMgr_ptr NodeMgr_create(BrannocEnv_ptr env);
// Frees every node, the hash table and the manager.
void NodeMgr_destroy(NodeMgr_ptr self);

// The unique shared node with this type (16 bits), left and right.
node_ptr NodeMgr_find_node(NodeMgr_ptr self, int type, node_ptr left, node_ptr right);
// The shared twin of a possibly unshared node; null for null.
node_ptr NodeMgr_find_atom(NodeMgr_ptr self, node_ptr node);
// A fresh unshared node stamped with the scanner's current line.
node_ptr NodeMgr_new_node(NodeMgr_ptr self, int type, node_ptr left, node_ptr right);
node_ptr NodeMgr_new_lined_node(NodeMgr_ptr self, int type, node_ptr left, node_ptr right,
                                int lineno);
// NodeMgr_new_node(CONS, car, cdr).
node_ptr NodeMgr_cons(NodeMgr_ptr self, node_ptr car, node_ptr cdr);
// Returns an unshared node to the free list; a shared node is left untouched.
void NodeMgr_free_node(NodeMgr_ptr self, node_ptr node);

// Walks every hash chain, checking that each node sits in the bucket its contents hash to and,
// with check_repeated, that no node is reachable from two buckets. Changes nothing; true when
// the table is sound.
bool NodeMgr_self_check(const NodeMgr_ptr self, bool check_repeated);

#endif
