/*
 * Allocates nodes in chunks and keeps the shared ones unique through a chained hash table. Both
 * shared and unshared nodes come from one free list, refilled a chunk at a time; only
 * NodeMgr_find_node enters a node into the table. That lookup also triggers growth, which rehashes
 * into a new array or, when none can be allocated, within the resized old one. The link field
 * serves either a hash chain or the free list, so a node must never be on both. Destroying the
 * manager releases whole chunks, and with them every node at once.
 */
#include "core/node/node_mgr_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node_log.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <cstdio>
#include <cstdlib>

// The bucket arrays and chunks come from the standard allocator rather than MMalloc, whose
// failure hook ends the run: a failed growth must be able to fall back to an in-place resize,
// and a failed chunk allocation has its own report.

const uint32_t node_mgr_primes[NODE_MGR_MAX_GROWTHS + 1] = {
    49157,     98317,     196613,    393241,     786433,      1572869,
    3145739,   6291469,   12582917,  25165843,   50331653,    100663319,
    201326611, 402653189, 805306457, 1610612741, 3221225081u,
};

namespace {

const double MAX_LOAD_FACTOR = 0.85;
// The comparison is strict, so growth is reported from verbosity 4 upwards.
const int GROWTH_LOG_LEVEL = 3;

BrannocEnv_ptr node_mgr_env(const NodeMgr_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

ErrorMgr_ptr node_mgr_error_mgr(const NodeMgr_ptr self) {
    BrannocEnv_ptr env = node_mgr_env(self);
    return env != nullptr ? (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER) : nullptr;
}

// Appends the node (its link already cleared) at the tail of a chain.
void chain_append(node_ptr* head, node_ptr node) {
    node_ptr* slot = head;
    while (*slot != nullptr) {
        slot = &(*slot)->link;
    }
    *slot = node;
}

void node_mgr_grow(NodeMgr_ptr self) {
    Logger_ptr logger = node_logger_above(node_mgr_env(self), GROWTH_LOG_LEVEL);
    if (logger != nullptr) {
        Logger_log(logger, "Node: Reallocating buckets... ");
    }
    uint32_t new_count = node_mgr_primes[self->growth_index];
    // The new array is tried first; a false result means the old table is still intact, which the
    // in-place fallback depends on.
    if (!node_mgr_rehash_into_new_array(self, new_count)) {
        node_mgr_rehash_in_place(self, new_count);
    }
    ++self->growth_index;
    if (logger != nullptr) {
        Logger_log(logger, "Done. Size is now %d\n", (int)self->bucket_count);
    }
}

// Never returns, so node_mgr_take_free_node can use its chunk without a further test. Without an
// environment or error manager, the report goes straight to stderr.
[[noreturn]] void node_mgr_chunk_failure(NodeMgr_ptr self) {
    ErrorMgr_ptr errmgr = node_mgr_error_mgr(self);
    if (errmgr == nullptr) {
        std::fprintf(stderr, "node_alloc: out of memory\n");
        std::fprintf(stderr, "Memory in use for nodes = %ld\n", (long)self->memory);
        std::exit(1);
    }
    StreamMgr_print_error(ErrorMgr_get_stream_manager(errmgr), "node_alloc: out of memory\n");
    ErrorMgr_internal_error(errmgr, "Memory in use for nodes = %ld\n", (long)self->memory);
}

node_ptr node_mgr_take_free_node(NodeMgr_ptr self) {
    if (self->free_list == nullptr) {
        size_t size = NODE_MGR_CHUNK_SLOTS * sizeof(node_rec);
        auto chunk = (node_ptr)std::malloc(size);
        if (chunk == nullptr) {
            node_mgr_chunk_failure(self);
        }
        // The whole chunk is counted, including slot 0, which holds no node: of 1023 slots, 1022
        // become nodes.
        self->memory += (int64_t)size;
        chunk[0].link = self->chunks;
        self->chunks = chunk;
        // The node slots go on the free list in address order.
        for (int i = 1; i < NODE_MGR_CHUNK_SLOTS; ++i) {
            chunk[i].link = i + 1 < NODE_MGR_CHUNK_SLOTS ? &chunk[i + 1] : nullptr;
        }
        self->free_list = &chunk[1];
    }
    node_ptr node = self->free_list;
    self->free_list = node->link;
    // Counts handouts, not distinct nodes: a freed node that is taken again is counted again.
    ++self->allocated;
    return node;
}

// A recycled slot still carries old contents, so the fields in use are all overwritten. The extra
// field is not set here; NodeMgr_find_node clears it for shared nodes.
node_ptr node_mgr_make(NodeMgr_ptr self, int type, node_ptr left, node_ptr right, int lineno) {
    node_ptr node = node_mgr_take_free_node(self);
    node->link = nullptr;
    node->type = (short)type;
    node->lineno = lineno;
    node->left = left;
    node->right = right;
    return node;
}

void node_mgr_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (NodeMgr_ptr)object;
    node_ptr chunk = self->chunks;
    while (chunk != nullptr) {
        // The link lives inside the chunk, so it must be read before the chunk is freed. Shared
        // and unshared nodes both lie in chunks and need no walk of their own.
        node_ptr previous = chunk[0].link;
        std::free(chunk);
        chunk = previous;
    }
    self->chunks = nullptr;
    self->free_list = nullptr;
    std::free(self->buckets);
    self->buckets = nullptr;
    env_object_deinit(ENV_OBJECT(self));
    MMfree(self);
}

} // namespace

// The type is narrowed to short as in the stored node, so a lookup and a later rehash agree. With
// type 10, left holding the integer 3 and right null, the sum is 10 + 12 + 0 + 31 = 53, which in a
// table of 49157 buckets is bucket 53.
uint32_t node_mgr_hash(int type, node_ptr left, node_ptr right, uint32_t bucket_count) {
    // Only the low 32 bits of the sum count: the wrap-around is part of the function.
    uint32_t sum = (uint32_t)(int32_t)(short)type + 4u * (uint32_t)(uintptr_t)left +
                   2u * (uint32_t)(uintptr_t)right + 31u;
    return sum % bucket_count;
}

bool node_mgr_rehash_into_new_array(NodeMgr_ptr self, uint32_t new_count) {
    auto buckets = (node_ptr*)std::calloc(new_count, sizeof(node_ptr));
    if (buckets == nullptr) {
        return false;
    }
    // Each node goes to the head of its new chain, and every chain is turned round at the end:
    // the order is that of appending at the tails, without walking the chains to their tails.
    // The chains' heads are fetched a few buckets ahead: the walk reads every node once, in an
    // order unrelated to where the nodes lie.
    const uint32_t ahead = 8;
    for (uint32_t i = 0; i < self->bucket_count; ++i) {
        if (i + ahead < self->bucket_count && self->buckets[i + ahead] != nullptr) {
            __builtin_prefetch(self->buckets[i + ahead]);
        }
        node_ptr node = self->buckets[i];
        while (node != nullptr) {
            node_ptr next = node->link;
            node_ptr* head =
                &buckets[node_mgr_hash(node->type, node->left, node->right, new_count)];
            // Pushing A, B and C onto one chain leaves C, B, A; the second pass turns it back to
            // A, B, C.
            node->link = *head;
            *head = node;
            node = next;
        }
    }
    for (uint32_t j = 0; j < new_count; ++j) {
        node_ptr reversed = nullptr;
        for (node_ptr node = buckets[j]; node != nullptr;) {
            node_ptr next = node->link;
            node->link = reversed;
            reversed = node;
            node = next;
        }
        buckets[j] = reversed;
    }
    std::free(self->buckets);
    self->buckets = buckets;
    self->bucket_count = new_count;
    return true;
}

// A failed allocation of the table goes to the allocation-failure hook, as one of MMalloc does; a
// hook that returns leaves the table without its memory, which ends the process.
[[noreturn]] static void node_mgr_out_of_memory(size_t bytes) {
    if (MMoutOfMemory != nullptr) {
        MMoutOfMemory(bytes);
    }
    error_out_of_memory(bytes);
}

void node_mgr_rehash_in_place(NodeMgr_ptr self, uint32_t new_count) {
    uint32_t old_count = self->bucket_count;
    auto buckets = (node_ptr*)std::realloc(self->buckets, (size_t)new_count * sizeof(node_ptr));
    if (buckets == nullptr) {
        node_mgr_out_of_memory((size_t)new_count * sizeof(node_ptr));
    }
    for (uint32_t i = old_count; i < new_count; ++i) {
        buckets[i] = nullptr;
    }
    // Stored at once, because realloc may have moved the array and the old pointer is then
    // invalid.
    self->buckets = buckets;
    self->bucket_count = new_count;
    // Only the old buckets can hold nodes at this point. A node moved to a later old bucket is met
    // again there, hashes to that bucket and stays, so no node moves twice.
    for (uint32_t i = 0; i < old_count; ++i) {
        node_ptr* slot = &buckets[i];
        while (*slot != nullptr) {
            node_ptr node = *slot;
            uint32_t index = node_mgr_hash(node->type, node->left, node->right, new_count);
            // slot advances only past a node that stays; after a removal it already points at the
            // successor.
            if (index == i) {
                slot = &node->link;
                continue;
            }
            *slot = node->link;
            node->link = nullptr;
            chain_append(&buckets[index], node);
        }
    }
}

NodeMgr_ptr NodeMgr_create(BrannocEnv_ptr env) {
    auto self = (NodeMgr_ptr)MMalloc(sizeof(NodeMgr));
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = node_mgr_finalize;
    self->allocated = 0;
    self->hashed = 0;
    self->memory = 0;
    self->chunks = nullptr;
    self->free_list = nullptr;
    self->bucket_count = node_mgr_primes[0];
    // Index 0 is the size in use, so the first growth takes index 1.
    self->growth_index = 1;
    self->buckets = (node_ptr*)std::calloc(self->bucket_count, sizeof(node_ptr));
    if (self->buckets == nullptr) {
        // This lookup reads the manager's environment, so env_object_init must have run before it.
        ErrorMgr_ptr errmgr = node_mgr_error_mgr(self);
        if (errmgr == nullptr) {
            node_mgr_out_of_memory((size_t)self->bucket_count * sizeof(node_ptr));
        }
        ErrorMgr_internal_error(errmgr, "node_init: Out of Memory in allocating the node hash\n");
    }
    return self;
}

void NodeMgr_destroy(NodeMgr_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

node_ptr NodeMgr_find_node(NodeMgr_ptr self, int type, node_ptr left, node_ptr right) {
    int lineno = EntryPoints_get_yylineno();
    // Growth comes before the bucket index is computed, as it changes bucket_count. With 49157
    // buckets the limit is 41783.45, so a lookup that finds 41784 shared nodes grows the table to
    // 98317. After the last size growth_index is 17, and the chains simply get longer.
    if (self->growth_index <= NODE_MGR_MAX_GROWTHS &&
        (double)self->hashed / (double)self->bucket_count > MAX_LOAD_FACTOR) {
        node_mgr_grow(self);
    }
    uint32_t index = node_mgr_hash(type, left, right, self->bucket_count);
    node_ptr* head = &self->buckets[index];
    // A hit moves one place toward the head: the slot that points at its predecessor is kept.
    node_ptr* predecessor_slot = nullptr;
    node_ptr predecessor = nullptr;
    for (node_ptr node = *head; node != nullptr; node = node->link) {
        if (node->left == left && node->right == right && node->type == (short)type) {
            // In a chain A, B, C, a hit on C makes A point to C, C to B and B to the end, giving
            // A, C, B. A hit at the head changes nothing.
            if (predecessor != nullptr) {
                *predecessor_slot = node;
                predecessor->link = node->link;
                node->link = predecessor;
            }
            return node;
        }
        // Computed from the old predecessor, so it must precede the next assignment.
        predecessor_slot = predecessor == nullptr ? head : &predecessor->link;
        predecessor = node;
    }
    // The line number is that of the first request; later hits return the node with it unchanged.
    node_ptr node = node_mgr_make(self, type, left, right, lineno);
    node->extra = 0;
    node->link = *head;
    *head = node;
    ++self->hashed;
    return node;
}

// The lookup is shallow: children are compared as pointers, so unshared children are not replaced
// by their shared twins.
node_ptr NodeMgr_find_atom(NodeMgr_ptr self, node_ptr node) {
    if (node == nullptr) {
        return nullptr;
    }
    return NodeMgr_find_node(self, node->type, node->left, node->right);
}

node_ptr NodeMgr_new_node(NodeMgr_ptr self, int type, node_ptr left, node_ptr right) {
    return node_mgr_make(self, type, left, right, EntryPoints_get_yylineno());
}

node_ptr NodeMgr_new_lined_node(NodeMgr_ptr self, int type, node_ptr left, node_ptr right,
                                int lineno) {
    return node_mgr_make(self, type, left, right, lineno);
}

node_ptr NodeMgr_cons(NodeMgr_ptr self, node_ptr car, node_ptr cdr) {
    return NodeMgr_new_node(self, CONS, car, cdr);
}

void NodeMgr_free_node(NodeMgr_ptr self, node_ptr node) {
    // A shared node can only be in the chain its contents hash to, so one chain settles the
    // question. This relies on shared nodes never being modified.
    uint32_t index = node_mgr_hash(node->type, node->left, node->right, self->bucket_count);
    for (node_ptr shared = self->buckets[index]; shared != nullptr; shared = shared->link) {
        if (shared == node) {
            return;
        }
    }
    // The freed node is the next one handed out. Its children are not freed.
    node->link = self->free_list;
    self->free_list = node;
}

bool NodeMgr_self_check(const NodeMgr_ptr self, bool check_repeated) {
    for (uint32_t i = 0; i < self->bucket_count; ++i) {
        for (node_ptr node = self->buckets[i]; node != nullptr; node = node->link) {
            if (node_mgr_hash(node->type, node->left, node->right, self->bucket_count) != i) {
                return false;
            }
            if (!check_repeated) {
                continue;
            }
            // Earlier buckets need no second look, since their nodes were already compared with
            // this one. The cost grows with the square of the table.
            for (uint32_t j = i + 1; j < self->bucket_count; ++j) {
                for (node_ptr other = self->buckets[j]; other != nullptr; other = other->link) {
                    if (other == node) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}
