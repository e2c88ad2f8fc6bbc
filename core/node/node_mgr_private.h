#ifndef CORE_NODE_NODE_MGR_PRIVATE_H
#define CORE_NODE_NODE_MGR_PRIVATE_H

// The node manager's record and its table steps, for the node package and its tests.

#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/object.h"

#include <cstdint>

enum {
    NODE_MGR_CHUNK_SLOTS = 1023, // the first slot links the chunk list
    NODE_MGR_MAX_GROWTHS = 16,
};

// Bucket counts: index 0 is the initial size, each growth takes the next.
extern const uint32_t node_mgr_primes[NODE_MGR_MAX_GROWTHS + 1];

typedef struct NodeMgr_TAG {
    EnvObject __parent__;

    int64_t allocated; // nodes taken from the free list, never decreased
    int64_t hashed;    // shared nodes
    int64_t memory;    // bytes of node chunks
    node_ptr* buckets;
    node_ptr chunks;
    node_ptr free_list;
    uint32_t bucket_count;
    uint8_t growth_index; // index of the next size in node_mgr_primes
} NodeMgr;

// The bucket of (type, left, right) in a table of the given size.
uint32_t node_mgr_hash(int type, node_ptr left, node_ptr right, uint32_t bucket_count);

// Moves every node into a new zeroed array of new_count buckets, keeping the relative order of
// nodes within a chain. False (and nothing changed) when the array cannot be allocated.
bool node_mgr_rehash_into_new_array(NodeMgr_ptr self, uint32_t new_count);
// Resizes the bucket array in place and redistributes its chains; the fallback when a new array
// cannot be allocated. An allocation failure here ends the run.
void node_mgr_rehash_in_place(NodeMgr_ptr self, uint32_t new_count);

#endif
